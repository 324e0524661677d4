// The port table: insertion under the next index, lookups and counts.
#include "DiveDedav/PortOwner.h"

namespace Ulvo
{
namespace DiveDedav
{
PortOwner::PortOwner(const std::string& name) : m_sName(name) {}

PortOwner::~PortOwner() {}

PortHandle<Port> PortOwner::AddPort(std::unique_ptr<Port> port)
{
    if (!port)
        return PortHandle<Port>();
    const unsigned int index = GetNextPortID();
    m_Ports[index] = std::move(port);
    return PortHandle<Port>(this, index);
}

Port* PortOwner::GetPort(unsigned int index) const
{
    auto it = m_Ports.find(index);
    return it != m_Ports.end() ? it->second.get() : nullptr;
}

std::vector<PortHandle<Port>> PortOwner::GetPortHandles() const
{
    std::vector<PortHandle<Port>> handles;
    handles.reserve(m_Ports.size());
    for (const auto& entry : m_Ports)
        handles.emplace_back(const_cast<PortOwner*>(this), entry.first);
    return handles;
}

PortsByDirection PortOwner::GetPortsByDirection() const
{
    PortsByDirection result;
    for (const auto& entry : m_Ports)
    {
        PortHandle<Port> handle(const_cast<PortOwner*>(this), entry.first);
        if (entry.second->IsSourcePort())
            result.m_SourcePorts.push_back(handle);
        else
            result.m_ReceivingPorts.push_back(handle);
    }
    return result;
}

bool PortOwner::HasChangedPorts() const
{
    for (const auto& entry : m_Ports)
        if (entry.second->IsValid())
            return true;
    return false;
}

unsigned int PortOwner::GetNumSourcePorts() const
{
    unsigned int count = 0;
    for (const auto& entry : m_Ports)
        if (entry.second->IsSourcePort())
            ++count;
    return count;
}

unsigned int PortOwner::GetNumReceivingPorts() const
{
    return static_cast<unsigned int>(m_Ports.size()) - GetNumSourcePorts();
}

unsigned int PortOwner::GetNextPortID() const
{
    return m_Ports.empty() ? 0 : m_Ports.rbegin()->first + 1;
}

void PortOwner::ErasePort(unsigned int index)
{
    m_Ports.erase(index);
}
} // namespace DiveDedav
} // namespace Ulvo
