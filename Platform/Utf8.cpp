// UTF-8 encoding and strict decoding.
#include "Platform/Utf8.h"

namespace Ulvo
{
namespace Platform
{
// Converts between wide text, UTF-8 and file-system paths. Encoding cannot reject its input, as it
// substitutes what it cannot represent, whereas decoding gives up the whole text at the first
// fault. CanonicalPath builds on both: it encodes the name into a path, resolves that and comes
// back through WideFromPath, which has a fallback for names that do not decode.
std::string EncodeUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text)
    {
        // A negative wchar_t turns into a huge value here, so the range test below catches it too.
        unsigned long cp = static_cast<unsigned long>(static_cast<unsigned int>(wc));
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            // U+20AC, for example, gives E2 82 AC: the top 4 bits, then 6, then 6.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool DecodeUtf8(const std::string& text, std::wstring& out)
{
    std::wstring result;
    result.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned long cp;
        size_t extra;
        // Smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        unsigned long minimum;
        // clang-format off
        if (lead < 0x80) { cp = lead; extra = 0; minimum = 0; }
        else if ((lead & 0xE0) == 0xC0) { cp = lead & 0x1F; extra = 1; minimum = 0x80; }
        else if ((lead & 0xF0) == 0xE0) { cp = lead & 0x0F; extra = 2; minimum = 0x800; }
        else if ((lead & 0xF8) == 0xF0) { cp = lead & 0x07; extra = 3; minimum = 0x10000; }
        else return false;
        // clang-format on
        if (extra > n - i - 1)
            return false;
        // The length test above keeps text[i + k] inside the string.
        for (size_t k = 1; k <= extra; ++k)
        {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        result += static_cast<wchar_t>(cp);
        i += extra + 1;
    }
    // Handed over only once everything has decoded, so a failure leaves the caller's text as it
    // was.
    out.swap(result);
    return true;
}
} // namespace Platform
} // namespace Ulvo

namespace Ulvo
{
namespace Platform
{
std::filesystem::path PathFromWide(const std::wstring& text)
{
    return std::filesystem::path(EncodeUtf8(text));
}

std::wstring WideFromPath(const std::filesystem::path& path)
{
    std::wstring wide;
    if (!DecodeUtf8(path.native(), wide))
    {
        // Bytes that are no UTF-8 keep their values, so the text still names something.
        wide.clear();
        // Read as unsigned, so byte E9 becomes U+00E9 and not a negative value.
        for (unsigned char c : path.native())
            wide += static_cast<wchar_t>(c);
    }
    return wide;
}

std::wstring CanonicalPath(const std::wstring& path)
{
    const std::filesystem::path original = PathFromWide(path);
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(original, error);
    if (error)
    {
        // Works on the name alone and follows no links; absolute also resets the error, so the
        // next test judges this call only.
        resolved = std::filesystem::absolute(original, error).lexically_normal();
        if (error)
            resolved = original.lexically_normal();
    }
    return WideFromPath(resolved);
}
} // namespace Platform
} // namespace Ulvo
