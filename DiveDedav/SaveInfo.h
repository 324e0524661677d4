// The save numbers of one blueprint save or load: port owners, scopes and ports, both ways.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"

#include <map>

namespace Ulvo
{
namespace DiveDedav
{
class Port;
class PortOwner;

namespace Serialization
{
// References between the elements of a blueprint file are these numbers, never pointers.
struct SaveInfo
{
    static constexpr unsigned int ms_uiNoNumber = 0xFFFFFFFFu;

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

    std::map<const PortOwner*, unsigned int> m_PortOwnerToID;
    std::map<unsigned int, PortOwner*> m_IDToPortOwner;
    std::map<ScopeHandle, unsigned int> m_ScopeToID;
    std::map<unsigned int, ScopeHandle> m_IDToScope;
    std::map<PortHandle<Port>, unsigned int> m_PortToID;
    std::map<unsigned int, PortHandle<Port>> m_IDToPort;
};
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
