// Typed lookups in the settings dictionary.
#include "DiveDedav/Dictionary.h"

#include <sstream>

namespace Ulvo
{
bool Dictionary::GetValue(const std::wstring& key, bool& out) const
{
    const auto it = find(key);
    if (it == end())
        return false;
    if (it->second == L"1")
        out = true;
    else if (it->second == L"0")
        out = false;
    else
        return false;
    return true;
}

bool Dictionary::GetValue(const std::wstring& key, int& out) const
{
    const auto it = find(key);
    if (it == end())
        return false;
    // Only a whole number counts, so a caller's default survives "abc", "12px" or an overflow.
    std::wistringstream stream(it->second);
    int value = 0;
    if (!(stream >> value))
        return false;
    stream >> std::ws;
    if (!stream.eof())
        return false;
    out = value;
    return true;
}

bool Dictionary::GetValue(const std::wstring& key, std::wstring& out) const
{
    const auto it = find(key);
    if (it == end())
        return false;
    out = it->second;
    return true;
}
} // namespace Ulvo
