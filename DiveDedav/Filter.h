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
        handle = AddPortAt(GetNextPortID(), std::move(port));
    }

    // Inserts the port under an index that holds none (a port put back where it was, see
    // PortOwner::AddPortAt) and then tells the observers; the empty handle when nothing was
    // inserted.
    PortHandle<Port> AddPortAt(unsigned int index, std::unique_ptr<Port> port);

    // Tells the observers while the port still exists, then destroys it. A handle that
    // is empty, belongs to another owner or whose port is gone changes nothing.
    void RemovePort(PortHandle<Port> handle);
};
} // namespace DiveDedav
} // namespace Ulvo
