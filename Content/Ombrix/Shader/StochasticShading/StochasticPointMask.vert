#version 430
// StochasticPointMask: one point per pixel of frame A (gl_VertexID = x + w y), moved by the
// forward motion to where its surface lies in frame B, with its depth there; the pass tests it
// against B's depth image (no writes), so the mask marks the pixels of B that a point of A
// reaches and that B still shows. The depth is pulled towards the viewer by DepthTolerance.
// Uniform location 0 vec2: (w, h). Units: 0 the forward motion, 1 A's depth.
#include "StochasticSamples.glsl"

layout(location = 0) uniform vec2 vSize;
layout(binding = 0) uniform sampler2D ForwardMotion;
layout(binding = 1) uniform sampler2D DepthA;

void main()
{
    int width = int(vSize.x);
    ivec2 pixel = ivec2(gl_VertexID % width, gl_VertexID / width);
    vec3 motion = texelFetch(ForwardMotion, pixel, 0).xyz;
    vec2 position = vec2(pixel) + 0.5 + motion.xy * vSize;
    float depth = clamp(texelFetch(DepthA, pixel, 0).r + motion.z - DepthTolerance, 0.0, 1.0);
    gl_PointSize = 1.0;
    if (any(lessThan(position, vec2(0.0))) || any(greaterThanEqual(position, vSize)))
        gl_Position = Outside;
    else
        gl_Position = vec4(position / vSize * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
}
