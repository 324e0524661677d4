// TexelCopy: texels of one level of "Texture In" copied unfiltered into the target:
// Target(t) = texelFetch(InColor, t + Offset, LodLevel). Target texels whose source lies outside
// that level, or for which LodLevel names no level of the input, keep their values.
// No ports are declared here: the filter binds "Texture In" (InColor) and the sampler state to
// texture unit 0, sets LodLevel (int, 0 when "LoD Level" carries nothing) and Offset (ivec2,
// (0, 0) when "Offset" carries nothing), and writes "Target Texture" through image unit 1.
#version 430 core
#include "../ComputeTexel.glsl"

layout(binding = 0) uniform sampler2D InColor;
uniform int LodLevel;
uniform ivec2 Offset;
layout(binding = 1) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    if (LodLevel < 0 || LodLevel >= textureQueryLevels(InColor))
        return;
    const ivec2 source = texel + Offset;
    if (any(lessThan(source, ivec2(0))) || !IsInside(source, textureSize(InColor, LodLevel)))
        return;
    imageStore(Target, texel, texelFetch(InColor, source, LodLevel));
}
