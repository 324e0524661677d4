// What the texture compute shaders share: 16 by 16 work groups with one invocation per target
// texel, the test that a texel lies inside the target (the last group in each direction may
// reach past its edge), and reading an operand texel of level 0 (zero outside the operand, so
// operands smaller than the target read as black instead of undefined values).
layout(local_size_x = 16, local_size_y = 16) in;

// The target texel of this invocation.
ivec2 TargetTexel()
{
    return ivec2(gl_GlobalInvocationID.xy);
}

bool IsInside(ivec2 texel, ivec2 size)
{
    return all(lessThan(texel, size));
}

vec4 OperandTexel(sampler2D operand, ivec2 texel)
{
    return IsInside(texel, textureSize(operand, 0)) ? texelFetch(operand, texel, 0) : vec4(0.0);
}
