// The blueprint's observer of control-flow filters.
#include "DiveDedav/EdgeDisconnectorControlFlowFilter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"

namespace Ulvo
{
namespace DiveDedav
{
// Listens to a blueprint for new control-flow filters, joins each as an observer and passes its
// port changes back to the blueprint. Changes to a filter's own ports and to its scopes' ports end
// in the same two blueprint calls.
EdgeDisconnectorControlFlowFilter::EdgeDisconnectorControlFlowFilter(Blueprint& blueprint)
    : m_Blueprint(blueprint), m_Filters(*this)
{
    m_Blueprint.RegisterObserver(this);
}

EdgeDisconnectorControlFlowFilter::~EdgeDisconnectorControlFlowFilter()
{
    // Runs before m_Filters is destroyed, so the blueprint no longer announces filters to an
    // observer being torn down.
    m_Blueprint.UnregisterObserver(this);
}

void EdgeDisconnectorControlFlowFilter::OnControlFlowFilterAdded(std::shared_ptr<ControlFlowFilter> filter)
{
    m_Filters.Join(*filter, filter);
}

void EdgeDisconnectorControlFlowFilter::OnScopePortAdded(ScopeHandle /*scope*/, PortHandle<Port> /*handle*/)
{
    m_Blueprint.OnPortAdded();
}

void EdgeDisconnectorControlFlowFilter::OnPortAdded(PortHandle<Port> /*handle*/)
{
    m_Blueprint.OnPortAdded();
}

void EdgeDisconnectorControlFlowFilter::OnScopePortRemoved(ScopeHandle /*scope*/, PortHandle<Port> handle)
{
    // The scope is dropped because the blueprint is told of the port by its handle alone.
    m_Blueprint.OnPortRemoved(handle);
}

void EdgeDisconnectorControlFlowFilter::OnPortRemoved(PortHandle<Port> handle)
{
    m_Blueprint.OnPortRemoved(handle);
}
} // namespace DiveDedav
} // namespace Ulvo
