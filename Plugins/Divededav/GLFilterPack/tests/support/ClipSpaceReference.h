// What a mesh drawn through given matrices must show, computed on the CPU in double precision for
// the tests that compare a drawing with it pixel by pixel: views and projections written out by
// hand, a mesh's placement in the world taken apart into scale, turn and move (so that points,
// object points and normals are carried without inverting a matrix), parallelograms, the
// perspective-correct weights of a clip-space triangle at a window point, the nearest triangle
// there, and the pixels that lie clear of every edge of what they show, checked one by one.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
inline Vec3d Cross(const Vec3d& a, const Vec3d& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec3d Plus(const Vec3d& a, const Vec3d& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec3d Times(double s, const Vec3d& v)
{
    return {s * v[0], s * v[1], s * v[2]};
}

// The view matrix of a camera at eye looking at centre, y up: the rows of its rotation are the
// camera's right, up and backward axes, then the eye moves to the origin.
inline Matrix4d LookAtMatrix(const Vec3d& eye, const Vec3d& centre)
{
    const Vec3d back = Normalized(Minus(eye, centre));
    const Vec3d right = Normalized(Cross({0, 1, 0}, back));
    const Vec3d trueUp = Cross(back, right);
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

inline Ulvo::Matrix44f ToFloat(const Matrix4d& d)
{
    Ulvo::Matrix44f f;
    for (int i = 0; i < 16; ++i)
        f[i] = static_cast<float>(d.m[size_t(i)]);
    return f;
}

inline Vec4d Point4(const Vec3d& p)
{
    return {p[0], p[1], p[2], 1};
}

// Where a mesh stands in the world: scaled along its own axes, turned about a unit axis, then
// moved: p -> R (scale p) + translation.
struct Placement
{
    Vec3d scale;
    Vec3d axis; // of unit length
    double degrees;
    Vec3d translation;

    // v turned about the axis by the angle (sign 1) or back (sign -1), by Rodrigues' formula.
    Vec3d Turned(const Vec3d& v, double sign = 1) const
    {
        const double angle = sign * degrees * std::acos(-1.0) / 180;
        const double c = std::cos(angle), s = std::sin(angle);
        const Vec3d across = Cross(axis, v);
        return Plus(Plus(Times(c, v), Times(s, across)), Times((1 - c) * Dot(axis, v), axis));
    }
    Vec3d Point(const Vec3d& p) const { return Plus(Direction(p), translation); }
    // The mesh's own coordinates of a world point.
    Vec3d ObjectPoint(const Vec3d& world) const
    {
        const Vec3d back = Turned(Minus(world, translation), -1);
        return {back[0] / scale[0], back[1] / scale[1], back[2] / scale[2]};
    }
    // A direction of the mesh in the world: R (scale d).
    Vec3d Direction(const Vec3d& d) const { return Turned({scale[0] * d[0], scale[1] * d[1], scale[2] * d[2]}); }
    // A normal of the mesh in the world, not normalised: R (n / scale). It stays perpendicular to
    // every direction of the mesh that n is perpendicular to.
    Vec3d Normal(const Vec3d& n) const { return Turned({n[0] / scale[0], n[1] / scale[1], n[2] / scale[2]}); }
    // The unit normal, in the world, of a surface of the mesh along two directions: the cross
    // product of the placed directions, without the normal matrix.
    Vec3d SurfaceNormal(const Vec3d& d1, const Vec3d& d2) const { return Normalized(Cross(Direction(d1), Direction(d2))); }

    // The world matrix: the images of the axes as columns, then the translation.
    Matrix4d Matrix() const
    {
        Matrix4d world;
        for (int column = 0; column < 3; ++column)
        {
            Vec3d unit = {0, 0, 0};
            unit[size_t(column)] = 1;
            const Vec3d image = Direction(unit);
            for (int row = 0; row < 3; ++row)
                world.m[size_t(4 * column + row)] = image[size_t(row)];
        }
        for (int row = 0; row < 3; ++row)
            world.m[size_t(12 + row)] = translation[size_t(row)];
        world.m[15] = 1;
        return world;
    }
};

using Triangle = std::array<Vec3d, 3>;

// A parallelogram about its centre: the corners centre -+ side1 -+ side2 in turn, drawn as the
// triangles of corners 0, 1, 2 and 0, 2, 3, its unit normal along side1 x side2.
struct Parallelogram
{
    Vec3d centre, side1, side2;

    std::array<Vec3d, 4> Corners() const
    {
        return {Minus(Minus(centre, side1), side2), Minus(Plus(centre, side1), side2), Plus(Plus(centre, side1), side2),
                Plus(Minus(centre, side1), side2)};
    }
    std::vector<Triangle> Triangles() const
    {
        const std::array<Vec3d, 4> c = Corners();
        return {{c[0], c[1], c[2]}, {c[0], c[2], c[3]}};
    }
    Vec3d Normal() const { return Normalized(Cross(side1, side2)); }
};

using ClipTriangle = std::array<Vec4d, 3>;

// A clip-space triangle seen at a window point.
struct ClipHit
{
    std::array<double, 3> weights; // perspective-correct, of the corners, summing to 1
    double depth; // window depth, 0 at the near plane and 1 at the far one
};

// The hit of the triangle at window point (x, y) of a width x height target: its corners' weights
// solve sum w_i (c_i.x - X c_i.w) = 0, sum w_i (c_i.y - Y c_i.w) = 0 and sum w_i = 1 for the
// point's device coordinates X and Y. Nothing when the point misses the triangle or the triangle's
// point there lies outside the view volume (in front of the near plane, say), or when the
// triangle is seen edge-on.
inline std::optional<ClipHit> HitAt(const ClipTriangle& corners, double x, double y, int width, int height)
{
    const double X = 2 * x / width - 1, Y = 2 * y / height - 1;
    double a[3][3];
    for (size_t i = 0; i < 3; ++i)
    {
        a[0][i] = corners[i][0] - X * corners[i][3];
        a[1][i] = corners[i][1] - Y * corners[i][3];
        a[2][i] = 1;
    }
    const auto determinant = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double whole = determinant(a);
    if (std::fabs(whole) < 1e-12)
        return std::nullopt;
    ClipHit hit{};
    for (size_t i = 0; i < 3; ++i)
    {
        double replaced[3][3];
        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c)
                replaced[r][c] = c == i ? (r == 2 ? 1.0 : 0.0) : a[r][c];
        hit.weights[i] = determinant(replaced) / whole;
        if (hit.weights[i] < 0)
            return std::nullopt;
    }
    Vec4d clip = {};
    for (size_t i = 0; i < 3; ++i)
        for (size_t c = 0; c < 4; ++c)
            clip[c] += hit.weights[i] * corners[i][c];
    if (clip[3] <= 0 || clip[2] < -clip[3] || clip[2] > clip[3])
        return std::nullopt;
    hit.depth = 0.5 * clip[2] / clip[3] + 0.5;
    return hit;
}

// The triangle nearest at the window point (the first of equal depths, as GL_LESS keeps it) among
// those whose fragment there is kept (a fragment stage may discard it).
struct FrontHit
{
    size_t triangle;
    ClipHit hit;
};
using KeptFragment = std::function<bool(size_t triangle, const ClipHit& hit)>;

inline std::optional<FrontHit> FrontAt(const std::vector<ClipTriangle>& triangles, double x, double y, int width,
                                       int height, const KeptFragment& kept = {})
{
    std::optional<FrontHit> front;
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        const std::optional<ClipHit> hit = HitAt(triangles[t], x, y, width, height);
        if (hit && (!front || hit->depth < front->hit.depth) && (!kept || kept(t, *hit)))
            front = FrontHit{t, *hit};
    }
    return front;
}

// The point of the triangle that the hit's weights give.
inline Vec3d WeightedPoint(const Triangle& triangle, const ClipHit& hit)
{
    Vec3d point = {0, 0, 0};
    for (size_t i = 0; i < 3; ++i)
        point = Plus(point, Times(hit.weights[i], triangle[i]));
    return point;
}

// The clip-space corners of the triangles (three object-space points each) through clipFromObject.
inline std::vector<ClipTriangle> ClipTriangles(const Matrix4d& clipFromObject, const std::vector<Triangle>& triangles)
{
    std::vector<ClipTriangle> clip;
    for (const auto& triangle : triangles)
        clip.push_back({clipFromObject * Point4(triangle[0]), clipFromObject * Point4(triangle[1]),
                        clipFromObject * Point4(triangle[2])});
    return clip;
}

// Whether pixel (x, y) lies clear of the edges of what it shows, so that rasterisation cannot go
// either way there: what it sees (keyAt of a window point: which surface, or nothing) is the same
// at its centre and one pixel away in each of the eight directions.
template <typename KeyAt>
bool ClearOfEdges(const KeyAt& keyAt, int x, int y)
{
    const auto centre = keyAt(x + 0.5, y + 0.5);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (keyAt(x + 0.5 + dx, y + 0.5 + dy) != centre)
                return false;
    return true;
}

// The count values from values on, for a message.
template <typename T>
std::string Listed(const T* values, size_t count)
{
    std::ostringstream text;
    for (size_t i = 0; i < count; ++i)
        text << (i ? " " : "") << +values[i]; // bytes as numbers
    return text.str();
}

// Checks every pixel of a width x height target that lies clear of the edges of what it shows
// (keyAt as for ClearOfEdges): matches(x, y, what) answers whether the target holds there what the
// CPU expects, and writes to what both. The first few mismatches are named, and the test fails
// when there is one; returns how many pixels were checked.
template <typename KeyAt, typename Matches>
int ExpectClearPixels(int width, int height, const KeyAt& keyAt, const Matches& matches)
{
    int checked = 0, wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (!ClearOfEdges(keyAt, x, y))
                continue;
            ++checked;
            std::ostringstream what;
            if (!matches(x, y, what) && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << what.str();
        }
    EXPECT_EQ(0, wrong) << "pixels of " << checked << " differ";
    return checked;
}
} // namespace GLFilterPackTest
