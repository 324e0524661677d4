// The owner of a blueprint's global scope.
#pragma once

#include "DiveDedav/ScopeOwner.h"

#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
// Always held in a std::shared_ptr; the blueprint stores the handle of its "Global"
// scope here once it has added it.
class GlobalScopeOwner : public ScopeOwner, public std::enable_shared_from_this<GlobalScopeOwner>
{
public:
    explicit GlobalScopeOwner(Blueprint* blueprint);
    ~GlobalScopeOwner() override;

    std::shared_ptr<ScopeOwner> GetSharedScopeOwner() override;

    ScopeHandle GetGlobalScope() const { return m_GlobalScope; }
    void SetGlobalScope(ScopeHandle scope) { m_GlobalScope = scope; }

private:
    ScopeHandle m_GlobalScope;
};
} // namespace DiveDedav
} // namespace Ulvo
