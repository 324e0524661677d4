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

// Writes the bytes of TinyXML's own file saving to the file, whole or not at all. A save that
// fails leaves the file as it was (a new file is not made) and throws Ulvo::ExceptionFileIO with
// the path, ": " and the system's reason ("No space left on device").
void SaveXMLDocument(const TiXmlDocument& document, const std::wstring& path);
} // namespace Serialization
} // namespace Ulvo
