// Stepping numbers: the mouse wheel's direction and modifiers, and integer sums that stop at the type's limits.
#pragma once

#include <wx/event.h>

#include <limits>
#include <type_traits>

namespace UlvoEditor
{
namespace Instrumentation
{
// True when exactly these modifier keys are down (Control and Shift together is
// neither Control nor Shift).
inline bool HasExactModifiers(const wxMouseEvent& event, int modifiers)
{
    return event.GetModifiers() == modifiers;
}

// +1 for a positive wheel rotation, -1 for a negative one, 0 for none.
inline int WheelDirection(const wxMouseEvent& event)
{
    return event.GetWheelRotation() > 0 ? 1 : (event.GetWheelRotation() < 0 ? -1 : 0);
}

// value + delta for an integer type, stopping at the type's limits instead of wrapping.
template <typename T>
T SaturatedAdd(T value, long long delta)
{
    static_assert(std::is_integral<T>::value && sizeof(T) < sizeof(long long), "a narrow integer type");
    const long long sum = static_cast<long long>(value) + delta;
    if (sum < static_cast<long long>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (sum > static_cast<long long>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(sum);
}
} // namespace Instrumentation
} // namespace UlvoEditor
