// MakeRedCyan: a red/cyan anaglyph of a stereo pair: Target = (Left.r, Right.g, Right.b, 1).
// Ports declared here:
//   "Left Image" (sampler2D LeftImage): the left eye's view, seen through the red filter.
//   "Right Image" (sampler2D RightImage): the right eye's view, seen through the cyan filter.
// Writes "Target Texture" through image unit 2, the unit after the two samplers.
#version 430 core
#include "../ComputeTexel.glsl"

#pragma ULVO_PORT_UNIFORM(LeftImage,"Left Image");
#pragma ULVO_PORT_UNIFORM(RightImage,"Right Image");
uniform sampler2D LeftImage;
uniform sampler2D RightImage;
layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)))
        return;
    const vec4 left = OperandTexel(LeftImage, texel);
    const vec4 right = OperandTexel(RightImage, texel);
    imageStore(Target, texel, vec4(left.r, right.g, right.b, 1.0));
}
