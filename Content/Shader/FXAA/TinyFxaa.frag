// TinyFxaa, fragment stage: fast approximate anti-aliasing of the input image, one fragment per
// input texel (the filter sets the viewport to the input's size).
// No ports are declared here: the filter binds "Input Texture" to texture unit 0 with its own
// sampler (linear filtering, anisotropy 4, repeating edges), sets RcpFrame and routes fragment
// output 0 to "Target Texture".
//
// Uniform: location 0  vec2  RcpFrame = (1 / input width, 1 / input height).
//
// Every sample is filtered here, bilinearly from the four nearest texels and repeating at the
// edges like the filter's sampler: a driver's anisotropic filter widens the footprint of a sample
// (Mesa's llvmpipe does so even for explicit gradients and levels), which would blur texels away
// from any edge and make the result depend on the driver. With uv = gl_FragCoord.xy * RcpFrame (the texel's
// centre), C(o) = the input sampled at uv + o * RcpFrame and luma(c) = dot(c.rgb, (0.299, 0.587, 0.114)):
//   M = C(0, 0); NW = luma C(-1, 1), NE = luma C(1, 1), SW = luma C(-1, -1), SE = luma C(1, -1)
//   lo, hi = the least and greatest of luma M, NW, NE, SW, SE
//   hi - lo < max(1/16, hi / 8): no edge, the output is M unchanged
//   otherwise, along the edge (perpendicular to the luma gradient):
//     d = (-((NW + NE) - (SW + SE)), (NE + SE) - (NW + SW))
//     r = max((NW + NE + SW + SE) / 32, 1/128)
//     s = clamp(d / (min(|d.x|, |d.y|) + r), -8, 8) * RcpFrame
//     A = (C'(-s / 6) + C'(s / 6)) / 2                      (C' samples at uv + offset)
//     B = A / 2 + (C'(-s / 2) + C'(s / 2)) / 4
//     rgb = B when lo <= luma B <= hi, else A; alpha = M's alpha.
#version 430 core

layout(location = 0) uniform vec2 RcpFrame;
layout(binding = 0) uniform sampler2D InputTexture;

layout(location = 0) out vec4 Result;

float Luma(vec3 colour)
{
    return dot(colour, vec3(0.299, 0.587, 0.114));
}

// The texel of level 0 at c, repeating at the edges (GLSL leaves % of negative numbers undefined).
vec4 TexelAt(ivec2 c, ivec2 size)
{
    return texelFetch(InputTexture, c - size * ivec2(floor(vec2(c) / vec2(size))), 0);
}

// The input at uv, filtered bilinearly from level 0 and repeating at the edges.
vec4 Sample(vec2 uv)
{
    const ivec2 size = textureSize(InputTexture, 0);
    const vec2 position = uv * vec2(size) - 0.5;
    const vec2 corner = floor(position);
    const vec2 f = position - corner;
    const ivec2 c = ivec2(corner);
    return mix(mix(TexelAt(c, size), TexelAt(c + ivec2(1, 0), size), f.x),
               mix(TexelAt(c + ivec2(0, 1), size), TexelAt(c + ivec2(1, 1), size), f.x), f.y);
}

vec4 At(vec2 uv, vec2 texels)
{
    return Sample(uv + texels * RcpFrame);
}

void main()
{
    const vec2 uv = gl_FragCoord.xy * RcpFrame;
    const vec4 centre = At(uv, vec2(0.0));
    const float lumaM = Luma(centre.rgb);
    const float lumaNW = Luma(At(uv, vec2(-1.0, 1.0)).rgb);
    const float lumaNE = Luma(At(uv, vec2(1.0, 1.0)).rgb);
    const float lumaSW = Luma(At(uv, vec2(-1.0, -1.0)).rgb);
    const float lumaSE = Luma(At(uv, vec2(1.0, -1.0)).rgb);
    const float lo = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    const float hi = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    if (hi - lo < max(1.0 / 16.0, hi / 8.0))
    {
        Result = centre;
        return;
    }

    const vec2 d = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNE + lumaSE) - (lumaNW + lumaSW));
    const float r = max((lumaNW + lumaNE + lumaSW + lumaSE) / 32.0, 1.0 / 128.0);
    const vec2 s = clamp(d / (min(abs(d.x), abs(d.y)) + r), vec2(-8.0), vec2(8.0)) * RcpFrame;
    const vec3 a = 0.5 * (Sample(uv - s / 6.0).rgb + Sample(uv + s / 6.0).rgb);
    const vec3 b = 0.5 * a + 0.25 * (Sample(uv - s / 2.0).rgb + Sample(uv + s / 2.0).rgb);
    const float lumaB = Luma(b);
    Result = vec4(lumaB < lo || lumaB > hi ? a : b, centre.a);
}
