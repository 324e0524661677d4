#version 430
// StochasticPointsBackMasked: writes the colour of each sample point.
#include "StochasticPointColor.glsl"
