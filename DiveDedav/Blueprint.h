// The part of the flow graph that port owners and scope owners call back into.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"

#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
class Port;
class ScopeOwner;

// The graph itself (items, edges, execution order) derives from this and answers the
// two questions that scopes, filters and control-flow filters ask of it.
class Blueprint
{
public:
    virtual ~Blueprint() {}

    // Records the scope with the owner that keeps it alive; an equal handle is replaced.
    virtual void RegisterScope(ScopeHandle scope, std::shared_ptr<ScopeOwner> owner) = 0;
    // Whether an edge ends (receiving port) or starts (source port) at the handle's port;
    // false for an empty handle or one whose port is gone.
    virtual bool IsPortConnected(PortHandle<Port> handle) const = 0;
};
} // namespace DiveDedav
} // namespace Ulvo
