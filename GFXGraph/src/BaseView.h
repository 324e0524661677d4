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

class BlueprintViewChild;

// The changes of any item view's position and of any box's position or size, on every canvas
// (the editor draws on one thread): counted, so that what is worked out from them (the bounds of
// the hit test, the paint and the port lookup) knows when it is stale, and with the views of the
// latest changes, so that only what those views reach need be worked out again. A box that comes
// or goes changes what a view holds: then no views are kept and everything is worked out again.
class ViewGeometry
{
public:
    // The one record of the editor's canvases.
    static ViewGeometry& Changes()
    {
        static ViewGeometry changes;
        return changes;
    }
    unsigned long GetCount() const { return m_ulCount; }
    // The position or size of the item view or of one of its boxes changed.
    void Moved(const BlueprintViewChild* view)
    {
        ++m_ulCount;
        if (m_Views.size() == kKept)
            Forget();
        else
            m_Views.push_back(view);
    }
    // A box came or went.
    void Reshaped()
    {
        ++m_ulCount;
        Forget();
    }
    // Appends the views of the changes after the given count (a view once per change of it, and
    // possibly views that have gone since) and returns true; false when they are not kept.
    bool ViewsChangedSince(unsigned long count, std::vector<const BlueprintViewChild*>& views) const
    {
        if (count < m_ulFirst || count > m_ulCount)
            return false;
        views.insert(views.end(), m_Views.begin() + static_cast<long>(count - m_ulFirst), m_Views.end());
        return true;
    }

private:
    // Past this many changes since the last box came or went, they are forgotten.
    static constexpr size_t kKept = 4096;
    void Forget()
    {
        m_Views.clear();
        m_ulFirst = m_ulCount;
    }
    // The views of the changes numbered m_ulFirst + 1 to m_ulCount, in order.
    std::vector<const BlueprintViewChild*> m_Views;
    unsigned long m_ulCount = 0;
    unsigned long m_ulFirst = 0;
};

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
