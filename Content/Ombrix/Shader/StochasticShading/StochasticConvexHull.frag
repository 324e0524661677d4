#version 430
// StochasticConvexHull: run once per sample of the multisample target (sample shading 1.0).
// Sample k of fSamples (uniform location 2 float, the target's real sample count) stands for time
// t = (k + 0.5) / fSamples between frame A (t = 0) and B (t = 1), at its own position in the pixel.
// It is kept where the triangle, its corners moved linearly in window coordinates from A to B,
// covers that position at t; its depth is the triangle's there (the depth test keeps the nearest)
// and its colour comes from the same surface point in A and in B: A's colour mixed with weight t
// with B's where both frames show that point (the depth image there within DepthTolerance of its
// depth), the colour of the one frame that shows it otherwise. A background sample (the far-plane
// quad) takes the frames' colour where their depth is the far plane, mixed in the same way. With
// A = B every sample takes the colour of its own pixel, and the samples of a pixel average to the
// input colour.
// Units: 0 A's colour, 1 B's colour, 2 A's depth, 3 B's depth.
#include "StochasticSamples.glsl"

layout(location = 2) uniform float fSamples;
layout(binding = 0) uniform sampler2D ColorA;
layout(binding = 1) uniform sampler2D ColorB;
layout(binding = 2) uniform sampler2D DepthA;
layout(binding = 3) uniform sampler2D DepthB;

flat in vec3 vCornerA[3];
flat in vec3 vCornerB[3];
flat in int vBackground;
layout(location = 0) out vec4 Color;

// Mixes the two frames' colours by which of them shows the point.
vec4 Mixed(vec4 colorA, bool inA, vec4 colorB, bool inB, float time)
{
    if (inA != inB)
        return inA ? colorA : colorB;
    return mix(colorA, colorB, time);
}

float Cross(vec2 a, vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

void main()
{
    vec2 size = vec2(textureSize(ColorA, 0));
    float time = (float(gl_SampleID) + 0.5) / fSamples;
    vec2 position = floor(gl_FragCoord.xy) + gl_SamplePosition;
    if (vBackground != 0)
    {
        vec2 pixel = floor(position) + 0.5;
        Color = Mixed(TexelAt(ColorA, pixel, size), TexelAt(DepthA, pixel, size).r >= 1.0, TexelAt(ColorB, pixel, size),
                      TexelAt(DepthB, pixel, size).r >= 1.0, time);
        gl_FragDepth = 1.0;
        return;
    }

    vec3 corner[3];
    for (int i = 0; i < 3; ++i)
        corner[i] = mix(vCornerA[i], vCornerB[i], time);
    float area = Cross(corner[1].xy - corner[0].xy, corner[2].xy - corner[0].xy);
    if (abs(area) < 1e-6)
        discard;
    vec3 weights = vec3(Cross(corner[1].xy - position, corner[2].xy - position),
                        Cross(corner[2].xy - position, corner[0].xy - position),
                        Cross(corner[0].xy - position, corner[1].xy - position)) / area;
    if (any(lessThan(weights, vec3(-1e-4))))
        discard;

    vec3 inA = weights.x * vCornerA[0] + weights.y * vCornerA[1] + weights.z * vCornerA[2];
    vec3 inB = weights.x * vCornerB[0] + weights.y * vCornerB[1] + weights.z * vCornerB[2];
    bool seenInA = abs(TexelAt(DepthA, inA.xy, size).r - inA.z) <= DepthTolerance;
    bool seenInB = abs(TexelAt(DepthB, inB.xy, size).r - inB.z) <= DepthTolerance;
    Color = Mixed(TexelAt(ColorA, inA.xy, size), seenInA, TexelAt(ColorB, inB.xy, size), seenInB, time);
    gl_FragDepth = clamp(dot(weights, vec3(corner[0].z, corner[1].z, corner[2].z)), 0.0, 1.0);
}
