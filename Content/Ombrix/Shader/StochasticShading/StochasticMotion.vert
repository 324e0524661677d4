#version 430
// StochasticMotion: the mesh drawn with one frame's matrix ("this" frame, whose depth image the
// draw is tested against) and carried to the other frame's; the fragment shader writes the motion
// of each surface point (encoding: StochasticSamples.glsl).
// Attribute 0: the vertex position (three floats). Uniforms: location 0 mat4, this frame's
// projection * view; location 1 mat4, the other frame's.
// The position is pulled towards the viewer by DepthTolerance, so that the surface passes the
// depth test against the depth image it was drawn into, also where another shader's depths
// differ from these in the last bits.
#include "StochasticSamples.glsl"

layout(location = 0) in vec3 Position;
layout(location = 0) uniform mat4 mThisFrame;
layout(location = 1) uniform mat4 mOtherFrame;

out vec4 vThisClip;
out vec4 vOtherClip;

void main()
{
    vThisClip = mThisFrame * vec4(Position, 1.0);
    vOtherClip = mOtherFrame * vec4(Position, 1.0);
    gl_Position = vThisClip;
    gl_Position.z -= 2.0 * DepthTolerance * gl_Position.w;
}
