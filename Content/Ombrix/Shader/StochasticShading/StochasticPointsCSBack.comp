#version 430
// StochasticPointsCSBack: loaded with the other programs but run by no pass. It gathers the
// samples of B's points only (StochasticGather.glsl), as StochasticPointsCS does for both frames.
// Uniform location 0 vec4: (w, h, samples per pixel, accumulation scale). Units 0 to 5 as in
// StochasticGather.glsl; image unit 6 the accumulation colour (write-only).
layout(local_size_x = 16, local_size_y = 16) in;
#include "StochasticSamples.glsl"
#include "StochasticGather.glsl"

layout(location = 0) uniform vec4 vSampling;
layout(binding = 6) writeonly uniform image2D Accumulation;

void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    int index = int(gl_GlobalInvocationID.z);
    if (!InsideImage(pixel, vSampling.xy) || index >= int(vSampling.z))
        return;
    float time = (float(index) + 0.5) / vSampling.z;
    Candidate b = Arriving(pixel, 1.0 - time, vSampling.xy, BackwardMotion, ForwardMotion, ColorB, ColorA, DepthB,
                           DepthA);
    if (!b.found)
        return;
    int subPixel = SubPixelOfTime[index];
    imageStore(Accumulation, pixel * int(vSampling.w) + ivec2(subPixel % 4, subPixel / 4), b.color);
}
