// Starting the engine core: search directories and plug-ins.
#include "Engine/InitializeCore.h"

#include "Engine/DirectoryManager.h"
#include "Engine/EngineDebugLog.h"
#include "Engine/PluginManager.h"
#include "Platform/Utf8.h"

#include <filesystem>
#include <system_error>

namespace Ulvo
{
namespace
{
// Adds the directory and its architecture sub-directory; returns the latter.
std::wstring AddWithArchitecture(DirectoryManager& directories, const std::wstring& directory)
{
    directories.AddDirectory(directory);
    const std::wstring architecture = AppendPath(directory, g_sArchitectureDirectory);
    GetEngineDebugLog() << "pathArchitecture = " << architecture << "\n";
    directories.AddDirectory(architecture);
    return architecture;
}
} // namespace

void InitializeCore(Core& core, const CoreDesc& description)
{
    DirectoryManager& directories = DependentSingleton<DirectoryManager>::GetInstance(core);
    // Stays empty without an engine root, and then no plug-ins are loaded; the working directory's
    // architecture directory does not stand in for it.
    std::wstring architecture;
    if (!description.m_sEngineRootDirectory.empty())
    {
        const std::wstring root = AppendPath(std::wstring(), description.m_sEngineRootDirectory);
        // The root's two directories are added ahead of the working directory's.
        architecture = AddWithArchitecture(directories, root);
    }
    if (!description.m_sWorkingDirectory.empty())
    {
        const std::wstring working = AppendPath(std::wstring(), description.m_sWorkingDirectory);
        AddWithArchitecture(directories, working);
    }
    if (architecture.empty())
        return;
    // Below the program directory, as FindFile searches, never below the current directory.
    std::error_code error;
    // With an error code passed in, a missing or unreadable directory counts as false instead of
    // throwing, so the core starts without plug-ins.
    if (!std::filesystem::is_directory(Platform::PathFromWide(ResolveBelowProgramDirectory(architecture)), error))
        return;
    const std::wstring plugins = AppendPath(architecture, g_sPluginDirectory);
    directories.AddDirectory(plugins);
    // This comes last because plug-in callbacks run inside it: by then every search directory is
    // registered. The manager was given the unresolved path, while the loader gets the one
    // resolved below the program directory.
    DependentSingleton<PluginManager>::GetInstance(core).LoadPlugins(ResolveBelowProgramDirectory(plugins));
}
} // namespace Ulvo
