#version 430
// StochasticImageBased: the full-screen quad (attribute 0) over the accumulation.
#include "FullScreenQuad.glsl"
