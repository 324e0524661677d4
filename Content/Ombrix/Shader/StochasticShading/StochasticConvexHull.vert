#version 430
// StochasticConvexHull: the mesh position (attribute 0) through frame A's matrix (uniform
// location 0 mat4) and through frame B's (location 1 mat4); the geometry shader builds the hull
// of each triangle's travel from the two.
layout(location = 0) in vec3 Position;
layout(location = 0) uniform mat4 mFrameA;
layout(location = 1) uniform mat4 mFrameB;

out vec4 vClipB;

void main()
{
    gl_Position = mFrameA * vec4(Position, 1.0);
    vClipB = mFrameB * vec4(Position, 1.0);
}
