// A handle made of an owner and an index into it; the index EmptyValue means empty.
#pragma once

namespace Ulvo
{
template <typename IndexType, int EmptyValue>
class IndexBasedHandleT
{
public:
    static constexpr IndexType ms_EmptyIndex = static_cast<IndexType>(EmptyValue);

    IndexBasedHandleT() = default;
    explicit IndexBasedHandleT(IndexType index, void* owner = nullptr) : m_Index(index), m_pOwner(owner) {}
    virtual ~IndexBasedHandleT() {}
    IndexBasedHandleT(const IndexBasedHandleT&) = default;
    IndexBasedHandleT& operator=(const IndexBasedHandleT&) = default;

    IndexType GetIndex() const { return m_Index; }
    void* GetOwner() const { return m_pOwner; }
    bool IsEmpty() const { return m_Index == ms_EmptyIndex; }

    // By the owner's address first, then by the index, so handles serve as map keys.
    bool operator<(const IndexBasedHandleT& other) const
    {
        if (m_pOwner != other.m_pOwner)
            return m_pOwner < other.m_pOwner;
        return m_Index < other.m_Index;
    }
    bool operator==(const IndexBasedHandleT& other) const
    {
        return m_pOwner == other.m_pOwner && m_Index == other.m_Index;
    }
    bool operator!=(const IndexBasedHandleT& other) const { return !(*this == other); }

protected:
    IndexType m_Index = ms_EmptyIndex;
    void* m_pOwner = nullptr; // not owned
};
} // namespace Ulvo
