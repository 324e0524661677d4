// What the graph holds in a scope and runs: filters and control-flow filters.
#pragma once

#include "DiveDedav/Instrumentable.h"
#include "DiveDedav/PortOwner.h"

#include <string>

namespace Ulvo
{
class LoggerInterface;

namespace DiveDedav
{
class Blueprint;
class ScopeExecuter;

namespace Serialization
{
class Serializer;
}

class ScopeItem : public PortOwner, public Instrumentable
{
public:
    explicit ScopeItem(const std::string& name);
    ~ScopeItem() override = 0;

    // Acquires resources; runs after the ports exist.
    virtual void Initialize();
    // Runs once per graph run.
    virtual void Execute(ScopeExecuter& executer);
    // Whether the item's outputs may differ from one run to the next with nothing of its inputs
    // or members changed (time, playback, accumulation, input it polls). An item that does not
    // say counts as changing: the editor runs a graph holding one in every frame.
    virtual bool ChangesByItself() const { return true; }
    // Reads or writes the item's members by name, positioned inside its "UserData" element.
    virtual void Serialize(Serialization::Serializer& serializer);
    // Whether every required (non-optional receiving) port has an edge. Every port is
    // examined; each unconnected one is reported to the logger, when one is given.
    virtual bool CheckRequiredConnections(const Blueprint& blueprint, LoggerInterface* logger);
};
} // namespace DiveDedav
} // namespace Ulvo
