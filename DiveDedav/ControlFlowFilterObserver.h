// What a control-flow filter tells about its own ports, its scopes' ports and its layout.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"

namespace Ulvo
{
namespace DiveDedav
{
class ControlFlowFilter;
class Port;

class ControlFlowFilterObserver
{
public:
    virtual ~ControlFlowFilterObserver() {}
    // Sent by the filter, with itself, after it removed chains; also by the editor.
    virtual void UpdateLayout(ControlFlowFilter* /*filter*/) {}
    // After a port was added to one of its scopes.
    virtual void OnScopePortAdded(ScopeHandle /*scope*/, PortHandle<Port> /*handle*/) {}
    // After a port was added to the filter itself.
    virtual void OnPortAdded(PortHandle<Port> /*handle*/) {}
    // Before a port of one of its scopes is removed.
    virtual void OnScopePortRemoved(ScopeHandle /*scope*/, PortHandle<Port> /*handle*/) {}
    // Before a port of the filter itself is removed.
    virtual void OnPortRemoved(PortHandle<Port> /*handle*/) {}
};
} // namespace DiveDedav
} // namespace Ulvo
