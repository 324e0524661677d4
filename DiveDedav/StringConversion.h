// Conversions between narrow (UTF-8) and wide text, and file extensions.
#pragma once

#include <string>

namespace Ulvo
{
// UTF-8 to wide; bytes that are no valid UTF-8 are widened one by one.
std::wstring StringToWString(const std::string& text);
// Wide to UTF-8.
std::string WStringToString(const std::wstring& text);
// The lower-case text after the last '.' of the path's last element; the whole last
// element, lowered, when it has no '.'.
std::wstring GetLowerCaseExtension(const std::wstring& path);
} // namespace Ulvo
