// Dragging a connection from a port of an item's view.
#include "GFXGraph/src/BaseController.h"

#include "DiveDedav/Blueprint.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/MouseListeners.h"
#include "GFXGraph/src/PortView.h"

#include <memory>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Both methods turn a press on a port into a drag: the canvas starts a rubber band for the port's
// handle, the pressed view becomes one end of it, and a mouse listener given both is added to the
// canvas.
void BaseController::StartConnectFromReceivingPort(ReceivingPortView& view)
{
    BlueprintView* canvas = m_pBlueprintController->GetCanvas();
    const auto& blueprint = m_pBlueprintController->GetBlueprint();
    // The null tests come first because the last one calls through the blueprint; returning here
    // leaves neither band nor listener behind.
    if (!canvas || !blueprint || blueprint->IsPortConnected(view.GetHandle()))
        return;
    DummyEdgeView* rubberBand = canvas->StartRubberBand(view.GetHandle());
    rubberBand->SetDestinationPortView(&view);
    canvas->AddMouseListener(
        std::make_unique<MouseListenerConnectEdge>(*canvas, &view, nullptr, *rubberBand, view.GetWorldCentre()));
}

// An existing edge does not stop this drag, so one source port can start several connections.
void BaseController::StartConnectFromSourcePort(SourcePortView& view)
{
    BlueprintView* canvas = m_pBlueprintController->GetCanvas();
    if (!canvas)
        return;
    DummyEdgeView* rubberBand = canvas->StartRubberBand(view.GetHandle());
    rubberBand->SetSourcePortView(&view);
    // The null receiving view is the end still open; the receiving-port drag leaves the source
    // view null instead.
    canvas->AddMouseListener(
        std::make_unique<MouseListenerConnectEdge>(*canvas, nullptr, &view, *rubberBand, view.GetWorldCentre()));
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
