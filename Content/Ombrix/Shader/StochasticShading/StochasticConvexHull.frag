#version 430
// StochasticConvexHull: stand-in that compiles, links and writes black; the convex-hull mode
// copies "Color" instead of running until its hulls are drawn here.
layout(location = 0) out vec4 Color;

void main()
{
    Color = vec4(0.0);
}
