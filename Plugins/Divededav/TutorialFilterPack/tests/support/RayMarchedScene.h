// Test helper: the tutorial shader filter's ray-marched scene evaluated on the CPU, and the pixels
// whose colour the GPU's own rounding cannot tip.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TutorialTest
{
// The scene of the filter, evaluated on the CPU: an endless field of objects on a grid of two
// units, each a blend of a rounded box and a sphere lifted by a wave, a checker of period four,
// a camera 12 units from (4t, 0, 0), a march up to a distance limit, Phong lighting, one
// reflection, and a fade with distance.
namespace Scene
{
struct V3
{
    float x, y, z;
};
inline V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V3 operator*(float s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(V3 a) { return std::sqrt(Dot(a, a)); }
inline V3 Normalise(V3 a) { return (1.0f / Length(a)) * a; }
inline V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// Mirrors the incoming direction d at the plane of the unit normal n.
inline V3 Mirror(V3 d, V3 n) { return d - 2.0f * Dot(n, d) * n; }

// v folded into the period around 0: fract((v + period / 2) / period) * period - period / 2.
inline float Fold(float v, float period)
{
    const float scaled = (v + period / 2) / period;
    return (scaled - std::floor(scaled)) * period - period / 2;
}

struct Evaluation
{
    V3 colour;
    bool hit;
};

class RayMarch
{
public:
    explicit RayMarch(float time) : t(time) {}

    float Distance(V3 p) const
    {
        // The cell's reference point: p minus (p - 1) modulo 2, a multiple of 2 plus 1 below p.
        const auto reference = [](float v) { return v - (v - 1 - 2 * std::floor((v - 1) / 2)); };
        const float cx = reference(p.x), cz = reference(p.z);
        p.y += std::sin(0.3f * cx + 4 * t) + std::cos(0.3f * cz + 2 * t);
        p.x = Fold(p.x, 2);
        p.z = Fold(p.z, 2);
        const V3 outside{std::max(std::fabs(p.x) - 0.6f, 0.0f), std::max(std::fabs(p.y) - 0.6f, 0.0f),
                         std::max(std::fabs(p.z) - 0.6f, 0.0f)};
        const float box = Length(outside) - 0.35f;
        const float sphere = Length(p) - 1;
        const float weight = 0.5f * std::sin(t) + 0.5f;
        return box * (1 - weight) + sphere * weight;
    }

    static V3 Colour(V3 p)
    {
        float a = Fold(p.x - 1, 4);
        const float b = Fold(p.z - 1, 4);
        if (b > 0)
            a = -a;
        return a > 0 ? V3{0, 0, 0} : V3{1, 1, 1};
    }

    // The distance travelled and whether it stayed within the limit.
    float March(V3 origin, V3 direction, int iterations, float limit, bool& hit) const
    {
        float travelled = 0.1f, step = 0.1f;
        for (int i = 0; i < 256 && i <= iterations && std::fabs(step) >= 0.01f && travelled <= limit; ++i)
        {
            travelled += step;
            step = Distance(origin + travelled * direction);
        }
        hit = travelled <= limit;
        return travelled;
    }

    V3 Normal(V3 p) const
    {
        const float a = Distance(p + V3{0.01f, -0.01f, -0.01f});
        const float b = Distance(p + V3{-0.01f, -0.01f, 0.01f});
        const float c = Distance(p + V3{-0.01f, 0.01f, -0.01f});
        const float d = Distance(p + V3{0.01f, 0.01f, 0.01f});
        return Normalise(V3{d + a - c - b, c + d - a - b, b + d - c - a});
    }

    V3 Shade(V3 p, V3 n, V3 eye) const
    {
        const V3 toLight = Normalise(eye + V3{5, 0, 5} - p);
        const V3 toEye = Normalise(eye - p);
        const float diffuse = std::max(Dot(n, toLight), 0.0f) + 0.1f;
        const float specular = std::pow(std::max(Dot(Mirror(-1.0f * toLight, n), toEye), 0.0f), 8.0f);
        const V3 surface = Colour(p);
        return {diffuse * surface.x + specular, diffuse * surface.y + specular, diffuse * surface.z + specular};
    }

    // The colour at window position (x, y) of a width x height target.
    Evaluation At(float x, float y, float width, float height) const
    {
        const V3 lookAt{4 * t, 0, 0};
        const V3 eye = lookAt + 12.0f * V3{std::cos(0.5f) * std::cos(1.0f), std::sin(0.5f),
                                           std::cos(0.5f) * std::sin(1.0f)};
        const V3 forward = Normalise(lookAt - eye);
        const V3 right = Normalise(Cross(forward, V3{0, 1, 0}));
        const V3 up = Cross(right, forward);
        const float u = (-1 + 2 * x / width) * (width / height);
        const float v = -1 + 2 * y / height;
        const V3 direction = Normalise(u * right + v * up + 1.5f * forward);

        Evaluation result{{0, 0, 0}, false};
        float travelled = March(eye, direction, 256, 60, result.hit);
        V3 second{0, 0, 0};
        if (result.hit)
        {
            const V3 p = eye + travelled * direction;
            const V3 n = Normal(p);
            result.colour = Shade(p, n, eye);
            const V3 reflected = Mirror(direction, n);
            const V3 origin = p + 0.05f * reflected;
            bool hitAgain = false;
            float further = March(origin, reflected, 32, 10, hitAgain);
            if (hitAgain)
            {
                const V3 q = origin + further * reflected;
                second = Shade(q, Normal(q), eye);
            }
            else
                further = 10;
            second = std::max(1 - 0.1f * further, 0.0f) * second;
        }
        else
            travelled = 60;
        result.colour = (0.75f * std::max(1 - 0.015f * travelled, 0.0f)) * result.colour + 0.25f * second;
        return result;
    }

    // Whether the pixel (x, y) of the target (its centre at x + 0.5, y + 0.5) hardly changes within a
    // tenth of a pixel around its centre; object edges and steep shading, where the GPU's own
    // rounding may tip the march, are not. centre receives the pixel's colour.
    bool SteadyAt(int x, int y, float width, float height, Evaluation& centre) const
    {
        const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
        centre = At(cx, cy, width, height);
        for (const float dx : {-0.1f, 0.1f})
            for (const float dy : {-0.1f, 0.1f})
            {
                const Evaluation near = At(cx + dx, cy + dy, width, height);
                if (near.hit != centre.hit || std::fabs(near.colour.x - centre.colour.x) >= 2.0f / 255 ||
                    std::fabs(near.colour.y - centre.colour.y) >= 2.0f / 255 ||
                    std::fabs(near.colour.z - centre.colour.z) >= 2.0f / 255)
                    return false;
            }
        return true;
    }

private:
    float t;
};
} // namespace Scene

inline std::uint8_t ToByte(float value)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
} // namespace TutorialTest
