#version 430
// StochasticPoints: writes the colour of each sample point.
#include "StochasticPointColor.glsl"
