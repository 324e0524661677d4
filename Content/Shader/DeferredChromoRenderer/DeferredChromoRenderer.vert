// DeferredChromoRenderer, vertex stage of "OpenGL.Render.DeferredChromo": the shared deferred
// vertex stage (attributes, uniforms and outputs are listed in DeferredVertex.glsl), whose
// ObjectPosition the fragment stage measures from the camera. No ports are declared here.
#version 430 core
#include "../DeferredVertex.glsl"
