// Scope owners: numbering scopes and registering them with the blueprint.
#include "DiveDedav/ScopeOwner.h"

#include "DiveDedav/Blueprint.h"

namespace Ulvo
{
namespace DiveDedav
{
ScopeOwner::ScopeOwner() {}

ScopeOwner::~ScopeOwner() {}

// The null test comes before the index is taken, so a null scope uses up no number.
ScopeHandle ScopeOwner::AddScope(std::unique_ptr<Scope> scope)
{
    if (!scope)
        return ScopeHandle();
    const ScopeHandle handle(this, m_uiNextScopeIndex++);
    m_Scopes[handle.GetIndex()] = std::move(scope);
    // The scope is already in the table here, so the handle passed on resolves during
    // registration. Without a blueprint the scope is stored all the same, only unregistered.
    if (m_pBlueprint)
        m_pBlueprint->RegisterScope(handle, GetSharedScopeOwner());
    return handle;
}

std::vector<ScopeHandle> ScopeOwner::GetScopeHandles() const
{
    std::vector<ScopeHandle> handles;
    for (const auto& entry : m_Scopes)
        if (entry.second)
            handles.emplace_back(const_cast<ScopeOwner*>(this), entry.first);
    return handles;
}

Scope* ScopeOwner::GetScope(unsigned int index) const
{
    // A find and not operator[], which would add a null entry for an unknown index.
    auto it = m_Scopes.find(index);
    return it != m_Scopes.end() ? it->second.get() : nullptr;
}
} // namespace DiveDedav
} // namespace Ulvo
