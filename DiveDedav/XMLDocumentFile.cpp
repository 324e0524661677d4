// Parsing XML documents from a padded buffer of our own, and writing them to files whole.
#include "DiveDedav/XMLDocumentFile.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "Platform/FileWriting.h"
#include "Platform/Utf8.h"

#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <system_error>
#include <vector>

namespace Ulvo
{
namespace Serialization
{
// Parses XML from a normalized, padded copy of the bytes, and saves by printing into memory before
// the file is touched. Loading reads the file and ends in the same parse. A failed read or parse
// is reported through the document's error, whereas a failed save throws.
bool ParseXMLDocument(TiXmlDocument& document, const char* bytes, std::size_t size)
{
    std::vector<char> text;
    text.reserve(size + kXMLPadding);
    for (std::size_t i = 0; i < size && bytes[i] != '\0'; ++i)
    {
        // Of "\r\n" the '\r' is dropped and the next round keeps the '\n', so "a\r\nb\rc" becomes
        // "a\nb\nc". Testing for the last byte first keeps bytes[size] from being read.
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
        // Drops the nodes of an earlier load, so that a failed read leaves an empty document.
        document.Clear();
        document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    return ParseXMLDocument(document, bytes.data(), bytes.size());
}

void SaveXMLDocument(const TiXmlDocument& document, const std::wstring& path)
{
    const auto failure = [&](const std::error_code& reason) {
        return ExceptionFileIO(Platform::EncodeUtf8(path) + ": " + reason.message());
    };
    // TinyXML prints into a stream in memory, so that the bytes are exactly those its saving writes.
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* stream = ::open_memstream(&buffer, &size);
    if (!stream)
        throw failure(std::error_code(errno, std::generic_category()));
    const bool printed = document.SaveFile(stream);
    // Closing flushes the stream and brings buffer and size up to date, so both are used only
    // after it. The buffer is then ours to free, even when printing failed.
    const bool closed = std::fclose(stream) == 0;
    const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
    if (!printed || !closed)
        throw failure(std::make_error_code(std::errc::not_enough_memory));
    try
    {
        Platform::WriteWholeFile(Platform::PathFromWide(path), std::string(buffer, size));
    }
    catch (const std::system_error& error)
    {
        throw failure(error.code());
    }
}
} // namespace Serialization
} // namespace Ulvo
