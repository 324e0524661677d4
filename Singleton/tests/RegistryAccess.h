// Opens the registry's protected operations to the tests.
#pragma once

#include "Singleton/DependentSingleton.h"

namespace UlvoTest
{
struct RegistryAccess : Ulvo::DependentSingletonBase
{
    using DependentSingletonBase::AddEntry;
    using DependentSingletonBase::Deleter;
    using DependentSingletonBase::Entry;
    using DependentSingletonBase::GetDependentEntry;
};

using DeleterFunction = void (*)(Ulvo::DependentSingletonBase*);

// The function an entry will destroy its instance with (null when it holds another kind of deleter).
inline DeleterFunction StoredDeleter(Ulvo::Core& core, const std::string& name)
{
    const DeleterFunction* function = RegistryAccess::GetDependentEntry(core, name).get_deleter().target<DeleterFunction>();
    return function ? *function : nullptr;
}
} // namespace UlvoTest
