// Parsing XML documents from a padded buffer of our own, and writing them to files.
#include "DiveDedav/XMLDocumentFile.h"

#include "DiveDedav/File.h"
#include "Platform/Utf8.h"

#include <tinyxml.h>

#include <cstdio>
#include <exception>
#include <vector>

namespace Ulvo
{
namespace Serialization
{
bool ParseXMLDocument(TiXmlDocument& document, const char* bytes, std::size_t size)
{
    std::vector<char> text;
    text.reserve(size + kXMLPadding);
    for (std::size_t i = 0; i < size && bytes[i] != '\0'; ++i)
    {
        if (bytes[i] != '\r')
            text.push_back(bytes[i]);
        else if (i + 1 == size || bytes[i + 1] != '\n')
            text.push_back('\n');
    }
    text.insert(text.end(), kXMLPadding, '\0');
    document.Clear();
    document.ClearError();
    document.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

bool LoadXMLDocument(TiXmlDocument& document, const std::wstring& path)
{
    document.SetValue(Platform::EncodeUtf8(path));
    std::vector<char> bytes;
    try
    {
        bytes = ReadWholeFile(path);
    }
    catch (const std::exception&)
    {
        document.Clear();
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    return ParseXMLDocument(document, bytes.data(), bytes.size());
}

bool SaveXMLDocument(const TiXmlDocument& document, const std::wstring& path)
{
    std::FILE* file = std::fopen(Platform::PathFromWide(path).c_str(), "w");
    if (!file)
        return false;
    const bool printed = document.SaveFile(file);
    const bool closed = std::fclose(file) == 0;
    return printed && closed;
}
} // namespace Serialization
} // namespace Ulvo
