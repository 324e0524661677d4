// An edge of the graph: from a source port to a receiving port.
#pragma once

#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/EdgeObserver.h"
#include "DiveDedav/PortHandle.h"

namespace Ulvo
{
namespace DiveDedav
{
class Port;

// Made only by Blueprint::Connect, always source first, and never changed afterwards.
// The source may be a scope's inner source port, the destination a scope's inner
// receiving port.
class Edge : public BaseSubjectT<EdgeObserver>
{
public:
    Edge(PortHandle<Port> source, PortHandle<Port> destination) : m_Source(source), m_Destination(destination) {}

    const PortHandle<Port>& GetSource() const { return m_Source; }
    const PortHandle<Port>& GetDestination() const { return m_Destination; }

private:
    const PortHandle<Port> m_Source;
    const PortHandle<Port> m_Destination;
};
} // namespace DiveDedav
} // namespace Ulvo
