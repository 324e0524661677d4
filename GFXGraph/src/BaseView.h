// The interface of everything drawn on the graph canvas, and the base of the item views.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <memory>

class wxDC;

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintView;
class DummyEdgeView;
struct ViewStyle;

// Mouse points of OnMouseMove, HitTest and IntersectsRect are in world coordinates; the
// other handlers get the toolkit's event with its window position.
class BaseView
{
public:
    virtual ~BaseView();
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    virtual void OnLeftDoubleClick(wxMouseEvent& event);
    virtual void OnRightDown(wxMouseEvent& event);
    virtual void OnRightUp(wxMouseEvent& event);
    virtual void OnRightDoubleClick(wxMouseEvent& event);
    virtual void OnMouseMove(const wxPoint& world);
    virtual void OnMouseWheel(wxMouseEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void Draw(wxDC& dc, ViewStyle& style);
    virtual bool HitTest(const wxPoint& world);
    virtual bool IntersectsRect(const wxRect& world);
    // A dragged connection was released over this view.
    virtual void OnEdgeDropped(DummyEdgeView& rubberBand);
};

// A view of one blueprint item on the canvas: a world position (its top-left corner) and a
// selected flag. The canvas outlives its views.
class BlueprintViewChild : public BaseView
{
public:
    explicit BlueprintViewChild(BlueprintView& canvas) : m_pCanvas(&canvas) {}
    BlueprintViewChild(const BlueprintViewChild&) = delete;
    BlueprintViewChild& operator=(const BlueprintViewChild&) = delete;
    virtual void SetPosition(const wxPoint& world);
    // The world rectangle that holds everything the view draws but its outlines; empty here.
    virtual wxRect GetWorldBounds() { return wxRect(); }
    // The model item the view shows (filter, control-flow filter or edge); null here.
    virtual std::shared_ptr<void> GetItem() const { return nullptr; }

    int GetX() const { return m_iX; }
    int GetY() const { return m_iY; }
    wxPoint GetPosition() const { return wxPoint(m_iX, m_iY); }
    bool IsSelected() const { return m_bSelected; }
    void SetSelected(bool selected) { m_bSelected = selected; }
    BlueprintView& GetCanvas() const { return *m_pCanvas; }
    // The view's position or the position, size or presence of one of its boxes changed: the
    // canvas's controller counts it (BlueprintController::GetGeometryEpoch).
    void GeometryChanged() const;

protected:
    // A left press on the view's title or on an edge: every other view is deselected unless
    // Ctrl is down, and this view is selected (Ctrl adds, it never removes).
    void SelectOnPress(const wxMouseEvent& event);

    BlueprintView* m_pCanvas;

private:
    int m_iX = 0;
    int m_iY = 0;
    bool m_bSelected = false;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
