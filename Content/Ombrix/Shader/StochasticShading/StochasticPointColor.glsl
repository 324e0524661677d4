// The fragment shader of the point passes: each point writes the colour its vertex shader mixed
// for its sample (see StochasticSamples.glsl).
in vec4 vColor;
layout(location = 0) out vec4 Color;

void main()
{
    Color = vColor;
}
