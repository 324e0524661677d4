// The save numbers of one blueprint save or load: port owners, scopes and ports, both ways.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory_resource>
#include <unordered_map>

namespace Ulvo
{
namespace DiveDedav
{
class Port;
class PortOwner;

namespace Serialization
{
// A port or scope handle hashed by owner address and index, as they compare.
struct HandleHash
{
    template <typename Handle>
    std::size_t operator()(const Handle& handle) const
    {
        return std::hash<const void*>()(handle.GetOwner()) * 31u + handle.GetIndex();
    }
};

// References between the elements of a blueprint file are these numbers, never pointers.
struct SaveInfo
{
    static constexpr unsigned int ms_uiNoNumber = 0xFFFFFFFFu;

    SaveInfo();
    // A copy holds the same numbers in maps of its own.
    SaveInfo(const SaveInfo& other);
    SaveInfo& operator=(const SaveInfo& other);

    void Clear();

    // The object's number, or -1 when it has none; nothing is added to the maps.
    unsigned int GetPortOwnerID(const PortOwner* pOwner) const;
    unsigned int GetScopeID(const ScopeHandle& hScope) const;
    unsigned int GetPortID(const PortHandle<Port>& hPort) const;

    // Give the object the number both ways.
    void MapPortOwner(unsigned int uiID, PortOwner* pOwner);
    void MapScope(unsigned int uiID, const ScopeHandle& hScope);
    void MapPort(unsigned int uiID, const PortHandle<Port>& hPort);

    // Removes the owner's number and the numbers of every port it owns, both ways.
    void ForgetPortOwner(const PortOwner* pOwner);
    // Room for that many owners, scopes and ports, when a save is about to number them.
    void Reserve(std::size_t uiOwners, std::size_t uiScopes, std::size_t uiPorts);

private:
    // The maps' entries come from one arena that Clear gives back whole: a save or load numbers
    // every port of the graph, and an allocation of the heap for each entry, freed again one by
    // one, would cost more than the numbering itself.
    std::pmr::monotonic_buffer_resource m_Arena;

public:
    // A save looks up the number of every owner, scope and port it writes: those ways are
    // hashed. The ways from numbers keep their order (a save numbers in ascending order, so
    // each number goes in at the end).
    std::pmr::unordered_map<const PortOwner*, unsigned int> m_PortOwnerToID{&m_Arena};
    std::pmr::map<unsigned int, PortOwner*> m_IDToPortOwner{&m_Arena};
    std::pmr::unordered_map<ScopeHandle, unsigned int, HandleHash> m_ScopeToID{&m_Arena};
    std::pmr::map<unsigned int, ScopeHandle> m_IDToScope{&m_Arena};
    std::pmr::unordered_map<PortHandle<Port>, unsigned int, HandleHash> m_PortToID{&m_Arena};
    // Every edge end of a file is looked up here: a graph has many more ports than items and
    // scopes, so their numbers are hashed.
    std::pmr::unordered_map<unsigned int, PortHandle<Port>> m_IDToPort{&m_Arena};
};
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
