// Value text of the XML serializer and child elements on demand.
#include "DiveDedav/BasicXMLSerializer.h"

#include "Platform/Utf8.h"

#include <cctype>
#include <limits>
#include <sstream>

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
} // namespace

std::string ToString(bool value) { return value ? "1" : "0"; }
std::string ToString(int value) { return std::to_string(value); }
std::string ToString(unsigned int value) { return std::to_string(value); }
std::string ToString(float value) { return FormatThroughStream(value); }
std::string ToString(double value) { return FormatThroughStream(value); }

void FromString(const char* text, bool& value) { ParseThroughStream(text, value); }
void FromString(const char* text, int& value) { ParseThroughStream(text, value); }
void FromString(const char* text, unsigned int& value) { ParseThroughStream(text, value); }
void FromString(const char* text, float& value) { ParseFloatingThroughStream(text, value); }
void FromString(const char* text, double& value) { ParseFloatingThroughStream(text, value); }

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
        if (TiXmlElement* pElement = pNode->FirstChildElement(strName.c_str()))
            return pElement;
        if (bCreate)
            return static_cast<TiXmlElement*>(pNode->LinkEndChild(new TiXmlElement(strName.c_str())));
    }
    throw std::invalid_argument("XML Element does not exist");
}
} // namespace Serialization
} // namespace Ulvo
