// What the layered-perspective shaders' layer mapping (Content/kestrune/LayerMapping.glsl) must
// do, computed on the CPU in double precision: the cross-section's bounds at an eye depth and the
// eye-space point mapped through them.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <algorithm>
#include <vector>

namespace LayeredReference
{
using GLFilterPackTest::Vec4d;

// The five lists a layered renderer works with: the cross-section's right, left, top and bottom
// bounds at each boundary depth.
struct LayerLists
{
    std::vector<double> right, left, top, bottom, depth;

    // Symmetric lists: x and y give the half-width and half-height at each depth z.
    static LayerLists Symmetric(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z)
    {
        LayerLists lists{x, x, y, y, z};
        for (double& value : lists.left)
            value = -value;
        for (double& value : lists.bottom)
            value = -value;
        return lists;
    }
};

// A bound at eye depth d: linear between the two boundaries around d, and outside the lists the
// nearest boundary's cross-section scaled through the eye.
inline double BoundAt(const std::vector<double>& bounds, const std::vector<double>& depths, double d)
{
    const size_t count = std::min({bounds.size(), depths.size(), size_t(20)});
    if (count == 0)
        return 0;
    const size_t last = count - 1;
    if (last == 0 || d <= depths[0])
        return depths[0] > 0 ? bounds[0] * d / depths[0] : bounds[0];
    if (d >= depths[last])
        return depths[last] > 0 ? bounds[last] * d / depths[last] : bounds[last];
    size_t i = 0;
    while (d > depths[i + 1])
        ++i;
    const double span = depths[i + 1] - depths[i];
    if (span <= 0)
        return bounds[i + 1];
    const double f = (d - depths[i]) / span;
    return (1 - f) * bounds[i] + f * bounds[i + 1];
}

// The eye-space point (divided by its w) at depth d = -z mapped through the cross-section there:
// (x' d, y' d, z, 1) with x' = (2 x - (right + left)) / (right - left), likewise y', so that the
// cross-section fills the 90-degree frustum.
inline Vec4d LayerMapped(const LayerLists& lists, const Vec4d& eye)
{
    const double x = eye[0] / eye[3], y = eye[1] / eye[3], z = eye[2] / eye[3], d = -z;
    const double right = BoundAt(lists.right, lists.depth, d), left = BoundAt(lists.left, lists.depth, d);
    const double top = BoundAt(lists.top, lists.depth, d), bottom = BoundAt(lists.bottom, lists.depth, d);
    return {(2 * x - (right + left)) / (right - left) * d, (2 * y - (top + bottom)) / (top - bottom) * d, z, 1};
}
} // namespace LayeredReference
