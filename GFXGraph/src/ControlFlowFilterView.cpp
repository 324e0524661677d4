// Control-flow filter views: title, outer port boxes and scope box; their layout, drawing,
// clicks, dropped connections and the scopes' resize strips.
#include "GFXGraph/src/ControlFlowFilterView.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ControlFlowFilterController.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/HeaderBoxDrawing.h"
#include "GFXGraph/src/MenuCtrlConnect.h"
#include "GFXGraph/src/MouseListeners.h"
#include "GFXGraph/src/ViewStyle.h"

#include <wx/dc.h>
#include <wx/menu.h>

#include <algorithm>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
using Ulvo::DiveDedav::ControlFlowFilter;
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;

ControlFlowFilterViewHeaderBox::ControlFlowFilterViewHeaderBox(ControlFlowFilterView& owner)
    : RelativeBox(owner, 0, 0), m_pOwner(&owner), m_Memberships(*this)
{
}

// Sizes the title to its text plus 10 in width, and to one row pitch plus 10 in height. Without a
// filter the previous size stays.
void ControlFlowFilterViewHeaderBox::UpdateLayout(ControlFlowFilter* filter)
{
    if (!filter)
        return;
    const BlueprintView& canvas = m_pOwner->GetCanvas();
    SetWidth(canvas.MeasureText(filter->GetName()).x + 10);
    SetHeight(canvas.GetStyle().GetRowPitch() + 10);
}

void ControlFlowFilterViewHeaderBox::Draw(wxDC& dc, const ViewStyle& style) const
{
    DrawHeaderBox(dc, style, GetWorldRect(), m_pOwner->IsSelected(), style.m_ControlFlowTitleTopColour,
                  style.m_ControlFlowTitleBottomColour, m_pOwner->GetFilter()->GetName());
}

ControlFlowFilterViewPortBox::ControlFlowFilterViewPortBox(const ControlFlowFilterView& owner,
                                                           ControlFlowFilter* filter, unsigned int flags)
    : BaseParameterBox(owner, filter, flags), m_Memberships(*this)
{
}

// The filter argument is ignored: the base class lays the box out from what it was constructed
// with.
void ControlFlowFilterViewPortBox::UpdateLayout(ControlFlowFilter* /*filter*/)
{
    BaseParameterBox::UpdateLayout();
}

// Keeps the box's port views in step with the filter after CreatePortViews has made the first
// ones. No layout is requested here.
void ControlFlowFilterViewPortBox::OnPortAdded(PortHandle<Port> handle)
{
    AddPortView(handle);
}

void ControlFlowFilterViewPortBox::OnPortRemoved(PortHandle<Port> handle)
{
    RemovePortView(handle);
}

// The outer left box shows the ports that receive data from outside. Its extra row has no port,
// and a connection dropped there opens the connect menu in ControlFlowFilterView::OnEdgeDropped.
ControlFlowFilterViewParameterBoxLeft::ControlFlowFilterViewParameterBoxLeft(const ControlFlowFilterView& owner,
                                                                             ControlFlowFilter* filter)
    : ControlFlowFilterViewPortBox(owner, filter, ShowReceivingPorts | ExtraRow)
{
}

// The mirror of the left box: it shows the filter's source ports, and its extra row takes
// connections dragged from a receiving port.
ControlFlowFilterViewParameterBoxRight::ControlFlowFilterViewParameterBoxRight(const ControlFlowFilterView& owner,
                                                                               ControlFlowFilter* filter)
    : ControlFlowFilterViewPortBox(owner, filter, ShowSourcePorts | ExtraRow)
{
}

ControlFlowFilterViewScopeBox::ControlFlowFilterViewScopeBox(ControlFlowFilterView& owner)
    : RelativeBox(owner, 0, 0), m_pOwner(&owner), m_Memberships(*this)
{
}

// The owner's destructor has normally emptied the list by now. Clearing again does no harm and
// covers a box destroyed on its own.
ControlFlowFilterViewScopeBox::~ControlFlowFilterViewScopeBox()
{
    Clear();
}

// Rebuilds the list from the filter's current scopes. Earlier CtrlScopeView pointers, such as
// those returned by FindScopeView, dangle afterwards.
void ControlFlowFilterViewScopeBox::CreateScopeViews()
{
    Clear();
    const std::shared_ptr<ControlFlowFilter>& filter = m_pOwner->GetFilter();
    if (!filter)
        return;
    for (const Ulvo::DiveDedav::ScopeHandle& scope : filter->GetScopeHandles())
    {
        m_ScopeViews.push_back(std::make_unique<CtrlScopeView>(*m_pOwner, scope));
        m_ScopeViews.back()->Setup();
    }
}

// Works in two passes, because the common width is known only once each scope has been measured.
// The first pass lays out the scopes and finds the widest; the second gives them all that width
// and adds up the heights. Positions are set later, by ControlFlowFilterView::UpdateLayout.
void ControlFlowFilterViewScopeBox::UpdateLayout(ControlFlowFilter* filter)
{
    int widest = 0;
    for (const std::unique_ptr<CtrlScopeView>& view : m_ScopeViews)
    {
        const Ulvo::DiveDedav::ScopeHandle& scope = view->GetScopeHandle();
        // A scope is resolved only while its handle still belongs to the given filter. Otherwise
        // its view is laid out with a null scope.
        view->UpdateLayout(filter && scope.GetOwner() == filter ? scope.GetScope() : nullptr);
        widest = std::max(widest, view->GetWidth());
    }
    // The 10 is a margin of 5 above the first scope and 5 below the last. Two scopes of heights 40
    // and 60 give 10 + 40 + 60 + 5 = 115.
    int height = 10;
    for (const std::unique_ptr<CtrlScopeView>& view : m_ScopeViews)
    {
        view->SetWidth(widest);
        height += view->GetHeight();
    }
    // There is one gap of 5 between neighbouring scopes. Without the size check an empty list
    // would count as minus one gap and take 5 off the height.
    if (m_ScopeViews.size() >= 2)
        height += 5 * (static_cast<int>(m_ScopeViews.size()) - 1);
    SetWidth(widest + 10);
    SetHeight(height);
}

void ControlFlowFilterViewScopeBox::Draw(wxDC& dc, const ViewStyle& style) const
{
    {
        // The inner block ends the life of the pen and brush changers, so the scope views below
        // draw with the dc's earlier pen and brush. The outline is 3 wide at zoom 1, and the cast
        // drops fractions: zoom 1.5 gives 4.
        wxDCPenChanger pen(dc, wxPen(style.m_ScopeOutlineColour, static_cast<int>(style.m_fZoom * 3.0f),
                                     wxPENSTYLE_SOLID));
        wxDCBrushChanger brush(dc, *wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(style.ToScreen(GetWorldRect()));
    }
    for (const std::unique_ptr<CtrlScopeView>& view : m_ScopeViews)
        view->Draw(dc, style);
}

// Decides which points of the frame belong to the filter. Port boxes count, the rest of a scope's
// inside does not, and the remaining frame, with its margins and gaps, does. The first scope that
// contains the point settles it, so the port boxes must be tested before the scope as a whole.
bool ControlFlowFilterViewScopeBox::HitTest(const wxPoint& world) const
{
    for (const std::unique_ptr<CtrlScopeView>& view : m_ScopeViews)
    {
        if (view->PortBoxesContain(world))
            return true;
        if (view->ContainsPoint(world))
            return false;
    }
    return ContainsPoint(world);
}

// Five rows ending one short of the box's lower edge. For a box at y 0 with height 115 they are
// rows 109 to 113.
wxRect ControlFlowFilterViewScopeBox::GetBottomStrip() const
{
    const wxRect box = GetWorldRect();
    return wxRect(box.x, box.y + box.height - 6, box.width, 5);
}

wxRect ControlFlowFilterViewScopeBox::GetRightStrip() const
{
    const wxRect box = GetWorldRect();
    return wxRect(box.x + box.width - 6, box.y, 5, box.height);
}

// Begins on the scope's last row and reaches into the gap of 5 below it. A scope at y 5 with
// height 40 has its strip on rows 44 to 48, and the next scope starts at 50.
wxRect ControlFlowFilterViewScopeBox::GetStripBelow(const CtrlScopeView& scope) const
{
    const wxRect rect = scope.GetWorldRect();
    return wxRect(rect.x - 5, rect.y + rect.height - 1, rect.width, 5);
}

// Port boxes come first, then the resize strips. Inside a scope the sides are reversed compared
// with the filter's outer boxes: the left box holds source ports and the right box receiving
// ports.
void ControlFlowFilterViewScopeBox::OnLeftDown(const wxPoint& world)
{
    BlueprintView& canvas = m_pOwner->GetCanvas();
    ControlFlowFilterController* controller = m_pOwner->GetController();
    for (const std::unique_ptr<CtrlScopeView>& view : m_ScopeViews)
    {
        if (view->GetLeftBox()->ContainsPoint(world))
        {
            if (SourcePortView* port = view->GetLeftBox()->FindSourcePortViewAt(world))
                if (controller)
                    controller->StartConnectFromSourcePort(*port);
            // Returns even when no port was hit, so a press on an empty row never starts a resize.
            return;
        }
        if (view->GetRightBox()->ContainsPoint(world))
        {
            if (ReceivingPortView* port = view->GetRightBox()->FindReceivingPortViewAt(world))
                if (controller)
                    controller->StartConnectFromReceivingPort(*port);
            return;
        }
    }
    CtrlScopeView* resized = nullptr;
    // The bottom strip is tested before the right one, so the corner where they meet changes the
    // height. It acts on the last scope, whose lower edge it follows.
    if (GetBottomStrip().Contains(world))
    {
        if (!m_ScopeViews.empty())
            resized = m_ScopeViews.back().get();
    }
    else if (GetRightStrip().Contains(world))
    {
        canvas.SetCursor(wxCursor(wxCURSOR_SIZEWE));
        // The canvas takes ownership of the listener, which keeps references to this view and box.
        // Width has no single scope to name, since the layout gives all scopes the same one.
        canvas.AddMouseListener(std::make_unique<ResizerWidth>(*m_pOwner, *this, world));
        return;
    }
    else
    {
        for (const std::unique_ptr<CtrlScopeView>& view : m_ScopeViews)
            if (GetStripBelow(*view).Contains(world))
            {
                resized = view.get();
                break;
            }
        if (!resized)
            return;
    }
    canvas.SetCursor(wxCursor(wxCURSOR_SIZENS));
    // Still null when the bottom strip was pressed while the filter has no scopes.
    if (resized)
        canvas.AddMouseListener(std::make_unique<ResizerHeight>(*m_pOwner, *this, world, *resized));
}

// Tests the strips in the same order as OnLeftDown, so the cursor announces the resize that a
// press would start. Away from the strips the cursor is left as it is.
void ControlFlowFilterViewScopeBox::OnMouseMove(const wxPoint& world)
{
    BlueprintView& canvas = m_pOwner->GetCanvas();
    if (GetBottomStrip().Contains(world))
        canvas.SetCursor(wxCursor(wxCURSOR_SIZENS));
    else if (GetRightStrip().Contains(world))
        canvas.SetCursor(wxCursor(wxCURSOR_SIZEWE));
    else
        for (const std::unique_ptr<CtrlScopeView>& view : m_ScopeViews)
            if (GetStripBelow(*view).Contains(world))
            {
                canvas.SetCursor(wxCursor(wxCURSOR_SIZENS));
                return;
            }
}

// Runs before each rebuild and from both destructors, so it has to cope with an already empty
// list.
void ControlFlowFilterViewScopeBox::Clear()
{
    // Each scope view takes itself out of the controller's scope map as it goes.
    m_ScopeViews.clear();
}

ControlFlowFilterView::ControlFlowFilterView(BlueprintView& canvas, std::shared_ptr<ControlFlowFilter> filter,
                                             ControlFlowFilterController* controller)
    : BlueprintViewChild(canvas), m_pController(controller), m_pFilter(std::move(filter)), m_Memberships(*this)
{
}

// Leaves the filter's observer list first, so that no notification reaches a half-destroyed view.
// The scope views then go while this view is still whole, because they refer to it. The scope box
// is null if CreateBoxes never ran.
ControlFlowFilterView::~ControlFlowFilterView()
{
    m_Memberships.LeaveAll();
    if (m_pScopeBox)
        m_pScopeBox->Clear();
}

// Second construction step, which needs a non-null filter. Port and scope views are filled in
// before anything joins the filter, so a notification finds complete boxes. The layout comes last,
// when there is content to measure.
void ControlFlowFilterView::CreateBoxes()
{
    m_pHeaderBox = std::make_unique<ControlFlowFilterViewHeaderBox>(*this);
    m_pLeftBox = std::make_unique<ControlFlowFilterViewParameterBoxLeft>(*this, m_pFilter.get());
    m_pRightBox = std::make_unique<ControlFlowFilterViewParameterBoxRight>(*this, m_pFilter.get());
    m_pScopeBox = std::make_unique<ControlFlowFilterViewScopeBox>(*this);
    m_pLeftBox->CreatePortViews();
    m_pRightBox->CreatePortViews();
    m_pScopeBox->CreateScopeViews();
    m_Memberships.Join(*m_pFilter, m_pFilter);
    m_pHeaderBox->GetMemberships().Join(*m_pFilter, m_pFilter);
    m_pLeftBox->GetMemberships().Join(*m_pFilter, m_pFilter);
    m_pRightBox->GetMemberships().Join(*m_pFilter, m_pFilter);
    m_pScopeBox->GetMemberships().Join(*m_pFilter, m_pFilter);
    UpdateLayout(m_pFilter.get());
}

// Sizes all boxes first and places them afterwards, because the positions depend on the sizes.
// With a title 120 by 30, a left box 80 wide and a scope box 200 wide, the left box lands at (40,
// 35), the scope box at (125, 0) and the right box at (330, 35).
void ControlFlowFilterView::UpdateLayout(ControlFlowFilter* filter)
{
    if (!HasBoxes())
        return;
    // The qualified name selects the base class's version without an argument; the port box's own
    // UpdateLayout takes a filter.
    m_pLeftBox->BaseParameterBox::UpdateLayout();
    m_pRightBox->BaseParameterBox::UpdateLayout();
    m_pHeaderBox->UpdateLayout(filter);
    m_pScopeBox->UpdateLayout(filter);

    const ControlFlowFilterViewHeaderBox& title = *m_pHeaderBox;
    m_pHeaderBox->SetPosition(0, 0);
    // Lines up the left box's right edge with the title's, so a box wider than the title gets a
    // negative x.
    m_pLeftBox->SetPosition(title.GetWidth() - m_pLeftBox->GetWidth(), title.GetY() + title.GetHeight() + 5);
    m_pScopeBox->SetPosition(title.GetX() + title.GetWidth() + 5, title.GetY());
    // Stacks the scopes with the same margins and gaps that the scope box counted into its height.
    // Heights 40 and 60 put them at offsets 5 and 50 from the top of the box.
    int y = m_pScopeBox->GetY() + 5;
    for (const std::unique_ptr<CtrlScopeView>& scope : m_pScopeBox->GetScopeViews())
    {
        scope->SetPosition(wxPoint(m_pScopeBox->GetX() + 5, y));
        y = scope->GetY() + scope->GetHeight() + 5;
    }
    m_pRightBox->SetPosition(m_pScopeBox->GetX() + m_pScopeBox->GetWidth() + 5, m_pLeftBox->GetY());
}

void ControlFlowFilterView::UpdateLayoutTwice()
{
    if (!m_pFilter)
        return;
    UpdateLayout(m_pFilter.get());
    UpdateLayout(m_pFilter.get());
}

// Returns null before CreateBoxes or when no view has this handle. The scope box keeps ownership
// of the result.
CtrlScopeView* ControlFlowFilterView::FindScopeView(const Ulvo::DiveDedav::ScopeHandle& scope) const
{
    if (!m_pScopeBox)
        return nullptr;
    for (const std::unique_ptr<CtrlScopeView>& view : m_pScopeBox->GetScopeViews())
        if (view->GetScopeHandle() == scope)
            return view.get();
    return nullptr;
}

// The first box containing the point takes the press, and a press on a row without a port does
// nothing. Only the title selects and moves the filter.
void ControlFlowFilterView::OnLeftDown(wxMouseEvent& event)
{
    if (!HasBoxes())
        return;
    const wxPoint world = GetCanvas().GetStyle().ToWorld(event.GetPosition());
    if (m_pHeaderBox->ContainsPoint(world))
    {
        // The selection is settled before the move starts.
        SelectOnPress(event);
        if (BlueprintController* controller = GetCanvas().GetController())
            controller->StartMoveItems(world);
    }
    else if (m_pLeftBox->ContainsPoint(world))
    {
        if (ReceivingPortView* port = m_pLeftBox->FindReceivingPortViewAt(world))
            if (m_pController)
                m_pController->StartConnectFromReceivingPort(*port);
    }
    else if (m_pRightBox->ContainsPoint(world))
    {
        if (SourcePortView* port = m_pRightBox->FindSourcePortViewAt(world))
            if (m_pController)
                m_pController->StartConnectFromSourcePort(*port);
    }
    else if (m_pScopeBox->HitTest(world))
        m_pScopeBox->OnLeftDown(world);
}

// Finds the port under the mouse by the same box order as OnLeftDown. Any port may be passed on,
// since AskRenamePort itself ignores those outside the filter's chains.
void ControlFlowFilterView::OnRightUp(wxMouseEvent& event)
{
    if (!HasBoxes() || !m_pController)
        return;
    const wxPoint world = GetCanvas().GetStyle().ToWorld(event.GetPosition());
    const PortViewBase* port = nullptr;
    if (m_pLeftBox->ContainsPoint(world))
        port = m_pLeftBox->FindReceivingPortViewAt(world);
    else if (m_pRightBox->ContainsPoint(world))
        port = m_pRightBox->FindSourcePortViewAt(world);
    else if (m_pScopeBox->HitTest(world))
        for (const std::unique_ptr<CtrlScopeView>& scope : m_pScopeBox->GetScopeViews())
        {
            if (scope->GetLeftBox()->ContainsPoint(world))
            {
                port = scope->GetLeftBox()->FindSourcePortViewAt(world);
                break;
            }
            if (scope->GetRightBox()->ContainsPoint(world))
            {
                port = scope->GetRightBox()->FindReceivingPortViewAt(world);
                break;
            }
            if (scope->ContainsPoint(world))
                break;
        }
    if (port)
        m_pController->AskRenamePort(port->GetHandle(), port->GetWorldCentre());
}

// Goes through HitTest, so moves over the inside of a scope do not touch the cursor.
void ControlFlowFilterView::OnMouseMove(const wxPoint& world)
{
    if (m_pScopeBox && m_pScopeBox->HitTest(world))
        m_pScopeBox->OnMouseMove(world);
}

// Handles the free end of a dragged connection. On a port it connects directly; on an empty row it
// offers the connect menu. A drop on the bare scope frame only lays the view out again, and one
// outside the boxes does nothing.
void ControlFlowFilterView::OnEdgeDropped(DummyEdgeView& rubberBand)
{
    BlueprintController* controller = GetCanvas().GetController();
    if (!HasBoxes() || !controller)
        return;
    const wxPoint world = rubberBand.GetFreeEnd();
    if (m_pScopeBox->HitTest(world))
    {
        for (const std::unique_ptr<CtrlScopeView>& scope : m_pScopeBox->GetScopeViews())
            if (scope->PortBoxesContain(world))
            {
                DropOnScope(*scope, rubberBand, world);
                break;
            }
    }
    else if (m_pLeftBox->ContainsPoint(world) || m_pRightBox->ContainsPoint(world))
    {
        if (ReceivingPortView* receiving = m_pLeftBox->FindReceivingPortViewAt(world))
        {
            controller->ConnectPortViews(rubberBand.GetSourcePortView(), receiving);
            UpdateLayoutTwice();
            return;
        }
        if (SourcePortView* source = m_pRightBox->FindSourcePortViewAt(world))
            controller->ConnectPortViews(source, rubberBand.GetDestinationPortView());
        else if (m_pController)
        {
            // The empty row: the dragged port becomes a loop variable, a scope input (left) or
            // a scope output (right) of the filter.
            const bool left = m_pLeftBox->ContainsPoint(world);
            // Null when the connection was dragged from the wrong kind of port for this side, such
            // as from a receiving port to the left box. No menu appears then.
            const PortViewBase* dragged = left ? static_cast<const PortViewBase*>(rubberBand.GetSourcePortView())
                                               : rubberBand.GetDestinationPortView();
            if (dragged)
            {
                // The empty ScopeHandle stands for the filter itself rather than one of its
                // scopes. The menu is destroyed at the end of this block.
                const std::unique_ptr<wxMenu> menu =
                    MakeMenuCtrlConnect(*m_pController, dragged->GetHandle(), Ulvo::DiveDedav::ScopeHandle(), !left);
                PresentConnectMenu(GetCanvas(), *menu, wxDefaultPosition);
            }
        }
    }
    else
        return;
    UpdateLayoutTwice();
}

// The caller must have checked the canvas's controller, as the lambda uses it without a test. A
// dropped end first looks for an inner port; only an empty row goes on to the menu.
void ControlFlowFilterView::DropOnScope(CtrlScopeView& scope, DummyEdgeView& rubberBand, const wxPoint& world)
{
    BlueprintController* controller = GetCanvas().GetController();
    const auto connect = [controller](const PortHandle<Port>& source, const PortHandle<Port>& destination) {
        controller->ConnectPorts(source, destination);
    };
    const bool left = scope.GetLeftBox()->ContainsPoint(world);
    // The inner source ports feed the items inside: they connect to the dragged receiving port,
    // the inner receiving ports to the dragged source port.
    if (left)
    {
        if (SourcePortView* inner = scope.GetLeftBox()->FindSourcePortViewAt(world))
        {
            // Two source ports cannot be joined: if the drag came from a source port, the
            // destination handle is empty and the drop is ignored.
            if (!rubberBand.GetDestinationHandle().IsEmpty())
                connect(inner->GetHandle(), rubberBand.GetDestinationHandle());
            return;
        }
    }
    else if (ReceivingPortView* inner = scope.GetRightBox()->FindReceivingPortViewAt(world))
    {
        if (!rubberBand.GetSourceHandle().IsEmpty())
            connect(rubberBand.GetSourceHandle(), inner->GetHandle());
        return;
    }
    // The opposite choice to the outer boxes. A new port on the scope's left is a source, so it
    // needs the dragged receiving port; one on the right needs the dragged source port.
    const PortViewBase* dragged = left ? static_cast<const PortViewBase*>(rubberBand.GetDestinationPortView())
                                       : rubberBand.GetSourcePortView();
    if (!dragged || !m_pController)
        return;
    const std::unique_ptr<wxMenu> menu =
        MakeMenuCtrlConnect(*m_pController, dragged->GetHandle(), scope.GetScopeHandle(), !left);
    PresentConnectMenu(GetCanvas(), *menu, GetCanvas().GetStyle().ToScreen(world));
}

void ControlFlowFilterView::Draw(wxDC& dc, ViewStyle& style)
{
    if (!HasBoxes())
        return;
    m_pHeaderBox->Draw(dc, style);
    m_pLeftBox->Draw(dc, style);
    m_pRightBox->Draw(dc, style);
    m_pScopeBox->Draw(dc, style);
}

// Inherits the scope box's exception: a point inside a scope but off its port boxes is not a hit
// on the filter.
bool ControlFlowFilterView::HitTest(const wxPoint& world)
{
    return HasBoxes() && (m_pHeaderBox->ContainsPoint(world) || m_pLeftBox->ContainsPoint(world) ||
                          m_pRightBox->ContainsPoint(world) || m_pScopeBox->HitTest(world));
}

// Only the title counts, so a rectangle that covers just the port boxes or scopes does not touch
// the filter.
bool ControlFlowFilterView::IntersectsRect(const wxRect& world)
{
    return m_pHeaderBox && m_pHeaderBox->IntersectsRect(world);
}

// Empty until the boxes exist.
wxRect ControlFlowFilterView::GetWorldBounds()
{
    if (!HasBoxes())
        return wxRect();
    wxRect bounds = m_pHeaderBox->GetWorldRect()
                        .Union(m_pLeftBox->GetWorldRect())
                        .Union(m_pRightBox->GetWorldRect())
                        .Union(m_pScopeBox->GetWorldRect());
    for (const std::unique_ptr<CtrlScopeView>& scope : m_pScopeBox->GetScopeViews())
        bounds.Union(scope->GetWorldRect());
    return bounds;
}

// Each move runs the full layout, including measuring the title. Before CreateBoxes only the
// position is stored, since UpdateLayout returns at once.
void ControlFlowFilterView::SetPosition(const wxPoint& world)
{
    BlueprintViewChild::SetPosition(world);
    if (m_pFilter)
        UpdateLayout(m_pFilter.get());
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
