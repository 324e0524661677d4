// What the layered-perspective samples must show, computed on the CPU in double precision: the
// view and projection matrices written out by hand, the layer lists' cross-section at a depth,
// where a world point lands in a 64 x 64 window through the layers, the lists reshaped around one
// object, and which pixels a set of triangles covers.
#pragma once

#include "StudySampleFixture.h"

#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace StudySample
{
using GLFilterPackTest::Matrix4d;
using GLFilterPackTest::Vec3d;
using GLFilterPackTest::Vec4d;

constexpr int LayeredWindowSize = 64;

// The view matrix of a camera at eye looking at centre, y up: the rows of its rotation are the
// camera's right, up and backward axes, then the eye moves to the origin.
inline Matrix4d LookAtMatrix(const Vec3d& eye, const Vec3d& centre)
{
    using GLFilterPackTest::Dot;
    using GLFilterPackTest::Minus;
    using GLFilterPackTest::Normalized;
    const Vec3d back = Normalized(Minus(eye, centre));
    const Vec3d up{0, 1, 0};
    const Vec3d right = Normalized({up[1] * back[2] - up[2] * back[1], up[2] * back[0] - up[0] * back[2],
                                    up[0] * back[1] - up[1] * back[0]});
    const Vec3d trueUp{back[1] * right[2] - back[2] * right[1], back[2] * right[0] - back[0] * right[2],
                       back[0] * right[1] - back[1] * right[0]};
    Matrix4d view;
    const Vec3d* axes[3] = {&right, &trueUp, &back};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            view.m[size_t(4 * column + row)] = (*axes[row])[size_t(column)];
        view.m[size_t(12 + row)] = -Dot(*axes[row], eye);
    }
    view.m[15] = 1;
    return view;
}

// The perspective projection of a vertical field of view (degrees), width over height, near and
// far: 1 / tan(fov / 2) on the diagonal, divided by the aspect for x.
inline Matrix4d PerspectiveMatrix(double fovDegrees, double aspect, double nearDepth, double farDepth)
{
    const double f = 1 / std::tan(fovDegrees * std::acos(-1.0) / 360);
    Matrix4d projection;
    projection.m[0] = f / aspect;
    projection.m[5] = f;
    projection.m[10] = (farDepth + nearDepth) / (nearDepth - farDepth);
    projection.m[11] = -1;
    projection.m[14] = 2 * farDepth * nearDepth / (nearDepth - farDepth);
    return projection;
}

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

// Where an eye-space point lands in a square window through the layers, in pixels from the
// bottom-left corner (GL's way): its cross-section there fills the 90-degree frustum, so that
// device x = (2 x - (right + left)) / (right - left), likewise y (the projection's w is the depth).
inline std::array<double, 2> LayeredWindow(const LayerLists& lists, const Vec4d& eye, int size = LayeredWindowSize)
{
    const double d = -eye[2] / eye[3];
    const double ex = eye[0] / eye[3], ey = eye[1] / eye[3];
    const double right = BoundAt(lists.right, lists.depth, d), left = BoundAt(lists.left, lists.depth, d);
    const double top = BoundAt(lists.top, lists.depth, d), bottom = BoundAt(lists.bottom, lists.depth, d);
    const double x = (2 * ex - (right + left)) / (right - left);
    const double y = (2 * ey - (top + bottom)) / (top - bottom);
    return {(x + 1) * 0.5 * size, (y + 1) * 0.5 * size};
}

// Window coordinates (pixels from the bottom-left corner) of clip coordinates.
inline std::array<double, 2> WindowOf(const Vec4d& clip, int size = LayeredWindowSize)
{
    return {(clip[0] / clip[3] + 1) * 0.5 * size, (clip[1] / clip[3] + 1) * 0.5 * size};
}

// The eye-space extent of an axis-aligned box under a model-view matrix: nearest and farthest
// depth, and the middle of its x and y ranges.
struct EyeExtent
{
    double nearest, farthest, centreX, centreY;
};

inline EyeExtent EyeExtentOf(const Matrix4d& modelView, const Vec3d& low, const Vec3d& high)
{
    double nearest = 1e300, farthest = -1e300, minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vec4d e = modelView * Vec4d{corner & 1 ? high[0] : low[0], corner & 2 ? high[1] : low[1],
                                          corner & 4 ? high[2] : low[2], 1};
        const double x = e[0] / e[3], y = e[1] / e[3], d = -e[2] / e[3];
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    return {nearest, farthest, (minX + maxX) / 2, (minY + maxY) / 2};
}

// The lists reshaped around an object for the multi-object renderer: the first boundary beyond the
// object's nearest depth moves to that depth with the cross-section found there, and the next
// one to its farthest depth with the cross-section pulled towards the object's centre, by
// fraction l for the right and top bounds and r for the left and bottom ones. Written for lists
// where one such pair fits (the scan then runs past the end).
inline LayerLists ReshapedAround(const LayerLists& lists, const EyeExtent& object, double l, double r)
{
    LayerLists out = lists;
    std::vector<double>* bounds[4] = {&out.right, &out.left, &out.top, &out.bottom};
    const double fraction[4] = {l, r, l, r};
    const double centre[4] = {object.centreX, object.centreX, object.centreY, object.centreY};
    for (size_t i = 0; i < lists.depth.size(); ++i)
    {
        if (!(lists.depth[i] > object.nearest))
            continue;
        const double previous = i == 0 ? 0 : out.depth[i - 1];
        for (int b = 0; b < 4; ++b)
        {
            std::vector<double>& q = *bounds[b];
            double nearValue = q[i], farValue = q[i];
            if (i > 0)
            {
                const double s = (object.nearest - previous) / (out.depth[i] - previous);
                const double t = (object.farthest - previous) / (out.depth[i] - previous);
                nearValue = (1 - s) * q[i - 1] + s * q[i];
                farValue = (1 - t) * q[i - 1] + t * q[i];
                q[i] = nearValue;
            }
            q.resize(std::max(q.size(), i + 2));
            q[i + 1] = (1 - fraction[b]) * farValue + fraction[b] * centre[b];
        }
        if (i > 0)
            out.depth[i] = object.nearest;
        out.depth.resize(std::max(out.depth.size(), i + 2));
        out.depth[i + 1] = object.farthest;
        break;
    }
    return out;
}

// Which pixels of the window (index x + size * y, y from the bottom) the triangles cover at their
// centres, given in window coordinates.
using WindowTriangle = std::array<std::array<double, 2>, 3>;

inline std::vector<bool> CoveredPixels(const std::vector<WindowTriangle>& triangles, int size = LayeredWindowSize)
{
    std::vector<bool> covered(size_t(size * size), false);
    const auto side = [](const std::array<double, 2>& a, const std::array<double, 2>& b, double x, double y) {
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    };
    for (const WindowTriangle& t : triangles)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const double cx = x + 0.5, cy = y + 0.5;
                const double s0 = side(t[0], t[1], cx, cy), s1 = side(t[1], t[2], cx, cy), s2 = side(t[2], t[0], cx, cy);
                if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
                    covered[size_t(x + size * y)] = true;
            }
    return covered;
}

// The pixels of the set, grown (steps > 0) or shrunk (steps < 0) by that many pixels in the eight
// directions.
inline std::vector<bool> Grown(std::vector<bool> pixels, int steps, int size = LayeredWindowSize)
{
    const bool grow = steps > 0;
    for (int step = 0; step < std::abs(steps); ++step)
    {
        std::vector<bool> next = pixels;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = x + dx, ny = y + dy;
                        const bool neighbour =
                            nx >= 0 && ny >= 0 && nx < size && ny < size && pixels[size_t(nx + size * ny)];
                        if (grow && neighbour)
                            next[size_t(x + size * y)] = true;
                        if (!grow && !neighbour)
                            next[size_t(x + size * y)] = false;
                    }
        pixels = next;
    }
    return pixels;
}

// A sample fixture whose checks count window pixels from the bottom-left corner, as GL does.
class LayeredSampleFixture : public StudySampleFixture
{
protected:
    static Rgb PixelFromBottom(Ulvo::RenderWindowWx& window, int x, int y)
    {
        return PixelOf(window, x, LayeredWindowSize - 1 - y);
    }
};
} // namespace StudySample
