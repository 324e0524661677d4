// What the passes of "Ombrix.SSAO" compute per texel, evaluated on the CPU from the same depth and
// normal images, the camera and lens the test drew them with, the frame's seeds and the filter's
// parameters: the invalidation mask and this frame's occlusion estimate. The positions and
// distances come from the camera's own basis and the lens's near, far and extent, not from the
// matrices the filter is given. Where float rounding on the GPU can go another way (a sample on a
// texel border, a noise value at a wrap, a difference at the tolerance), every outcome is taken, so
// an estimate is a span and a mask texel may be either.
#pragma once

#include "support/SceneGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace TemporalOcclusionTest
{
using namespace UlvoTest::SceneGeometry;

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
