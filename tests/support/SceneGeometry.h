// The geometry of a scene the tests' small geometry pass drew, for evaluating screen-space passes
// on the CPU: vectors of three doubles, a camera given by its eye and orthonormal basis, a
// symmetric perspective lens given by its near, far and extent, the depth and normal images read
// back, and rectangles of triangles.
#pragma once

#include "support/MatrixTestSupport.h"
#include "support/SceneTargetsPass.h"

#include "DiveDedav/MatrixT.h"

#include <array>
#include <cmath>
#include <vector>

namespace UlvoTest
{
namespace SceneGeometry
{
using Vec3 = std::array<double, 3>;

inline Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec3 operator*(double s, const Vec3& a)
{
    return {s * a[0], s * a[1], s * a[2]};
}
inline double Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec3 Normalized(const Vec3& a)
{
    return (1.0 / std::sqrt(Dot(a, a))) * a;
}

// A camera at eye with an orthonormal basis; it looks along -back.
struct Camera
{
    Vec3 eye, right, up, back;

    static Camera LookingAt(const Vec3& eye, const Vec3& target, const Vec3& upward = {0.0, 1.0, 0.0})
    {
        const Vec3 back = Normalized(eye - target);
        const Vec3 right = Normalized(Cross(upward, back));
        return {eye, right, Cross(back, right), back};
    }

    // The view matrix: its rows are the basis, so that it takes a world point to camera space.
    Ulvo::Matrix44f View() const
    {
        const Vec3* axes[3] = {&right, &up, &back};
        Ulvo::Matrix44f view = Ulvo::Matrix44f::Identity();
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
                view(row, column) = float((*axes[row])[size_t(column)]);
            view(row, 3) = float(-Dot(*axes[row], eye));
        }
        return view;
    }

    Vec3 ToView(const Vec3& world) const
    {
        const Vec3 d = world - eye;
        return {Dot(d, right), Dot(d, up), Dot(d, back)};
    }
    Vec3 ToWorld(const Vec3& view) const { return eye + view[0] * right + view[1] * up + view[2] * back; }
    Vec3 DirectionToView(const Vec3& world) const { return {Dot(world, right), Dot(world, up), Dot(world, back)}; }
};

// A symmetric perspective: at the near distance the image reaches from -right to right and from
// -top to top.
struct Lens
{
    double right, top, nearDistance, farDistance;

    Ulvo::Matrix44f Projection() const
    {
        return UlvoTest::Frustum(float(-right), float(right), float(-top), float(top), float(nearDistance),
                                 float(farDistance));
    }

    // The distance in front of the camera of a window depth.
    double Distance(double depth) const
    {
        const double n = nearDistance, f = farDistance;
        return 2.0 * n * f / ((f + n) - (2.0 * depth - 1.0) * (f - n));
    }

    // The camera-space point at normalised device coordinates (x, y) and window depth.
    Vec3 PointAt(double x, double y, double depth) const
    {
        const double distance = Distance(depth);
        return {x * right / nearDistance * distance, y * top / nearDistance * distance, -distance};
    }
};

// The images the passes read: window depths and world-space normals (RGBA, w unused), row by row
// from the bottom.
struct Images
{
    int width = 0;
    int height = 0;
    std::vector<float> depth;
    std::vector<float> normals;

    float DepthAt(int i, int j) const { return depth[size_t(j * width + i)]; }
    Vec3 NormalAt(int i, int j) const
    {
        const float* n = &normals[size_t(4 * (j * width + i))];
        return {n[0], n[1], n[2]};
    }
    // The camera-space point of texel (i, j).
    Vec3 PointOf(const Lens& lens, int i, int j) const
    {
        return lens.PointAt((i + 0.5) / width * 2.0 - 1.0, (j + 0.5) / height * 2.0 - 1.0, DepthAt(i, j));
    }
};

// The rectangle from corner along u and v, as two triangles facing along the normal (made unit),
// in the colour.
inline void AddRectangle(std::vector<SceneTriangle>& scene, const Vec3& corner, const Vec3& u, const Vec3& v,
                         const Vec3& normal, const std::array<float, 4>& colour)
{
    const auto point = [](const Vec3& p) { return std::array<float, 3>{float(p[0]), float(p[1]), float(p[2])}; };
    const std::array<float, 3> n = point(Normalized(normal));
    scene.push_back({{{point(corner), point(corner + u), point(corner + u + v)}}, n, colour});
    scene.push_back({{{point(corner), point(corner + u + v), point(corner + v)}}, n, colour});
}
} // namespace SceneGeometry
} // namespace UlvoTest
