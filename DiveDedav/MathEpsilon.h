// The math library's epsilon: a magnitude below it counts as zero.
#pragma once

#include <cfloat>
#include <cmath>

namespace Ulvo
{
// 100 times the smallest positive normalised float, exactly 1.5625 * 2^-120. The decimal
// 1.1754944e-36f would be one ulp above it, so the constant is built from FLT_MIN.
constexpr float MathEpsilon = 100.0f * FLT_MIN;
static_assert(MathEpsilon == 0x1.9p-120f, "the epsilon is 1.5625 * 2^-120");

// True when |value| < MathEpsilon, the absolute value taken in float, the comparison strict.
inline bool IsNearZero(float value)
{
    return std::fabs(value) < MathEpsilon;
}
} // namespace Ulvo
