// cssao, fragment stage of "Ombrix.CSSAOFilter": the ambient factor, 1 = unoccluded, written to
// R, G and B of the target (alpha 1).
// The texel's surface point P (the "Position Buffer") moves along its unit normal N (the "Normal
// Buffer", in the same space) to the receiver R = P + "normaloffset" N, which
// "modelviewprojection" takes to clip space. Around R's place in the image the layer stack is
// blurred by a cubic B-spline "radius" / distance(R) texels wide ("radius" is the blur radius in
// pixels at unit distance): two linear fetches per axis at the mipmap level of log2 of that width,
// mixed with the next level by its fraction. The blurred components give the share of the
// neighbourhood nearer than R's depth (ConvolutionBasis.glsl): the occlusion; the factor is
// 1 - occlusion, clamped to 0..1. Components whose weight lies below the half float's resolution
// hold only rounding and are left out. Texels without a surface (depth 1 or a zero normal) and
// receivers behind the camera get 1.
// Set by the filter (no ports): texture units 0 the "Depth Buffer", 1 the "Position Buffer" (xyz),
// 2 the "Normal Buffer" (xyz, any length), 3 the layer stack (its first "numlayers" layers, at
// most 16, with their mipmap chain), 4 the B-spline table (h0, h1, g1 for a texel coordinate's
// fraction, 256 entries); uniforms "farclip", "camera_near", "camera_far", "numlayers", "sigma",
// "radius", "normaloffset", "modelviewprojection".
#version 430 core
#include "ConvolutionBasis.glsl"

layout(binding = 0) uniform sampler2D DepthBuffer;
layout(binding = 1) uniform sampler2D PositionBuffer;
layout(binding = 2) uniform sampler2D NormalBuffer;
layout(binding = 3) uniform sampler2DArray LayerStack;
layout(binding = 4) uniform sampler2D CubicBSpline;
uniform float farclip;
uniform float camera_near;
uniform float camera_far;
uniform int numlayers;
uniform float sigma;
uniform float radius;
uniform float normaloffset;
uniform mat4 modelviewprojection;

in vec2 TexCoord;
layout(location = 0) out vec4 Occlusion;

const float HalfFloatResolution = 1.0 / 2048.0;

// The share nearer than d of the layers (the first count of them) blurred around a place at a level.
float NearerShare(vec2 place, int level, float d, int count)
{
    // The level's size from level 0's, which every fragment asks alike: a driver may answer a size
    // query whose level differs between fragments with one fragment's level for all.
    const vec2 size = vec2(max(textureSize(LayerStack, 0).xy >> level, ivec2(1)));
    const vec2 x = place * size;
    const vec2 a = fract(x - 0.5);
    const vec3 hx = texture(CubicBSpline, vec2(a.x, 0.5)).xyz;
    const vec3 hy = texture(CubicBSpline, vec2(a.y, 0.5)).xyz;
    const vec2 low = (x - vec2(hx.x, hy.x)) / size;
    const vec2 high = (x + vec2(hx.y, hy.y)) / size;
    const float lod = float(level);
    float share = 0.5;
    for (int layer = 0; layer < count; ++layer)
    {
        const float l = float(layer);
        const vec4 blurred =
            mix(mix(textureLod(LayerStack, vec3(low.x, low.y, l), lod),
                    textureLod(LayerStack, vec3(high.x, low.y, l), lod), hx.z),
                mix(textureLod(LayerStack, vec3(low.x, high.y, l), lod),
                    textureLod(LayerStack, vec3(high.x, high.y, l), lod), hx.z),
                hy.z);
        share += StepTerm(2 * layer, d, blurred.xy) + StepTerm(2 * layer + 1, d, blurred.zw);
    }
    return share;
}

void main()
{
    const float depth = TexelAt(DepthBuffer, TexCoord).r;
    const vec3 normal = TexelAt(NormalBuffer, TexCoord).xyz;
    Occlusion = vec4(1.0);
    if (depth >= 1.0 || dot(normal, normal) == 0.0)
        return;
    const vec3 receiver = TexelAt(PositionBuffer, TexCoord).xyz + normaloffset * normalize(normal);
    const vec4 clip = modelviewprojection * vec4(receiver, 1.0);
    if (clip.w <= 0.0)
        return;
    const vec3 ndc = clip.xyz / clip.w;
    const float dist = ViewDistance(ndc.z * 0.5 + 0.5, camera_near, camera_far);
    if (!(dist > 0.0))
        return;
    const float d = NormalisedDepth(dist, farclip);

    int count = 0;
    while (count < min(numlayers, 16) && Weight(2 * count, sigma) >= HalfFloatResolution)
        ++count;
    const int top = textureQueryLevels(LayerStack) - 1;
    const float lod = clamp(log2(max(radius / dist, 1.0)), 0.0, float(top));
    const int level = int(lod);
    const vec2 place = ndc.xy * 0.5 + 0.5;
    float share = NearerShare(place, level, d, count);
    if (level < top && lod > float(level))
        share = mix(share, NearerShare(place, level + 1, d, count), lod - float(level));
    const float factor = clamp(1.0 - share, 0.0, 1.0);
    Occlusion = vec4(factor, factor, factor, 1.0);
}
