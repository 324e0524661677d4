#version 430
// StochasticPointsCS: one invocation per pixel and sample (16 by 16 pixels per work group, the
// sample index in the third dimension): sample i of pixel p is gathered as StochasticGather.glsl
// tells and stored on its sub-pixel 4 p + (sx, sy) of the 4w by 4h accumulation; the sample
// counter there counts the samples stored (one per sub-pixel and run).
// Uniform location 0 vec4: (w, h, samples per pixel, accumulation scale). Units 0 to 5 as in
// StochasticGather.glsl; image unit 6 the accumulation colour (write-only), image unit 7 the
// sample counter (GL_R32UI).
layout(local_size_x = 16, local_size_y = 16) in;
#include "StochasticSamples.glsl"
#include "StochasticGather.glsl"

layout(location = 0) uniform vec4 vSampling;
layout(binding = 6) writeonly uniform image2D Accumulation;
layout(binding = 7, r32ui) uniform uimage2D SampleCounter;

void main()
{
    ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
    int index = int(gl_GlobalInvocationID.z);
    if (!InsideImage(pixel, vSampling.xy) || index >= int(vSampling.z))
        return;
    int subPixel = SubPixelOfTime[index];
    ivec2 at = pixel * int(vSampling.w) + ivec2(subPixel % 4, subPixel / 4);
    imageStore(Accumulation, at, GatheredSample(pixel, index, vSampling));
    imageAtomicAdd(SampleCounter, at, 1u);
}
