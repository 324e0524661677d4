// NegativeImage: the negative of an image: Target.rgb = 1 - c.rgb, Target.a = c.a.
// Ports declared here:
//   "Color In" (sampler2D InColor): the image.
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
    const vec4 color = OperandTexel(InColor, texel);
    imageStore(Target, texel, vec4(vec3(1.0) - color.rgb, color.a));
}
