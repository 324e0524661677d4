// Numbers typed as text: a comma-separated list of floats.
#pragma once

#include <string>
#include <vector>

namespace Ulvo
{
// One field as std::stof reads it: leading white space skipped, the longest prefix that forms a
// floating-point number read as a double, the rest ignored, the double narrowed to float (so a
// value beyond the float range becomes an infinity). The decimal point is always '.', whatever
// locale the program runs in.
// Throws std::invalid_argument "invalid stof argument" when no number starts the field, and
// std::out_of_range "stof argument out of range" when the number is beyond the range of double.
float StringToFloat(const std::string& field);

// Empties the list, then appends the value of each field of the text, in order. Fields end at
// ',' (which belongs to no field) or at the end of the text; reading stops when nothing is left,
// so the empty text has no field and a trailing comma no empty last field, while an empty field
// between two commas or before the first one is a field (and fails). A failing field throws as
// StringToFloat does, with the values of the fields before it in the list.
void ParseFloatList(const std::string& text, std::vector<float>& values);
} // namespace Ulvo
