#version 430
// StochasticPointsBack: the 16 samples of every pixel of frame B, moved backward in time along
// the backward motion (StochasticSamples.glsl tells where each lands and with which colour and
// depth). Uniform location 0 vec4: (w, h, samples per pixel, accumulation scale). Units: 0 the
// backward motion, 1 A's colour, 2 B's colour, 3 A's depth, 4 B's depth.
#include "StochasticSamples.glsl"
#include "StochasticBackSample.glsl"

void main()
{
    PlaceBackSample();
}
