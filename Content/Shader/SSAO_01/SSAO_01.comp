// SSAO_01: the ambient occlusion factor of a G-buffer written as a grey image, one invocation
// per target texel. Read by "OpenGL.SSAO_01".
//
// Ports declared here (names stored in blueprints, keep them):
//   "WorldSpace" (sampler2D Positions): world position per texel, w = 1 where geometry was drawn
//   "Normal"     (sampler2D Normals):   world normal per texel
// The samplers take texture units 0 and 1; the target is written through image unit 2.
//
// A texel P with normal N is occluded by each of the eight neighbours Q two texels away by
// max(dot(N, normalize(Q - P)), 0); the target gets 1 minus the mean, alpha 1. Texels without
// geometry get 1; a flat surface gets 1.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(Positions,"WorldSpace");
uniform sampler2D Positions;
#pragma ULVO_PORT_UNIFORM(Normals,"Normal");
uniform sampler2D Normals;
layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    const vec4 position = OperandTexel(Positions, texel);
    const vec3 normal = OperandTexel(Normals, texel).xyz;
    float factor = 1.0;
    if (position.w != 0.0 && length(normal) > 0.0)
    {
        const vec3 N = normalize(normal);
        float occlusion = 0.0;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
            {
                if (x == 0 && y == 0)
                    continue;
                const vec4 q = OperandTexel(Positions, texel + 2 * ivec2(x, y));
                const vec3 d = q.xyz - position.xyz;
                if (q.w != 0.0 && length(d) > 1e-6)
                    occlusion += max(dot(N, normalize(d)), 0.0);
            }
        factor = 1.0 - occlusion / 8.0;
    }
    imageStore(Target, texel, vec4(vec3(factor), 1.0));
}
