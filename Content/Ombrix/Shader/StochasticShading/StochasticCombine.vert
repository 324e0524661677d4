#version 430
// StochasticCombine: the full-screen quad (attribute 0).
#include "FullScreenQuad.glsl"
