// What the "Invalidation" and "SSAO" passes of "Ombrix.SSAO" share: view-space positions from a
// window depth and the projection terms the filter computes from its projection matrix P
// (column-major, P[4c + r] is row r of column c), and the reprojection into the previous frame.
//   Q = (1 / P[0], 1 / P[5], 1 / P[14], P[10] / P[14])
//   D = (2ab, b + a, a - b), a = P[14] / (P[10] - 1), b = P[14] / (P[10] + 1) (near and far)
// A window depth d (0 to 1) lies at the distance L = D.x / (D.y + (2d - 1) D.z) in front of the
// camera, and the fragment at normalised device coordinates (x, y) sees the view-space point
// (x Q.x L, y Q.y L, -L). R (the reprojection) takes a view-space point of this frame to the
// previous frame's clip space.

float DistanceOfDepth(float depth, vec3 D)
{
    return D.x / (D.y + (2.0 * depth - 1.0) * D.z);
}

vec3 ViewPosition(vec2 texCoord, float depth, vec4 Q, vec3 D)
{
    const float dist = DistanceOfDepth(depth, D);
    return vec3((texCoord * 2.0 - 1.0) * Q.xy * dist, -dist);
}

// Where the point was seen in the previous frame: its texture coordinate and its distance from
// the previous camera. False when it was behind that camera or outside its image.
bool Reproject(vec3 position, mat4 R, vec3 D, out vec2 texCoord, out float dist)
{
    texCoord = vec2(0.0);
    dist = 0.0;
    const vec4 clip = R * vec4(position, 1.0);
    if (clip.w <= 0.0)
        return false;
    const vec3 ndc = clip.xyz / clip.w;
    if (any(greaterThan(abs(ndc.xy), vec2(1.0))))
        return false;
    texCoord = ndc.xy * 0.5 + 0.5;
    dist = D.x / (D.y + ndc.z * D.z);
    return true;
}
