// Value text of the XML serializer and child elements on demand.
#include "DiveDedav/BasicXMLSerializer.h"

#include "Platform/Utf8.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <type_traits>

namespace Ulvo
{
namespace Serialization
{
namespace
{
// One stream per thread, reset for each value: building a stream per value would cost more than
// the conversion, and a file holds thousands of values.
template <typename V>
std::string FormatThroughStream(V value)
{
    thread_local std::ostringstream stream;
    stream.str(std::string());
    stream.clear();
    stream << value;
    return stream.str();
}

template <typename V>
bool ParseThroughStream(const char* text, V& value)
{
    thread_local std::istringstream stream;
    stream.str(text);
    stream.clear();
    return static_cast<bool>(stream >> value);
}

// The stream writes infinities and NaN as "inf", "-inf", "nan" and "-nan" but cannot read them
// back (it stores 0), so those texts are recognised here and a saved value keeps its meaning.
template <typename V>
void ParseFloatingThroughStream(const char* text, V& value)
{
    if (ParseThroughStream(text, value))
        return;
    std::string word;
    std::istringstream(text) >> word;
    bool negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+'))
        word.erase(0, 1);
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word == "inf" || word == "infinity")
        value = negative ? -std::numeric_limits<V>::infinity() : std::numeric_limits<V>::infinity();
    else if (word == "nan")
        value = negative ? -std::numeric_limits<V>::quiet_NaN() : std::numeric_limits<V>::quiet_NaN();
}

// The texts a save writes convert directly, to exactly what the stream gives them, without the
// stream's per-value work: a text that is the number alone, in the stream's own grammar (no
// white space, nothing after it) and in range. Every other text goes through the stream.
bool ParseDirect(const char* text, bool& value)
{
    if ((text[0] != '0' && text[0] != '1') || text[1] != '\0')
        return false;
    value = text[0] == '1';
    return true;
}

template <typename V>
bool ParseDirectInteger(const char* text, V& value)
{
    const char* const pEnd = text + std::strlen(text);
    const std::from_chars_result result = std::from_chars(text, pEnd, value);
    return result.ec == std::errc() && result.ptr == pEnd;
}

bool ParseDirect(const char* text, int& value) { return ParseDirectInteger(text, value); }
bool ParseDirect(const char* text, unsigned int& value) { return ParseDirectInteger(text, value); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Both the stream and std::from_chars round correctly, so they agree on every normal value and
// zero; a subnormal or out-of-range value is left to the stream, which has its own rules there.
template <typename V>
bool ParseDirectFloating(const char* text, V& value)
{
    const char* pNumber = *text == '+' ? text + 1 : text; // std::from_chars takes no plus sign
    const char* p = *text == '+' || *text == '-' ? text + 1 : text;
    bool bDigits = false;
    for (; IsDigit(*p); ++p)
        bDigits = true;
    if (*p == '.')
        for (++p; IsDigit(*p); ++p)
            bDigits = true;
    if (!bDigits)
        return false;
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!IsDigit(*p))
            return false;
        while (IsDigit(*p))
            ++p;
    }
    if (*p != '\0')
        return false;
    V parsed{};
    const std::from_chars_result result = std::from_chars(pNumber, p, parsed);
    if (result.ec != std::errc() || result.ptr != p || !(parsed == 0 || std::isnormal(parsed)))
        return false;
    value = parsed;
    return true;
}

bool ParseDirect(const char* text, float& value) { return ParseDirectFloating(text, value); }
bool ParseDirect(const char* text, double& value) { return ParseDirectFloating(text, value); }

template <typename V>
void Parse(const char* text, V& value)
{
    if (ParseDirect(text, value))
        return;
    if constexpr (std::is_floating_point<V>::value)
        ParseFloatingThroughStream(text, value);
    else
        ParseThroughStream(text, value);
}
} // namespace

std::string ToString(bool value) { return value ? "1" : "0"; }
std::string ToString(int value) { return std::to_string(value); }
std::string ToString(unsigned int value) { return std::to_string(value); }
std::string ToString(float value) { return FormatThroughStream(value); }
std::string ToString(double value) { return FormatThroughStream(value); }

void FromString(const char* text, bool& value) { Parse(text, value); }
void FromString(const char* text, int& value) { Parse(text, value); }
void FromString(const char* text, unsigned int& value) { Parse(text, value); }
void FromString(const char* text, float& value) { Parse(text, value); }
void FromString(const char* text, double& value) { Parse(text, value); }

std::string WideToUtf8Text(const std::wstring& text)
{
    for (wchar_t c : text)
        if (static_cast<unsigned long>(c) > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            throw ExceptionParsing("Could not convert from std::wstring to const char* (UTF8).");
    return Platform::EncodeUtf8(text);
}

std::wstring Utf8TextToWide(const char* text)
{
    std::wstring wide;
    if (!Platform::DecodeUtf8(text, wide))
        throw ExceptionParsing("Could not convert from const char* (UTF8) to std::wstring.\nInvalid UTF-8 sequence.\n");
    return wide;
}

void EnsureXMLDeclaration(TiXmlNode* pDocument)
{
    for (TiXmlNode* pChild = pDocument->FirstChild(); pChild; pChild = pChild->NextSibling())
        if (pChild->ToDeclaration())
            return;
    TiXmlDeclaration declaration("1.0", "", "");
    if (TiXmlNode* pFirst = pDocument->FirstChild())
        pDocument->InsertBeforeChild(pFirst, declaration);
    else
        pDocument->InsertEndChild(declaration);
}

TiXmlElement* GetOrCreateChildElement(TiXmlNode* pNode, const std::string& strName, bool bCreate)
{
    if (pNode)
    {
        if (TiXmlElement* pElement = FindChildElement(pNode, strName))
            return pElement;
        if (bCreate)
            return static_cast<TiXmlElement*>(pNode->LinkEndChild(new TiXmlElement(strName.c_str())));
    }
    throw DescribedException<std::invalid_argument>("XML Element does not exist", MissingElementText(pNode, strName));
}
} // namespace Serialization
} // namespace Ulvo
