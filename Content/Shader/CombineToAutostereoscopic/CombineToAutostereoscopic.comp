// CombineToAutostereoscopic: five views of a scene interleaved sub-pixel by sub-pixel for a
// five-view autostereoscopic display with slanted lenses.
// No ports are declared here: the filter binds "Texture 0" to "Texture 4" (views 0 to 4) to
// texture units 0 to 4, sets vInvImgSize (vec2) to (1 / target width, 1 / target height) and
// writes "Target Texture" through image unit 5.
//
// Pattern: the colour channel c (0 red, 1 green, 2 blue) of the target texel (x, y), rows counted
// from the first row of the image, shows view v = (3 x + c + y) mod 5: along a row the sub-pixels
// run through the views 0, 1, 2, 3, 4, 0, ... and each row starts one view further on. It takes
// that channel of view v sampled at the texel's centre, uv = ((x, y) + 0.5) * vInvImgSize, at
// level 0 with the view texture's own parameters. Alpha is 1.
#version 430 core
#include "../ComputeTexel.glsl"

layout(binding = 0) uniform sampler2D View0;
layout(binding = 1) uniform sampler2D View1;
layout(binding = 2) uniform sampler2D View2;
layout(binding = 3) uniform sampler2D View3;
layout(binding = 4) uniform sampler2D View4;
uniform vec2 vInvImgSize;
layout(binding = 5) writeonly uniform image2D Target;

vec4 ViewAt(int view, vec2 uv)
{
    switch (view)
    {
    case 0: return textureLod(View0, uv, 0.0);
    case 1: return textureLod(View1, uv, 0.0);
    case 2: return textureLod(View2, uv, 0.0);
    case 3: return textureLod(View3, uv, 0.0);
    default: return textureLod(View4, uv, 0.0);
    }
}

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    const vec2 uv = (vec2(texel) + 0.5) * vInvImgSize;
    vec4 result = vec4(0.0, 0.0, 0.0, 1.0);
    for (int c = 0; c < 3; ++c)
        result[c] = ViewAt((3 * texel.x + c + texel.y) % 5, uv)[c];
    imageStore(Target, texel, result);
}
