// GammaCorrection: linear colours to display colours: Target.rgb = pow(max(c.rgb, 0), 1 / GammaValue),
// Target.a = c.a (negative values would make pow undefined, so they count as 0).
// Ports declared here:
//   "Color In" (sampler2D InColor): the image, linear colours.
// GammaValue is the filter's own "Gamma Value" input (2.2 when it carries nothing).
// Writes "Target Texture" through image unit 1, the unit after the sampler, in its own format.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(InColor,"Color In");
uniform sampler2D InColor;
uniform float GammaValue;
layout(binding = 1) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    const vec4 color = OperandTexel(InColor, texel);
    imageStore(Target, texel, vec4(pow(max(color.rgb, vec3(0.0)), vec3(1.0 / GammaValue)), color.a));
}
