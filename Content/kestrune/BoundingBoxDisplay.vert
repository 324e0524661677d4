// Bounding box display, vertex stage: places the box's vertices. Read by the filter
// "Bounding.Box.Display", which feeds attribute 0 from a vertex buffer of its own and sets the
// matrix below by location; the fragment stage (BoundingBoxDisplay.frag) writes the colour.
//
// Inputs set by the filter (not ports):
//   attribute location 0  vec3  Position             vertex position in box space
//   uniform location 0    mat4  ModelViewProjection  box to clip space
#version 430 core

layout(location = 0) uniform mat4 ModelViewProjection;

layout(location = 0) in vec3 Position;

void main()
{
    gl_Position = ModelViewProjection * vec4(Position, 1.0);
}
