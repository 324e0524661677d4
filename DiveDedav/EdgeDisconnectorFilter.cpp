// The blueprint's observer of plain filters.
#include "DiveDedav/EdgeDisconnectorFilter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Filter.h"

namespace Ulvo
{
namespace DiveDedav
{
// Joins every plain filter its blueprint announces and reports that filter's port changes back, so
// that the graph follows them.
EdgeDisconnectorFilter::EdgeDisconnectorFilter(Blueprint& blueprint) : m_Blueprint(blueprint), m_Filters(*this)
{
    // Comes after m_Filters is built, because an announced filter goes straight into it.
    m_Blueprint.RegisterObserver(this);
}

EdgeDisconnectorFilter::~EdgeDisconnectorFilter()
{
    m_Blueprint.UnregisterObserver(this);
}

void EdgeDisconnectorFilter::OnFilterAdded(std::shared_ptr<Filter> filter)
{
    m_Filters.Join(*filter, filter);
}

void EdgeDisconnectorFilter::OnPortAdded(PortHandle<Port> /*handle*/)
{
    m_Blueprint.OnPortAdded();
}

void EdgeDisconnectorFilter::OnPortRemoved(PortHandle<Port> handle)
{
    m_Blueprint.OnPortRemoved(handle);
}
} // namespace DiveDedav
} // namespace Ulvo
