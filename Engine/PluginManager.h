// Loading the plug-in libraries, calling their callbacks and unloading them at shut-down.
#pragma once

#include "DiveDedav/PluginDescription.h"
#include "Engine/Module.h"
#include "Singleton/DependentSingleton.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
// Released last of the core's singletons, so plug-in code stays loaded while the others go.
class PluginManager : public DependentSingleton<PluginManager>
{
public:
    using Plugin = std::pair<std::unique_ptr<Module>, PluginDescription*>;
    using PluginList = std::vector<Plugin>;
    static const std::string ms_sSingletonName;

    explicit PluginManager(Core& core);
    // Every shut-down callback in load order, then every library unloaded in load order.
    ~PluginManager() override;

    // Loads the plug-ins of the directory and its immediate sub-directories, calls every init
    // callback and then every second callback in load order, and keeps them. When a callback
    // throws, its text goes to the debug log, the core's other singletons (which may hold code of
    // these plug-ins) are released, this call's plug-ins are unloaded and the exception passes on.
    void LoadPlugins(const std::wstring& path);
    // The directory's plug-ins, then those of each sub-directory; sub-directories in name order.
    PluginList ScanPluginDirectory(const std::wstring& path);
    // The plug-ins lying directly in the folder, in file-name order.
    PluginList LoadPluginsFromFolder(const std::wstring& folder);

    // Extension exactly ".so"; a stem of three or more characters ending in "_d" is refused.
    static bool IsPluginFileName(const std::wstring& path);

private:
    PluginList m_Plugins;
};
} // namespace Ulvo
