// Resolving port handles through their owners.
#include "DiveDedav/PortHandle.h"

#include "DiveDedav/PortOwner.h"

#include <stdexcept>

namespace Ulvo
{
namespace DiveDedav
{
void ThrowNullPortHandle()
{
    throw std::runtime_error("Null pointer exception in PortHandle");
}

Port* ResolvePortHandle(PortOwner* owner, unsigned int index)
{
    if (!owner || index == PortHandle<Port>::ms_EmptyIndex)
        ThrowNullPortHandle();
    return owner->GetPort(index);
}
} // namespace DiveDedav
} // namespace Ulvo
