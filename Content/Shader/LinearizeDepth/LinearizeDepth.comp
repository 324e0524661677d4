// LinearizeDepth: the distance in front of the camera of every texel of a depth texture (the
// formula and the uniforms at locations 0 to 2 are in DepthReconstruction.glsl).
// Ports declared here: "Depth Texture" (sampler2D DepthTexture, in DepthReconstruction.glsl).
// Writes "Target Texture" through image unit 2, in the target's own format: at each texel inside
// both the target and the depth texture, (L, |P|, (L - near) / (far - near), 1): the distance
// along the view axis from near (depth 0) to far (depth 1) in view-space units, the distance from
// the eye to the point, and the view-axis distance scaled to [0, 1]; texels outside the depth
// texture are left as they are.
#version 430 core
#include "../ComputeTexel.glsl"
#include "../DepthReconstruction.glsl"

layout(binding = 2) writeonly uniform image2D Target;

void main()
{
    const ivec2 texel = TargetTexel();
    if (!IsInside(texel, imageSize(Target)) || !IsInside(texel, textureSize(DepthTexture, 0)))
        return;
    const vec3 position = ViewSpacePosition(texel);
    const float distance = -position.z;
    imageStore(Target, texel,
               vec4(distance, length(position), (distance - NearPlane) / (FarPlane - NearPlane), 1.0));
}
