#version 430
// StochasticImageBased: one fragment per sub-pixel of the 4w by 4h accumulation. Sub-pixel
// (sx, sy) of pixel p holds the sample of time index TimeOfSubPixel[sx + 4 sy], gathered as
// StochasticGather.glsl tells.
// Uniform location 0 vec4: (w, h, samples per pixel, accumulation scale). Units 0 to 5 as in
// StochasticGather.glsl.
#include "StochasticSamples.glsl"
#include "StochasticGather.glsl"

layout(location = 0) uniform vec4 vSampling;
layout(location = 0) out vec4 Color;

void main()
{
    int scale = int(vSampling.w);
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 pixel = at / scale;
    ivec2 subPixel = at - pixel * scale;
    Color = GatheredSample(pixel, TimeOfSubPixel[subPixel.x + 4 * subPixel.y], vSampling);
}
