#version 430
// StochasticPoints: the 16 samples of every pixel of frame A, moved forward in time along the
// forward motion (StochasticSamples.glsl tells where each lands and with which colour and depth).
// Uniform location 0 vec4: (w, h, samples per pixel, accumulation scale). Units: 0 the forward
// motion, 1 A's colour, 2 B's colour, 3 A's depth, 4 B's depth.
#include "StochasticSamples.glsl"

layout(location = 0) uniform vec4 vSampling;
layout(binding = 0) uniform sampler2D ForwardMotion;
layout(binding = 1) uniform sampler2D ColorA;
layout(binding = 2) uniform sampler2D ColorB;
layout(binding = 3) uniform sampler2D DepthA;
layout(binding = 4) uniform sampler2D DepthB;

out vec4 vColor;

void main()
{
    PointSample point = PointOf(gl_VertexID, vSampling);
    vec3 motion = texelFetch(ForwardMotion, point.pixel, 0).xyz;
    vec2 travel = motion.xy * vSampling.xy;
    float depth = texelFetch(DepthA, point.pixel, 0).r;
    vec2 inB = point.centre + travel;
    vColor = PointColor(texelFetch(ColorA, point.pixel, 0), TexelAt(ColorB, inB, vSampling.xy),
                        TexelAt(DepthB, inB, vSampling.xy).r, depth + motion.z, point.time);
    depth += point.time * motion.z;
    gl_Position = SamplePosition(point.centre + point.time * travel, depth, point.index, vSampling);
    gl_PointSize = 1.0;
}
