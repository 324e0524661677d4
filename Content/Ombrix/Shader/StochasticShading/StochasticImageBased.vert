#version 430
// StochasticImageBased: the full-screen quad (attribute 0).
#include "FullScreenQuad.glsl"
