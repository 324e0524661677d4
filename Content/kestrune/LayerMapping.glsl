// The layer mapping of the layered-perspective programs: the view volume is cut into layers along
// the viewing direction, and each layer boundary i has its own cross-section.
//
// A layer list holds, for boundaries i = 0 .. count - 1, the eye-space distance depths[i] of the
// boundary in front of the camera (positive, increasing) and the bounds of the cross-section there
// (right, left, top and bottom, in eye-space x and y at z = -depths[i]; a symmetric layer has
// left = -right and bottom = -top).
//
// The bound at eye depth d (d = -z of the eye-space point), LayerBoundAt:
//   - d between depths[i] and depths[i+1]: the bounds of i and i+1 interpolated linearly at d,
//     f = (d - depths[i]) / (depths[i+1] - depths[i]), bound = (1 - f) bounds[i] + f bounds[i+1]
//     (two equal depths take the later boundary's bound);
//   - d before depths[0] or beyond depths[count-1] (or count = 1): the nearest boundary's
//     cross-section scaled through the eye, bound = bounds[k] d / depths[k] (bounds[k] where that
//     depth is not above 0).
//
// The mapped point, LayerMapped: the eye-space point (x, y, z, 1) at depth d with the bounds
// (right, left, top, bottom) at d becomes (x' d, y' d, z, 1) with
//   x' = (2 x - (right + left)) / (right - left),   y' = (2 y - (top + bottom)) / (top - bottom),
// so the layer's cross-section fills the 90-degree frustum (x' and y' run from -1 to 1 across it),
// and the programs put it through their projection matrix. With bounds[i] = depths[i] (right and
// top; the negated values left and bottom) at every boundary the point stays where it is: the
// plain 90-degree perspective. A point whose cross-section has no width or height (right = left
// or top = bottom, for example at d = 0) is left as it is.
//
// Both layouts (separate symmetric lists and four bound lists) keep at most MaxLayerCount entries.

const int MaxLayerCount = 20;

float LayerBoundAt(float bounds[MaxLayerCount], float depths[MaxLayerCount], int count, float d)
{
    int last = min(count, MaxLayerCount) - 1;
    if (last < 0)
        return 0.0;
    if (last == 0 || d <= depths[0])
        return depths[0] > 0.0 ? bounds[0] * d / depths[0] : bounds[0];
    if (d >= depths[last])
        return depths[last] > 0.0 ? bounds[last] * d / depths[last] : bounds[last];
    for (int i = 0; i < last; ++i)
    {
        if (d <= depths[i + 1])
        {
            float span = depths[i + 1] - depths[i];
            if (span <= 0.0)
                return bounds[i + 1];
            float f = (d - depths[i]) / span;
            return (1.0 - f) * bounds[i] + f * bounds[i + 1];
        }
    }
    return bounds[last];
}

// bounds = (right, left, top, bottom) at the point's depth.
vec4 LayerMapped(vec4 eye, vec4 bounds)
{
    float width = bounds.x - bounds.y;
    float height = bounds.z - bounds.w;
    if (width == 0.0 || height == 0.0)
        return eye;
    float d = -eye.z;
    float x = (2.0 * eye.x - (bounds.x + bounds.y)) / width;
    float y = (2.0 * eye.y - (bounds.z + bounds.w)) / height;
    return vec4(x * d, y * d, eye.z, 1.0);
}
