// The graph canvas: paints the blueprint's views, zooms and pans, and routes the mouse.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"
#include "GFXGraph/src/BaseView.h"
#include "GFXGraph/src/RunPace.h"
#include "GFXGraph/src/ViewStyle.h"

#include <wx/panel.h>
#include <wx/timer.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;
class Port;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;
class DummyEdgeView;
class MouseEventListener;

// The rectangle of a rectangle selection, in world units; width and height may be negative
// while the user drags up or left.
struct SelectionRectangle
{
    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    bool m_bActive = false;
};

// Every mouse event goes first to the mouse listeners, then to the view under the pointer,
// and only when no view is hit to the controller's background handlers. While the GUI is
// disabled nothing is painted but a notice and the mouse does nothing.
class BlueprintView : public wxPanel, public BaseView
{
public:
    BlueprintView(wxWindow* parent, const wxPoint& position, const wxSize& size);
    ~BlueprintView() override;

    // The canvas owns its controller; a new one replaces (and deletes) the previous one.
    void SetController(std::unique_ptr<BlueprintController> controller);
    BlueprintController* GetController() const { return m_pController; }
    void SetBlueprint(std::shared_ptr<Ulvo::DiveDedav::Blueprint> blueprint) { m_pBlueprint = std::move(blueprint); }
    const std::shared_ptr<Ulvo::DiveDedav::Blueprint>& GetBlueprint() const { return m_pBlueprint; }

    ViewStyle& GetStyle() { return m_Style; }
    const ViewStyle& GetStyle() const { return m_Style; }
    // Windows of their own that the canvas parents (the filter search popup) are no part of its
    // client area, so the canvas can still take the keyboard focus while one is open.
    bool IsClientAreaChild(const wxWindow* child) const override { return !child->IsTopLevel(); }
    // The graph pane's "Enable-GUI" switch; the caller refreshes.
    void SetGUIEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsGUIEnabled() const { return m_bEnabled; }

    void AddMouseListener(std::unique_ptr<MouseEventListener> listener);
    // Ends every gesture in progress as a loss of the mouse capture does; listeners that last
    // for the canvas's life stay. A listener whose own event is being handled ends itself.
    void EndGestures();
    const std::list<std::unique_ptr<MouseEventListener>>& GetMouseListeners() const { return m_MouseListeners; }

    // A new rubber band from the port (its source end for a source port, else its destination
    // end) in place of any earlier one. An empty handle throws "Null pointer exception in PortHandle".
    DummyEdgeView* StartRubberBand(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port);
    DummyEdgeView* GetRubberBand() const { return m_pRubberBand.get(); }
    void ClearRubberBand();
    SelectionRectangle& GetSelectionRectangle() { return m_SelectionRectangle; }

    // Of the scope boxes holding the point, the one whose top-left corner is nearest; else
    // the blueprint's global scope.
    Ulvo::DiveDedav::ScopeHandle FindScopeAt(const wxPoint& world) const;
    // FindScopeAt of each point, found together: the scope boxes are read once and ordered by
    // their left edges, so that each point tests only the runs of boxes that may hold it.
    std::vector<Ulvo::DiveDedav::ScopeHandle> FindScopesAt(const std::vector<wxPoint>& worlds) const;
    // Views of all filters, then of all control-flow filters, then of all edges, each group
    // in the order of the controller's map.
    std::vector<BlueprintViewChild*> GetAllItemViews() const;
    // What a rectangle selection over the world rectangle takes: the item views it meets, and
    // with keepSelected also those already selected; in no particular order.
    std::vector<BlueprintViewChild*> GetItemViewsForRectangle(const wxRect& world, bool keepSelected) const;
    std::vector<BlueprintViewChild*> GetSelectedItemViews() const;

    // Size of the text with the unscaled style font, measured on a client device context of
    // the canvas: world units. Each text is measured once per font: a graph repeats its type and
    // port names, and a measurement costs a device context and a text layout.
    wxSize MeasureText(const std::string& text) const;
    // Paints the graph on dc, which covers the canvas's client area: the item views whose
    // world bounds meet the world rectangle shown in the area (client pixels; the whole client
    // area when empty).
    void DrawGraph(wxDC& dc, const wxRect& area = wxRect());
    // The world rectangle the client area shows, widened by what a view may draw beyond its
    // bounds.
    wxRect GetVisibleWorldRect() const;
    // Repaints the client pixels that show the world rectangle and what a view draws beyond it;
    // nothing when they lie outside the client area.
    void RefreshWorldRect(const wxRect& world);
    // The world rectangle that holds every filter and control-flow filter view; empty for an
    // empty graph.
    wxRect GetGraphWorldBounds() const;
    // A graph that shows whole keeps the zoom and offset. Otherwise the zoom goes down as far as
    // the graph needs to fit (never up, and not below the wheel's smallest zoom unless it was
    // already), and the graph is centred; one that does not fit even so starts at the top left.
    // Only the view changes: no position of the graph, so nothing a save would write but the view.
    void BringGraphIntoView();
    // After a load: BringGraphIntoView from the view the file stored, at the first paint where the
    // canvas has room for the graph and again at every later size, until the user zooms or pans
    // (LeaveViewToUser). A graph loaded while the editor starts comes before the frame lays out its
    // panes, and a window manager may size the frame after that.
    void BringGraphIntoViewWhenShown();
    // Whether the graph loaded last waits for a canvas with room to bring it into view.
    bool WaitsToBringGraphIntoView() const { return m_bKeepGraphInView && m_FittedSize == wxSize(); }
    // The user zoomed or panned, or the graph went: a new size of the canvas keeps the view.
    void LeaveViewToUser() { m_bKeepGraphInView = false; }

    // The canvas's own handlers; they return at once while the GUI is disabled.
    void OnLeftDown(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;
    void OnLeftDoubleClick(wxMouseEvent& event) override;
    void OnRightDown(wxMouseEvent& event) override;
    void OnRightUp(wxMouseEvent& event) override;
    void OnRightDoubleClick(wxMouseEvent& event) override;
    void OnMouseWheel(wxMouseEvent& event) override;
    void OnSize(wxSizeEvent& event) override;
    // The grid.
    void Draw(wxDC& dc, ViewStyle& style) override;

    // Runs the graph at most once per frame of the display, in the first idle event of the
    // frame, when a run is due (BlueprintController::IsRunDue): a changed blueprint is validated
    // first (also while the run is stopped); enabled or not, the canvas runs it. Between runs a
    // timer asks for the idle event of the next frame; while there is nothing to run, or no run
    // is due, nothing asks for one.
    void OnIdle(wxIdleEvent& event);
    // Whether an idle event for the next run is asked for.
    bool WaitsForNextRun() const { return m_RunWake.IsRunning(); }
    // Asks for the idle event of the frame in which the next run may come (a run was made due).
    void AskForRun() { WakeForNextRun(); }
    // Hands the key to the controller's key table while the canvas is enabled.
    void OnKeyDown(wxKeyEvent& event);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    // Calls the listener operation on every listener in order, deleting those that finish.
    template <typename Event>
    void NotifyListeners(void (MouseEventListener::*operation)(Event&), Event& event);
    // Runs a handler's work; what it throws is logged and shown over the canvas.
    template <typename Work>
    void Guard(Work&& work);
    // The listeners, then the view under the pointer through toView, else the controller's
    // background handler; a null toView ends the event with the listeners.
    void Route(wxMouseEvent& event, void (MouseEventListener::*toListener)(wxMouseEvent&),
               void (BaseView::*toView)(wxMouseEvent&), void (BlueprintController::*toBackground)(wxMouseEvent&));
    // The view under the event's position, or null.
    BaseView* FindViewAt(const wxMouseEvent& event) const;
    void DrawSelectionRectangle(wxDC& dc) const;
    // The world rectangle shown in the client pixels of the area, widened like the visible one.
    wxRect WorldRectOf(const wxRect& area) const;
    // How far, in world units, a view may draw beyond its world bounds at the current zoom:
    // outline pens (3), the end circles of edges (5), a pixel of antialiasing and the
    // truncation of the conversion.
    int DrawingMargin() const { return 8 + static_cast<int>(2.0f / m_Style.m_fZoom) + 1; }
    // Asks for an idle event when the next run is due, unless one is asked for.
    void WakeForNextRun();
    // BringGraphIntoView from the stored view when the loaded graph waits for it and the canvas has
    // a size with room that it has not been brought into view at.
    void KeepGraphInView();
    // Whether a client area of the size leaves room inside the margins.
    static bool HasRoomForGraph(const wxSize& client);

    // Wakes the toolkit's idle events when it fires.
    class IdleWake : public wxTimer
    {
    public:
        void Notify() override;
    };

    BlueprintController* m_pController = nullptr;
    std::unique_ptr<BlueprintController> m_pOwnedController;
    std::shared_ptr<Ulvo::DiveDedav::Blueprint> m_pBlueprint;
    ViewStyle m_Style;
    SelectionRectangle m_SelectionRectangle;
    std::unique_ptr<DummyEdgeView> m_pRubberBand;
    std::list<std::unique_ptr<MouseEventListener>> m_MouseListeners;
    // The listener whose operation runs now; null outside NotifyListeners.
    MouseEventListener* m_pNotifiedListener = nullptr;
    // Set while EndGestures ends them.
    bool m_bEndingGestures = false;
    bool m_bAntialias = true;
    bool m_bEnabled = true;
    // Set by BringGraphIntoViewWhenShown until LeaveViewToUser; the view the file stored, the view
    // this canvas set last (a view set by other hands since is the user's), and the client size the
    // graph was last brought into view at (none yet: empty).
    bool m_bKeepGraphInView = false;
    float m_fStoredZoom = 1.0f;
    wxPoint m_StoredOffset;
    std::pair<float, wxPoint> m_KeptView;
    wxSize m_FittedSize;
    RunPace m_RunPace;
    IdleWake m_RunWake;
    // Set while the run rests (nothing to run), until the next run takes the display's rate.
    bool m_bRunRested = true;
    // The sizes MeasureText found, and the font they were measured with.
    mutable std::unordered_map<std::string, wxSize> m_TextSizes;
    mutable wxFont m_MeasuredFont;

    wxDECLARE_EVENT_TABLE();
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
