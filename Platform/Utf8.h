// UTF-8 encoding of wide text (wchar_t holds one code point here).
#pragma once

#include <string>

namespace Ulvo
{
namespace Platform
{
// Encodes every code point; code points that are no Unicode scalar value become U+FFFD.
std::string EncodeUtf8(const std::wstring& text);

// Decodes UTF-8; returns false (and leaves out untouched) for malformed input:
// bad lead or continuation bytes, overlong forms, surrogates, values above U+10FFFF.
bool DecodeUtf8(const std::string& text, std::wstring& out);
} // namespace Platform
} // namespace Ulvo

#include <filesystem>

namespace Ulvo
{
namespace Platform
{
// File-system paths from wide text and back, through UTF-8, so no character is lost.
std::filesystem::path PathFromWide(const std::wstring& text);
std::wstring WideFromPath(const std::filesystem::path& path);
// The one name of a file however it was reached: absolute, normalised, links resolved as far as
// the path exists.
std::wstring CanonicalPath(const std::wstring& path);
} // namespace Platform
} // namespace Ulvo
