// TextureAbsDifference: the absolute difference of two textures, scaled, texel by texel:
// Target = |A - B| * Amplifier.
// Ports declared here:
//   "Texture A" (sampler2D TextureA) and "Texture B" (sampler2D TextureB): the two images.
// The amplifier is the filter's own "Amplifier" input, written to uniform location 0.
// Writes "Target Texture" through image unit 2, in the target's own format.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(TextureA,"Texture A");
#pragma ULVO_PORT_UNIFORM(TextureB,"Texture B");
uniform sampler2D TextureA;
uniform sampler2D TextureB;
layout(location = 0) uniform float Amplifier;
layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    imageStore(Target, texel, abs(OperandTexel(TextureA, texel) - OperandTexel(TextureB, texel)) * Amplifier);
}
