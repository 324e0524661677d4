// Display object, vertex stage: places the vertices of one scene node, centred on its box and
// turned before the camera. Read by the filter "DisplayObject", which sets the matrix below by
// location and draws one node at a time; the fragment stage (DisplayObject.frag) writes the
// node's colour.
//
// Ports (names stored in blueprints, keep them):
//   "Positions"      attribute vec3  vertex position in model space (3 floats per vertex)
//   "TextureCoords"  attribute vec2  texture coordinate (2 floats per vertex)
//
// Uniforms set by the filter:
//   location 0   mat4  ModelViewProjection  model to clip space
#version 430 core

layout(location = 0) uniform mat4 ModelViewProjection;

#pragma ULVO_PORT_ATTRIBUTE(Position, "Positions");
layout(location = 0) in vec3 Position;
#pragma ULVO_PORT_ATTRIBUTE(TexCoord, "TextureCoords");
layout(location = 2) in vec2 TexCoord;

out vec2 vTexCoord;

void main()
{
    gl_Position = ModelViewProjection * vec4(Position, 1.0);
    vTexCoord = TexCoord;
}
