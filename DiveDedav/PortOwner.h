// The table of ports that a filter, control-flow filter or scope owns.
#pragma once

#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/PortsByDirection.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class ScopeItem;

class PortOwner
{
public:
    // Indexed by port index; a removed port leaves a null gap, and no null is last.
    using PortTable = std::vector<std::unique_ptr<Port>>;

    explicit PortOwner(const std::string& name);
    virtual ~PortOwner() = 0;
    // The owner as scope item; empty for a scope, which is not an item.
    virtual std::shared_ptr<ScopeItem> GetScopeItem() = 0;

    PortOwner(const PortOwner&) = delete;
    PortOwner& operator=(const PortOwner&) = delete;

    // The raw insertion under GetNextPortID, without telling anybody; filters, control-flow
    // filters and scopes add ports through their own AddPort. A null port is not inserted
    // and yields the empty handle.
    PortHandle<Port> AddPort(std::unique_ptr<Port> port);
    // The raw insertion under an index that holds no port (a gap, the next index or one beyond
    // it, which leaves gaps before it), for a port put back where it was. A null port or an index
    // in use inserts nothing and yields the empty handle.
    PortHandle<Port> AddPortAt(unsigned int index, std::unique_ptr<Port> port);
    // Room for that many more ports, when they are known to come (a loaded port list).
    void ReservePorts(std::size_t count) { m_Ports.reserve(m_Ports.size() + count); }
    Port* GetPort(unsigned int index) const { return index < m_Ports.size() ? m_Ports[index].get() : nullptr; }
    // In ascending index order.
    std::vector<PortHandle<Port>> GetPortHandles() const;
    PortsByDirection GetPortsByDirection() const;
    unsigned int GetNumSourcePorts() const;
    unsigned int GetNumReceivingPorts() const;
    // One more than the largest index in use; 0 without ports. Gaps stay gaps, but the
    // largest index is handed out again after its port was removed.
    unsigned int GetNextPortID() const;
    // True when any port, input or output, has its valid flag set; the recompute test of
    // filters that work only when something new arrived.
    bool HasChangedPorts() const;

    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& name) { m_sName = name; }

protected:
    // Destroys the port with that index; an index not in the table erases nothing.
    void ErasePort(unsigned int index);

private:
    PortTable m_Ports;
    std::string m_sName;
};
} // namespace DiveDedav
} // namespace Ulvo
