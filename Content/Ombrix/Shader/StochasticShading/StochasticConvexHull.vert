#version 430
// StochasticConvexHull: stand-in. The mesh position (attribute 0) through frame A's matrix
// (uniform location 0 mat4).
layout(location = 0) in vec3 Position;
layout(location = 0) uniform mat4 mFrameA;

void main()
{
    gl_Position = mFrameA * vec4(Position, 1.0);
}
