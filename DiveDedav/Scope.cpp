// Scopes: inner ports with notifications.
#include "DiveDedav/Scope.h"

namespace Ulvo
{
namespace DiveDedav
{
Scope::Scope(const std::string& name) : PortOwner(name) {}

Scope::~Scope() {}

std::shared_ptr<ScopeItem> Scope::GetScopeItem()
{
    return std::shared_ptr<ScopeItem>();
}

void Scope::RemovePort(PortHandle<Port> handle)
{
    // The owner is compared because another owner's index could also match a port of this scope.
    if (handle.IsEmpty() || handle.GetOwner() != this || !GetPort(handle.GetIndex()))
        return;
    // Comes before the erase, so observers can still reach the port through the handle.
    NotifyObservers([&](ScopeObserver& observer) { observer.OnPortRemoved(this, handle); });
    ErasePort(handle.GetIndex());
}
} // namespace DiveDedav
} // namespace Ulvo
