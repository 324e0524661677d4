// Parsing XML documents from a buffer of our own, padded with NUL bytes after the text, and
// writing them to files.
#pragma once

#include <cstddef>
#include <string>

class TiXmlDocument;

namespace Ulvo
{
namespace Serialization
{
// TinyXML 2.6 steps over a whole UTF-8 sequence at a time, so a text that ends inside one is read
// up to three bytes past its terminating NUL: the text is followed by this many NUL bytes.
constexpr std::size_t kXMLPadding = 4;

// Empties the document and parses the bytes as TinyXML's own file loading does (the text ends at
// the first NUL byte; "\r\n" and a lone "\r" become "\n"); no byte after `size` is read. False,
// with the document's error set, when the text is not a document.
bool ParseXMLDocument(TiXmlDocument& document, const char* bytes, std::size_t size);

// Reads the file (a regular file only) and parses it as above; the document's value becomes the
// path, as TinyXML's file loading sets it. False with the error "Failed to open file" when the file
// cannot be read.
bool LoadXMLDocument(TiXmlDocument& document, const std::wstring& path);

// Writes the document to the file as TinyXML's own file saving does; false when the file cannot be
// opened or a write fails, the last one included (TinyXML's saving misses a failure that shows
// only when the file is closed, as on a full disk).
bool SaveXMLDocument(const TiXmlDocument& document, const std::wstring& path);
} // namespace Serialization
} // namespace Ulvo
