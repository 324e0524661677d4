// A textured pass: the colour of "Texture" at the interpolated texture coordinate. The program
// binds "o_FragData" to a colour number by name.
#version 430 core
uniform sampler2D Texture;
in vec2 vTexCoord;
out vec4 o_FragData;
void main()
{
    o_FragData = texture(Texture, vTexCoord);
}
