// A scope: the inner ports through which the items inside it exchange values with its owner.
#pragma once

#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/PortOwner.h"
#include "DiveDedav/ScopeObserver.h"

#include <memory>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
// A source port of a scope feeds items inside it; a receiving port is fed by them.
class Scope : public PortOwner, public BaseSubjectT<ScopeObserver>
{
public:
    explicit Scope(const std::string& name);
    ~Scope() override;

    // Empty: a scope is not an item.
    std::shared_ptr<ScopeItem> GetScopeItem() override;

    // Inserts the port, fills the handle and then tells the scope observers. A null
    // port is not inserted and leaves the handle empty.
    template <typename T>
    void AddPort(PortHandle<T>& handle, std::unique_ptr<Port> port)
    {
        const PortHandle<Port> added = PortOwner::AddPort(std::move(port));
        handle = added;
        if (!added.IsEmpty())
            NotifyObservers([&](ScopeObserver& observer) { observer.OnPortAdded(this, added); });
    }

    // Tells the scope observers, then destroys the port. Nothing happens for an empty
    // handle, one of another owner or one whose port is gone.
    void RemovePort(PortHandle<Port> handle);
};
} // namespace DiveDedav
} // namespace Ulvo
