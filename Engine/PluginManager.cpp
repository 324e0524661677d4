// Loading the plug-in libraries, calling their callbacks and unloading them at shut-down.
#include "Engine/PluginManager.h"

#include "Engine/DirectoryManager.h"
#include "Engine/EngineDebugLog.h"
#include "Platform/Utf8.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

namespace Ulvo
{
// Finds plug-in libraries, runs their callbacks and keeps the libraries loaded until the manager
// goes. LoadPlugins scans a directory through ScanPluginDirectory, which gathers lists from
// LoadPluginsFromFolder, and then runs the callbacks in two passes. Plug-ins join the member list
// after all callbacks have succeeded; the destructor later walks that list to shut them down and
// unload them. Each entry pairs an owned module with a description pointer obtained from that
// library.
const std::string PluginManager::ms_sSingletonName = "Ulvo::PluginManager";

namespace
{
const char* const g_sGetPluginDescription = "GetPluginDescription";

bool IsDirectory(const std::filesystem::path& path)
{
    std::error_code error;
    // A failed query counts as not being a directory.
    return std::filesystem::is_directory(path, error);
}

// The folder's entries sorted by name, so the load order is the same on every machine.
std::vector<std::filesystem::path> ListSorted(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    // An error ends the walk without throwing and leaves the entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end(),
              [](const std::filesystem::path& a, const std::filesystem::path& b) { return a.filename().native() < b.filename().native(); });
    return entries;
}
} // namespace

PluginManager::PluginManager(Core& core) : DependentSingleton<PluginManager>(core) {}

PluginManager::~PluginManager()
{
    // Two separate loops: a shut-down callback may still use code of another plug-in, so no
    // library is unloaded until all callbacks have run.
    for (const Plugin& plugin : m_Plugins)
    {
        const std::function<void()> shutdown = plugin.second->m_ShutdownCallback;
        if (shutdown)
            shutdown();
    }
    // Explicit resets fix the unload order, which destroying the vector would leave open.
    for (Plugin& plugin : m_Plugins)
        plugin.first.reset();
}

bool PluginManager::IsPluginFileName(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    // Compares from the last dot and with case, so "a.SO" and "a.so.1" are both refused.
    if (dot == std::wstring::npos || name.compare(dot, std::wstring::npos, L".so") != 0)
        return false;
    const std::wstring stem = name.substr(0, dot);
    // The suffix test applies from three characters on: "a_d.so" is refused, while "_d.so" with
    // its two-character stem is accepted.
    if (stem.size() < 3)
        return true;
    return stem.compare(stem.size() - 2, 2, L"_d") != 0;
}

PluginManager::PluginList PluginManager::LoadPluginsFromFolder(const std::wstring& folder)
{
    PluginList plugins;
    const std::filesystem::path folderPath = Platform::PathFromWide(ResolveBelowProgramDirectory(folder));
    if (!IsDirectory(folderPath))
        return plugins;
    for (const std::filesystem::path& entry : ListSorted(folderPath))
    {
        const std::wstring file = Platform::WideFromPath(entry);
        if (!IsPluginFileName(file))
            continue;
        // A library that does not load is passed over, so one bad file does not stop the others.
        Platform::LibraryHandle handle = LoadLibraryPath(file);
        if (!handle)
            continue;
        // The module takes the handle before the checks below, so leaving the loop body early
        // unloads a library that is not a plug-in.
        auto module = std::make_unique<ModuleDynamic>(Platform::WideFromPath(entry.stem()), handle);
        auto getDescription =
            reinterpret_cast<GetPluginDescriptionFunction>(Platform::GetLibrarySymbol(handle, g_sGetPluginDescription));
        if (!getDescription)
            continue;
        PluginDescription* description = getDescription();
        if (!description)
            continue;
        plugins.emplace_back(std::move(module), description);
    }
    return plugins;
}

PluginManager::PluginList PluginManager::ScanPluginDirectory(const std::wstring& path)
{
    PluginList plugins;
    const std::filesystem::path directory = Platform::PathFromWide(ResolveBelowProgramDirectory(path));
    if (!IsDirectory(directory))
        return plugins;
    plugins = LoadPluginsFromFolder(Platform::WideFromPath(directory));
    // Goes one level down: LoadPluginsFromFolder does not descend, so deeper folders are not
    // searched.
    for (const std::filesystem::path& entry : ListSorted(directory))
    {
        if (!IsDirectory(entry))
            continue;
        PluginList more = LoadPluginsFromFolder(Platform::WideFromPath(entry));
        std::move(more.begin(), more.end(), std::back_inserter(plugins));
    }
    return plugins;
}

void PluginManager::LoadPlugins(const std::wstring& path)
{
    PluginList plugins = ScanPluginDirectory(path);
    // When a callback throws, the singletons that these plug-ins made or filled hold their code
    // (deleters, factories, readers): they are released while `plugins` still keeps the libraries
    // loaded, and the libraries go when the exception leaves.
    try
    {
        // Every init callback finishes before the first second callback, so the second pass can
        // rely on what any plug-in set up in the first.
        for (const Plugin& plugin : plugins)
            if (plugin.second->m_InitCallback)
                plugin.second->m_InitCallback(*m_pCore);
        for (const Plugin& plugin : plugins)
            if (plugin.second->m_SecondCallback)
                plugin.second->m_SecondCallback(*m_pCore);
    }
    catch (const std::exception& exception)
    {
        GetEngineDebugLog() << "Exception during plug-in initialization: "
                            << "\n"
                            << exception.what() << "\n";
        // This manager is left out of the release because its own method is still running.
        ReleaseOtherInstances(*m_pCore, ms_sSingletonName);
        throw;
    }
    catch (...)
    {
        GetEngineDebugLog() << "Unhandled exception during plug-in initialization."
                            << "\n";
        ReleaseOtherInstances(*m_pCore, ms_sSingletonName);
        throw;
    }
    // Appending keeps plug-ins from earlier calls, and the shut-down order follows the load order
    // across calls.
    std::move(plugins.begin(), plugins.end(), std::back_inserter(m_Plugins));
}
} // namespace Ulvo
