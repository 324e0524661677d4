// What the simple-shading shaders ("Content/Shader/ShadeSimpleMesh/") must draw, computed on the
// CPU in double precision for the tests of the filters that use them: matrices written out by
// hand, the lighting formula of the fragment stage, and the expected pixels of a rectangle that
// faces the camera.
#pragma once

#include "DiveDedav/LightSource.h"
#include "DiveDedav/MatrixT.h"
#include "support/MatrixTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace GLFilterPackTest
{
using Vec3d = std::array<double, 3>;
using Vec4d = std::array<double, 4>;

// Column-major, like Ulvo::MatrixT: row r, column c is element 4 c + r.
struct Matrix4d
{
    std::array<double, 16> m = {};
    double operator()(int row, int column) const { return m[size_t(4 * column + row)]; }
};

inline Matrix4d ToDouble(const Ulvo::Matrix44f& f)
{
    Matrix4d d;
    for (int i = 0; i < 16; ++i)
        d.m[size_t(i)] = f[i];
    return d;
}

inline Matrix4d operator*(const Matrix4d& a, const Matrix4d& b)
{
    Matrix4d product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                product.m[size_t(4 * c + r)] += a(r, k) * b(k, c);
    return product;
}

inline Vec4d operator*(const Matrix4d& a, const Vec4d& v)
{
    Vec4d result = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            result[size_t(r)] += a(r, k) * v[size_t(k)];
    return result;
}

using UlvoTest::FromRows;
using UlvoTest::Frustum;
using UlvoTest::Orthographic;
using UlvoTest::Scaling;
using UlvoTest::Translation;

inline double Dot(const Vec3d& a, const Vec3d& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3d Minus(const Vec3d& a, const Vec3d& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
// The zero vector stays zero.
inline Vec3d Normalized(const Vec3d& v)
{
    const double length = std::sqrt(Dot(v, v));
    return length > 0 ? Vec3d{v[0] / length, v[1] / length, v[2] / length} : Vec3d{0, 0, 0};
}

struct ShadingMaterial
{
    Vec4d emission;
    Vec4d ambient;
    Vec4d diffuse;
    Vec4d specular;
    double shininess;
};

// What the shaders take for a group whose material index is outside the material list.
inline ShadingMaterial DefaultShadingMaterial()
{
    return {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.8, 0.8, 0.8, 1}, {1, 1, 1, 1}, 0.4};
}

// The direction towards the light and its factor f at the world point, before the cone test.
inline void LightAt(const Ulvo::GFX::LightSource& light, const Vec3d& p, Vec3d& towards, double& f)
{
    const Vec3d position = {light.m_vPosition[0], light.m_vPosition[1], light.m_vPosition[2]};
    towards = {0, 0, 0};
    f = 0;
    if (light.m_iLightType == Ulvo::GFX::LightSource::DirectionalLight)
    {
        towards = Normalized(position);
        f = 1;
    }
    else if (light.m_iLightType == Ulvo::GFX::LightSource::PointLight ||
             light.m_iLightType == Ulvo::GFX::LightSource::SpotLight)
    {
        const Vec3d toLight = Minus(position, p);
        const double d = std::sqrt(Dot(toLight, toLight));
        towards = Normalized(toLight);
        const auto& a = light.m_vAttenuation;
        const double k = a[0] + a[1] * d + a[2] * d * d;
        f = k > 0 ? 1 / k : 1;
    }
}

// The cosine of the angle between the spot's axis and the way from the light to the point, less
// the cosine of half the cone: negative outside the cone.
inline double SpotMargin(const Ulvo::GFX::LightSource& light, const Vec3d& p)
{
    Vec3d towards;
    double f;
    LightAt(light, p, towards, f);
    const Vec3d axis = Normalized({light.m_vSpotDirection[0], light.m_vSpotDirection[1], light.m_vSpotDirection[2]});
    const double pi = std::acos(-1.0);
    return -Dot(towards, axis) - std::cos(light.m_fSpotCutoff * 0.5 * pi / 180.0);
}

// The fragment stage's colour at world point p with normal n, seen from the camera.
inline Vec4d SimpleShading(const Ulvo::GFX::LightSource& light, const ShadingMaterial& material, const Vec3d& p,
                           const Vec3d& n, const Vec3d& camera)
{
    const Vec3d N = Normalized(n);
    const Vec3d V = Normalized(Minus(camera, p));
    Vec3d L;
    double f;
    LightAt(light, p, L, f);
    if (light.m_iLightType == Ulvo::GFX::LightSource::SpotLight && SpotMargin(light, p) < 0)
        f = 0;
    const double NdotL = std::max(Dot(N, L), 0.0);
    const Vec3d H = Normalized({L[0] + V[0], L[1] + V[1], L[2] + V[2]});
    const double NdotH = std::max(Dot(N, H), 0.0);
    const double s = NdotL > 0 && NdotH > 0 ? std::pow(NdotH, material.shininess) : 0;
    Vec4d colour;
    for (size_t c = 0; c < 3; ++c)
    {
        const double lc = light.m_vColor[int(c)];
        colour[c] = material.emission[c] + material.ambient[c] * lc +
                    f * lc * (material.diffuse[c] * NdotL + material.specular[c] * s);
    }
    colour[3] = material.diffuse[3];
    return colour;
}

// A pixel of a rectangle [x0, x1] x [y0, y1] in the plane z of world space, drawn through
// projection x view onto a target of width x height: whether its centre lies at least one pixel
// inside the rectangle's image (inside), at least one pixel outside (outside) or nearer an edge,
// where rasterisation may go either way (unsure); for the others, the world point seen at its
// centre and its window depth.
struct RectanglePixel
{
    enum Coverage
    {
        Outside,
        Inside,
        Unsure
    } coverage;
    Vec3d world;
    double depth;
};

inline std::vector<RectanglePixel> RectanglePixels(const Matrix4d& projectionView, double x0, double y0, double x1,
                                                   double y1, double z, int width, int height)
{
    const Matrix4d& M = projectionView;
    auto window = [&](double x, double y) {
        const Vec4d clip = M * Vec4d{x, y, z, 1};
        return std::array<double, 2>{(clip[0] / clip[3] + 1) * 0.5 * width, (clip[1] / clip[3] + 1) * 0.5 * height};
    };
    const std::array<double, 2> a = window(x0, y0);
    const std::array<double, 2> b = window(x1, y1);
    const double left = std::min(a[0], b[0]);
    const double right = std::max(a[0], b[0]);
    const double bottom = std::min(a[1], b[1]);
    const double top = std::max(a[1], b[1]);

    std::vector<RectanglePixel> pixels;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
        {
            const double cx = px + 0.5;
            const double cy = py + 0.5;
            RectanglePixel pixel{RectanglePixel::Unsure, {0, 0, 0}, 1.0};
            if (cx < left - 1 || cx > right + 1 || cy < bottom - 1 || cy > top + 1)
                pixel.coverage = RectanglePixel::Outside;
            else if (cx > left + 1 && cx < right - 1 && cy > bottom + 1 && cy < top - 1)
                pixel.coverage = RectanglePixel::Inside;
            // The point of the plane seen at the centre: ndc = (M p).xy / (M p).w with p = (x, y, z, 1)
            // is linear in x and y once multiplied out.
            const double nx = 2 * cx / width - 1;
            const double ny = 2 * cy / height - 1;
            const double a00 = M(0, 0) - nx * M(3, 0);
            const double a01 = M(0, 1) - nx * M(3, 1);
            const double b0 = nx * (M(3, 2) * z + M(3, 3)) - (M(0, 2) * z + M(0, 3));
            const double a10 = M(1, 0) - ny * M(3, 0);
            const double a11 = M(1, 1) - ny * M(3, 1);
            const double b1 = ny * (M(3, 2) * z + M(3, 3)) - (M(1, 2) * z + M(1, 3));
            const double determinant = a00 * a11 - a01 * a10;
            pixel.world = {(b0 * a11 - a01 * b1) / determinant, (a00 * b1 - b0 * a10) / determinant, z};
            const Vec4d clip = M * Vec4d{pixel.world[0], pixel.world[1], z, 1};
            pixel.depth = 0.5 * clip[2] / clip[3] + 0.5;
            pixels.push_back(pixel);
        }
    return pixels;
}
} // namespace GLFilterPackTest
