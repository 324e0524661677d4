// An edge on the canvas: a curve from its source port's square to its destination port's,
// leaving and entering horizontally, with a circle at each end; also the rubber band of a
// connection being dragged.
#pragma once

#include "DiveDedav/EdgeObserver.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseView.h"
#include "GFXGraph/src/PortView.h"

#include <memory>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class Edge;
class Port;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;
class EdgeController;

// The control points are P0 (source end), P0 + (30, 0), P3 − (30, 0) and P3 (destination end);
// the curve points, the quadratic B-spline over them as piecewise cubic Bézier points, serve
// the hit test. The port views are looked up again before every use, so a view never
// follows a port view that has gone.
class EdgeView : public BlueprintViewChild, public Ulvo::DiveDedav::EdgeObserver
{
public:
    static constexpr int ControlPointCount = 4;
    static constexpr int CurvePointCount = 3 * ControlPointCount + 1;

    // A view without edge (a rubber band) or with one; the controller may be null.
    explicit EdgeView(BlueprintView& canvas, std::shared_ptr<Ulvo::DiveDedav::Edge> edge = nullptr,
                      EdgeController* controller = nullptr);
    ~EdgeView() override;

    // Finds the port views of the edge's ends and joins the edge's observers.
    void Attach();
    // Recomputes the control points from the ends.
    virtual void UpdatePoints();

    // A press selects the edge (Ctrl adds).
    void OnLeftDown(wxMouseEvent& event) override;
    void Draw(wxDC& dc, ViewStyle& style) override;
    bool HitTest(const wxPoint& world) override;
    // A rectangle selection never selects an edge; final, so that the rectangle's walk need not
    // visit the edge views.
    bool IntersectsRect(const wxRect& /*world*/) final { return false; }
    // A world rectangle that holds the whole curve: for ends on filters or control-flow filters
    // the views of both items widened by the curve's 30 to either side and the end squares' 5
    // (two hash lookups, where finding the port views searches the port-view maps); else the
    // control points' rectangle (UpdatePoints); empty when the edge has no ends.
    wxRect GetWorldBounds() override;
    // The two views whose position and boxes GetWorldBounds works the bounds out from: the
    // views of the edge's items, else the views that own its port views; null when the bounds
    // follow neither (the edge has no ends).
    std::pair<const BlueprintViewChild*, const BlueprintViewChild*> GetBoundsSources();

    const std::shared_ptr<Ulvo::DiveDedav::Edge>& GetEdge() const { return m_pEdge; }
    std::shared_ptr<void> GetItem() const override { return m_pEdge; }
    EdgeController* GetController() const { return m_pController; }
    ReceivingPortView* GetDestinationPortView() const { return m_pDestinationPortView; }
    void SetDestinationPortView(ReceivingPortView* view) { m_pDestinationPortView = view; }
    SourcePortView* GetSourcePortView() const { return m_pSourcePortView; }
    void SetSourcePortView(SourcePortView* view) { m_pSourcePortView = view; }
    const std::vector<wxPoint>& GetControlPoints() const { return m_ControlPoints; }
    const std::vector<wxPoint>& GetCurvePoints() const { return m_CurvePoints; }
    // Rebuilds the curve points from the control points.
    void UpdateCurvePoints();
    // Whether both ends have a point to draw from (an edge whose port views are missing has none).
    bool HasEnds() const { return m_bHasEnds; }

protected:
    // Sets the four control points from the two ends.
    void SetEnds(const wxPoint& source, const wxPoint& destination);

    std::shared_ptr<Ulvo::DiveDedav::Edge> m_pEdge;
    EdgeController* m_pController;
    ReceivingPortView* m_pDestinationPortView = nullptr;
    SourcePortView* m_pSourcePortView = nullptr;
    std::vector<wxPoint> m_ControlPoints;
    std::vector<wxPoint> m_CurvePoints;
    bool m_bHasEnds = false;

private:
    // The views of the edge's source and destination items; null where the controller has none.
    std::pair<BlueprintViewChild*, BlueprintViewChild*> FindItemViews() const;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::EdgeObserver> m_Memberships;
};

// The rubber band: one end at the port where the drag started, the other at the free end,
// which follows the mouse (world (0, 0) until the first motion).
class DummyEdgeView : public EdgeView
{
public:
    DummyEdgeView(BlueprintView& canvas, Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> source,
                  Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> destination);

    void UpdatePoints() override;

    const Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& GetSourceHandle() const { return m_Source; }
    const Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& GetDestinationHandle() const { return m_Destination; }
    const wxPoint& GetFreeEnd() const { return m_FreeEnd; }
    void SetFreeEnd(const wxPoint& world) { m_FreeEnd = world; }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_Source;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_Destination;
    wxPoint m_FreeEnd;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
