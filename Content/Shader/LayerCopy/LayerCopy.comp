// LayerCopy: texels of one layer and level of a 3D texture copied unfiltered into a 2D target:
// Target(t) = texelFetch(InVolume, (t + Offset, Layer), LodLevel). Target texels whose source
// lies outside that level, or for which LodLevel names no level of the input, keep their values.
// No ports are declared here: the filter binds "Texture In" (InVolume) and the sampler state to
// texture unit 0, sets Layer (location 0), LodLevel (location 1) and Offset (location 2), each
// 0 or (0, 0) when its port carries nothing, and writes "Target Texture" through image unit 1.
#version 430 core
#include "../ComputeTexel.glsl"

layout(binding = 0) uniform sampler3D InVolume;
layout(location = 0) uniform int Layer;
layout(location = 1) uniform int LodLevel;
layout(location = 2) uniform ivec2 Offset;
layout(binding = 1) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    if (LodLevel < 0 || LodLevel >= textureQueryLevels(InVolume))
        return;
    const ivec3 source = ivec3(texel + Offset, Layer);
    if (any(lessThan(source, ivec3(0))) || any(greaterThanEqual(source, textureSize(InVolume, LodLevel))))
        return;
    imageStore(Target, texel, texelFetch(InVolume, source, LodLevel));
}
