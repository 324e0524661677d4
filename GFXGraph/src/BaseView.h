// The interface of everything drawn on the graph canvas, and the base of the item views.
#pragma once

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <deque>
#include <memory>
#include <vector>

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

// Asks the processor for the first two cache lines of the view ahead of its use. A walk over
// many views (the selection command) finds each view out of the caches in a large graph; asked
// for some views ahead, the loads overlap instead of following one another.
inline void PrefetchView(const BaseView* view)
{
    __builtin_prefetch(view);
    __builtin_prefetch(reinterpret_cast<const char*>(view) + 64);
}
// How many views ahead such a walk asks.
constexpr size_t kViewPrefetchDistance = 16;

// The selected flags of a canvas's item views, kept side by side: a walk over the selection of
// many views (a selection's undo) touches a few cache lines instead of every view. A flag keeps
// its address while it is taken; a returned one goes to the next view that takes one.
class SelectedFlags
{
public:
    // A flag that is false.
    bool* Take();
    void Return(bool* flag);

private:
    std::deque<bool> m_Flags;
    std::vector<bool*> m_Returned;
};

// Counts the changes of any item view's position and of any box's position or size, on every
// canvas (the editor draws on one thread), so that what is worked out from them (the hit test's
// bounds) knows when it is stale.
inline unsigned long& ViewGeometryChanges()
{
    static unsigned long changes = 0;
    return changes;
}

// A view of one blueprint item on the canvas: a world position (its top-left corner) and a
// selected flag, which lives in the canvas's flags. The canvas outlives its views.
class BlueprintViewChild : public BaseView
{
public:
    explicit BlueprintViewChild(BlueprintView& canvas);
    ~BlueprintViewChild() override;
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
    bool IsSelected() const { return *m_pSelected; }
    void SetSelected(bool selected) { *m_pSelected = selected; }
    // Where the selected flag lives, valid as long as the view.
    bool* GetSelectedFlag() const { return m_pSelected; }
    BlueprintView& GetCanvas() const { return *m_pCanvas; }

protected:
    // A left press on the view's title or on an edge: every other view is deselected unless
    // Ctrl is down, and this view is selected (Ctrl adds, it never removes).
    void SelectOnPress(const wxMouseEvent& event);

    BlueprintView* m_pCanvas;
    bool* m_pSelected;

private:
    int m_iX = 0;
    int m_iY = 0;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
