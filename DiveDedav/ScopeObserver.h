// What a scope tells about its inner ports.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"

namespace Ulvo
{
namespace DiveDedav
{
class Port;
class Scope;

class ScopeObserver
{
public:
    virtual ~ScopeObserver() {}
    // Sent only by the editor.
    virtual void UpdateLayout(Scope* /*scope*/) {}
    // After the port was added.
    virtual void OnPortAdded(Scope* /*scope*/, PortHandle<Port> /*handle*/) {}
    // Before the port is removed: the handle still resolves.
    virtual void OnPortRemoved(Scope* /*scope*/, PortHandle<Port> /*handle*/) {}
    // The observer drops what it keeps for that scope.
    virtual void OnScopeRemoved(ScopeHandle /*scope*/) {}
};
} // namespace DiveDedav
} // namespace Ulvo
