// DepthToNormal, fragment stage: the view-space normal of the surface a depth texture shows, at
// the depth texel under the fragment (the reconstruction and the uniforms at locations 0 to 2 are
// in DepthReconstruction.glsl).
// Ports declared here: "Depth Texture" (sampler2D DepthTexture, in DepthReconstruction.glsl).
// No surface is declared: the filter attaches "Target Texture" as colour attachment 0, which
// fragment output 0 writes.
//
// With P(i, j) the view-space position of texel (i, j) and neighbours clamped to the texture:
// dx = P(i + 1, j) - P(i - 1, j), dy = P(i, j + 1) - P(i, j - 1); N = normalize(cross(dx, dy)),
// which faces the camera (positive z for a surface seen head-on), and the zero vector where the
// cross product is zero. Output: (N * 0.5 + 0.5, 1), so that the encoding fits an 8-bit target
// as well. Fragments outside the depth texture write (0.5, 0.5, 0.5, 1), the encoding of no normal.
#version 430 core
#include "../DepthReconstruction.glsl"

layout(location = 0) out vec4 Normal;

void main()
{
    const ivec2 size = textureSize(DepthTexture, 0);
    const ivec2 texel = ivec2(gl_FragCoord.xy);
    if (any(greaterThanEqual(texel, size)))
    {
        Normal = vec4(0.5, 0.5, 0.5, 1.0);
        return;
    }
    const ivec2 last = size - 1;
    const vec3 dx = ViewSpacePosition(min(texel + ivec2(1, 0), last)) - ViewSpacePosition(max(texel - ivec2(1, 0), 0));
    const vec3 dy = ViewSpacePosition(min(texel + ivec2(0, 1), last)) - ViewSpacePosition(max(texel - ivec2(0, 1), 0));
    const vec3 normal = cross(dx, dy);
    const float length2 = dot(normal, normal);
    Normal = vec4((length2 > 0.0 ? normal * inversesqrt(length2) : vec3(0.0)) * 0.5 + 0.5, 1.0);
}
