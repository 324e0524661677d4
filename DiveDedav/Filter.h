// The base of every plain filter: ports are added and removed with observer notifications.
#pragma once

#include "DiveDedav/BaseFilter.h"
#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/FilterObserver.h"

namespace Ulvo
{
namespace DiveDedav
{
// A filter declares its ports in CreatePorts through AddPort, keeping a PortHandle
// member per port, acquires resources in Initialize and does its work in Execute.
class Filter : public BaseFilter, public BaseSubjectT<FilterObserver>
{
public:
    Filter(Core& core, const std::string& typeName, const std::string& name);
    ~Filter() override = 0;

    // Inserts the port, fills the handle and then tells the observers. A null port is
    // not inserted and leaves the handle empty.
    template <typename T>
    void AddPort(PortHandle<T>& handle, std::unique_ptr<Port> port)
    {
        const PortHandle<Port> added = PortOwner::AddPort(std::move(port));
        handle = added;
        if (!added.IsEmpty())
            NotifyObservers([&](FilterObserver& observer) { observer.OnPortAdded(added); });
    }

    // Tells the observers while the port still exists, then destroys it. A handle that
    // is empty, belongs to another owner or whose port is gone changes nothing.
    void RemovePort(PortHandle<Port> handle);
};
} // namespace DiveDedav
} // namespace Ulvo
