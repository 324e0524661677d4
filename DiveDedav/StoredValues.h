// Reading counts, sizes and selections from a blueprint within the range a filter's pane allows.
#pragma once

#include "DiveDedav/Serializer.h"

#include <cstddef>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
// Writes the value, or reads it and lowers a stored value above maximum (the largest the
// filter's own pane allows) to maximum, so that a hostile file cannot ask for thousands of ports
// or a huge allocation. A stored value below the pane's range is kept as read: the filter's own
// rules say what it means (a stored count of 0 still gives no ports).
template <typename V>
void SerializeAtMost(Serialization::Serializer& serializer, const std::string& name, V& value, const V& maximum)
{
    serializer.Serialize(name, value);
    if (serializer.IsReader() && maximum < value)
        value = maximum;
}

// Writes the value, or reads it and brings a stored value outside minimum..maximum (the pane's
// range) to the nearer end, for a value that no rule gives a meaning below the range (a count of
// samples a shader loops over, say).
template <typename V>
void SerializeWithin(Serialization::Serializer& serializer, const std::string& name, V& value, const V& minimum,
                     const V& maximum)
{
    SerializeAtMost(serializer, name, value, maximum);
    if (serializer.IsReader() && value < minimum)
        value = minimum;
}

// The index when it names one of the count entries of a table, else the fallback: a stored
// selection outside the table selects nothing, and the filter's default applies.
inline int TableIndexOr(int index, std::size_t count, int fallback)
{
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : fallback;
}
} // namespace DiveDedav
} // namespace Ulvo
