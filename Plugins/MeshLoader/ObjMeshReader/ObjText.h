// Scanning OBJ and MTL text in place: white space, lines and decimal floats read the way a string
// stream extracts them, with every scan stopping at "\n" or at the end of the text.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

namespace Ulvo
{
namespace GFX
{
namespace Obj
{
// The white space of stream extraction; "\r" before a line's end counts as white space.
inline bool IsSpace(char c) { return c == ' ' || unsigned(c - '\t') <= unsigned('\r' - '\t'); }
// White space within a line.
inline bool IsBlank(char c) { return c != '\n' && IsSpace(c); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline const char* SkipBlanks(const char* s, const char* end)
{
    while (s != end && IsBlank(*s))
        ++s;
    return s;
}

// True when a word ends here: at white space or at the end of the text.
inline bool IsWordEnd(const char* s, const char* end) { return s == end || IsSpace(*s); }

// The start of the line after the one that s is in.
inline const char* NextLine(const char* s, const char* end)
{
    if (s != end && *s == '\n')
        return s + 1;
    const char* newline = static_cast<const char*>(std::memchr(s, '\n', size_t(end - s)));
    return newline ? newline + 1 : end;
}

// Decimals up to 2^24 with at most ten digits after the point are the quotient of two floats that
// hold them exactly, so one division rounds them correctly, as std::from_chars does.
constexpr uint32_t kExactMantissa = uint32_t(1) << 24;
constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kMaxExactDecimals = 10;

// The common short decimal ("-12.5", "0.000123"); false for anything else (exponents, long digit
// strings), which std::from_chars reads instead.
inline bool ReadShortDecimal(const char*& s, const char* end, bool negative, float& value)
{
    const char* p = s;
    uint32_t mantissa = 0;
    int decimals = 0;
    const char* const integerDigits = p;
    for (; p != end && IsDigit(*p); ++p)
    {
        mantissa = mantissa * 10 + uint32_t(*p - '0');
        if (mantissa > kExactMantissa)
            return false;
    }
    bool anyDigit = p != integerDigits;
    if (p != end && *p == '.')
    {
        const char* const fractionDigits = ++p;
        for (; p != end && IsDigit(*p); ++p)
        {
            mantissa = mantissa * 10 + uint32_t(*p - '0');
            if (mantissa > kExactMantissa || ++decimals > kMaxExactDecimals)
                return false;
        }
        anyDigit = anyDigit || p != fractionDigits;
    }
    if (!anyDigit || (p != end && (*p == 'e' || *p == 'E')))
        return false;
    float result = float(mantissa);
    if (decimals > 0)
        result /= kPowersOfTen[decimals];
    value = negative ? -result : result;
    s = p;
    return true;
}

// A decimal float as stream extraction reads it: white space first, an optional "+" or "-", then
// digits or a point (so no "inf" or "nan"). False, with the cursor at most past the white space,
// when none can be read.
inline bool ReadFloat(const char*& s, const char* end, float& value)
{
    const char* const start = SkipBlanks(s, end);
    const char* p = start;
    if (p != end && *p == '+')
        ++p;
    const bool negative = p != end && *p == '-';
    const char* digits = negative ? p + 1 : p;
    if (digits == end || !(IsDigit(*digits) || *digits == '.'))
        return false;
    if (negative && p != start)
        return false;
    if (ReadShortDecimal(digits, end, negative, value))
    {
        s = digits;
        return true;
    }
    const std::from_chars_result result = std::from_chars(p, end, value);
    if (result.ec != std::errc())
        return false;
    s = result.ptr;
    return true;
}
} // namespace Obj
} // namespace GFX
} // namespace Ulvo
