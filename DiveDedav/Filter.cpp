// Plain filters: port removal with notification.
#include "DiveDedav/Filter.h"

namespace Ulvo
{
namespace DiveDedav
{
Filter::Filter(Core& core, const std::string& typeName, const std::string& name) : BaseFilter(core, typeName, name) {}

Filter::~Filter() {}

void Filter::RemovePort(PortHandle<Port> handle)
{
    if (handle.IsEmpty() || handle.GetOwner() != this || !GetPort(handle.GetIndex()))
        return;
    NotifyObservers([&](FilterObserver& observer) { observer.OnPortRemoved(handle); });
    ErasePort(handle.GetIndex());
}
} // namespace DiveDedav
} // namespace Ulvo
