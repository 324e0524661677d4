#version 430
// StochasticPointsBack: writes the colour of each sample point.
#include "StochasticPointColor.glsl"
