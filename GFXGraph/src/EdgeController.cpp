// The item controller of an edge.
#include "GFXGraph/src/EdgeController.h"

#include "DiveDedav/Edge.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/EdgeView.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// Gives null for a key the map lacks, so the mapped type must be a pointer. The const map is
// searched with find, so asking never adds an entry.
template <typename Map>
typename Map::mapped_type Lookup(const Map& map, const typename Map::key_type& key)
{
    const auto entry = map.find(key);
    return entry == map.end() ? nullptr : entry->second;
}
} // namespace

EdgeController::EdgeController(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Edge> edge)
    : BaseController(controller), m_pEdge(std::move(edge)), m_Memberships(*this)
{
}

EdgeController::~EdgeController() = default;

void EdgeController::Observe()
{
    m_Memberships.Join(*m_pEdge, m_pEdge);
}

// An edge counts as affected when only the item at one end is among the views, though the edge
// itself is not. The port views are fetched on each call, and an end without one is skipped rather
// than dereferenced.
bool EdgeController::IsAffectedBy(const ViewSelection& views) const
{
    if (Contains(views, m_pView))
        return true;
    const SourcePortView* source = GetSourcePortView();
    const ReceivingPortView* destination = GetDestinationPortView();
    return (source && Contains(views, &source->GetOwningView())) ||
           (destination && Contains(views, &destination->GetOwningView()));
}

SourcePortView* EdgeController::GetSourcePortView() const
{
    // Goes through the blueprint controller's map each time and keeps no pointer here.
    return Lookup(m_pBlueprintController->GetSourcePortViews(), m_pEdge->GetSource());
}

ReceivingPortView* EdgeController::GetDestinationPortView() const
{
    return Lookup(m_pBlueprintController->GetReceivingPortViews(), m_pEdge->GetDestination());
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
