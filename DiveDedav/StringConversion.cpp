// UTF-8 conversions between narrow and wide text, and lower-case file extensions.
#include "DiveDedav/StringConversion.h"

#include "Platform/Utf8.h"

namespace Ulvo
{
namespace
{
// Length of the UTF-8 sequence that the lead byte starts (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}
} // namespace

std::wstring StringToWString(const std::string& text)
{
    std::wstring wide;
    if (Platform::DecodeUtf8(text, wide))
        return wide;
    // Mixed input: decode what is valid, keep every other byte as its own character.
    wide.clear();
    for (size_t i = 0; i < text.size();)
    {
        const size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
        std::wstring decoded;
        if (length <= text.size() - i && Platform::DecodeUtf8(text.substr(i, length), decoded))
        {
            wide += decoded;
            i += length;
        }
        else
        {
            wide += static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    return wide;
}

std::string WStringToString(const std::wstring& text)
{
    return Platform::EncodeUtf8(text);
}

std::wstring GetLowerCaseExtension(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    std::wstring extension = dot == std::wstring::npos ? name : name.substr(dot + 1);
    // The C library's tolower in the "C" locale: ASCII letters only, the same on every machine.
    for (wchar_t& c : extension)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return extension;
}
} // namespace Ulvo
