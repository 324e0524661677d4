#version 430
// StochasticCombineMS: each pixel of the target takes the average of the multisample colour's
// samples at the same place (unit 0), each of the iSamples samples (uniform location 0 int, the
// target's real sample count) weighted alike.
layout(location = 0) uniform int iSamples;
layout(binding = 0) uniform sampler2DMS Multisample;
layout(location = 0) out vec4 Color;

void main()
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < iSamples; ++i)
        sum += texelFetch(Multisample, ivec2(gl_FragCoord.xy), i);
    Color = sum / float(max(iSamples, 1));
}
