// What the passes of "Ombrix.SSAO" compute per texel, evaluated on the CPU from the same depth and
// normal images, the camera and lens the test drew them with, the frame's seeds and the filter's
// parameters: the invalidation mask and this frame's occlusion estimate. The positions and
// distances come from the camera's own basis and the lens's near, far and extent, not from the
// matrices the filter is given. Where float rounding on the GPU can go another way (a sample on a
// texel border, a noise value at a wrap, a difference at the tolerance), every outcome is taken, so
// an estimate is a span and a mask texel may be either.
#pragma once

#include "support/MatrixTestSupport.h"

#include "DiveDedav/MatrixT.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace TemporalOcclusionTest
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

// What the pane sets and the frame's two seeds, as the filter holds them (floats).
struct Parameters
{
    double maxDistance = 4.0;
    int samples = 16;
    float firstSeed = 0.0f;
    float secondSeed = 0.0f;
};

struct Span
{
    double low = 0.0;
    double high = 0.0;
    bool Holds(double value, double tolerance) const { return value >= low - tolerance && value <= high + tolerance; }
};

inline float Fract(float x)
{
    return x - std::floor(x);
}

// The values a float product-sum a * b + c can take: rounded twice or fused.
inline std::set<float> MultiplyAdd(float a, float b, float c)
{
    return {a * b + c, std::fma(a, b, c)};
}

// The texels whose index the coordinate (texel units) lands in, or lands in within a rounding.
inline std::set<int> TexelsNear(double coordinate)
{
    constexpr double rounding = 2e-3;
    return {int(std::floor(coordinate - rounding)), int(std::floor(coordinate + rounding))};
}

// The factor this frame's samples give texel (i, j), before any history: from the sample k of n
// (n = the sample count kept to 1 .. 64) at the golden angle k 2.39996323 + turn and the distance
// sqrt((k + shift) / n) radius from the texel's centre, the radius half the maximum distance as
// seen at the texel's depth (kept to 1 .. 32 texels), turn and shift from the texel's interleaved
// gradient noise and the seeds. A sample whose texel lies in the image counts; one with a surface
// whose point S lies nearer than the maximum distance to the texel's point P occludes it by
// max(cos - 0.1, 0) / 0.9 (1 - (|S - P| / max)^2), cos between the camera-space normal and S - P.
// The factor is 1 - min(1, 2 occlusion / counted). Texels without a surface give no span
// (surface false).
struct Estimate
{
    bool surface = false;
    Span factor;
};

inline Estimate EstimateAt(const Images& images, const Lens& lens, const Camera& camera, const Parameters& parameters,
                           int i, int j)
{
    Estimate estimate;
    const Vec3 worldNormal = images.NormalAt(i, j);
    if (images.DepthAt(i, j) >= 1.0f || Dot(worldNormal, worldNormal) == 0.0)
        return estimate;
    estimate.surface = true;
    const Vec3 n = Normalized(camera.DirectionToView(worldNormal));
    const Vec3 p = images.PointOf(lens, i, j);
    const double radius =
        std::clamp(0.5 * parameters.maxDistance / (-p[2] * lens.top / lens.nearDistance) * 0.5 * images.height, 1.0, 32.0);
    const int count = std::clamp(parameters.samples, 1, 64);

    // The noise as the GPU computes it in float, with each product-sum rounded once or twice.
    const float x = float(i) + 0.5f, y = float(j) + 0.5f;
    std::set<float> noises;
    for (float dot : {x * 0.06711056f + y * 0.00583715f, std::fma(x, 0.06711056f, y * 0.00583715f),
                      std::fma(y, 0.00583715f, x * 0.06711056f)})
        noises.insert(Fract(52.9829189f * Fract(dot)));
    std::vector<std::pair<float, float>> turnsAndShifts;
    for (float noise : noises)
        for (float shift : MultiplyAdd(noise, 7.0f, Fract(parameters.secondSeed)))
            turnsAndShifts.emplace_back(6.2831853f * Fract(noise + Fract(parameters.firstSeed)), Fract(shift));

    // Per sample the least and the most occlusion its possible texels give, and whether all or
    // any of them lie in the image.
    double leastOcclusion = 0.0, mostOcclusion = 0.0;
    int leastInside = 0, mostInside = 0;
    for (int k = 0; k < count; ++k)
    {
        std::set<std::pair<int, int>> texels;
        for (const auto& turnAndShift : turnsAndShifts)
        {
            const double r = std::sqrt((double(k) + turnAndShift.second) / count) * radius;
            for (float angle : MultiplyAdd(float(k), 2.39996323f, turnAndShift.first))
                for (int tx : TexelsNear(i + 0.5 + r * std::cos(double(angle))))
                    for (int ty : TexelsNear(j + 0.5 + r * std::sin(double(angle))))
                        texels.insert({tx, ty});
        }
        double least = 1e9, most = -1.0;
        bool allInside = true, anyInside = false;
        for (const auto& texel : texels)
        {
            double occlusion = 0.0;
            const bool inside =
                texel.first >= 0 && texel.second >= 0 && texel.first < images.width && texel.second < images.height;
            if (inside && images.DepthAt(texel.first, texel.second) < 1.0f)
            {
                const Vec3 v = images.PointOf(lens, texel.first, texel.second) - p;
                const double distance = std::sqrt(Dot(v, v));
                if (distance > 1e-6 * -p[2] && distance < parameters.maxDistance)
                {
                    const double falloff = distance / parameters.maxDistance;
                    occlusion = std::max(Dot(n, v) / distance - 0.1, 0.0) / 0.9 * (1.0 - falloff * falloff);
                }
            }
            least = std::min(least, occlusion);
            most = std::max(most, occlusion);
            allInside = allInside && inside;
            anyInside = anyInside || inside;
        }
        leastOcclusion += least;
        mostOcclusion += most;
        leastInside += allInside ? 1 : 0;
        mostInside += anyInside ? 1 : 0;
    }
    const auto factor = [](double occlusion, int inside) {
        return 1.0 - std::min(1.0, 2.0 * occlusion / double(std::max(inside, 1)));
    };
    // The float arithmetic of the GPU moves a factor by far less than this.
    constexpr double rounding = 1e-4;
    estimate.factor = {factor(mostOcclusion, leastInside) - rounding, factor(leastOcclusion, mostInside) + rounding};
    return estimate;
}

// The invalidation mask of texel (i, j) when the frame seen by camera follows the one seen by
// previous, whose depths are the history: 1 where the texel shows no surface, where its point lay
// behind the previous camera or outside its image, or where the previous depth at its place there
// (the nearest texel) lies farther than 0.01 L + 0.01 max from the point's distance L from the
// previous camera. ratio is that difference over the tolerance (0 where none was compared).
struct MaskTexel
{
    bool invalid = true;
    bool either = false;
    double ratio = 0.0;
};

inline MaskTexel MaskAt(const Images& images, const std::vector<float>& previousDepth, const Lens& lens,
                        const Camera& camera, const Camera& previous, double maxDistance, int i, int j)
{
    MaskTexel mask;
    if (images.DepthAt(i, j) >= 1.0f)
        return mask;
    const Vec3 seen = previous.ToView(camera.ToWorld(images.PointOf(lens, i, j)));
    const double distance = -seen[2];
    if (distance <= 0.0)
        return mask;
    const double u = seen[0] / distance * lens.nearDistance / lens.right * 0.5 + 0.5;
    const double v = seen[1] / distance * lens.nearDistance / lens.top * 0.5 + 0.5;
    constexpr double rounding = 1e-5;
    if (std::fabs(u - 0.5) > 0.5 + rounding || std::fabs(v - 0.5) > 0.5 + rounding)
        return mask;
    const bool atTheEdge = std::fabs(u - 0.5) > 0.5 - rounding || std::fabs(v - 0.5) > 0.5 - rounding;
    const double tolerance = 0.01 * distance + 0.01 * maxDistance;
    bool anyInvalid = atTheEdge, anyValid = false;
    for (int x : TexelsNear(u * images.width))
        for (int y : TexelsNear(v * images.height))
        {
            const int cx = std::clamp(x, 0, images.width - 1), cy = std::clamp(y, 0, images.height - 1);
            const double ratio = std::fabs(lens.Distance(previousDepth[size_t(cy * images.width + cx)]) - distance) /
                                 tolerance;
            mask.ratio = std::max(mask.ratio, ratio);
            anyInvalid = anyInvalid || ratio > 1.0 - 1e-4;
            anyValid = anyValid || ratio < 1.0 + 1e-4;
        }
    mask.invalid = anyInvalid;
    mask.either = anyInvalid && anyValid;
    return mask;
}
} // namespace TemporalOcclusionTest
