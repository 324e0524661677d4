// Where a filter's source file is, and opening it.
#include "GFXGraph/src/FilterSourceFile.h"

#include "DiveDedav/FilterRegistry.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
namespace fs = std::filesystem;

// Turns the source-file text of a filter's registration record into the path of an existing file.
// The registry lookup supplies the text, and the resolver tries it as it stands, then below each
// plug-in folder. Disk errors raise no exception here: they count as "not there", so an empty
// string is the one sign of failure.
bool IsExistingFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// sourceTree/Plugins/<group>/<plug-in>/ in name order.
std::vector<fs::path> PluginFolders(const fs::path& sourceTree)
{
    std::vector<fs::path> folders;
    std::error_code error;
    // A missing Plugins folder sets the error, so the loop never runs and the list stays empty.
    for (fs::directory_iterator group(sourceTree / "Plugins", error), end; !error && group != end;
         group.increment(error))
    {
        if (!group->is_directory(error))
            continue;
        std::error_code inner;
        for (fs::directory_iterator plugin(group->path(), inner); !inner && plugin != end; plugin.increment(inner))
            if (plugin->is_directory(inner))
                folders.push_back(plugin->path());
    }
    // Directory iteration has no specified order; sorting makes the first match the same on every
    // run.
    std::sort(folders.begin(), folders.end());
    return folders;
}
} // namespace

std::string ResolveFilterSourceFile(const std::string& text, const std::string& sourceTree)
{
    if (text.empty())
        return std::string();
    std::string relative = text;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (IsExistingFile(relative))
        return relative;
    if (sourceTree.empty())
        return std::string();
    for (const fs::path& folder : PluginFolders(sourceTree))
    {
        // With sourceTree "/src", "A\b.cpp" is tried as "/src/Plugins/<group>/<plug-in>/A/b.cpp".
        const fs::path candidate = folder / relative;
        if (IsExistingFile(candidate))
            return candidate.string();
    }
    return std::string();
}

std::string FindFilterSourceFile(Ulvo::Core& core, const std::string& typeName)
{
    const Ulvo::DiveDedav::FilterDesc desc =
        Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core).GetFilterDesc(typeName);
    return ResolveFilterSourceFile(desc.m_sSourceFile, ULVO_SOURCE_TREE);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
