// The graph canvas: painting in a fixed order, the grid, and routing of the mouse.
#include "GFXGraph/src/BlueprintView.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/Port.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "GFXGraph/src/MouseEventListener.h"
#include "GFXGraph/src/RelativeBox.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
using Ulvo::DiveDedav::ScopeHandle;

wxBEGIN_EVENT_TABLE(BlueprintView, wxPanel)
    EVT_PAINT(BlueprintView::OnPaint)
    EVT_SIZE(BlueprintView::OnSize)
    EVT_IDLE(BlueprintView::OnIdle)
    EVT_LEFT_DOWN(BlueprintView::OnLeftDown)
    EVT_LEFT_UP(BlueprintView::OnLeftUp)
    EVT_LEFT_DCLICK(BlueprintView::OnLeftDoubleClick)
    EVT_RIGHT_DOWN(BlueprintView::OnRightDown)
    EVT_RIGHT_UP(BlueprintView::OnRightUp)
    EVT_RIGHT_DCLICK(BlueprintView::OnRightDoubleClick)
    EVT_MOUSEWHEEL(BlueprintView::OnMouseWheel)
    EVT_MOTION(BlueprintView::OnMotion)
    EVT_MOUSE_CAPTURE_LOST(BlueprintView::OnMouseCaptureLost)
    EVT_KEY_DOWN(BlueprintView::OnKeyDown)
wxEND_EVENT_TABLE()

BlueprintView::BlueprintView(wxWindow* parent, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, wxID_ANY, position, size, wxCLIP_CHILDREN | wxCLIP_SIBLINGS | wxTAB_TRAVERSAL, "panel")
{
    // The canvas paints every pixel itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

BlueprintView::~BlueprintView()
{
    // A gesture still holding the mouse when the canvas goes must not leave the capture behind.
    if (HasCapture())
        ReleaseMouse();
    m_pRubberBand.reset();
    m_MouseListeners.clear();
    // The views reach the controller through the canvas while they are deleted.
    m_pOwnedController.reset();
    m_pController = nullptr;
}

void BlueprintView::SetController(std::unique_ptr<BlueprintController> controller)
{
    m_pOwnedController.reset();
    m_pOwnedController = std::move(controller);
    m_pController = m_pOwnedController.get();
}

void BlueprintView::AddMouseListener(std::unique_ptr<MouseEventListener> listener)
{
    if (listener)
        m_MouseListeners.push_back(std::move(listener));
}

DummyEdgeView* BlueprintView::StartRubberBand(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port)
{
    if (port.IsEmpty())
        Ulvo::DiveDedav::ThrowNullPortHandle();
    const Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> none;
    const bool isSource = (*port).IsSourcePort();
    m_pRubberBand = std::make_unique<DummyEdgeView>(*this, isSource ? port : none, isSource ? none : port);
    return m_pRubberBand.get();
}

void BlueprintView::ClearRubberBand()
{
    m_pRubberBand.reset();
}

ScopeHandle BlueprintView::FindScopeAt(const wxPoint& world) const
{
    BlueprintController::ScopeFinder::Nearest nearest;
    nearest.found = m_pBlueprint ? m_pBlueprint->GetGlobalScope() : ScopeHandle();
    if (!m_pController)
        return nearest.found;
    for (const auto& entry : m_pController->GetScopeMap())
        if (entry.second)
            nearest.Consider(entry.second->GetWorldRect(), entry.first, world);
    return nearest.found;
}

std::vector<ScopeHandle> BlueprintView::FindScopesAt(const std::vector<wxPoint>& worlds) const
{
    const ScopeHandle global = m_pBlueprint ? m_pBlueprint->GetGlobalScope() : ScopeHandle();
    if (!m_pController)
        return std::vector<ScopeHandle>(worlds.size(), global);
    const BlueprintController::ScopeFinder finder(m_pController->GetScopeMap(), global);
    std::vector<ScopeHandle> scopes;
    scopes.reserve(worlds.size());
    for (const wxPoint& world : worlds)
        scopes.push_back(finder.Find(world));
    return scopes;
}

std::vector<BlueprintViewChild*> BlueprintView::GetAllItemViews() const
{
    std::vector<BlueprintViewChild*> views;
    if (!m_pController)
        return views;
    views.reserve(m_pController->GetFilterMap().size() + m_pController->GetControlFlowFilterMap().size() +
                  m_pController->GetEdgeMap().size());
    for (const auto& entry : m_pController->GetFilterMap())
        views.push_back(entry.second.first.get());
    for (const auto& entry : m_pController->GetControlFlowFilterMap())
        views.push_back(entry.second.first.get());
    for (const auto& entry : m_pController->GetEdgeMap())
        views.push_back(entry.second.first.get());
    return views;
}

std::vector<BlueprintViewChild*> BlueprintView::GetItemViewsForRectangle(const wxRect& world, bool keepSelected) const
{
    std::vector<BlueprintViewChild*> taken;
    if (!m_pController)
        return taken;
    // The controller's lists and their bounds, not its maps: the walk follows arrays. A view whose
    // bounds miss the rectangle does not meet it; a filter view whose bounds lie inside it does,
    // for its two boxes make up its bounds; any other view is asked.
    const BlueprintController::ViewBounds& bounds = m_pController->GetViewBounds();
    const BlueprintController::ItemViewList& filters = m_pController->GetFilterViewList();
    const BlueprintController::ItemViewList& controlFlowFilters = m_pController->GetControlFlowFilterViewList();
    const BlueprintController::ItemViewList& edges = m_pController->GetEdgeViewList();
    taken.reserve(filters.size() + controlFlowFilters.size() + (keepSelected ? edges.size() : 0));
    const auto walk = [&](const BlueprintController::ItemViewList& views, const BlueprintController::ListBounds& boxes,
                          bool boundsInsideMeet) {
        for (size_t block = 0; block < boxes.m_Blocks.size(); ++block)
        {
            // A run whose common bounds miss the rectangle has nothing it takes, but a kept selection.
            const bool blockMeets = RectsMeet(boxes.m_Blocks[block], world);
            if (!blockMeets && !keepSelected)
                continue;
            const size_t end = BlueprintController::ListBounds::BlockEnd(block, views.size());
            for (size_t i = BlueprintController::ListBounds::BlockBegin(block); i < end; ++i)
            {
                BlueprintViewChild* view = views[i].m_pView;
                const wxRect& box = boxes.m_Slots[i];
                const bool meets = blockMeets && RectsMeet(box, world) &&
                                   ((boundsInsideMeet && RectHolds(world, box)) || view->IntersectsRect(world));
                if (meets || (keepSelected && view->IsSelected()))
                    taken.push_back(view);
            }
        }
    };
    walk(filters, bounds.m_Filters, true);
    walk(controlFlowFilters, bounds.m_ControlFlowFilters, false);
    // An edge view never intersects a rectangle, so only a kept selection visits the edges.
    if (keepSelected)
        for (const BlueprintController::ItemView& entry : edges)
            if (entry.m_pView->IsSelected())
                taken.push_back(entry.m_pView);
    return taken;
}

std::vector<BlueprintViewChild*> BlueprintView::GetSelectedItemViews() const
{
    std::vector<BlueprintViewChild*> selected;
    if (!m_pController)
        return selected;
    // The lists, not the maps: the walk follows arrays. Each kind's selected views come in the
    // order of its map, by the item's address, as GetAllItemViews gives them.
    std::vector<BlueprintController::ItemView> chosen;
    for (const BlueprintController::ItemViewList* list :
         {&m_pController->GetFilterViewList(), &m_pController->GetControlFlowFilterViewList(),
          &m_pController->GetEdgeViewList()})
    {
        chosen.clear();
        for (const BlueprintController::ItemView& entry : *list)
            if (entry.m_pView->IsSelected())
                chosen.push_back(entry);
        BlueprintController::ItemView::SortInMapOrder(chosen);
        for (const BlueprintController::ItemView& entry : chosen)
            selected.push_back(entry.m_pView);
    }
    return selected;
}

wxSize BlueprintView::MeasureText(const std::string& text) const
{
    if (!(m_MeasuredFont == m_Style.m_Font))
    {
        m_TextSizes.clear();
        m_MeasuredFont = m_Style.m_Font;
    }
    const auto known = m_TextSizes.find(text);
    if (known != m_TextSizes.end())
        return known->second;
    wxClientDC dc(const_cast<BlueprintView*>(this));
    dc.SetFont(m_Style.m_Font);
    const wxSize size = dc.GetTextExtent(WxStringFromUtf8(text));
    m_TextSizes.emplace(text, size);
    return size;
}

void BlueprintView::OnPaint(wxPaintEvent& /*event*/)
{
    KeepGraphInView();
    if (!m_bEnabled)
    {
        wxPaintDC dc(this);
        dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
        dc.DrawText("Graph Painting Disabled", 5, 5);
        return;
    }
    wxBufferedPaintDC buffered(this);
    // The toolkit clips the paint to the damaged area; only the views that reach it are drawn.
    const wxRect damaged = GetUpdateRegion().GetBox();
    try
    {
        if (m_bAntialias)
        {
            wxGCDC dc(buffered);
            DrawGraph(dc, damaged);
        }
        else
            DrawGraph(buffered, damaged);
    }
    catch (const std::exception& exception)
    {
        // Painting is no user action: the failure is logged, not shown.
        if (m_pController && m_pController->GetLogger())
            m_pController->GetLogger()->LogError(exception.what());
    }
}

void BlueprintView::DrawGraph(wxDC& dc, const wxRect& area)
{
    wxDCPenChanger pen(dc, dc.GetPen());
    wxDCBrushChanger brush(dc, dc.GetBrush());
    const wxSize size = GetClientSize();

    dc.SetBrush(wxBrush(m_Style.m_BackgroundColour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x + 1, size.y + 1);
    Draw(dc, m_Style);

    wxFont font(m_Style.m_Font);
    m_Style.m_iScaledFontSize = static_cast<int>(m_Style.m_iBaseFontSize * m_Style.m_fZoom);
    font.SetPointSize(m_Style.m_iScaledFontSize);
    m_Style.m_bAntialias = m_bAntialias;
    dc.SetFont(font);

    if (m_pController)
    {
        // Only what the painted area shows is drawn, so that a paint costs what is on screen.
        const wxRect visible = area.IsEmpty() ? GetVisibleWorldRect() : WorldRectOf(area);
        // The kept bounds of the views, so that the runs of views away from it are passed over.
        const BlueprintController::ViewBounds& bounds = m_pController->GetViewBounds();
        std::vector<BlueprintController::ItemView> shown;
        const auto drawVisible = [&](const BlueprintController::ItemViewList& views,
                                     const BlueprintController::ListBounds& boxes) {
            shown.clear();
            boxes.VisitSlots([&visible](const wxRect& box) { return RectsMeet(box, visible); },
                             [&](size_t i) {
                                 shown.push_back(views[i]);
                                 return false;
                             });
            BlueprintController::ItemView::SortInMapOrder(shown);
            for (const BlueprintController::ItemView& entry : shown)
                entry.m_pView->Draw(dc, m_Style);
        };
        drawVisible(m_pController->GetControlFlowFilterViewList(), bounds.m_ControlFlowFilters);
        drawVisible(m_pController->GetFilterViewList(), bounds.m_Filters);
        drawVisible(m_pController->GetEdgeViewList(), bounds.m_Edges);
        for (const std::unique_ptr<BaseView>& view : m_pController->GetExtraViews())
            view->Draw(dc, m_Style);
    }
    if (m_pRubberBand)
        m_pRubberBand->Draw(dc, m_Style);
    if (m_SelectionRectangle.m_bActive)
        DrawSelectionRectangle(dc);
}

wxRect BlueprintView::GetGraphWorldBounds() const
{
    wxRect bounds;
    if (!m_pController)
        return bounds;
    for (const BlueprintController::ItemViewList* views :
         {&m_pController->GetFilterViewList(), &m_pController->GetControlFlowFilterViewList()})
        for (const BlueprintController::ItemView& entry : *views)
        {
            const wxRect box = entry.m_pView->GetWorldBounds();
            if (!box.IsEmpty())
                bounds = bounds.IsEmpty() ? box : bounds.Union(box);
        }
    return bounds;
}

namespace
{
// Screen pixels kept free around a graph brought into view.
constexpr int kGraphViewMargin = 10;

// The screen span of the world span [start, start + length) as the canvas converts it, in 64 bits:
// a graph far out gives offsets beyond an int.
std::pair<std::int64_t, std::int64_t> ScreenSpan(int start, int length, float zoom, std::int64_t offset)
{
    return {static_cast<std::int64_t>(start * zoom) + offset,
            static_cast<std::int64_t>((static_cast<std::int64_t>(start) + length) * zoom) + offset};
}

// The offset that centres the world span in a client extent at the zoom, or puts its start at the
// margin when it does not fit; clamped to an int.
int OffsetShowing(int start, int length, float zoom, int client)
{
    const std::pair<std::int64_t, std::int64_t> span = ScreenSpan(start, length, zoom, 0);
    const std::int64_t extent = span.second - span.first;
    const std::int64_t offset =
        extent <= client - 2 * kGraphViewMargin ? (client - extent) / 2 - span.first : kGraphViewMargin - span.first;
    return static_cast<int>(std::clamp<std::int64_t>(offset, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}
} // namespace

bool BlueprintView::HasRoomForGraph(const wxSize& client)
{
    return client.x > 2 * kGraphViewMargin && client.y > 2 * kGraphViewMargin;
}

void BlueprintView::BringGraphIntoView()
{
    const wxSize client = GetClientSize();
    const wxRect graph = GetGraphWorldBounds();
    if (graph.IsEmpty() || !HasRoomForGraph(client))
        return;
    const float zoom = m_Style.m_fZoom;
    const auto across = ScreenSpan(graph.x, graph.width, zoom, m_Style.m_iOffsetX);
    const auto down = ScreenSpan(graph.y, graph.height, zoom, m_Style.m_iOffsetY);
    if (across.first >= 0 && across.second <= client.x && down.first >= 0 && down.second <= client.y)
        return;
    const float fit = std::min(float(client.x - 2 * kGraphViewMargin) / float(graph.width),
                               float(client.y - 2 * kGraphViewMargin) / float(graph.height));
    const float smallest = m_pController ? m_pController->GetMinZoom() : fit;
    m_Style.m_fZoom = std::max(std::min(zoom, fit), std::min(zoom, smallest));
    m_Style.m_iOffsetX = OffsetShowing(graph.x, graph.width, m_Style.m_fZoom, client.x);
    m_Style.m_iOffsetY = OffsetShowing(graph.y, graph.height, m_Style.m_fZoom, client.y);
    Refresh();
}

void BlueprintView::BringGraphIntoViewWhenShown()
{
    m_bKeepGraphInView = true;
    m_fStoredZoom = m_Style.m_fZoom;
    m_StoredOffset = wxPoint(m_Style.m_iOffsetX, m_Style.m_iOffsetY);
    m_KeptView = {m_fStoredZoom, m_StoredOffset};
    m_FittedSize = wxSize();
    Refresh();
}

void BlueprintView::KeepGraphInView()
{
    const wxSize client = GetClientSize();
    if (!m_bKeepGraphInView || client == m_FittedSize || !HasRoomForGraph(client))
        return;
    // A view that another hand set since (a zoom or pan, whatever made it) stays.
    if (m_Style.m_fZoom != m_KeptView.first || wxPoint(m_Style.m_iOffsetX, m_Style.m_iOffsetY) != m_KeptView.second)
    {
        LeaveViewToUser();
        return;
    }
    m_FittedSize = client;
    m_Style.m_fZoom = m_fStoredZoom;
    m_Style.m_iOffsetX = m_StoredOffset.x;
    m_Style.m_iOffsetY = m_StoredOffset.y;
    BringGraphIntoView();
    m_KeptView = {m_Style.m_fZoom, wxPoint(m_Style.m_iOffsetX, m_Style.m_iOffsetY)};
}

wxRect BlueprintView::GetVisibleWorldRect() const
{
    return WorldRectOf(wxRect(wxPoint(0, 0), GetClientSize()));
}

wxRect BlueprintView::WorldRectOf(const wxRect& area) const
{
    wxRect shown(m_Style.ToWorld(area.GetTopLeft()), m_Style.ToWorld(area.GetTopLeft() + area.GetSize()));
    return shown.Inflate(DrawingMargin());
}

void BlueprintView::RefreshWorldRect(const wxRect& world)
{
    wxRect screen = m_Style.ToScreen(wxRect(world).Inflate(DrawingMargin()));
    // The conversion truncates both the corner and the size: one pixel more each way.
    screen.Inflate(1);
    screen.Intersect(wxRect(wxPoint(0, 0), GetClientSize()));
    if (!screen.IsEmpty())
        RefreshRect(screen, false);
}

void BlueprintView::Draw(wxDC& dc, ViewStyle& style)
{
    dc.SetPen(wxPen(style.m_GridColour, 1, wxPENSTYLE_SOLID));
    const wxSize size = GetClientSize();
    int spacing = static_cast<int>(static_cast<int>(style.m_fGridSpacing) * style.m_fZoom);
    if (spacing < 1)
        spacing = 1;
    // With offset 0 the first line is at the spacing, not at 0.
    const auto first = [spacing](int offset) {
        return offset > 0 ? offset % spacing : spacing - (-offset) % spacing;
    };
    for (int x = first(style.m_iOffsetX); x < size.x; x += spacing)
        dc.DrawLine(x, 0, x, size.y);
    for (int y = first(style.m_iOffsetY); y < size.y; y += spacing)
        dc.DrawLine(0, y, size.x, y);
}

void BlueprintView::DrawSelectionRectangle(wxDC& dc) const
{
    const SelectionRectangle& r = m_SelectionRectangle;
    int x = m_Style.ToScreenX(r.m_iX), y = m_Style.ToScreenY(r.m_iY);
    int width = m_Style.ToScreenLength(r.m_iWidth), height = m_Style.ToScreenLength(r.m_iHeight);
    dc.SetBrush(wxBrush(wxColour(0, 0, 128, 80), wxBRUSHSTYLE_SOLID));
    if (m_bAntialias)
    {
        dc.SetPen(wxPen(wxColour(0, 0, 0, 128), 2, wxPENSTYLE_SHORT_DASH));
        const auto flip = [](int& start, int& extent) {
            if (extent >= 0)
                return;
            if (extent < -2)
                start += extent + 1;
            extent = -extent;
        };
        flip(x, width);
        flip(y, height);
    }
    else
        dc.SetPen(wxPen(wxColour(255, 255, 255), 2, wxPENSTYLE_SHORT_DASH));
    dc.DrawRectangle(x, y, width, height);
}

template <typename Event>
void BlueprintView::NotifyListeners(void (MouseEventListener::*operation)(Event&), Event& event)
{
    // Listeners added meanwhile see the next event, not this one; a listener that an edit ended
    // meanwhile sees none.
    MouseEventListener* const outer = m_pNotifiedListener;
    size_t remaining = m_MouseListeners.size();
    for (auto it = m_MouseListeners.begin(); remaining > 0 && it != m_MouseListeners.end(); --remaining)
    {
        if (!(*it)->IsFinished())
        {
            m_pNotifiedListener = it->get();
            ((**it).*operation)(event);
            m_pNotifiedListener = outer;
        }
        if ((*it)->IsFinished() && it->get() != outer)
            it = m_MouseListeners.erase(it);
        else
            ++it;
    }
}

void BlueprintView::EndGestures()
{
    // A gesture that ends makes its command, whose run ends the gestures again: the walk below
    // is already doing that.
    if (m_bEndingGestures)
        return;
    struct Ending
    {
        bool& m_bFlag;
        ~Ending() { m_bFlag = false; }
    } ending{m_bEndingGestures = true};
    wxMouseCaptureLostEvent lost(GetId());
    lost.SetEventObject(this);
    for (const std::unique_ptr<MouseEventListener>& listener : m_MouseListeners)
        if (listener.get() != m_pNotifiedListener && !listener->IsFinished())
            listener->OnMouseCaptureLost(lost);
    // While a listener runs, the loop that called it deletes the finished ones.
    if (!m_pNotifiedListener)
        m_MouseListeners.remove_if([](const std::unique_ptr<MouseEventListener>& listener) { return listener->IsFinished(); });
    Refresh();
}

BaseView* BlueprintView::FindViewAt(const wxMouseEvent& event) const
{
    return m_pController ? m_pController->FindItemViewAt(m_Style.ToWorld(event.GetPosition())) : nullptr;
}

template <typename Work>
void BlueprintView::Guard(Work&& work)
{
    GuardEventHandler(this, m_pController ? m_pController->GetLogger() : nullptr, std::forward<Work>(work));
}

void BlueprintView::Route(wxMouseEvent& event, void (MouseEventListener::*toListener)(wxMouseEvent&),
                          void (BaseView::*toView)(wxMouseEvent&),
                          void (BlueprintController::*toBackground)(wxMouseEvent&))
{
    Guard([&] {
        NotifyListeners(toListener, event);
        if (!toView)
            return;
        if (BaseView* view = FindViewAt(event))
            (view->*toView)(event);
        else if (toBackground && m_pController)
            (m_pController->*toBackground)(event);
    });
}

void BlueprintView::OnLeftDown(wxMouseEvent& event)
{
    if (!m_bEnabled)
        return;
    SetFocus();
    Route(event, &MouseEventListener::OnLeftDown, &BaseView::OnLeftDown, &BlueprintController::OnBackgroundLeftDown);
    Refresh();
}

void BlueprintView::OnLeftUp(wxMouseEvent& event)
{
    if (!m_bEnabled)
        return;
    // Left-up is never hit-tested: it ends the listeners' gestures.
    Route(event, &MouseEventListener::OnLeftUp, nullptr, nullptr);
    Refresh();
}

void BlueprintView::OnLeftDoubleClick(wxMouseEvent& event)
{
    if (m_bEnabled)
        Route(event, &MouseEventListener::OnLeftDoubleClick, &BaseView::OnLeftDoubleClick, nullptr);
}

void BlueprintView::OnRightDown(wxMouseEvent& event)
{
    if (!m_bEnabled)
        return;
    SetFocus();
    Route(event, &MouseEventListener::OnRightDown, &BaseView::OnRightDown, &BlueprintController::OnBackgroundRightDown);
}

void BlueprintView::OnRightUp(wxMouseEvent& event)
{
    if (m_bEnabled)
        Route(event, &MouseEventListener::OnRightUp, &BaseView::OnRightUp, &BlueprintController::OnBackgroundRightUp);
}

void BlueprintView::OnRightDoubleClick(wxMouseEvent& event)
{
    if (m_bEnabled)
        Route(event, &MouseEventListener::OnRightDoubleClick, &BaseView::OnRightDoubleClick, nullptr);
}

void BlueprintView::OnMotion(wxMouseEvent& event)
{
    if (!m_bEnabled)
        return;
    // A motion without a gesture in progress only changes the cursor or the tooltip, which
    // the toolkit shows without a paint of the canvas.
    bool redraw = false;
    for (const std::unique_ptr<MouseEventListener>& listener : m_MouseListeners)
        redraw = redraw || listener->RedrawsOnMotion();
    Guard([&] {
        NotifyListeners(&MouseEventListener::OnMouseMove, event);
        if (BaseView* view = FindViewAt(event))
            view->OnMouseMove(m_Style.ToWorld(event.GetPosition()));
        else if (m_pController)
            m_pController->OnBackgroundMouseMove(event);
    });
    if (redraw)
        Refresh();
}

void BlueprintView::OnMouseWheel(wxMouseEvent& event)
{
    if (m_bEnabled)
        Route(event, &MouseEventListener::OnMouseWheel, &BaseView::OnMouseWheel,
              &BlueprintController::OnBackgroundMouseWheel);
}

void BlueprintView::OnSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

void BlueprintView::OnMouseCaptureLost(wxMouseCaptureLostEvent& event)
{
    if (wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT))
        wxLog::OnLog(wxLOG_Debug, "UlvoEditor::DiveDedavEditor::BlueprintView::OnMouseCaptureLost",
                     wxLogRecordInfo("GFXGraph\\src\\BlueprintView", 311, "OnMouseCaptureLost", wxLOG_COMPONENT));
    Guard([&] { NotifyListeners(&MouseEventListener::OnMouseCaptureLost, event); });
    if (m_pController)
        m_pController->SetMouseCaptured(false);
}

void BlueprintView::OnIdle(wxIdleEvent& /*event*/)
{
    if (!m_pController || !m_pController->GetBlueprint())
        return;
    // The controller reports the run's and the validation's errors itself.
    Guard([&] {
        if (!m_pController->PrepareContinuousRun())
        {
            // Until an event changes that, no idle event is asked for.
            m_RunWake.Stop();
            m_bRunRested = true;
            return;
        }
        if (!m_pController->IsRunDue())
        {
            // The windows keep their pictures; the change that makes a run due asks for the next.
            m_RunWake.Stop();
            return;
        }
        if (m_bRunRested)
        {
            // The run starts or goes on after a rest: the canvas may show on another display by now.
            m_RunPace.SetFrame(RunPace::FrameOfRate(GetDisplayRefreshRate(this)));
            m_bRunRested = false;
        }
        const RunPace::Clock::time_point now = RunPace::Clock::now();
        if (m_RunPace.IsDue(now))
        {
            m_RunPace.Ran(now);
            m_pController->ExecuteGraph();
            if (m_pController->IsExecutionStopped())
            {
                m_RunWake.Stop();
                m_bRunRested = true;
                return;
            }
        }
        WakeForNextRun();
    });
}

void BlueprintView::WakeForNextRun()
{
    if (m_RunWake.IsRunning())
        return;
    // Whole milliseconds, rounded up, so that the wake-up never comes before the run is due;
    // input that comes meanwhile is handled first.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_RunPace.UntilDue(RunPace::Clock::now()));
    m_RunWake.StartOnce(std::max(1, static_cast<int>(wait.count())));
}

void BlueprintView::IdleWake::Notify()
{
    wxWakeUpIdle();
}

void BlueprintView::OnKeyDown(wxKeyEvent& event)
{
    if (m_bEnabled && m_pController)
        Guard([&] { m_pController->OnKeyDown(event); });
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
