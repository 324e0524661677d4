// Edge views and the rubber band: control points, curve points, drawing and hit testing.
#include "GFXGraph/src/EdgeView.h"

#include "DiveDedav/Edge.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/EdgeController.h"
#include "GFXGraph/src/ViewStyle.h"

#include <wx/dc.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// Sums halved by arithmetic shift: rounding toward minus infinity.
wxPoint Midpoint(const wxPoint& a, const wxPoint& b)
{
    // The shift matters for negative world coordinates: a sum of -3 gives -2, where a division by
    // 2 would give -1.
    return wxPoint((a.x + b.x) >> 1, (a.y + b.y) >> 1);
}

// (m + 2p) ÷ 3 per coordinate, truncated toward zero.
wxPoint TwoThirdsToward(const wxPoint& m, const wxPoint& p)
{
    // For m.x = 10 and p.x = 20 this is 50 / 3, so 16.
    return wxPoint((m.x + 2 * p.x) / 3, (m.y + 2 * p.y) / 3);
}
} // namespace

EdgeView::EdgeView(BlueprintView& canvas, std::shared_ptr<Ulvo::DiveDedav::Edge> edge, EdgeController* controller)
    : BlueprintViewChild(canvas),
      m_pEdge(std::move(edge)),
      m_pController(controller),
      m_ControlPoints(ControlPointCount, wxPoint(0, 0)),
      m_Memberships(*this)
{
}

EdgeView::~EdgeView() = default;

void EdgeView::Attach()
{
    // A rubber band has no edge, so it joins no observer list.
    if (!m_pEdge)
        return;
    if (m_pController)
    {
        m_pSourcePortView = m_pController->GetSourcePortView();
        m_pDestinationPortView = m_pController->GetDestinationPortView();
    }
    m_Memberships.Join(*m_pEdge, m_pEdge);
}

void EdgeView::UpdatePoints()
{
    // Everything is cleared before the lookups, so that an early return leaves neither an old port
    // view nor ends that Draw or HitTest would use. One missing end is enough to leave the edge
    // without ends.
    m_pSourcePortView = nullptr;
    m_pDestinationPortView = nullptr;
    m_bHasEnds = false;
    const BlueprintController* controller = GetCanvas().GetController();
    if (!m_pEdge || !controller)
        return;
    const auto source = controller->GetSourcePortViews().find(m_pEdge->GetSource());
    const auto destination = controller->GetReceivingPortViews().find(m_pEdge->GetDestination());
    if (source == controller->GetSourcePortViews().end() ||
        destination == controller->GetReceivingPortViews().end())
        return;
    m_pSourcePortView = source->second;
    m_pDestinationPortView = destination->second;
    SetEnds(m_pSourcePortView->GetWorldCentre(), m_pDestinationPortView->GetWorldCentre());
}

// Ends (100, 50) and (200, 90) give inner points (130, 50) and (170, 90). The offsets keep their
// signs when the destination lies left of the source, so the curve then loops back.
void EdgeView::SetEnds(const wxPoint& source, const wxPoint& destination)
{
    m_ControlPoints.resize(ControlPointCount, wxPoint(0, 0));
    m_ControlPoints[0] = source;
    m_ControlPoints[3] = destination;
    m_ControlPoints[1] = wxPoint(source.x + 30, source.y);
    m_ControlPoints[2] = wxPoint(destination.x - 30, destination.y);
    m_bHasEnds = true;
}

// Each inner control point adds a cubic piece between the midpoints on either side of it, and a
// straight piece is added at both ends. Four control points give 4 + 2 * 3 + 3 = 13 curve points.
// With x values 0, 30, 70, 100 the midpoints are 15, 50, 85 and the first inner piece runs 15, 25,
// 36, 50.
void EdgeView::UpdateCurvePoints()
{
    const std::vector<wxPoint>& p = m_ControlPoints;
    const size_t n = p.size();
    m_CurvePoints.clear();
    if (n < 2)
        return;
    wxPoint previousMidpoint = Midpoint(p[0], p[1]);
    // Doubling the end and the midpoint makes the first cubic piece a straight line; the three
    // points pushed after the loop do the same for the last.
    m_CurvePoints = {p[0], p[0], previousMidpoint, previousMidpoint};
    for (size_t j = 2; j < n; ++j)
    {
        const wxPoint& previous = p[j - 1];
        const wxPoint midpoint = Midpoint(previous, p[j]);
        m_CurvePoints.push_back(TwoThirdsToward(previousMidpoint, previous));
        m_CurvePoints.push_back(TwoThirdsToward(midpoint, previous));
        m_CurvePoints.push_back(midpoint);
        previousMidpoint = midpoint;
    }
    const wxPoint last = m_CurvePoints.back();
    m_CurvePoints.push_back(last);
    m_CurvePoints.push_back(p[n - 1]);
    m_CurvePoints.push_back(p[n - 1]);
}

void EdgeView::OnLeftDown(wxMouseEvent& event)
{
    // Without a controller, as for a rubber band, a press neither selects nor moves anything.
    if (!m_pController)
        return;
    SelectOnPress(event);
    if (BlueprintController* controller = GetCanvas().GetController())
        controller->StartMoveItems(GetCanvas().GetStyle().ToWorld(event.GetPosition()));
}

void EdgeView::Draw(wxDC& dc, ViewStyle& style)
{
    // The ends are taken afresh at each drawing, so the curve follows ports that have moved.
    UpdatePoints();
    if (!m_bHasEnds)
        return;
    UpdateCurvePoints();
    wxPoint screen[ControlPointCount];
    for (int i = 0; i < ControlPointCount; ++i)
        screen[i] = style.ToScreen(m_ControlPoints[i]);

    // Width and radius scale with the zoom and are truncated: at 0.75 the pen is 1 wide and the
    // circles have radius 3. The changers put back the old pen and brush on return.
    wxDCPenChanger pen(dc, wxPen(IsSelected() ? style.m_SelectionColour : *wxBLACK,
                                 static_cast<int>(style.m_fZoom * 2.0f), wxPENSTYLE_SOLID));
    wxDCBrushChanger brush(dc, wxBrush(style.m_EdgeBrushColour, wxBRUSHSTYLE_SOLID));
    dc.DrawSpline(ControlPointCount, screen);
    // The circles are outlines only, so what lies under them stays visible.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int r = static_cast<int>(style.m_fZoom * 5.0f);
    dc.DrawEllipse(screen[0].x - r, screen[0].y - r, 2 * r, 2 * r);
    dc.DrawEllipse(screen[ControlPointCount - 1].x - r, screen[ControlPointCount - 1].y - r, 2 * r, 2 * r);
}

std::pair<BlueprintViewChild*, BlueprintViewChild*> EdgeView::FindItemViews() const
{
    const BlueprintController* controller = m_pEdge ? GetCanvas().GetController() : nullptr;
    if (!controller)
        return {nullptr, nullptr};
    return {controller->FindViewOfPortOwner(m_pEdge->GetSource().GetOwner()),
            controller->FindViewOfPortOwner(m_pEdge->GetDestination().GetOwner())};
}

wxRect EdgeView::GetWorldBounds()
{
    // Both item views are needed; with only one found, the bounds come from the control points.
    const auto items = FindItemViews();
    if (items.first && items.second)
        return items.first->GetWorldBounds().Union(items.second->GetWorldBounds()).Inflate(30, 5);
    UpdatePoints();
    if (!m_bHasEnds)
        return wxRect();
    wxPoint low = m_ControlPoints[0], high = m_ControlPoints[0];
    for (const wxPoint& point : m_ControlPoints)
    {
        low = wxPoint(std::min(low.x, point.x), std::min(low.y, point.y));
        high = wxPoint(std::max(high.x, point.x), std::max(high.y, point.y));
    }
    // This constructor counts both corners as inside, so a level edge still gets a height of 1 and
    // can be hit.
    return wxRect(low, high);
}

std::pair<const BlueprintViewChild*, const BlueprintViewChild*> EdgeView::GetBoundsSources()
{
    // Takes the same branches in the same order as GetWorldBounds; change the two together, or the
    // views named here stop matching the bounds.
    const auto items = FindItemViews();
    if (items.first && items.second)
        return items;
    UpdatePoints();
    // The port views are checked as well because a rubber band has ends even where no port view is
    // set.
    if (m_bHasEnds && m_pSourcePortView && m_pDestinationPortView)
        return {&m_pSourcePortView->GetOwningView(), &m_pDestinationPortView->GetOwningView()};
    return {nullptr, nullptr};
}

bool EdgeView::HitTest(const wxPoint& world)
{
    // A point away from the edge's items is decided without finding the port views.
    if (!GetWorldBounds().Contains(world))
        return false;
    UpdatePoints();
    if (!m_bHasEnds)
        return false;
    const wxPoint& first = m_ControlPoints.front();
    const wxPoint& last = m_ControlPoints.back();
    // Each square reaches right and down from its end: for (100, 50) it covers x 100 to 104 and y
    // 50 to 54. It is tested before the control points' box, which it may stick out of.
    if (wxRect(first.x, first.y, 5, 5).Contains(world) || wxRect(last.x, last.y, 5, 5).Contains(world))
        return true;

    int left = first.x, right = first.x, top = first.y, bottom = first.y;
    for (const wxPoint& point : m_ControlPoints)
    {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
    }
    // The curve stays within the box of its control points, so a point outside cannot be on it.
    // The limits themselves count as inside, which a level edge needs.
    if (world.x < left || world.x > right || world.y < top || world.y > bottom)
        return false;
    // The curve only for points near it: a miss far away costs no curve.
    UpdateCurvePoints();

    const float px = static_cast<float>(world.x), py = static_cast<float>(world.y);
    // Walks the straight lines between neighbouring curve points. Writing i + 1 on the left keeps
    // an empty list from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < m_CurvePoints.size(); ++i)
    {
        const float sx = static_cast<float>(m_CurvePoints[i].x), sy = static_cast<float>(m_CurvePoints[i].y);
        const float ex = static_cast<float>(m_CurvePoints[i + 1].x), ey = static_cast<float>(m_CurvePoints[i + 1].y);
        // Only points that project onto the segment.
        if ((ex - sx) * (px - sx) + (ey - sy) * (py - sy) < 0.0f ||
            (sx - ex) * (px - ex) + (sy - ey) * (py - ey) < 0.0f)
            continue;
        const float lengthSquared = (sx - ex) * (sx - ex) + (sy - ey) * (sy - ey);
        // The doubled curve points make segments of length zero, which pass the projection test
        // and would divide by zero below. They are hit only by a point at the same place.
        if (lengthSquared < 100.0f * FLT_MIN)
        {
            if ((px - ex) * (px - ex) + (py - ey) * (py - ey) < 0.1f)
                return true;
        }
        else if (std::fabs((ex - sx) * (py - sy) - (ey - sy) * (px - sx)) / lengthSquared < 0.1f)
            return true;
    }
    return false;
}

// The base gets neither edge nor controller, so the lookups by edge find nothing and the bounds
// come from the control points.
DummyEdgeView::DummyEdgeView(BlueprintView& canvas, Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> source,
                             Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> destination)
    : EdgeView(canvas), m_Source(source), m_Destination(destination), m_FreeEnd(0, 0)
{
}

void DummyEdgeView::UpdatePoints()
{
    // An end with a port view set stays at that port's centre and the other takes the free end.
    // This always sets ends, so the band is drawn even before it has a target.
    SetEnds(m_pSourcePortView ? m_pSourcePortView->GetWorldCentre() : m_FreeEnd,
            m_pDestinationPortView ? m_pDestinationPortView->GetWorldCentre() : m_FreeEnd);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
