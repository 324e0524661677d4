// The port table: insertion under the next index, lookups and counts.
#include "DiveDedav/PortOwner.h"

namespace Ulvo
{
namespace DiveDedav
{
// Keeps ports in a vector whose position is the port's index, so a handle, being owner plus index,
// outlasts the table's growth. Erasing leaves a null slot that the walks over the table skip.
// Insertion and erasure together keep the last slot filled, which is why GetNextPortID can take
// the table's size as the next index.
PortOwner::PortOwner(const std::string& name) : m_sName(name) {}

PortOwner::~PortOwner() {}

PortHandle<Port> PortOwner::AddPort(std::unique_ptr<Port> port)
{
    return AddPortAt(GetNextPortID(), std::move(port));
}

PortHandle<Port> PortOwner::AddPortAt(unsigned int index, std::unique_ptr<Port> port)
{
    if (!port || GetPort(index))
        return PortHandle<Port>();
    // With two slots, index 4 grows the table to five and leaves 2 and 3 null; filling a gap needs
    // no growth.
    if (index >= m_Ports.size())
        m_Ports.resize(size_t(index) + 1);
    m_Ports[index] = std::move(port);
    return PortHandle<Port>(this, index);
}

std::vector<PortHandle<Port>> PortOwner::GetPortHandles() const
{
    std::vector<PortHandle<Port>> handles;
    handles.reserve(m_Ports.size());
    for (unsigned int index = 0; index < m_Ports.size(); ++index)
        if (m_Ports[index])
            handles.emplace_back(const_cast<PortOwner*>(this), index);
    return handles;
}

PortsByDirection PortOwner::GetPortsByDirection() const
{
    PortsByDirection result;
    for (unsigned int index = 0; index < m_Ports.size(); ++index)
    {
        if (!m_Ports[index])
            continue;
        // A handle stores a non-const owner, so the cast is needed in this const method.
        PortHandle<Port> handle(const_cast<PortOwner*>(this), index);
        if (m_Ports[index]->IsSourcePort())
            result.m_SourcePorts.push_back(handle);
        else
            result.m_ReceivingPorts.push_back(handle);
    }
    return result;
}

// Only reads the flags: a port counts until Invalidate or SetValid(false) clears it.
bool PortOwner::HasChangedPorts() const
{
    for (const std::unique_ptr<Port>& port : m_Ports)
        if (port && port->IsValid())
            return true;
    return false;
}

unsigned int PortOwner::GetNumSourcePorts() const
{
    unsigned int count = 0;
    for (const std::unique_ptr<Port>& port : m_Ports)
        if (port && port->IsSourcePort())
            ++count;
    return count;
}

unsigned int PortOwner::GetNumReceivingPorts() const
{
    unsigned int count = 0;
    for (const std::unique_ptr<Port>& port : m_Ports)
        if (port && !port->IsSourcePort())
            ++count;
    return count;
}

unsigned int PortOwner::GetNextPortID() const
{
    return static_cast<unsigned int>(m_Ports.size());
}

void PortOwner::ErasePort(unsigned int index)
{
    if (index >= m_Ports.size())
        return;
    // The slot is null before the port's destructor runs; then the gaps at the end go, so that
    // the next index is one more than the largest in use.
    m_Ports[index].reset();
    // With 1 already a gap among 0 to 2, erasing 2 drops both slots and the next index is 1.
    while (!m_Ports.empty() && !m_Ports.back())
        m_Ports.pop_back();
}
} // namespace DiveDedav
} // namespace Ulvo
