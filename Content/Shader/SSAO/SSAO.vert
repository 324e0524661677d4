// SSAO, vertex stage: the full-screen quad of "OpenGL.SSAO"; attribute 0 is the corner in clip
// space, and the texture coordinate of the fragment follows from it.
#version 430 core

layout(location = 0) in vec2 Corner;
out vec2 TexCoord;

void main()
{
    TexCoord = Corner * 0.5 + 0.5;
    gl_Position = vec4(Corner, 0.0, 1.0);
}
