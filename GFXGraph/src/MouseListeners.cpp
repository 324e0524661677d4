// The canvas's gesture listeners.
#include "GFXGraph/src/MouseListeners.h"

#include "DiveDedav/Port.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/CtrlScopeView.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/PortView.h"

#include <wx/cursor.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Implements the canvas's mouse gestures. Apart from the port tooltip, each listener lives for one
// gesture: motion changes views or the view style directly, and the end goes through a Finish
// method that sets the finished flag. Moving, rectangle selection and resizing then hand their
// result to the controller as a command. TakeCanvasCapture and ReleaseCanvasCapture share the
// controller's captured flag, so they must be used as a pair.
void TakeCanvasCapture(BlueprintController& controller)
{
    BlueprintView* canvas = controller.GetCanvas();
    if (!canvas || controller.IsMouseCaptured())
        return;
    // A window that already has the capture is not made to capture again. The flag is set either
    // way, so the end of the gesture releases the capture in both cases.
    if (!canvas->HasCapture())
        canvas->CaptureMouse();
    controller.SetMouseCaptured(true);
}

void ReleaseCanvasCapture(BlueprintController& controller)
{
    if (!controller.IsMouseCaptured())
        return;
    BlueprintView* canvas = controller.GetCanvas();
    // After a capture loss the window has nothing left to release, and wxWidgets does not allow
    // ReleaseMouse then. The flag is still cleared below, or the next TakeCanvasCapture would
    // return early.
    if (canvas && canvas->HasCapture())
        canvas->ReleaseMouse();
    controller.SetMouseCaptured(false);
}

namespace
{
// The stored type is added only for a port that is not a source and accepts several edges.
std::string DescribePort(const Ulvo::DiveDedav::Port& port)
{
    std::string text = "Port Information\n";
    text += "Class Name:" + std::string(18, ' ') + port.GetNameOfClass() + "\n";
    text += "Transported Type:" + std::string(8, ' ') + port.GetTransportedType();
    if (!port.IsSourcePort() && port.AllowsMultipleEdges())
        text += "\nStored Type:" + std::string(17, ' ') + port.GetStoredType();
    return text;
}
} // namespace

void MouseListenerPortInfo::OnMouseMove(wxMouseEvent& event)
{
    BlueprintView* canvas = m_pController->GetCanvas();
    if (!canvas)
        return;
    const wxPoint world = canvas->GetStyle().ToWorld(event.GetPosition());
    const PortViewBase* view = m_pController->FindPortViewAt(world);
    // A missing view and a handle without a port both end up as null here, so either one removes
    // the tooltip instead of leaving the last port's text standing.
    const Ulvo::DiveDedav::Port* port = view ? view->GetHandle().operator->() : nullptr;
    if (port)
        canvas->SetToolTip(wxString::FromUTF8(DescribePort(*port)));
    else
        canvas->UnsetToolTip();
}

MouseListenerPan::MouseListenerPan(BlueprintController& controller, const wxPoint& press)
    : m_pController(&controller), m_Last(press)
{
    TakeCanvasCapture(controller);
}

void MouseListenerPan::OnMouseMove(wxMouseEvent& event)
{
    BlueprintView* canvas = m_pController->GetCanvas();
    if (!canvas)
        return;
    const wxPoint current = event.GetPosition();
    ViewStyle& style = canvas->GetStyle();
    // The offset is in pixels, so the motion is added without dividing by the zoom: from (100, 50)
    // to (110, 45) adds 10 and -5. m_Last must then advance, or the next event would add the same
    // distance again.
    style.m_iOffsetX += current.x - m_Last.x;
    style.m_iOffsetY += current.y - m_Last.y;
    m_Last = current;
    canvas->LeaveViewToUser();
}

void MouseListenerPan::OnLeftUp(wxMouseEvent& /*event*/)
{
    Finish();
}

void MouseListenerPan::OnRightUp(wxMouseEvent& /*event*/)
{
    Finish();
}

void MouseListenerPan::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    Finish();
}

// This also serves a capture loss, where ReleaseCanvasCapture has only the flag left to clear.
void MouseListenerPan::Finish()
{
    ReleaseCanvasCapture(*m_pController);
    SetFinished();
}

MouseListenerMoveItems::MouseListenerMoveItems(BlueprintView& canvas, const wxPoint& world)
    : m_Last(world), m_pCanvas(&canvas), m_Views(canvas.GetSelectedItemViews())
{
    const BlueprintController* controller = canvas.GetController();
    if (!controller)
        return;
    // Same order as m_Views: Finish builds the items and the new positions in that order too, so
    // entry i of each list belongs to one view.
    for (const BlueprintViewChild* view : m_Views)
        m_From.push_back(view->GetPosition());
    // A selected edge is already in m_Views; leaving it out here keeps ChangingBounds from listing
    // it twice.
    const std::unordered_set<const BlueprintViewChild*> moved(m_Views.begin(), m_Views.end());
    for (BlueprintViewChild* edge : controller->GetEdgeViewsOf(m_Views))
        if (!moved.count(edge))
            m_AttachedEdges.push_back(edge);
}

// The lists do not change during the gesture, so entry i of a call before the move and entry i of
// a call after it describe the same view.
std::vector<wxRect> MouseListenerMoveItems::ChangingBounds() const
{
    std::vector<wxRect> bounds;
    bounds.reserve(m_Views.size() + m_AttachedEdges.size());
    for (const std::vector<BlueprintViewChild*>* views : {&m_Views, &m_AttachedEdges})
        for (BlueprintViewChild* view : *views)
            bounds.push_back(view->GetWorldBounds());
    return bounds;
}

void MouseListenerMoveItems::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint current = m_pCanvas->GetStyle().ToWorld(event.GetPosition());
    const wxPoint delta = current - m_Last;
    m_Last = current;
    // Pointer motion that stays on one world point ends here, without a repaint and without
    // marking the gesture as a move.
    if (delta.x == 0 && delta.y == 0)
        return;
    // Beyond this many rectangles one repaint of everything costs less than their region.
    constexpr size_t ManyRectangles = 64;
    // For example, 40 views with 30 attached edges make 70 and repaint everything, while exactly
    // 64 still go by rectangles.
    const bool whole = m_Views.size() + m_AttachedEdges.size() > ManyRectangles;
    // The old bounds must be read before SetPosition, since they cannot be had afterwards and the
    // old places would not be repainted. The attached edges are included because their ends follow
    // the moved views.
    const std::vector<wxRect> before = whole ? std::vector<wxRect>() : ChangingBounds();
    for (BlueprintViewChild* view : m_Views)
        view->SetPosition(view->GetPosition() + delta);
    m_bMoved = true;
    if (whole)
    {
        m_pCanvas->Refresh();
        return;
    }
    const std::vector<wxRect> after = ChangingBounds();
    for (size_t i = 0; i < after.size(); ++i)
    {
        m_pCanvas->RefreshWorldRect(before[i]);
        m_pCanvas->RefreshWorldRect(after[i]);
    }
}

void MouseListenerMoveItems::OnLeftUp(wxMouseEvent& /*event*/)
{
    // Whether anything moved is known here; comparing the release's pixels with a world point
    // would skip the scopes after some moves.
    Finish(m_bMoved);
}

void MouseListenerMoveItems::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // Unlike a release, a loss updates the item scopes even when nothing moved. After a move the
    // argument makes no difference.
    Finish(true);
}

void MouseListenerMoveItems::Finish(bool updateScopes)
{
    // Set first, so the gesture is over even when there is no controller or the command throws.
    SetFinished();
    BlueprintController* controller = m_pCanvas->GetController();
    if (!controller)
        return;
    ReleaseCanvasCapture(*controller);
    if (m_bMoved)
    {
        // The views stand at their new places: the command takes them there once more and moves
        // the items to the scopes under them.
        std::vector<std::shared_ptr<void>> items;
        std::vector<wxPoint> to;
        for (const BlueprintViewChild* view : m_Views)
        {
            items.push_back(controller->FindItemOfView(view));
            to.push_back(view->GetPosition());
        }
        controller->ExecuteCommand(std::make_unique<CommandMoveItems>(*controller, std::move(items), m_From, std::move(to)));
        controller->ValidateBlueprint();
    }
    else if (updateScopes)
        controller->UpdateItemScopes();
}

MouseListenerRectangleSelect::MouseListenerRectangleSelect(BlueprintController& controller, const wxPoint& press)
    : m_Press(press), m_pController(&controller)
{
    if (BlueprintView* canvas = controller.GetCanvas())
    {
        const ViewStyle& style = canvas->GetStyle();
        SelectionRectangle& rectangle = canvas->GetSelectionRectangle();
        // Removing the offset and dividing by the zoom gives world units. The corner starts 4
        // pixels left of and above the press, and the size is 5 pixels' worth: a press at x 104
        // with offset 0 and zoom 2 gives x 50 and width 2.
        rectangle.m_iX = static_cast<int>((press.x - style.m_iOffsetX - 4) / style.m_fZoom);
        rectangle.m_iY = static_cast<int>((press.y - style.m_iOffsetY - 4) / style.m_fZoom);
        rectangle.m_iWidth = rectangle.m_iHeight = static_cast<int>(5 / style.m_fZoom);
        rectangle.m_bActive = true;
    }
    TakeCanvasCapture(controller);
}

void MouseListenerRectangleSelect::OnMouseMove(wxMouseEvent& event)
{
    BlueprintView* canvas = m_pController->GetCanvas();
    if (!canvas)
        return;
    const ViewStyle& style = canvas->GetStyle();
    SelectionRectangle& rectangle = canvas->GetSelectionRectangle();
    // One pixel in world units, truncated: 2 at zoom 0.5, 1 at zoom 1 and 0 at any greater zoom.
    const int unit = static_cast<int>(1 / style.m_fZoom);
    // Adding the unit makes the extent include the pointer: at zoom 1 and offset 0, a start of 10
    // and a pointer at 30 give 21. Left of the start the width turns negative: a pointer at 4
    // gives -5. OnLeftUp puts such edges in order.
    rectangle.m_iWidth = static_cast<int>((event.GetX() - style.m_iOffsetX) / style.m_fZoom) + unit - rectangle.m_iX;
    rectangle.m_iHeight = static_cast<int>((event.GetY() - style.m_iOffsetY) / style.m_fZoom) + unit - rectangle.m_iY;
}

void MouseListenerRectangleSelect::OnLeftUp(wxMouseEvent& event)
{
    BlueprintView* canvas = m_pController->GetCanvas();
    if (canvas)
    {
        const SelectionRectangle& r = canvas->GetSelectionRectangle();
        // Subtracting 1 turns an extent into the last covered coordinate. Start 10 with width 21
        // gives 10 to 30; start 10 with width -5 gives 4 to 10.
        const int left = std::min(r.m_iX, r.m_iX + r.m_iWidth - 1), right = std::max(r.m_iX, r.m_iX + r.m_iWidth - 1);
        const int top = std::min(r.m_iY, r.m_iY + r.m_iHeight - 1), bottom = std::max(r.m_iY, r.m_iY + r.m_iHeight - 1);
        // This wxRect constructor counts both corners as inside, so 4 to 10 is 7 wide.
        const wxRect test(wxPoint(left, top), wxPoint(right, bottom));
        const bool ctrlOnly = event.GetModifiers() == wxMOD_CONTROL;
        m_pController->ExecuteCommand(
            std::make_unique<CommandSetSelection>(*m_pController, canvas->GetItemViewsForRectangle(test, ctrlOnly)));
    }
    Finish();
}

void MouseListenerRectangleSelect::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    Finish();
}

void MouseListenerRectangleSelect::OnRightDown(wxMouseEvent& /*event*/)
{
    Finish();
}

void MouseListenerRectangleSelect::Finish()
{
    // An ended selection is not left drawn.
    if (BlueprintView* canvas = m_pController->GetCanvas())
    {
        canvas->GetSelectionRectangle().m_bActive = false;
        canvas->Refresh();
    }
    ReleaseCanvasCapture(*m_pController);
    SetFinished();
}

// The offset and zoom are copied when the drag starts, and ToWorld uses these copies throughout,
// not the canvas's current style.
MouseListenerConnectEdge::MouseListenerConnectEdge(BlueprintView& canvas, ReceivingPortView* receiving,
                                                   SourcePortView* source, DummyEdgeView& rubberBand,
                                                   const wxPoint& world)
    : m_pCanvas(&canvas),
      m_pReceivingPortView(receiving),
      m_pSourcePortView(source),
      m_pRubberBand(&rubberBand),
      m_Last(world),
      m_iOffsetX(canvas.GetStyle().m_iOffsetX),
      m_iOffsetY(canvas.GetStyle().m_iOffsetY),
      m_fZoom(canvas.GetStyle().m_fZoom)
{
    m_pRubberBand->SetFreeEnd(world);
}

wxPoint MouseListenerConnectEdge::ToWorld(const wxPoint& screen) const
{
    // With offset 50 and zoom 2, screen x 150 becomes 50. The cast cuts toward zero, so -1.5
    // becomes -1.
    return wxPoint(static_cast<int>((screen.x - m_iOffsetX) / m_fZoom), static_cast<int>((screen.y - m_iOffsetY) / m_fZoom));
}

void MouseListenerConnectEdge::OnMouseMove(wxMouseEvent& event)
{
    m_Last = ToWorld(event.GetPosition());
    // The canvas may have dropped or replaced the band since the drag began. Comparing the
    // addresses first means the stored pointer is followed only while the canvas still holds that
    // band.
    if (m_pCanvas->GetRubberBand() == m_pRubberBand)
        m_pRubberBand->SetFreeEnd(m_Last);
}

void MouseListenerConnectEdge::OnLeftUp(wxMouseEvent& event)
{
    const wxPoint world = ToWorld(event.GetPosition());
    BlueprintController* controller = m_pCanvas->GetController();
    // The drop goes where the button was released, whether or not a motion reported it.
    try
    {
        if (controller && m_pCanvas->GetRubberBand() == m_pRubberBand)
        {
            m_pRubberBand->SetFreeEnd(world);
            // A drop where no item view lies connects nothing; Finish then just removes the band.
            if (BaseView* view = controller->FindItemViewAt(world))
                view->OnEdgeDropped(*m_pRubberBand);
        }
    }
    catch (...)
    {
        // A failing drop must not leave the band drawn or the listener active, so both are ended
        // before the exception goes on to the caller.
        Finish();
        throw;
    }
    Finish();
}

void MouseListenerConnectEdge::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    Finish();
}

void MouseListenerConnectEdge::Finish()
{
    SetFinished();
    // Handling the drop may already have changed the canvas's band; one that is not this gesture's
    // is left alone.
    if (m_pCanvas->GetRubberBand() == m_pRubberBand)
        m_pCanvas->ClearRubberBand();
    m_pCanvas->Refresh();
}

ScopeResizer::ScopeResizer(ControlFlowFilterView& view, ControlFlowFilterViewScopeBox& scopeBox, const wxPoint& world)
    : m_pCanvas(&view.GetCanvas()), m_pView(&view), m_pScopeBox(&scopeBox), m_Last(world)
{
    // The starting sizes become the "before" state of the resize command. Without a controller or
    // a filter the map stays empty.
    if (const BlueprintController* controller = m_pCanvas->GetController())
        if (view.GetFilter())
            m_Before = controller->GetScopeSizes(*view.GetFilter());
}

bool ScopeResizer::IsViewOnCanvas() const
{
    const BlueprintController* controller = m_pCanvas->GetController();
    if (!controller)
        return false;
    const auto& views = controller->GetControlFlowFilterMap();
    // The stored pointer is only compared with the views the controller holds, never followed, so
    // the question can be asked even after the view has been destroyed.
    return std::any_of(views.begin(), views.end(), [&](const auto& entry) { return entry.second.first.get() == m_pView; });
}

void ScopeResizer::OnLeftUp(wxMouseEvent& /*event*/)
{
    Finish();
}

void ScopeResizer::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    Finish();
}

bool ScopeResizer::WorldPointOf(const wxMouseEvent& event, wxPoint& world)
{
    // The order matters: the scope box is reached only once the view is known to be there.
    // Refusing an empty box also lets ResizerWidth take the first scope without a check of its
    // own.
    if (!IsViewOnCanvas() || m_pScopeBox->GetScopeViews().empty())
        return false;
    world = m_pCanvas->GetStyle().ToWorld(event.GetPosition());
    // Set here for both resizers, which change a size right after a true result. Finish issues a
    // command only when this is set.
    m_bResized = true;
    return true;
}

void ScopeResizer::Finish()
{
    SetFinished();
    if (BlueprintController* controller = m_pCanvas->GetController())
    {
        // A view that went with its item meanwhile was resized no more.
        if (m_bResized && IsViewOnCanvas() && m_pView->GetFilter())
        {
            // Holding the shared pointer keeps the filter alive while its new sizes are read and
            // the command runs.
            const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter = m_pView->GetFilter();
            controller->ExecuteCommand(
                std::make_unique<CommandResizeScopes>(*controller, filter, m_Before, controller->GetScopeSizes(*filter)));
            controller->ValidateBlueprint();
        }
        else
            controller->UpdateItemScopes();
    }
    // Only the canvas is used here, so the cursor is reset even when the view has gone.
    m_pCanvas->SetCursor(*wxSTANDARD_CURSOR);
}

void ResizerWidth::OnMouseMove(wxMouseEvent& event)
{
    wxPoint world;
    if (!WorldPointOf(event, world))
        return;
    // Scope positions are relative to the view, so both origins are subtracted: a pointer at x
    // 300, a view at 100 and a first scope at 20 give each scope the width 180.
    const int firstX = m_pScopeBox->GetScopeViews().front()->GetX();
    for (const std::unique_ptr<CtrlScopeView>& scope : m_pScopeBox->GetScopeViews())
        scope->SetWidth(world.x - m_pView->GetX() - firstX);
    m_Last = world;
    if (m_pView->GetFilter())
    {
        m_pView->UpdateLayoutTwice();
        m_pView->GetCanvas().Refresh();
    }
}

ResizerHeight::ResizerHeight(ControlFlowFilterView& view, ControlFlowFilterViewScopeBox& scopeBox, const wxPoint& world,
                             CtrlScopeView& scope)
    : ScopeResizer(view, scopeBox, world), m_pScope(&scope)
{
}

void ResizerHeight::OnMouseMove(wxMouseEvent& event)
{
    wxPoint world;
    if (!WorldPointOf(event, world))
        return;
    // The height is measured the same way, but for one scope: a pointer at y 260, a view at 100
    // and a scope at 40 give 120.
    m_pScope->SetHeight(world.y - m_pView->GetY() - m_pScope->GetY());
    m_Last = world;
    if (m_pView->GetFilter())
    {
        m_pView->UpdateLayout(m_pView->GetFilter().get());
        m_pView->GetCanvas().Refresh();
    }
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
