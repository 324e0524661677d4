// What the depth reconstruction shaders share: the frustum values their filters set from the
// projection matrix, the depth texture they read, and the reconstruction of linear depth and
// view-space position from a stored depth.
//
// Uniforms set by the filters from the projection matrix P (column-major m0..m15):
//   location 0  vec2   FrustumSlopes = (x, y): x = -right / near, y = top / near
//                      (for a symmetric perspective (-1 / m0, 1 / m5))
//   location 1  float  NearPlane = m14 / (m10 - 1)
//   location 2  float  FarPlane = m14 / (m10 + 1)
//
// Port (name stored in blueprints, keep it):
//   "Depth Texture"  sampler2D  the depth buffer, window-space depth d in [0, 1] (depth range
//                    0 to 1) in its first channel, read with texelFetch at level 0
//
// Reconstruction of the texel at integer coordinates (i, j) of a texture of size (w, h):
//   ndc = ((i + 0.5) / w, (j + 0.5) / h) * 2 - 1
//   L   = 2 n f / (f + n - (2 d - 1) (f - n))   the distance in front of the camera (n <= L <= f)
//   P   = (-ndc.x x L, ndc.y y L, -L)           the view-space position (the camera looks along -z)

layout(location = 0) uniform vec2 FrustumSlopes;
layout(location = 1) uniform float NearPlane;
layout(location = 2) uniform float FarPlane;

#pragma ULVO_PORT_UNIFORM(DepthTexture,"Depth Texture");
uniform sampler2D DepthTexture;

float LinearDepth(float depth)
{
    const float zNdc = 2.0 * depth - 1.0;
    return 2.0 * NearPlane * FarPlane / (FarPlane + NearPlane - zNdc * (FarPlane - NearPlane));
}

// The view-space position seen through the texel of the depth texture.
vec3 ViewSpacePosition(ivec2 texel)
{
    const vec2 ndc = (vec2(texel) + 0.5) / vec2(textureSize(DepthTexture, 0)) * 2.0 - 1.0;
    const float distance = LinearDepth(texelFetch(DepthTexture, texel, 0).x);
    return vec3(-ndc.x * FrustumSlopes.x * distance, ndc.y * FrustumSlopes.y * distance, -distance);
}
