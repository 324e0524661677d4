// Whether the inputs of a run carry data, and the value of an optional input.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/PortOwner.h"
#include "DiveDedav/SimplePortT.h"

namespace Ulvo
{
namespace DiveDedav
{
// True when the port of every handle points at a value. A required input whose producer has
// delivered nothing yet (or failed) is connected but carries none: the filter then does no work
// in that run, touches no GL state, keeps its outputs as they are and flags none of them valid.
// Nothing is thrown for it, since the producer reports its own failure. An empty handle throws
// "Null pointer exception in PortHandle", as every use of it does.
//     if (!HaveData(hTextureIn0, hTextureIn1))
//         return;
template <typename... Ports>
bool HaveData(const PortHandle<Ports>&... handles)
{
    return (((*handles).GetDataPointer() != nullptr) && ...);
}

// The same test over every required input of the owner, whatever made it: a filter whose inputs
// come and go at run time (those a shader's annotations declare, for instance) asks this instead
// of naming handles. Optional inputs and outputs are not consulted.
inline bool RequiredInputsHaveData(const PortOwner& owner)
{
    for (const PortHandle<Port>& handle : owner.GetPortHandles())
    {
        const Port& port = *handle;
        if (!port.IsSourcePort() && !port.IsOptional() && port.GetDataPointer() == nullptr)
            return false;
    }
    return true;
}

// The value an optional input points at, or the fallback when it carries none (so an unset
// boolean reads as false with a fallback of false). The valid flag is not consulted.
template <typename T>
T ValueOr(const PortHandle<SimplePortT<T>>& handle, const T& fallback)
{
    const T* value = (*handle).GetData();
    return value ? *value : fallback;
}
} // namespace DiveDedav
} // namespace Ulvo
