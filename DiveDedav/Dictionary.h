// An ordered map of wide-text settings with typed lookups.
#pragma once

#include <map>
#include <string>

namespace Ulvo
{
class Dictionary : public std::map<std::wstring, std::wstring>
{
public:
    virtual ~Dictionary() {}

    // Each returns false and leaves out alone when the key is absent or the text
    // does not hold a value of the type.
    bool GetValue(const std::wstring& key, bool& out) const;
    bool GetValue(const std::wstring& key, int& out) const;
    bool GetValue(const std::wstring& key, std::wstring& out) const;
};
} // namespace Ulvo
