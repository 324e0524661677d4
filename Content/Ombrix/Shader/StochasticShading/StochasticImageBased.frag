#version 430
// StochasticImageBased: stand-in that compiles, links and writes black; the image-based mode
// copies "Color" instead of running until its samples are placed here.
layout(location = 0) out vec4 Color;

void main()
{
    Color = vec4(0.0);
}
