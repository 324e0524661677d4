// LeanMap: the LEAN map of a normal map. Each normal is stored as n * 0.5 + 0.5; with
// n = c.xyz * 2 - 1 and the slope B = n.xy / n.z (n.z at least 0.001, so grazing normals stay
// finite), Target = (B.x, B.y, B.x * B.x, B.y * B.y): the mean slope and its second moments,
// which stay meaningful when the map is filtered or mipmapped.
// No ports are declared here: the filter binds "Texture In" to texture unit 0 (NormalMap, read
// at the target texel's centre) and writes "Target Texture" through image unit 1.
#version 430 core
#include "../ComputeTexel.glsl"

layout(binding = 0) uniform sampler2D NormalMap;
layout(binding = 1) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    const ivec2 size = imageSize(Target);
    if (!IsInside(texel, size))
        return;
    const vec3 normal = textureLod(NormalMap, (vec2(texel) + 0.5) / vec2(size), 0.0).xyz * 2.0 - 1.0;
    const vec2 slope = normal.xy / max(normal.z, 0.001);
    imageStore(Target, texel, vec4(slope, slope * slope));
}
