// The process-wide registry of per-core singletons.
#include "Singleton/DependentSingleton.h"

namespace Ulvo
{
namespace
{
// Keeps, for each core's address, a map from name to owning entry. The outer map is a local
// static, built on first use, so callers needn't wait for this file's own statics. Adding takes
// over instance and deleter together; releasing erases in name order and leaves the plug-in
// manager until last.
const std::string g_sPluginManagerName = "Ulvo::PluginManager";
}

std::map<std::string, std::list<BaseAutolist*>> BaseAutolist::ms_AutolistMap;

DependentSingletonBase::DependentSingletonBase(Core& core) : m_pCore(&core) {}

DependentSingletonBase::~DependentSingletonBase() {}

DependentSingletonBase::StaticMap& DependentSingletonBase::GetStaticMap()
{
    static StaticMap map;
    return map;
}

DependentSingletonBase::Entry& DependentSingletonBase::GetDependentEntry(Core& core, const std::string& name)
{
    return GetStaticMap()[&core][name];
}

void DependentSingletonBase::AddEntry(Core& core, Entry entry, const std::string& name)
{
    Entry& stored = GetStaticMap()[&core][name];
    // Empties the argument without running its deleter; ownership passes to the stored entry.
    DependentSingletonBase* instance = entry.release();
    Deleter deleter = std::move(entry.get_deleter());
    // Resetting to the instance already held would destroy it, so then only the deleter is
    // replaced.
    if (stored.get() != instance)
        stored.reset(instance); // the old instance goes through its own deleter
    stored.get_deleter() = std::move(deleter);
}

void DependentSingletonBase::ReleaseInstances(Core& core)
{
    ReleaseOtherInstances(core, g_sPluginManagerName);
    GetStaticMap()[&core].clear();
}

void DependentSingletonBase::ReleaseOtherInstances(Core& core, const std::string& keptName)
{
    CoreMap& entries = GetStaticMap()[&core];
    for (auto it = entries.begin(); it != entries.end();)
    {
        // Taken before the erase, which invalidates the current iterator.
        auto next = std::next(it);
        if (it->first != keptName)
            entries.erase(it);
        it = next;
    }
}

std::list<BaseAutolist*>& BaseAutolist::GetEntry(const std::string& name)
{
    return ms_AutolistMap[name];
}
} // namespace Ulvo
