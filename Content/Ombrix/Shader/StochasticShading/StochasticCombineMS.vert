#version 430
// StochasticCombineMS: the full-screen quad (attribute 0).
#include "FullScreenQuad.glsl"
