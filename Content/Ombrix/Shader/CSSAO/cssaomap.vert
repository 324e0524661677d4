// cssaomap, vertex stage of "Ombrix.CSSAOFilter": the full-screen quad (attribute 0).
#version 430 core
#include "FullScreenQuad.glsl"
