// File names of a saved graph re-expressed for a blueprint file in another folder.
#include "GFXGraph/src/FileNamesForFolder.h"

#include "DiveDedav/File.h"
#include "Platform/Utf8.h"

#include <tinyxml.h>

#include <cstring>
#include <system_error>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// The keys under which the filters with a file parameter store its value.
const char* const kFileNameKeys[] = {"FileName", "Filename", "sFilename"};

// Gives an empty path on failure instead of throwing, which the caller tests for. Normalising
// works on the text alone: "/a/b/../c" becomes "/a/c" without asking the disk.
std::filesystem::path Absolute(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path() : absolute.lexically_normal();
}
} // namespace

std::wstring FileNameForFolder(const std::wstring& name, const std::filesystem::path& from,
                               const std::filesystem::path& to)
{
    const std::filesystem::path path = Ulvo::Platform::PathFromWide(name);
    // An empty "from" leaves the name as it is, to be looked up from the current folder.
    const std::filesystem::path found = from / path;
    if (name.empty() || path.is_absolute() || !Ulvo::IsRegularFile(Ulvo::Platform::WideFromPath(found)))
        return name;
    const std::filesystem::path target = Absolute(found);
    const std::filesystem::path base = Absolute(to);
    std::error_code error;
    // The folders are compared on disk, so two spellings of one folder count as the same. If the
    // comparison fails, it yields false and the name is still converted.
    if (target.empty() || base.empty() || std::filesystem::equivalent(base, Absolute(from), error))
        return name;
    // With "tex/x.png" from "/a" to "/a/out", the target "/a/tex/x.png" becomes "../tex/x.png".
    // Between different drives the result is empty, and the absolute target is used.
    const std::filesystem::path relative = target.lexically_relative(base);
    return Ulvo::Platform::WideFromPath(relative.empty() ? target : relative);
}

void ExpressFileNamesForFolder(TiXmlDocument& document, const std::filesystem::path& from,
                               const std::filesystem::path& to)
{
    TiXmlElement* root = document.FirstChildElement("root");
    TiXmlElement* graph = root ? root->FirstChildElement("DiveDedav") : nullptr;
    if (!graph)
        return;
    for (TiXmlElement* item = graph->FirstChildElement(); item; item = item->NextSiblingElement())
    {
        TiXmlElement* data = item->FirstChildElement("UserData");
        for (TiXmlElement* value = data ? data->FirstChildElement() : nullptr; value; value = value->NextSiblingElement())
        {
            bool isFileName = false;
            for (const char* key : kFileNameKeys)
                isFileName = isFileName || std::strcmp(value->Value(), key) == 0;
            const char* text = value->Attribute("value");
            if (!isFileName || !text)
                continue;
            // Read and written back through the path's narrow encoding, so both directions agree.
            const std::wstring name = Ulvo::Platform::WideFromPath(std::filesystem::path(text));
            const std::wstring changed = FileNameForFolder(name, from, to);
            // Unchanged names are not written, so their stored text stays exactly as it was.
            if (changed != name)
                value->SetAttribute("value", Ulvo::Platform::PathFromWide(changed).string().c_str());
        }
    }
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
