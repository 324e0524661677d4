// Resolving scope handles through their owners.
#include "DiveDedav/ScopeHandle.h"

#include "DiveDedav/ScopeOwner.h"

namespace Ulvo
{
namespace DiveDedav
{
ScopeHandle::ScopeHandle(ScopeOwner* owner, unsigned int index) : IndexBasedHandleT(owner, index) {}

Scope* ScopeHandle::GetScope() const
{
    if (IsEmpty())
        return nullptr;
    return GetOwner()->GetScope(GetIndex());
}
} // namespace DiveDedav
} // namespace Ulvo
