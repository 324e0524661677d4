// TextureBlend: a linear blend between two textures, texel by texel:
// Target = A * (1 - Blend Factor) + B * Blend Factor (0 gives A, 1 gives B).
// Ports declared here:
//   "Texture A" (sampler2D TextureA): the texture at factor 0.
//   "Texture B" (sampler2D TextureB): the texture at factor 1.
//   "Blend Factor" (float BlendFactor): the weight of B.
// Writes "Target Texture" through image unit 2, in the target's own format.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(TextureA,"Texture A");
#pragma ULVO_PORT_UNIFORM(TextureB,"Texture B");
#pragma ULVO_PORT_UNIFORM(BlendFactor,"Blend Factor");
uniform sampler2D TextureA;
uniform sampler2D TextureB;
uniform float BlendFactor;
layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    imageStore(Target, texel,
               OperandTexel(TextureA, texel) * (1.0 - BlendFactor) + OperandTexel(TextureB, texel) * BlendFactor);
}
