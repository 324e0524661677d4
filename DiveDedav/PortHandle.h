// A reference to a port: its owner and its index in the owner's port table.
#pragma once

#include "DiveDedav/IndexBasedHandleT.h"

namespace Ulvo
{
namespace DiveDedav
{
class Port;
class PortOwner;

// The owner's port with that index, or null when the owner has none there. Throws
// std::runtime_error "Null pointer exception in PortHandle" for a null owner or the empty index.
Port* ResolvePortHandle(PortOwner* owner, unsigned int index);
// Throws that same error.
[[noreturn]] void ThrowNullPortHandle();

// T is the port class the handle yields; the conversion is not checked. Handles of
// different T convert into each other by copying owner and index.
template <typename T>
class PortHandle : public IndexBasedHandleT<unsigned int, -1>
{
public:
    PortHandle() {}
    PortHandle(PortOwner* owner, unsigned int index) : IndexBasedHandleT(owner, index) {}
    template <typename U>
    PortHandle(const PortHandle<U>& other) : IndexBasedHandleT(other.GetOwner(), other.GetIndex())
    {
        SetIndex(other.GetIndex());
    }

    PortOwner* GetOwner() const { return static_cast<PortOwner*>(GetOwnerAddress()); }
    void SetOwner(PortOwner* owner) { SetOwnerAddress(owner); }

    T* operator->() const { return static_cast<T*>(ResolvePortHandle(GetOwner(), GetIndex())); }
    // Unlike operator->, a handle whose port is gone throws here as well, since there
    // is no reference to null.
    T& operator*() const
    {
        T* port = operator->();
        if (!port)
            ThrowNullPortHandle();
        return *port;
    }
};
} // namespace DiveDedav
} // namespace Ulvo
