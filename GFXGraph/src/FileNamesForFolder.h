// The file names of a saved graph, re-expressed for a blueprint file written into another folder.
#pragma once

#include <filesystem>
#include <string>

class TiXmlDocument;

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// The name as a file in the folder "to" needs it: a relative name that names a regular file from
// the folder "from" (where the graph's names are taken from; empty for the current folder) becomes
// relative to "to", or absolute where no relative path leads there. Absolute names, names of no
// file and every name when both folders are the same stay as they are.
std::wstring FileNameForFolder(const std::wstring& name, const std::filesystem::path& from,
                               const std::filesystem::path& to);

// Applies FileNameForFolder to the file names the document's filters stored: the values of their
// file parameters ("FileName", "Filename", "sFilename" in a filter's "UserData"), nothing else.
void ExpressFileNamesForFolder(TiXmlDocument& document, const std::filesystem::path& from,
                               const std::filesystem::path& to);
} // namespace DiveDedavEditor
} // namespace UlvoEditor
