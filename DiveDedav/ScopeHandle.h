// A reference to a scope: its scope owner and the scope's index there.
#pragma once

#include "DiveDedav/IndexBasedHandleT.h"

namespace Ulvo
{
namespace DiveDedav
{
class Scope;
class ScopeOwner;

class ScopeHandle : public IndexBasedHandleT<unsigned int, -1>
{
public:
    ScopeHandle() {}
    ScopeHandle(ScopeOwner* owner, unsigned int index);

    ScopeOwner* GetOwner() const { return static_cast<ScopeOwner*>(GetOwnerAddress()); }
    void SetOwner(ScopeOwner* owner) { SetOwnerAddress(owner); }

    // The scope through the owner's scope table; null for an empty handle or an
    // index the owner does not hold.
    Scope* GetScope() const;
};
} // namespace DiveDedav
} // namespace Ulvo
