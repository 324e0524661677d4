// CubeMapFaceCopy: one face of a cube map resampled to the target's size. Each target texel
// samples the face at its centre, uv = (texel + 0.5) * invFrame, through the sampler bound to
// texture unit 0, at the level of detail of the size change, log2(max(face size * invFrame)).
// No ports are declared here: the filter binds the chosen face of "Texture In" as a 2D texture
// (Face) with the sampler state to unit 0, sets invFrame (vec2) to (1 / target width,
// 1 / target height) and writes "Target Texture" through image unit 1.
#version 430 core
#include "../ComputeTexel.glsl"

layout(binding = 0) uniform sampler2D Face;
uniform vec2 invFrame;
layout(binding = 1) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    const vec2 scale = vec2(textureSize(Face, 0)) * invFrame;
    const float lod = log2(max(scale.x, scale.y));
    imageStore(Target, texel, textureLod(Face, (vec2(texel) + 0.5) * invFrame, lod));
}
