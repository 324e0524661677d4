// DeferredRenderer, vertex stage of "OpenGL.Render.Deferred": the shared deferred vertex stage
// (attributes, uniforms and outputs are listed in DeferredVertex.glsl). No ports are declared here.
#version 430 core
#include "../DeferredVertex.glsl"
