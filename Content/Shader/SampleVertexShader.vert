// A textured pass: the position goes through unchanged, the texture coordinate on to the
// fragment shader. The program binds "Position" and "TexCoord" to attribute locations by name.
#version 430 core
in vec4 Position;
in vec2 TexCoord;
out vec2 vTexCoord;
void main()
{
    vTexCoord = TexCoord;
    gl_Position = Position;
}
