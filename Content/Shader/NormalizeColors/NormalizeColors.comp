// NormalizeColors: values of [-1, 1] mapped to [0, 1] for display, every channel alike:
// Target(t) = (InColor(uv) + 1) / 2 with uv = (t + 0.5) / size of the target, read at level 0
// through the sampler bound to unit 0, so a source of the target's size is read texel for texel.
// Values outside [-1, 1] map outside [0, 1] (a normalised target clamps them).
// No ports are declared here: the filter binds "Texture In" (InColor) and the sampler state to
// texture unit 0 and writes "Target Texture" through image unit 1; there are no uniforms.
#version 430 core
#include "../ComputeTexel.glsl"

layout(binding = 0) uniform sampler2D InColor;
layout(binding = 1) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    const ivec2 size = imageSize(Target);
    if (!IsInside(texel, size))
        return;
    const vec2 uv = (vec2(texel) + 0.5) / vec2(size);
    imageStore(Target, texel, (textureLod(InColor, uv, 0.0) + 1.0) * 0.5);
}
