// Plain filters: port insertion and removal with notification.
#include "DiveDedav/Filter.h"

namespace Ulvo
{
namespace DiveDedav
{
// Wraps the port owner's insertion and erasure so that observers hear of a port only while its
// handle resolves: after it went in, before it goes out.
Filter::Filter(Core& core, const std::string& typeName, const std::string& name) : BaseFilter(core, typeName, name) {}

Filter::~Filter() {}

PortHandle<Port> Filter::AddPortAt(unsigned int index, std::unique_ptr<Port> port)
{
    const PortHandle<Port> added = PortOwner::AddPortAt(index, std::move(port));
    if (!added.IsEmpty())
        NotifyObservers([&](FilterObserver& observer) { observer.OnPortAdded(added); });
    return added;
}

void Filter::RemovePort(PortHandle<Port> handle)
{
    // The owner test matters because a handle is an owner and an index: index 2 of another filter
    // would otherwise erase this filter's own port 2.
    if (handle.IsEmpty() || handle.GetOwner() != this || !GetPort(handle.GetIndex()))
        return;
    NotifyObservers([&](FilterObserver& observer) { observer.OnPortRemoved(handle); });
    ErasePort(handle.GetIndex());
}
} // namespace DiveDedav
} // namespace Ulvo
