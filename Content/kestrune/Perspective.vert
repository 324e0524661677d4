// Skybox, vertex stage: places the sky's vertices around the viewer. Read by the filter
// "SkyboxRenderer", which sets the two uniforms by location and draws one node at a time; the
// fragment stage (Perspective.frag) writes the sky's colour.
//
// Ports (names stored in blueprints, keep them):
//   "Positions"      attribute vec3  vertex position in model space (3 floats per vertex)
//   "TextureCoords"  attribute vec2  texture coordinate (2 floats per vertex)
//
// Uniforms set by the filter:
//   location 0  mat4  Projection  the fixed 60-degree projection, near 0.1, far 20
//   location 1  mat4  View        the camera's view matrix without its translation
//
// c = Projection * View * (P, 1); gl_Position = (c.x, c.y, c.w, c.w): the sky lies on the far
// plane (depth 1) wherever it is drawn, so it passes a GL_LEQUAL test against a cleared depth
// target and everything drawn later with a nearer depth covers it.
#version 430 core

layout(location = 0) uniform mat4 Projection;
layout(location = 1) uniform mat4 View;

#pragma ULVO_PORT_ATTRIBUTE(Position, "Positions");
layout(location = 0) in vec3 Position;
#pragma ULVO_PORT_ATTRIBUTE(TexCoord, "TextureCoords");
layout(location = 1) in vec2 TexCoord;

out vec2 vTexCoord;

void main()
{
    vec4 clip = Projection * View * vec4(Position, 1.0);
    gl_Position = clip.xyww;
    vTexCoord = TexCoord;
}
