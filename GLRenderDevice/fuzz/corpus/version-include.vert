#version 330
// A vertex shader with an include, comments and a second version line.
#include "Common.glsl"
/* a block
   comment */ uniform mat4 uModelView; // annotation
#version 450 core
layout(location = 0) in vec3 aPosition;
void main() { gl_Position = uModelView * vec4(aPosition, 1.0); }
