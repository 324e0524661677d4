// TextureMultiply: the product of two textures, texel by texel and channel by channel:
// Target = A * B.
// Ports declared here:
//   "Texture A" (sampler2D TextureA) and "Texture B" (sampler2D TextureB): the two factors.
// Writes "Target Texture" through image unit 2.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(TextureA,"Texture A");
#pragma ULVO_PORT_UNIFORM(TextureB,"Texture B");
uniform sampler2D TextureA;
uniform sampler2D TextureB;
layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    imageStore(Target, texel, OperandTexel(TextureA, texel) * OperandTexel(TextureB, texel));
}
