// The ranged widget's slider: positions of values and values of positions.
#include "EditorKit/Instrumentation/wxSliderT.h"

#include "EditorKit/Instrumentation/NumericSteps.h"

#include <climits>
#include <cmath>

namespace UlvoEditor
{
namespace
{
// Converting a double beyond int's range is undefined, so the limits are tested before the cast.
// NaN fails both comparisons and needs its own test.
int LimitToPositions(double quotient)
{
    if (std::isnan(quotient))
        return 0;
    if (quotient <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (quotient >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(quotient);
}

// A float quotient within 1e-4 of an integer counts as that integer; others truncate.
int PositionOfValue(float value, float step)
{
    // With a step of 0.01, 0.057 gives about 5.7 and so position 5. An infinite quotient makes the
    // difference NaN, fails the comparison and passes through trunc to the limits.
    const float quotient = value / step;
    const float nearest = std::nearbyint(quotient);
    return LimitToPositions(std::fabs(quotient - nearest) <= 1e-4f ? nearest : std::trunc(quotient));
}

template <typename T>
int PositionOfValue(T value, T step)
{
    // Divides in T, so 37 / 2 is 18 before the conversion. A step of 0 must not get here: integer
    // division by it is undefined.
    return LimitToPositions(static_cast<double>(value / step));
}

float ValueAtPosition(int position, float step)
{
    return static_cast<float>(position) * step;
}

// Integer positions times the step, kept within the type's range.
template <typename T>
T ValueAtPosition(int position, T step)
{
    // The product is formed in 64 bits, since position times step can exceed an int.
    return Instrumentation::SaturatedAdd(T(0), static_cast<long long>(position) * static_cast<long long>(step));
}
} // namespace

template <typename T>
wxSliderT<T>::wxSliderT(wxWindow* parent, T value, T minimum, T maximum, T step)
    : wxSlider(parent, wxID_ANY, 50, 0, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL, wxDefaultValidator,
               "slider"),
      m_Minimum(minimum),
      m_Maximum(maximum),
      m_Step(step)
{
    if (HasPositions())
    {
        // The range comes before the value: the slider starts at 0..100 and would hold a position
        // such as 500 at 100.
        SetRange(PositionOf(minimum), PositionOf(maximum));
        SetValue(PositionOf(value));
    }
    else
    {
        SetValue(0);
        Disable();
    }
}

template <typename T>
int wxSliderT<T>::PositionOf(T value) const
{
    return PositionOfValue(value, m_Step);
}

template <typename T>
T wxSliderT<T>::ValueAt(int position) const
{
    return ValueAtPosition(position, m_Step);
}

template class wxSliderT<float>;
template class wxSliderT<int>;
template class wxSliderT<unsigned int>;
} // namespace UlvoEditor
