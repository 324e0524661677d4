// The file names of a saved graph, re-expressed for a blueprint file written into another folder.
#pragma once

#include <filesystem>
#include <string>

class TiXmlDocument;

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// The name as a file in the folder needs it: a relative name that names a regular file from the
// current directory (where the open dialog went, and where the loaders resolve it) becomes
// relative to the folder, or absolute where no relative path leads there. Absolute names, names
// of no file and every name when the folder is the current directory stay as they are.
std::wstring FileNameForFolder(const std::wstring& name, const std::filesystem::path& folder);

// Applies FileNameForFolder to the file names the document's filters stored: the values of their
// file parameters ("FileName", "Filename", "sFilename" in a filter's "UserData"), nothing else.
void ExpressFileNamesForFolder(TiXmlDocument& document, const std::filesystem::path& folder);
} // namespace DiveDedavEditor
} // namespace UlvoEditor
