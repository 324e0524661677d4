// A double narrowed to float with the IEEE rounding also where the plain cast is undefined.
#pragma once

#include <cmath>
#include <limits>

namespace Ulvo
{
// The float nearest to the value: a magnitude that rounds beyond the largest float (from half a
// unit in its last place above it) gives the infinity of its sign, as IEEE rounding does; the
// cast of such a value is undefined. Infinities and NaN stay what they are.
inline float NarrowToFloat(double value)
{
    constexpr double RoundsToInfinity = 0x1.ffffffp+127; // 2^128 - 2^103
    constexpr float Infinity = std::numeric_limits<float>::infinity();
    if (std::fabs(value) >= RoundsToInfinity)
        return std::signbit(value) ? -Infinity : Infinity;
    return static_cast<float>(value);
}
} // namespace Ulvo
