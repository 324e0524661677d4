// LogLuminance: the natural logarithm of each texel's luminance, the input of an auto-exposure:
// L = 0.2126 R + 0.7152 G + 0.0722 B; Target = (l, l, l, 1) with l = log(0.0001 + max(L, 0)).
// The small offset keeps black texels finite.
// Ports declared here:
//   "Color In" (sampler2D InColor): the image, linear colours.
// Writes "Target Texture" through image unit 1, the unit after the sampler.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(InColor,"Color In");
uniform sampler2D InColor;
layout(binding = 1) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    const float luminance = dot(OperandTexel(InColor, texel).rgb, vec3(0.2126, 0.7152, 0.0722));
    const float logLuminance = log(0.0001 + max(luminance, 0.0));
    imageStore(Target, texel, vec4(vec3(logLuminance), 1.0));
}
