// Blend, fragment stage of "Ombrix.SSAO": the factor that multiplies the colour image. The filter
// draws it into "Color" with glBlendFunc(GL_DST_COLOR, GL_ZERO), so each texel becomes
// colour x (f, f, f, 1), f the ambient factor (the first channel of the occlusion texture on unit
// 0, 1 = unoccluded); alpha stays.
#version 430 core

layout(binding = 0) uniform sampler2D Occlusion;

in vec2 TexCoord;
layout(location = 0) out vec4 Factor;

void main()
{
    Factor = vec4(vec3(texture(Occlusion, TexCoord).r), 1.0);
}
