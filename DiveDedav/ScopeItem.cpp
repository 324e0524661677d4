// Default operations of scope items and the required-connection check.
#include "DiveDedav/ScopeItem.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/LoggerInterface.h"

namespace Ulvo
{
namespace DiveDedav
{
ScopeItem::ScopeItem(const std::string& name) : PortOwner(name) {}

ScopeItem::~ScopeItem() {}

void ScopeItem::Initialize() {}

void ScopeItem::Execute(ScopeExecuter& /*executer*/) {}

void ScopeItem::Serialize(Serialization::Serializer& /*serializer*/) {}

bool ScopeItem::CheckRequiredConnections(const Blueprint& blueprint, LoggerInterface* logger)
{
    bool allConnected = true;
    // By index: validation checks every port of the graph, and a list of handles per item
    // would cost an allocation each.
    for (unsigned int index = 0, end = GetNextPortID(); index < end; ++index)
    {
        const Port* port = GetPort(index);
        if (!port || port->IsOptional() || port->IsSourcePort())
            continue;
        if (blueprint.IsPortConnected(PortHandle<Port>(this, index)))
            continue;
        if (logger)
            logger->LogError(GetName() + ": Port \"" + port->GetName() + "\" requires a connection to run.\n");
        allConnected = false;
    }
    return allConnected;
}
} // namespace DiveDedav
} // namespace Ulvo
