// Dropping a filter on the graph canvas.
#include "GFXGraph/src/FilterDropTarget.h"

#include "EditorKit/DropContainerDivededavFilter.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/EventHandlerGuard.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
FilterDropTarget::FilterDropTarget(BlueprintController& controller)
    : wxDropTarget(new DropContainerDivededavFilter()), m_Controller(controller)
{
}

wxDragResult FilterDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult defaultResult)
{
    wxDragResult result = wxDragNone;
    GuardEventHandler(m_Controller.GetCanvas(), m_Controller.GetLogger(), [&] {
        if (!GetData())
            return;
        std::shared_ptr<Ulvo::DiveDedav::Filter> filter =
            static_cast<DropContainerDivededavFilter*>(GetDataObject())->GetFilter();
        // The next drop starts from an empty data object: a drop whose token is refused must
        // not find this filter there, and the target must not keep the filter alive.
        SetDataObject(new DropContainerDivededavFilter());
        if (m_Controller.DropFilterAt(wxPoint(x, y), std::move(filter)))
            result = defaultResult;
    });
    return result;
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
