// Buffer as points, vertex stage: every three floats of the buffer bound by "OpenGL.BufferAsPoints"
// are one point, placed by the model-view-projection matrix.
//
// Fixed by the filter (no ports):
//   attribute 0          vec3  the point's position (the filter's "Buffer", 12 bytes per point)
//   uniform location 1   mat4  MVP: Projection * View * World
//
// gl_Position = MVP * (Position, 1)
#version 430 core

layout(location = 1) uniform mat4 MVP;

layout(location = 0) in vec3 Position;

void main()
{
    gl_Position = MVP * vec4(Position, 1.0);
}
