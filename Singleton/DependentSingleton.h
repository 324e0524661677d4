// Per-core named singletons shared by every library of the process.
#pragma once

#include "Singleton/Core.h"

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

#define ULVO_SINGLETON_API __attribute__((visibility("default")))

namespace Ulvo
{
class ULVO_SINGLETON_API DependentSingletonBase
{
public:
    using Deleter = std::function<void(DependentSingletonBase*)>;
    using Entry = std::unique_ptr<DependentSingletonBase, Deleter>;

    explicit DependentSingletonBase(Core& core);
    virtual ~DependentSingletonBase() = 0;

    // Destroys every instance of the core in ascending name order, "Ulvo::PluginManager" last.
    static void ReleaseInstances(Core& core);
    // Destroys every instance of the core but the named one, in ascending name order.
    static void ReleaseOtherInstances(Core& core, const std::string& keptName);

protected:
    // The core's entry of that name; an empty entry is created for a name not yet present.
    static Entry& GetDependentEntry(Core& core, const std::string& name);
    // Stores the argument's instance and deleter under the name; a different instance
    // held before is destroyed through its own deleter first.
    static void AddEntry(Core& core, Entry entry, const std::string& name);

    Core* m_pCore;

private:
    using CoreMap = std::map<std::string, Entry>;
    using StaticMap = std::map<Core*, CoreMap>;
    static StaticMap& GetStaticMap();
};

// The client side, compiled into every library that uses T. T derives from
// DependentSingleton<T> first, takes Core& in its constructor and declares
//     static const std::string ms_sSingletonName;  // its qualified class name
template <typename T>
class DependentSingleton : public DependentSingletonBase
{
public:
    explicit DependentSingleton(Core& core) : DependentSingletonBase(core) {}
    ~DependentSingleton() override {}

    // The core's instance of T, created (with this library's deleter) on first use.
    static T& GetInstance(Core& core)
    {
        const std::string name = T::ms_sSingletonName;
        Entry& entry = GetDependentEntry(core, name);
        if (entry)
            return *static_cast<T*>(entry.get());
        Deleter deleter = &DestroyInstance;
        Entry created(new T(core), std::move(deleter));
        AddEntry(core, std::move(created), name);
        return *static_cast<T*>(GetDependentEntry(core, name).get());
    }

protected:
    // The deleter stored with an instance this library created.
    static void DestroyInstance(DependentSingletonBase* instance)
    {
        if (instance)
            delete instance;
    }
};

// A named list of self-registering objects. Nothing in the engine fills it yet.
class ULVO_SINGLETON_API BaseAutolist
{
public:
    BaseAutolist& operator=(const BaseAutolist&) { return *this; }

protected:
    static std::list<BaseAutolist*>& GetEntry(const std::string& name);
    static std::map<std::string, std::list<BaseAutolist*>> ms_AutolistMap;
};
} // namespace Ulvo
