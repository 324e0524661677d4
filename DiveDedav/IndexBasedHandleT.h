// The base of port and scope handles: an owner and an index into its table.
#pragma once

#include <functional>

namespace Ulvo
{
// The owner is not owned. A handle without owner always stores the empty index.
// Handles order by owner address, then index, so they serve as map keys.
template <typename IndexT, int EmptyValue>
class IndexBasedHandleT
{
public:
    static constexpr IndexT ms_EmptyIndex = static_cast<IndexT>(EmptyValue);

    IndexBasedHandleT() {}
    virtual ~IndexBasedHandleT() {}

    IndexT GetIndex() const { return m_Index; }
    void SetIndex(IndexT index) { m_Index = index; }
    bool IsEmpty() const { return m_Index == ms_EmptyIndex || !m_pOwner; }

    bool operator==(const IndexBasedHandleT& other) const
    {
        return m_pOwner == other.m_pOwner && m_Index == other.m_Index;
    }
    bool operator!=(const IndexBasedHandleT& other) const { return !(*this == other); }
    bool operator<(const IndexBasedHandleT& other) const
    {
        if (m_pOwner != other.m_pOwner)
            return std::less<const void*>()(m_pOwner, other.m_pOwner);
        return m_Index < other.m_Index;
    }

protected:
    IndexBasedHandleT(void* owner, IndexT index) : m_Index(owner ? index : ms_EmptyIndex), m_pOwner(owner) {}

    void* GetOwnerAddress() const { return m_pOwner; }
    void SetOwnerAddress(void* owner) { m_pOwner = owner; }

private:
    IndexT m_Index = ms_EmptyIndex;
    void* m_pOwner = nullptr;
};
} // namespace Ulvo
