// SSAO, vertex stage of "Ombrix.SSAO": the full-screen quad (attribute 0, two floats per corner).
#version 430 core
#include "FullScreenQuad.glsl"
