#version 430
// StochasticCombineMS: stand-in that compiles, links and writes black; the convex-hull mode
// copies "Color" instead of running until its multisample target is resolved here.
layout(location = 0) out vec4 Color;

void main()
{
    Color = vec4(0.0);
}
