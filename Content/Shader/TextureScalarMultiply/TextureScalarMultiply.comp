// TextureScalarMultiply: every channel of every texel scaled by one number: Target = c * Scale.
// Ports declared here:
//   "Color In" (sampler2D InColor): the image.
// Scale is the filter's own "Factor" input (1.0 when it carries nothing).
// Writes "Target Texture" through image unit 2.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(InColor,"Color In");
uniform sampler2D InColor;
uniform float Scale;
layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    imageStore(Target, texel, OperandTexel(InColor, texel) * Scale);
}
