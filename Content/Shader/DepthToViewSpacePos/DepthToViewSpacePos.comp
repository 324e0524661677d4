// DepthToViewSpacePos: the view-space position of every texel of a depth texture (the formula
// and the uniforms at locations 0 to 2 are in DepthReconstruction.glsl).
// Ports declared here: "Depth Texture" (sampler2D DepthTexture, in DepthReconstruction.glsl).
// Writes "Target Texture" through image unit 2, in the target's own format: at each texel inside
// both the target and the depth texture, (P.x, P.y, P.z, 1) with P.z = -L negative in front of
// the camera; texels outside the depth texture are left as they are.
#version 430 core
#include "../ComputeTexel.glsl"
#include "../DepthReconstruction.glsl"

layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)) || !IsInside(texel, textureSize(DepthTexture, 0)))
        return;
    imageStore(Target, texel, vec4(ViewSpacePosition(texel), 1.0));
}
