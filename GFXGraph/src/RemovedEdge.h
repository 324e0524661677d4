// An edge that an edit took away, as the edit's undo or redo connects it again.
#pragma once

#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"

#include <memory>
#include <string>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Its two ports with their names and directions, and the items that own them, kept alive.
struct RemovedEdge
{
    struct End
    {
        Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_Port;
        std::string m_sName;
        bool m_bSource;
        std::shared_ptr<void> m_pItem; // the filter or control-flow filter of the port or its scope
    };
    End m_Source;
    End m_Destination;
};
using RemovedEdges = std::vector<RemovedEdge>;
} // namespace DiveDedavEditor
} // namespace UlvoEditor
