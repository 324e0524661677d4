// The owner of scopes: the blueprint's global scope owner and every control-flow filter.
#pragma once

#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeHandle.h"

#include <map>
#include <memory>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;

class ScopeOwner
{
public:
    ScopeOwner();
    // Destroys the scopes and with them their ports.
    virtual ~ScopeOwner();
    virtual std::shared_ptr<ScopeOwner> GetSharedScopeOwner() = 0;

    ScopeOwner(const ScopeOwner&) = delete;
    ScopeOwner& operator=(const ScopeOwner&) = delete;

    // Stores the scope under the next index (never reused) and registers it with the
    // blueprint, which thereby keeps this owner alive. A null scope is not stored and
    // yields the empty handle.
    ScopeHandle AddScope(std::unique_ptr<Scope> scope);
    // In index order.
    std::vector<ScopeHandle> GetScopeHandles() const;
    // Null for an index the owner does not hold.
    Scope* GetScope(unsigned int index) const;

    // Must be set before the first scope is added, so that the scope is registered.
    void SetBlueprint(Blueprint* blueprint) { m_pBlueprint = blueprint; }
    Blueprint* GetBlueprint() const { return m_pBlueprint; }

private:
    std::map<unsigned int, std::unique_ptr<Scope>> m_Scopes;
    unsigned int m_uiNextScopeIndex = 0;
    Blueprint* m_pBlueprint = nullptr;
};
} // namespace DiveDedav
} // namespace Ulvo
