// SSAO, fragment stage of "Ombrix.SSAO": this frame's occlusion, blended with the previous
// frame's where the invalidation mask allows. Written to an RG8 target:
//   R  the ambient factor, 1 = unoccluded: the running mean of the per-frame estimates
//   G  how many frames that mean holds, n / 8 (at most 8)
// Per frame, each of the MaxSamples samples (1 to 64) lies on a golden-angle spiral around the
// texel, turned and shifted by the frame's seeds, within a disk whose radius in the image is half
// the maximum occlusion distance at the texel's distance (1 to 32 texels), snapped to a texel
// centre. A sample whose view-space point S lies nearer than MaxDistance to the texel's point P
// occludes it by max(cos - 0.1, 0) / 0.9 (1 - (|S - P| / MaxDistance)^2), cos the cosine between
// the view-space normal and S - P; samples without a surface occlude nothing, and samples outside
// the image are left out of the mean (they tell nothing, and would lighten the image's border).
// The estimate is 1 - min(1, 2 mean): a point in the fold of a right angle sees about half of its
// samples on the facing wall, a point of a plane none. Where the mask (unit 4) is
// below 0.5 and the point reprojects into the previous image, the history (R, G) there gives
// n = round(8 G), the factor becomes mix(history, estimate, 1 / (n + 1)) and G (n + 1) / 8;
// elsewhere the factor is the estimate and G 1/8. Texels without a surface (depth 1) or without a
// normal get (1, 0).
//
// Set by the filter (no ports): texture units 0 this frame's depth, 1 the world-space normals (as
// a deferred renderer writes them, w unused), 2 the occlusion history (linear), 3 the depth
// history (the mask already holds what it says), 4 the invalidation mask; uniform locations
// 0 mat3 NormalMatrix (world to view), 1 vec4 Q, 2 vec3 D, 3 mat4 R (ViewDepth.glsl), 4 float
// MaxDistance, 5 int MaxSamples, 6 vec4 (target width, target height, first seed, second seed).
#version 430 core
#include "ViewDepth.glsl"

layout(binding = 0) uniform sampler2D Depth;
layout(binding = 1) uniform sampler2D Normals;
layout(binding = 2) uniform sampler2D OcclusionHistory;
layout(binding = 4) uniform sampler2D Invalidation;
layout(location = 0) uniform mat3 NormalMatrix;
layout(location = 1) uniform vec4 Q;
layout(location = 2) uniform vec3 D;
layout(location = 3) uniform mat4 Reprojection;
layout(location = 4) uniform float MaxDistance;
layout(location = 5) uniform int MaxSamples;
layout(location = 6) uniform vec4 SizeAndSeeds;

in vec2 TexCoord;
layout(location = 0) out vec4 Occlusion;

const float HistoryFrames = 8.0;
const float Bias = 0.1;

void main()
{
    const float depth = texture(Depth, TexCoord).r;
    const vec3 worldNormal = texture(Normals, TexCoord).xyz;
    if (depth >= 1.0 || dot(worldNormal, worldNormal) == 0.0)
    {
        Occlusion = vec4(1.0, 0.0, 0.0, 1.0);
        return;
    }
    const vec3 N = normalize(NormalMatrix * worldNormal);
    const vec3 P = ViewPosition(TexCoord, depth, Q, D);
    const vec2 size = SizeAndSeeds.xy;
    const float radius = clamp(0.5 * MaxDistance / (-P.z * Q.y) * 0.5 * size.y, 1.0, 32.0);

    // Interleaved gradient noise turns the spiral from texel to texel; the seeds from frame to frame.
    const float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    const float turn = 6.2831853 * fract(noise + fract(SizeAndSeeds.z));
    const float shift = fract(noise * 7.0 + fract(SizeAndSeeds.w));
    const int count = clamp(MaxSamples, 1, 64);
    float occlusion = 0.0;
    int inside = 0;
    for (int i = 0; i < count; ++i)
    {
        const float r = sqrt((float(i) + shift) / float(count)) * radius;
        const float angle = float(i) * 2.39996323 + turn;
        const vec2 texel = floor(gl_FragCoord.xy + r * vec2(cos(angle), sin(angle)));
        if (any(lessThan(texel, vec2(0.0))) || any(greaterThanEqual(texel, size)))
            continue;
        ++inside;
        const vec2 sampleCoord = (texel + 0.5) / size;
        const float sampleDepth = texture(Depth, sampleCoord).r;
        if (sampleDepth >= 1.0)
            continue;
        const vec3 v = ViewPosition(sampleCoord, sampleDepth, Q, D) - P;
        const float dist = length(v);
        if (dist <= 1e-6 * -P.z || dist >= MaxDistance)
            continue;
        const float falloff = dist / MaxDistance;
        occlusion += max(dot(N, v) / dist - Bias, 0.0) / (1.0 - Bias) * (1.0 - falloff * falloff);
    }
    float factor = 1.0 - min(1.0, 2.0 * occlusion / float(max(inside, 1)));

    float frames = 0.0;
    vec2 previousTexCoord;
    float previousDistance;
    if (texture(Invalidation, TexCoord).r < 0.5 &&
        Reproject(P, Reprojection, D, previousTexCoord, previousDistance))
    {
        const vec2 history = texture(OcclusionHistory, previousTexCoord).rg;
        frames = floor(history.g * HistoryFrames + 0.5);
        factor = mix(history.r, factor, 1.0 / (frames + 1.0));
    }
    Occlusion = vec4(factor, min(frames + 1.0, HistoryFrames) / HistoryFrames, 0.0, 1.0);
}
