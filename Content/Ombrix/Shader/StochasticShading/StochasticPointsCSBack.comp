#version 430
// StochasticPointsCSBack: stand-in that compiles, links and writes black into the accumulation (image unit 6, one
// invocation per pixel of 16 by 16 work groups); the compute mode copies "Color" instead of
// running until its samples are placed here.
layout(local_size_x = 16, local_size_y = 16) in;
layout(binding = 6) writeonly uniform image2D Accumulation;

void main()
{
    imageStore(Accumulation, ivec2(gl_GlobalInvocationID.xy), vec4(0.0));
}
