// TinyFxaa, vertex stage: the full-screen quad of "OpenGL.FXAA", passed through unchanged.
// Attribute 0 (vec2 Position) is a clip-space corner of the filter's quad buffer, drawn as a
// triangle strip of (-1, 1), (-1, -1), (1, 1), (1, -1). No ports are declared here.
#version 430 core

layout(location = 0) in vec2 Position;

void main()
{
    gl_Position = vec4(Position, 0.0, 1.0);
}
