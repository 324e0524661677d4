#version 430
// StochasticCombine: each pixel of the target takes the texel of the accumulation's mip level
// fLevel (uniform location 0, 2: the level of size w by h) at the same place; the mipmaps of the
// 4w by 4h accumulation (unit 0) make that texel the average of the pixel's 4 by 4 samples, each
// sample weighted alike.
layout(location = 0) uniform float fLevel;
layout(binding = 0) uniform sampler2D Accumulation;
layout(location = 0) out vec4 Color;

void main()
{
    Color = texelFetch(Accumulation, ivec2(gl_FragCoord.xy), int(fLevel));
}
