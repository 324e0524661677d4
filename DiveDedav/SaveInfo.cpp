// Lookups and bookkeeping of the save numbers.
#include "DiveDedav/SaveInfo.h"

#include <iterator>

namespace Ulvo
{
namespace DiveDedav
{
namespace Serialization
{
namespace
{
template <typename Map, typename Key>
unsigned int NumberOf(const Map& map, const Key& key)
{
    const auto it = map.find(key);
    return it == map.end() ? SaveInfo::ms_uiNoNumber : it->second;
}

// map[uiID] = value, at the end without a search when uiID is the largest number so far.
template <typename Map, typename Value>
void SetByNumber(Map& map, unsigned int uiID, const Value& value)
{
    if (map.empty() || map.rbegin()->first < uiID)
        map.emplace_hint(map.end(), uiID, value);
    else
        map[uiID] = value;
}
} // namespace

SaveInfo::SaveInfo() = default;

SaveInfo::SaveInfo(const SaveInfo& other) { *this = other; }

SaveInfo& SaveInfo::operator=(const SaveInfo& other)
{
    if (this == &other)
        return *this;
    Clear();
    // Each map keeps its own arena: the allocator does not travel with an assignment.
    m_PortOwnerToID = other.m_PortOwnerToID;
    m_IDToPortOwner = other.m_IDToPortOwner;
    m_ScopeToID = other.m_ScopeToID;
    m_IDToScope = other.m_IDToScope;
    m_PortToID = other.m_PortToID;
    m_IDToPort = other.m_IDToPort;
    return *this;
}

void SaveInfo::Clear()
{
    m_IDToPortOwner.clear();
    m_IDToScope.clear();
    // A hash map keeps its buckets when cleared: each takes empty ones before the arena goes.
    m_PortOwnerToID = decltype(m_PortOwnerToID)(&m_Arena);
    m_ScopeToID = decltype(m_ScopeToID)(&m_Arena);
    m_PortToID = decltype(m_PortToID)(&m_Arena);
    m_IDToPort = decltype(m_IDToPort)(&m_Arena);
    m_Arena.release();
}

unsigned int SaveInfo::GetPortOwnerID(const PortOwner* pOwner) const { return NumberOf(m_PortOwnerToID, pOwner); }
unsigned int SaveInfo::GetScopeID(const ScopeHandle& hScope) const { return NumberOf(m_ScopeToID, hScope); }
unsigned int SaveInfo::GetPortID(const PortHandle<Port>& hPort) const { return NumberOf(m_PortToID, hPort); }

void SaveInfo::MapPortOwner(unsigned int uiID, PortOwner* pOwner)
{
    m_PortOwnerToID[pOwner] = uiID;
    SetByNumber(m_IDToPortOwner, uiID, pOwner);
}

void SaveInfo::MapScope(unsigned int uiID, const ScopeHandle& hScope)
{
    m_ScopeToID[hScope] = uiID;
    SetByNumber(m_IDToScope, uiID, hScope);
}

void SaveInfo::MapPort(unsigned int uiID, const PortHandle<Port>& hPort)
{
    m_PortToID[hPort] = uiID;
    m_IDToPort[uiID] = hPort;
}

void SaveInfo::Reserve(std::size_t uiOwners, std::size_t uiScopes, std::size_t uiPorts)
{
    m_PortOwnerToID.reserve(uiOwners);
    m_ScopeToID.reserve(uiScopes);
    m_PortToID.reserve(uiPorts);
    m_IDToPort.reserve(uiPorts);
}

void SaveInfo::ForgetPortOwner(const PortOwner* pOwner)
{
    for (auto it = m_IDToPort.begin(); it != m_IDToPort.end();)
        it = it->second.GetOwner() == pOwner ? m_IDToPort.erase(it) : std::next(it);
    for (auto it = m_PortToID.begin(); it != m_PortToID.end();)
        it = it->first.GetOwner() == pOwner ? m_PortToID.erase(it) : std::next(it);
    for (auto it = m_IDToPortOwner.begin(); it != m_IDToPortOwner.end();)
        it = it->second == pOwner ? m_IDToPortOwner.erase(it) : std::next(it);
    m_PortOwnerToID.erase(pOwner);
}
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
