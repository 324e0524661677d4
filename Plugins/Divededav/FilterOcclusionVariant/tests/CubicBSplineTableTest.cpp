// The cubic B-spline table: two linear fetches placed and weighed by an entry give the cubic
// B-spline's four weights, and every value keeps to what a normalised 16-bit texture holds.
#include "Plugins/Divededav/FilterOcclusionVariant/src/CubicBSplineTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
// The uniform cubic B-spline's weight of the texel at offset -1, 0, 1 or 2 from the index i of
// u = i + a: the basis function of the distance, B(t) = (2 - |t|)³ / 6 for 1 <= |t| < 2 and
// 2/3 - t² + |t|³ / 2 below 1.
double BSpline(double t)
{
    t = std::fabs(t);
    if (t < 1.0)
        return 2.0 / 3.0 - t * t + t * t * t / 2.0;
    if (t < 2.0)
        return (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
    return 0.0;
}

// The weight that a linear fetch at position p (in index units) gives the texel at index k.
double Linear(double p, int k)
{
    return std::max(0.0, 1.0 - std::fabs(p - k));
}

TEST(CubicBSplineTableTest, TwoLinearFetchesPerEntryGiveTheFourCubicWeights)
{
    const std::array<float, 3 * Ombrix::CubicBSplineEntries> table = Ombrix::MakeCubicBSplineTable();
    for (int i = 0; i < Ombrix::CubicBSplineEntries; ++i)
    {
        const double a = (i + 0.5) / Ombrix::CubicBSplineEntries;
        const double h0 = table[size_t(3 * i)];
        const double h1 = table[size_t(3 * i + 1)];
        const double g1 = table[size_t(3 * i + 2)];
        for (int k = -1; k <= 2; ++k)
        {
            // About the index 0, u = a: fetches at a - h0 and a + h1.
            const double weight = (1.0 - g1) * Linear(a - h0, k) + g1 * Linear(a + h1, k);
            EXPECT_NEAR(BSpline(a - k), weight, 1e-6) << "entry " << i << ", texel " << k;
        }
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_GE(table[size_t(3 * i + c)], 1.0f / 6.0f) << "entry " << i << ", component " << c;
            EXPECT_LE(table[size_t(3 * i + c)], 1.0f) << "entry " << i << ", component " << c;
        }
    }
}
} // namespace
