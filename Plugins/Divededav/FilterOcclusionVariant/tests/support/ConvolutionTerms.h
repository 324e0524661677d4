// What the tests of "Ombrix.CSSAOFilter" share: its type, the pane's label of the component count,
// and the frequency components of a depth, written here from the textbook definitions apart from
// the filter.
#pragma once

#include <array>
#include <cmath>

namespace ConvolutionTest
{
constexpr const char* CSSAO = "Ombrix.CSSAOFilter";
constexpr const char* ComponentsLabel = "Number of frequency components (typically 16)";
const double Pi = std::acos(-1.0);

// Component k of a depth z (over the far clipping range) at the frequency pi (2k + 1), weighed by
// the Gaussian of the depth sigma s, as (cos, sin).
inline std::array<double, 2> Component(int k, double z, double s)
{
    const double c = Pi * (2 * k + 1);
    const double weight = std::exp(-0.5 * (c * s) * (c * s));
    return {weight * std::cos(c * z), weight * std::sin(c * z)};
}
} // namespace ConvolutionTest
