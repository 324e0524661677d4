// The lookup table of cubic B-spline filtering through linear texture fetches: for a texel
// coordinate's fractional part a, where the two linear fetches along an axis lie and how the
// second one weighs, so that two fetches give the four-texel cubic B-spline.
#pragma once

#include <array>
#include <cstddef>

namespace Ombrix
{
constexpr int CubicBSplineEntries = 256;

// Entry i (three floats) is for a = (i + 0.5) / 256, with the B-spline weights w0 = (1 - a)³ / 6,
// w1 = (3a³ - 6a² + 4) / 6, w2 = (-3a³ + 3a² + 3a + 1) / 6, w3 = a³ / 6 of the texels i - 1 to
// i + 2 around an index coordinate u = i + a:
//   (h0, h1, g1) = (1 - w1 / (w0 + w1) + a, 2 - w2 / (w2 + w3) - a, w2 + w3);
// the filtered value is mix(T(u - h0), T(u + h1), g1) with linear fetches T. Computed in double
// precision, stored as float; every value lies between 1/6 and 1.
inline std::array<float, 3 * CubicBSplineEntries> MakeCubicBSplineTable()
{
    std::array<float, 3 * CubicBSplineEntries> table{};
    for (int i = 0; i < CubicBSplineEntries; ++i)
    {
        const double a = (i + 0.5) / CubicBSplineEntries;
        const double a2 = a * a;
        const double a3 = a2 * a;
        const double w0 = (-a3 + 3.0 * a2 - 3.0 * a + 1.0) / 6.0;
        const double w1 = (3.0 * a3 - 6.0 * a2 + 4.0) / 6.0;
        const double w2 = (-3.0 * a3 + 3.0 * a2 + 3.0 * a + 1.0) / 6.0;
        const double w3 = a3 / 6.0;
        const std::size_t k = 3 * static_cast<std::size_t>(i);
        table[k] = static_cast<float>(1.0 - w1 / (w0 + w1) + a);
        table[k + 1] = static_cast<float>(2.0 - w2 / (w2 + w3) - a);
        table[k + 2] = static_cast<float>(w2 + w3);
    }
    return table;
}
} // namespace Ombrix
