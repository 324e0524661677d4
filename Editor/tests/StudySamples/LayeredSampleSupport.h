// What the layered-perspective samples must show, computed on the CPU in double precision (the
// matrices and the layer mapping come from the shared references): where a world point lands in a
// 64 x 64 window through the layers, the lists reshaped around one object, and which pixels a set
// of triangles covers.
#pragma once

#include "StudySampleFixture.h"

#include "Plugins/Divededav/GLFilterPack/tests/support/ClipSpaceReference.h"
#include "Plugins/Divededav/common/tests/support/LayerMappingReference.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace StudySample
{
using GLFilterPackTest::LookAtMatrix;
using GLFilterPackTest::Matrix4d;
using GLFilterPackTest::PerspectiveMatrix;
using GLFilterPackTest::Vec3d;
using GLFilterPackTest::Vec4d;
using LayeredReference::BoundAt;
using LayeredReference::LayerLists;
using LayeredReference::LayerMapped;

constexpr int LayeredWindowSize = 64;

// Where an eye-space point lands in a square window through the layers, in pixels from the
// bottom-left corner (GL's way): its cross-section there fills the 90-degree frustum, and the
// projection's w is the depth.
inline std::array<double, 2> LayeredWindow(const LayerLists& lists, const Vec4d& eye, int size = LayeredWindowSize)
{
    const Vec4d mapped = LayerMapped(lists, eye);
    const double d = -mapped[2];
    return {(mapped[0] / d + 1) * 0.5 * size, (mapped[1] / d + 1) * 0.5 * size};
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
