// Filter views: title and port boxes, their layout, drawing and clicks.
#include "GFXGraph/src/FilterView.h"

#include "DiveDedav/Filter.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "GFXGraph/src/FilterSourceFile.h"
#include "GFXGraph/src/HeaderBoxDrawing.h"
#include "GFXGraph/src/ViewStyle.h"
#include "Platform/OpenDocument.h"
#include "Platform/Utf8.h"

#include <wx/dc.h>

#include <algorithm>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// Lays out, draws and hit-tests a filter's title box and port box, and turns mouse input on them
// into controller calls. CreateBoxes must run first: until then layout, drawing and hit tests do
// nothing. Every full layout measures the port box before the title box, because the title's width
// depends on the port names. Added and removed ports arrive as notifications at the port box,
// which changes its port views and then has the owning view lay out both boxes again. Boxes are
// tested in world coordinates, while mouse events are converted first.
const wxColour MarkColour(230, 20, 20);
} // namespace

FilterViewHeaderBox::FilterViewHeaderBox(FilterView& owner)
    : RelativeBox(owner, 0, 0), m_pOwner(&owner), m_Memberships(*this)
{
}

void FilterViewHeaderBox::UpdateLayout(Ulvo::DiveDedav::Filter* filter)
{
    // Without a filter there is no name to measure, so the box keeps its size.
    if (!filter)
        return;
    const BlueprintView& canvas = m_pOwner->GetCanvas();
    // The parameter box shows every port of the filter and has just measured their names;
    // a port that is being removed has already lost its view.
    const FilterViewParameterBox* box = m_pOwner->GetParameterBox();
    const int widestPort = box ? box->GetWidestLabelWidth() : 0;
    const int nameWidth = canvas.MeasureText(filter->GetName()).x;
    // Port names can stand side by side, so the widest counts twice. With a widest port of 40 and
    // a name of 100 this gives max(80, 100) + 55 = 155.
    SetWidth(std::max(2 * widestPort, nameWidth) + 55);
    SetHeight(canvas.GetStyle().GetRowPitch());
}

void FilterViewHeaderBox::Draw(wxDC& dc, const ViewStyle& style) const
{
    DrawHeaderBox(dc, style, GetWorldRect(), m_pOwner->IsSelected(), style.m_FilterTitleTopColour,
                  style.m_FilterTitleBottomColour, m_pOwner->GetFilter()->GetName());
}

FilterViewParameterBox::FilterViewParameterBox(FilterView& owner, Ulvo::DiveDedav::Filter& filter)
    : BaseParameterBox(owner, &filter, ShowReceivingPorts | ShowSourcePorts | FitOwnerName),
      m_Owner(owner),
      m_Memberships(*this)
{
}

void FilterViewParameterBox::UpdateLayout(Ulvo::DiveDedav::Filter* /*filter*/)
{
    // The base received the filter at construction, so the argument is not needed.
    BaseParameterBox::UpdateLayout();
}

void FilterViewParameterBox::OnPortAdded(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle)
{
    // The new port's view must exist before the layout, or the boxes would be sized without it.
    AddPortView(handle);
    m_Owner.UpdateLayoutForAddedPort();
    m_Owner.GetCanvas().Refresh();
}

void FilterViewParameterBox::OnPortRemoved(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle)
{
    // The view goes first, so that the layout measures only the ports that remain and the boxes
    // can shrink.
    RemovePortView(handle);
    m_Owner.UpdateLayout(m_Owner.GetFilter().get());
    m_Owner.GetCanvas().Refresh();
}

FilterView::FilterView(BlueprintView& canvas, std::shared_ptr<Ulvo::DiveDedav::Filter> filter,
                       FilterController* controller)
    : BlueprintViewChild(canvas), m_pFilter(std::move(filter)), m_pController(controller), m_Memberships(*this)
{
}

FilterView::~FilterView() = default;

void FilterView::CreateBoxes()
{
    // Both boxes exist before anything joins the filter's observers, and the port views are made
    // before the first layout, which needs their names.
    m_pHeaderBox = std::make_unique<FilterViewHeaderBox>(*this);
    m_pParameterBox = std::make_unique<FilterViewParameterBox>(*this, *m_pFilter);
    m_Memberships.Join(*m_pFilter, m_pFilter);
    m_pHeaderBox->GetMemberships().Join(*m_pFilter, m_pFilter);
    m_pParameterBox->GetMemberships().Join(*m_pFilter, m_pFilter);
    m_pParameterBox->CreatePortViews();
    UpdateLayout(m_pFilter.get());
}

void FilterView::UpdateLayout(Ulvo::DiveDedav::Filter* filter)
{
    // SetPosition can come before CreateBoxes; there is nothing to lay out then.
    if (!m_pHeaderBox || !m_pParameterBox)
        return;
    // Must precede FitBoxes, whose title box reads the widest label measured here.
    m_pParameterBox->UpdateLayout(filter);
    FitBoxes(filter);
}

void FilterView::UpdateLayoutForAddedPort()
{
    if (!m_pHeaderBox || !m_pParameterBox)
        return;
    m_pParameterBox->UpdateLayoutForAddedPorts();
    FitBoxes(m_pFilter.get());
}

void FilterView::FitBoxes(Ulvo::DiveDedav::Filter* filter)
{
    m_pHeaderBox->UpdateLayout(filter);
    // The wider box decides: a title of 155 over a port box of 120 makes both 155.
    if (m_pParameterBox->GetFlags() & BaseParameterBox::FitOwnerName)
    {
        const int width = std::max(m_pHeaderBox->GetWidth(), m_pParameterBox->GetWidth());
        m_pHeaderBox->SetWidth(width);
        m_pParameterBox->SetWidth(width);
    }
    m_pHeaderBox->SetPosition(0, 0);
    // A title 20 high puts the port box at y = 0 + 20 + 5 = 25.
    m_pParameterBox->SetPosition(m_pHeaderBox->GetX(), m_pHeaderBox->GetY() + m_pHeaderBox->GetHeight() + 5);
}

void FilterView::OnLeftDown(wxMouseEvent& event)
{
    if (!m_pHeaderBox || !m_pParameterBox)
        return;
    const wxPoint world = GetCanvas().GetStyle().ToWorld(event.GetPosition());
    if (m_pHeaderBox->ContainsPoint(world))
    {
        // Selecting comes before the move starts, so that the pressed view is part of the
        // selection being moved.
        SelectOnPress(event);
        if (BlueprintController* controller = GetCanvas().GetController())
            controller->StartMoveItems(world);
    }
    else if (m_pParameterBox->ContainsPoint(world) && m_pController)
    {
        // A press in the port box that hits no port starts nothing.
        if (ReceivingPortView* receiving = m_pParameterBox->FindReceivingPortViewAt(world))
            m_pController->StartConnectFromReceivingPort(*receiving);
        else if (SourcePortView* source = m_pParameterBox->FindSourcePortViewAt(world))
            m_pController->StartConnectFromSourcePort(*source);
    }
}

void FilterView::OnEdgeDropped(DummyEdgeView& rubberBand)
{
    BlueprintController* controller = GetCanvas().GetController();
    const wxPoint end = rubberBand.GetFreeEnd();
    if (!controller || !m_pParameterBox || !m_pParameterBox->ContainsPoint(end))
        return;
    // The port under the free end completes the pair, and the rubber band supplies the opposite
    // one. The source port is passed first, whichever end the drag began at.
    if (ReceivingPortView* receiving = m_pParameterBox->FindReceivingPortViewAt(end))
        controller->ConnectPortViews(rubberBand.GetSourcePortView(), receiving);
    else if (SourcePortView* source = m_pParameterBox->FindSourcePortViewAt(end))
        controller->ConnectPortViews(source, rubberBand.GetDestinationPortView());
}

void FilterView::OnLeftDoubleClick(wxMouseEvent& /*event*/)
{
    if (m_pController)
        m_pController->ShowParameterPane();
}

void FilterView::OnRightDoubleClick(wxMouseEvent& /*event*/)
{
    BlueprintController* controller = GetCanvas().GetController();
    if (!controller)
        return;
    // The lookup throws for a type name without registration record, so it runs inside the guard.
    GuardEventHandler(&GetCanvas(), controller->GetLogger(), [&] {
        const std::string file = FindFilterSourceFile(controller->GetCore(), m_pFilter->GetTypeName());
        if (!file.empty())
            Ulvo::Platform::OpenDocument(Ulvo::Platform::WideFromPath(file));
    });
}

void FilterView::Draw(wxDC& dc, ViewStyle& style)
{
    if (!m_pHeaderBox || !m_pParameterBox)
        return;
    m_pHeaderBox->Draw(dc, style);
    m_pParameterBox->Draw(dc, style);
    if (m_bMarked)
    {
        // Drawn after the boxes so that the outline lies on top. Its width follows the zoom but
        // never drops below 1, even where 3 world units scale to 0.
        wxDCPenChanger pen(dc, wxPen(MarkColour, std::max(1, style.ToScreenLength(3)), wxPENSTYLE_SOLID));
        // Without a transparent brush the rectangle would be filled and hide the boxes.
        wxDCBrushChanger brush(dc, *wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(style.ToScreen(GetWorldBounds()));
    }
}

bool FilterView::HitTest(const wxPoint& world)
{
    // The boxes are tested one by one, so a point in the gap between them misses the view,
    // although GetWorldBounds covers it.
    return m_pHeaderBox && m_pParameterBox &&
           (m_pHeaderBox->ContainsPoint(world) || m_pParameterBox->ContainsPoint(world));
}

bool FilterView::IntersectsRect(const wxRect& world)
{
    return m_pHeaderBox && m_pParameterBox &&
           (m_pHeaderBox->IntersectsRect(world) || m_pParameterBox->IntersectsRect(world));
}

wxRect FilterView::GetWorldBounds()
{
    if (!m_pHeaderBox || !m_pParameterBox)
        return wxRect();
    // The union spans the gap as well, so the mark is one outline around both boxes.
    return m_pHeaderBox->GetWorldRect().Union(m_pParameterBox->GetWorldRect());
}

void FilterView::SetPosition(const wxPoint& world)
{
    // The position is stored first, so that the layout runs with the view already at its new
    // place.
    BlueprintViewChild::SetPosition(world);
    UpdateLayout(m_pFilter.get());
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
