#version 430
// StochasticPointsBackMasked: as StochasticPointsBack, but only the pixels of frame B that the
// mask (unit 5) leaves at 0, those that no point of frame A reached: B's points fill in what
// frame A did not show.
#include "StochasticSamples.glsl"
#include "StochasticBackSample.glsl"

layout(binding = 5) uniform sampler2D Mask;

void main()
{
    PlaceBackSample();
    if (texelFetch(Mask, PointOf(gl_VertexID, vSampling).pixel, 0).r > 0.5)
        gl_Position = Outside;
}
