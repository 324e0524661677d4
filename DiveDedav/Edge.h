// An edge of the graph: from a source port to a receiving port.
#pragma once

#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/EdgeObserver.h"
#include "DiveDedav/PortHandle.h"

#include <memory>
#include <set>

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;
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
    friend class Blueprint;

    const PortHandle<Port> m_Source;
    const PortHandle<Port> m_Destination;
    // Kept by the blueprint that holds the edge: its place in the blueprint's edge set, and
    // the neighbours in the lists of edges leaving its source and entering its destination.
    // An edge costs no allocation in those lists, and leaves them and the set in constant time.
    const Blueprint* m_pBlueprint = nullptr;
    std::set<std::shared_ptr<Edge>>::iterator m_Position;
    Edge* m_pPreviousFrom = nullptr;
    Edge* m_pNextFrom = nullptr;
    Edge* m_pPreviousInto = nullptr;
    Edge* m_pNextInto = nullptr;
};
} // namespace DiveDedav
} // namespace Ulvo
