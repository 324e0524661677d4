// The blueprint controller: views and item controllers for the model's items, model changes
// at world points, and the empty canvas's input.
#include "GFXGraph/src/BlueprintController.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/LoggerInterface.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "GFXGraph/src/MouseListeners.h"
#include "GFXGraph/src/RelativeBox.h"
#include "GFXGraph/src/FilterDropTarget.h"

#include <tinyxml.h>

#include <wx/cursor.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <type_traits>
#include <unordered_set>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
using Ulvo::DiveDedav::ControlFlowFilter;
using Ulvo::DiveDedav::Edge;
using Ulvo::DiveDedav::Filter;
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortOwner;
using Ulvo::DiveDedav::ScopeHandle;

namespace
{
// Runs one step of a command; a failure is logged with the step's name and reported as false,
// and shown over the window where the user chose the command, when there is one, once the
// event that chose it has been handled.
template <typename Step>
bool RunCommandStep(Ulvo::LoggerInterface* logger, const char* step, Step&& run, wxWindow* reportTo = nullptr)
{
    // The logger may be null: the messages are then dropped, but the step still counts as failed.
    const auto logError = [logger](const std::string& text) {
        if (logger)
            logger->LogError(text);
    };
    try
    {
        run();
        return true;
    }
    catch (const std::exception& exception)
    {
        logError(std::string("Exception during Command ") + step + ":\n");
        logError(exception.what());
        if (reportTo)
            ShowHandlerErrorAfterwards(reportTo, exception.what());
    }
    catch (...)
    {
        logError(std::string("Exception during Command ") + step + ".\n");
        if (reportTo)
            ShowHandlerErrorAfterwards(reportTo, "Unknown exception.");
    }
    // Reached only from a catch block, so the caller learns of the failure from false and no
    // exception of the step gets past this point.
    return false;
}
} // namespace

BlueprintController::BlueprintController(Ulvo::Core& core, wxAuiManager* manager, Ulvo::LoggerInterface* logger)
    : m_pAuiManager(manager),
      m_pLogger(logger),
      m_BlueprintRun(logger),
      m_pCore(&core),
      m_BlueprintMembership(*this),
      m_ConfigurationWatch(*this)
{
    // The callback keeps the raw logger pointer, so the logger has to live as long as
    // m_BlueprintRun may call it. The cast gives null for a null logger and for one without
    // validation rows, and the bracket then does nothing.
    m_BlueprintRun.SetValidationBracket([logger](bool begin) {
        if (auto* rows = dynamic_cast<ValidationRowsLogger*>(logger))
        {
            if (begin)
                rows->BeginValidationRows();
            else
                rows->EndValidationRows();
        }
    });
}

BlueprintController::~BlueprintController()
{
    // Nothing the controller deletes now may come back as a notification, nor ask the canvas for a run.
    m_pCanvas = nullptr;
    // The membership ends before anything is deleted, because the handlers it leads to work on the
    // maps that are cleared below.
    m_BlueprintMembership.LeaveAll();
    // The commands go while the blueprint and the maps still exist: some were made with a
    // reference to this controller or, as in ConnectPorts, with the raw blueprint pointer.
    ClearCommands();
    // Edges go ahead of the filters, since an edge view takes its bounds from the views at its
    // ends (GetBoundsSources).
    m_EdgeMap.clear();
    m_FilterMap.clear();
    m_ControlFlowFilterMap.clear();
    // From here to the view indexes, the containers hold raw pointers to views that are already
    // gone. They may be cleared but not followed.
    m_FilterViewList.clear();
    m_ControlFlowFilterViewList.clear();
    m_EdgeViewList.clear();
    m_ItemOfView.clear();
    m_ViewOfItem.clear();
    m_ViewOfPortOwner.clear();
    m_ScopeMap.clear();
    m_ReceivingPortViews.clear();
    m_SourcePortViews.clear();
    m_ExtraViews.clear();
    m_pBlueprint.reset();
}

void BlueprintController::Initialize()
{
    // Both halves are optional: without a blueprint there is nothing to join, and without a canvas
    // there is no input to listen to.
    if (m_pBlueprint)
        m_BlueprintMembership.Join(*m_pBlueprint, m_pBlueprint);
    if (!m_pCanvas)
        return;
    m_pCanvas->AddMouseListener(std::make_unique<MouseListenerPortInfo>(*this));
    // The window takes ownership of its drop target, so the plain new is not matched by a delete
    // here.
    m_pCanvas->SetDropTarget(new FilterDropTarget(*this));
}

// Makes the view and the controller of one item and enters them in each lookup structure: the map,
// which owns them, the list for fast walks, and the indexes by view, by item address and by port
// owner. ForgetViewOfItem undoes all but the map entry, so a new index added here needs its
// counterpart there.
template <typename Map, typename Item, typename SetUp>
void BlueprintController::AddItemEntry(Map& map, ItemViewList& list, const std::shared_ptr<Item>& item, SetUp&& setUp)
{
    // Adding an item again only moves it to another scope: it keeps its view.
    if (!item || !m_pCanvas || map.count(item))
        return;
    using Entry = typename Map::mapped_type;
    // The concrete view and controller classes come from the map's value type, a pair of
    // unique_ptrs with the view first and the controller second.
    auto controller = std::make_unique<typename Entry::second_type::element_type>(*this, item);
    auto view = std::make_unique<typename Entry::first_type::element_type>(*m_pCanvas, item, controller.get());
    controller->SetView(view.get());
    // The set-up runs with view and controller linked but not yet registered. If it throws, both
    // are freed and no index keeps a pointer to them; while it runs, looking up the item finds no
    // view.
    setUp(*view, *controller);
    // An edge is no port owner.
    const PortOwner* owner = nullptr;
    // Port owners get an index of their own because the address of the PortOwner base can differ
    // from the address of the item itself.
    if constexpr (std::is_base_of<PortOwner, Item>::value)
        owner = item.get();
    GeometryChanged();
    // The slot is the list's size before the push: with 3 views in the list the record gets slot
    // 3, which is where the next line puts the view.
    m_ItemOfView[view.get()] = ViewRecord{item, list.size()};
    list.push_back(ItemView{item.get(), view.get()});
    m_ViewOfItem[static_cast<const void*>(item.get())] = view.get();
    if (owner)
        m_ViewOfPortOwner[owner] = view.get();
    // Moving the unique_ptr does not move the view, so the raw pointers stored above stay valid.
    map.emplace(item, Entry(std::move(view), std::move(controller)));
}

// Takes an item out of the indexes and its list in constant time, without touching the owning map.
// Callers run it before they erase the map entry, so that no index points to a deleted view.
void BlueprintController::ForgetViewOfItem(const void* item, const PortOwner* owner, ItemViewList& list)
{
    // For an edge the owner is null. AddItemEntry enters no null key, so this erases nothing.
    m_ViewOfPortOwner.erase(owner);
    const auto found = m_ViewOfItem.find(item);
    if (found == m_ViewOfItem.end())
        return;
    // The record is used unchecked: AddItemEntry writes m_ItemOfView and m_ViewOfItem together, so
    // a view found in one is in the other.
    const auto record = m_ItemOfView.find(found->second);
    // The list's last view moves into the slot of the one that goes.
    const size_t slot = record->second.m_uiSlot;
    // Removing B from A, B, C, D copies D into slot 1, sets D's record to 1 and drops the tail,
    // which leaves A, D, C. List order is therefore not insertion order, and nothing may rely on
    // it.
    list[slot] = list.back();
    // This has to come before the record is erased: when the view that goes is itself the last
    // one, at() looks up that very record and would throw.
    m_ItemOfView.at(list[slot].m_pView).m_uiSlot = slot;
    list.pop_back();
    m_ItemOfView.erase(record);
    m_ViewOfItem.erase(found);
    GeometryChanged();
}

void BlueprintController::OnFilterAdded(std::shared_ptr<Filter> filter)
{
    OnBlueprintChanged();
    // The boxes are made in the set-up step, once the controller knows its view. A filter that
    // already has an entry skips it and keeps its boxes.
    AddItemEntry(m_FilterMap, m_FilterViewList, filter, [](FilterView& view, FilterController&) { view.CreateBoxes(); });
}

void BlueprintController::OnFilterRemoved(std::shared_ptr<Filter> filter)
{
    OnBlueprintChanged();
    // The filter is passed twice on purpose: once as the item's address and once converted to its
    // PortOwner base, the keys of two different indexes.
    ForgetViewOfItem(filter.get(), filter.get(), m_FilterViewList);
    m_FilterMap.erase(filter);
    RefreshCanvas();
}

void BlueprintController::OnControlFlowFilterAdded(std::shared_ptr<ControlFlowFilter> filter)
{
    OnBlueprintChanged();
    AddItemEntry(m_ControlFlowFilterMap, m_ControlFlowFilterViewList, filter,
                 [](ControlFlowFilterView& view, ControlFlowFilterController& controller) {
                     // The boxes come first, so that the controller's Setup finds a view that
                     // already has them.
                     view.CreateBoxes();
                     controller.Setup();
                 });
}

void BlueprintController::OnControlFlowFilterRemoved(std::shared_ptr<ControlFlowFilter> filter)
{
    OnBlueprintChanged();
    ForgetViewOfItem(filter.get(), filter.get(), m_ControlFlowFilterViewList);
    m_ControlFlowFilterMap.erase(filter);
    RefreshCanvas();
}

void BlueprintController::OnEdgeAdded(std::shared_ptr<Edge> edge)
{
    OnBlueprintChanged();
    AddItemEntry(m_EdgeMap, m_EdgeViewList, edge, [](EdgeView& view, EdgeController& controller) {
        controller.Observe();
        view.Attach();
    });
}

void BlueprintController::OnEdgeRemoved(std::shared_ptr<Edge> edge)
{
    OnBlueprintChanged();
    // Recorded before the view is looked up, so an edge without a view is noted too. The ends are
    // described now, while the names of their ports and the items behind them can still be found.
    if (m_pRemovedEdges)
        m_pRemovedEdges->push_back(RemovedEdge{DescribeEnd(edge->GetSource()), DescribeEnd(edge->GetDestination())});
    const auto entry = m_EdgeMap.find(edge);
    if (entry == m_EdgeMap.end())
        return;
    ForgetViewOfItem(edge.get(), nullptr, m_EdgeViewList);
    // The view goes first because it was built with a raw pointer to the controller. The
    // controller then forgets the view before it is destroyed itself. Erasing the entry alone
    // would destroy the pair's second member, the controller, ahead of the view.
    entry->second.first.reset();
    entry->second.second->SetView(nullptr);
    entry->second.second.reset();
    m_EdgeMap.erase(entry);
    RefreshCanvas();
}

ScopeHandle BlueprintController::GetScopeAt(const wxPoint& world) const
{
    // Without a canvas there are no scope boxes to search, so each point belongs to the global
    // scope.
    return m_pCanvas ? m_pCanvas->FindScopeAt(world) : m_pBlueprint->GetGlobalScope();
}

template <typename Map>
void BlueprintController::MoveViewTo(const Map& map, const typename Map::key_type& item, const wxPoint& world)
{
    // An item without an entry, for example null or one added without a canvas, has no view to
    // move and is passed over.
    const auto entry = map.find(item);
    if (entry != map.end())
        entry->second.first->SetPosition(world);
}

void BlueprintController::AddFilterAt(const wxPoint& world, std::shared_ptr<Filter> filter)
{
    // The model comes first: the view that is moved next exists only once OnFilterAdded has made
    // it.
    m_pBlueprint->AddFilter(GetScopeAt(world), filter);
    MoveViewTo(m_FilterMap, filter, world);
}

std::vector<ScopeHandle> BlueprintController::GetScopesAt(const std::vector<wxPoint>& worlds) const
{
    // Gives one scope per point, in the order of the points. AddFiltersAt and AssignItemScopes
    // match the results by index.
    return m_pCanvas ? m_pCanvas->FindScopesAt(worlds)
                     : std::vector<ScopeHandle>(worlds.size(), m_pBlueprint->GetGlobalScope());
}

void BlueprintController::AddFiltersAt(const std::vector<wxPoint>& worlds, const std::vector<std::shared_ptr<Filter>>& filters)
{
    // The shorter list decides: with 3 points and 2 filters, 2 filters are added and the third
    // point is ignored.
    const size_t count = std::min(worlds.size(), filters.size());
    // All scopes are looked up in one pass before the first filter is added.
    // AddControlFlowFiltersAt can't do this, because its filters bring scopes that later points
    // may fall into.
    const std::vector<ScopeHandle> scopes = GetScopesAt(std::vector<wxPoint>(worlds.begin(), worlds.begin() + count));
    for (size_t i = 0; i < count; ++i)
    {
        m_pBlueprint->AddFilter(scopes[i], filters[i]);
        MoveViewTo(m_FilterMap, filters[i], worlds[i]);
    }
}

std::shared_ptr<Filter> BlueprintController::CreateFilterAt(const std::string& name, const wxPoint& world)
{
    std::shared_ptr<Filter> filter = m_pBlueprint->CreateFilter(name, GetScopeAt(world));
    // A null filter is harmless here, since the map holds no null key; it is handed on to the
    // caller.
    MoveViewTo(m_FilterMap, filter, world);
    return filter;
}

void BlueprintController::AddControlFlowFilterAt(const wxPoint& world, std::shared_ptr<ControlFlowFilter> filter,
                                                 const ScopeSizeMap& scopeSizes)
{
    AddControlFlowFilterIn(GetScopeAt(world), world, filter, scopeSizes);
}

void BlueprintController::AddControlFlowFiltersAt(const std::vector<wxPoint>& worlds,
                                                  const std::vector<std::shared_ptr<ControlFlowFilter>>& filters,
                                                  const ScopeSizeMap& scopeSizes)
{
    const ScopeHandle global = m_pBlueprint->GetGlobalScope();
    // Built once for the whole batch from the scopes that exist now. The scopes of the filters
    // added in the loop are handed to it one by one.
    ScopeFinder finder(m_ScopeMap, global);
    for (size_t i = 0; i < worlds.size() && i < filters.size(); ++i)
    {
        // Without a canvas every scope found is the global one, as GetScopeAt gives.
        AddControlFlowFilterIn(m_pCanvas ? finder.Find(worlds[i]) : global, worlds[i], filters[i], scopeSizes);
        if (!m_pCanvas || !filters[i])
            continue;
        // The new filter's scopes join the search once they are placed and sized. If filter 0 is a
        // block whose scope box holds worlds[1], filter 1 is put into that scope.
        for (const ScopeHandle& scope : filters[i]->GetScopeHandles())
        {
            const auto view = m_ScopeMap.find(scope);
            if (view != m_ScopeMap.end() && view->second)
                finder.Add(*view->second);
        }
    }
}

void BlueprintController::AddControlFlowFilterIn(const ScopeHandle& scope, const wxPoint& world,
                                                 const std::shared_ptr<ControlFlowFilter>& filter,
                                                 const ScopeSizeMap& scopeSizes)
{
    // The order matters: the scope views that SetScopeSizes looks up in m_ScopeMap can be there
    // only after the filter is in the graph.
    m_pBlueprint->AddControlFlowFilter(scope, filter);
    MoveViewTo(m_ControlFlowFilterMap, filter, world);
    SetScopeSizes(filter, scopeSizes);
}

BlueprintController::ScopeSizeMap BlueprintController::GetScopeSizes(const ControlFlowFilter& filter) const
{
    ScopeSizeMap sizes;
    for (const ScopeHandle& scope : filter.GetScopeHandles())
    {
        // A scope without a view is left out of the result. SetScopeSizes skips scopes that have
        // no size, so a partial map can be passed back.
        const auto view = m_ScopeMap.find(scope);
        if (view != m_ScopeMap.end() && view->second)
            sizes[scope] = wxSize(view->second->GetWidth(), view->second->GetHeight());
    }
    return sizes;
}

void BlueprintController::SetScopeSizes(const std::shared_ptr<ControlFlowFilter>& filter, const ScopeSizeMap& sizes)
{
    if (!filter)
        return;
    // Remembers whether a size was really applied; if not, the layout is left as it is and only
    // the repaint follows.
    bool resized = false;
    for (const ScopeHandle& scope : filter->GetScopeHandles())
    {
        const auto view = m_ScopeMap.find(scope);
        const auto size = sizes.find(scope);
        if (view == m_ScopeMap.end() || !view->second || size == sizes.end())
            continue;
        view->second->SetWidth(size->second.x);
        view->second->SetHeight(size->second.y);
        resized = true;
    }
    // The scope box and the boxes beside it follow the sizes, as after a load.
    const auto entry = m_ControlFlowFilterMap.find(filter);
    if (resized && entry != m_ControlFlowFilterMap.end())
        entry->second.first->UpdateLayoutTwice();
    RefreshCanvas();
}

std::shared_ptr<ControlFlowFilter> BlueprintController::CreateControlFlowFilterAt(const std::string& name,
                                                                                  const wxPoint& world)
{
    std::shared_ptr<ControlFlowFilter> filter = m_pBlueprint->CreateControlFlowFilter(name, GetScopeAt(world));
    MoveViewTo(m_ControlFlowFilterMap, filter, world);
    return filter;
}

void BlueprintController::RemoveFilter(std::shared_ptr<Filter> filter)
{
    // Changes the model only. The view and the controller go in OnFilterRemoved.
    m_pBlueprint->RemoveFilter(filter);
}

void BlueprintController::RemoveControlFlowFilter(std::shared_ptr<ControlFlowFilter> filter)
{
    m_pBlueprint->RemoveControlFlowFilter(filter);
}

bool BlueprintController::ConnectIfPossible(PortHandle<Port> source, PortHandle<Port> destination)
{
    // Connects directly and pushes no command, so the undo stack does not learn of the edge.
    // ConnectPorts is the way that makes a command.
    if (!m_pBlueprint->CheckConnection(source, destination, false, m_pLogger))
        return false;
    return m_pBlueprint->Connect(source, destination);
}

void BlueprintController::NewGraph()
{
    // Gestures end while the items still exist, because the end of a move may still work on them.
    EndGestures();
    if (m_pBlueprint)
        m_pBlueprint->Clear();
    if (m_pCanvas)
    {
        // With zoom 1 and offset 0 a window point and its world point have the same numbers.
        ViewStyle& style = m_pCanvas->GetStyle();
        style.m_fZoom = 1.0f;
        style.m_iOffsetX = 0;
        style.m_iOffsetY = 0;
        m_pCanvas->LeaveViewToUser();
    }
    RefreshCanvas();
}

bool BlueprintController::DropFilterAt(const wxPoint& window, std::shared_ptr<Filter> filter)
{
    // A filter already in the graph (a window's filter dropped a second time) would only be
    // inserted again under the view it has.
    if (!filter || !m_pCanvas || m_FilterMap.count(filter))
        return false;
    // ExecuteCommand returns nothing, so the size of the undo stack is compared instead: a command
    // is pushed only after its Execute has returned without an exception.
    const size_t done = GetUndoStack().size();
    ExecuteCommand(std::make_unique<CommandCreateFilter>(*this, filter, m_pCanvas->GetStyle().ToWorld(window)));
    return GetUndoStack().size() > done;
}

void BlueprintController::OnBackgroundLeftDown(wxMouseEvent& event)
{
    FocusCanvas();
    // The press position is kept in window coordinates, as the event gives it.
    m_iLeftPressX = event.GetX();
    m_iLeftPressY = event.GetY();
    if (m_pCanvas)
        m_pCanvas->AddMouseListener(std::make_unique<MouseListenerRectangleSelect>(*this, event.GetPosition()));
    // A press with Ctrl keeps the selection, so that a rectangle drawn with Ctrl adds to it.
    if (!event.ControlDown())
        SelectAll(false);
    RefreshCanvas();
}

void BlueprintController::OnBackgroundRightDown(wxMouseEvent& event)
{
    FocusCanvas();
    // Kept for each right press, over an item too, since OnBackgroundRightUp compares the release
    // with it. The match is exact: a press at (100, 80) released at (101, 80) is no click.
    m_iRightPressX = event.GetX();
    m_iRightPressY = event.GetY();
    // Panning starts only from empty canvas; a press over an item's view adds no listener.
    if (m_pCanvas && !FindItemViewAt(m_pCanvas->GetStyle().ToWorld(event.GetPosition())))
        m_pCanvas->AddMouseListener(std::make_unique<MouseListenerPan>(*this, event.GetPosition()));
    RefreshCanvas();
}

void BlueprintController::OnBackgroundRightUp(wxMouseEvent& event)
{
    // A release where the button went down is a click: the filter search popup opens there.
    // A drag in between only panned.
    if (!m_pCanvas || event.GetX() != m_iRightPressX || event.GetY() != m_iRightPressY)
        return;
    // One window point is converted twice: to screen coordinates for the popup and to world
    // coordinates for the place in the graph.
    const wxPoint window = event.GetPosition();
    OpenFilterWizard(m_pCanvas->ClientToScreen(window), m_pCanvas->GetStyle().ToWorld(window));
}

void BlueprintController::OnBackgroundMouseMove(wxMouseEvent& /*event*/)
{
    if (m_pCanvas)
        m_pCanvas->SetCursor(*wxSTANDARD_CURSOR);
}

void BlueprintController::OnBackgroundMouseWheel(wxMouseEvent& event)
{
    if (!m_pCanvas)
        return;
    ViewStyle& style = m_pCanvas->GetStyle();
    const float oldZoom = style.m_fZoom;
    float step = m_fZoomStep;
    // The comparison is with Ctrl alone: Ctrl together with Shift or Alt zooms at the full step.
    if (event.GetModifiers() == wxMOD_CONTROL)
        step *= 0.3f;
    // Only the direction of the rotation counts, not its amount, so a fast turn reported in one
    // event zooms by one step. A rotation of 0 counts as backwards.
    const float sign = event.GetWheelRotation() > 0 ? 1.0f : -1.0f;
    const float zoom = std::max(std::min(oldZoom + sign * (event.GetWheelDelta() * step), m_fMaxZoom), m_fMinZoom);
    // At a limit the clamped zoom equals the old one exactly, so the offsets stay put and the view
    // does not count as changed by the user.
    if (zoom != oldZoom)
    {
        // The world point under the cursor stays under it.
        const wxPoint mouse = event.GetPosition();
        // With the mouse at 300, offset 100 and zoom 1, the world point is 200. Going to zoom 2
        // gives the offset 300 - 400 = -100, and (300 + 100) / 2 is 200 again. The inner cast cuts
        // to the whole world point, the outer one to whole pixels.
        style.m_iOffsetX = mouse.x - static_cast<int>(static_cast<int>((mouse.x - style.m_iOffsetX) / oldZoom) * zoom);
        style.m_iOffsetY = mouse.y - static_cast<int>(static_cast<int>((mouse.y - style.m_iOffsetY) / oldZoom) * zoom);
        style.m_fZoom = zoom;
        m_pCanvas->LeaveViewToUser();
    }
    RefreshCanvas();
}

// Of the boxes that hold the point, the one whose top-left corner is nearest wins, which picks the
// inner of two nested scopes. For the point (120, 130), an outer box at (0, 0) has the squared
// distance 31300 and an inner one at (100, 100) has 1300.
void BlueprintController::ScopeFinder::Nearest::Consider(const wxRect& box, const ScopeHandle& scope, const wxPoint& world)
{
    if (!RectHolds(box, world))
        return;
    // The squares are computed in long long: a difference of 50000 already gives 2500000000, too
    // much for a 32-bit int.
    const long long dx = world.x - box.x, dy = world.y - box.y;
    const long long distance = dx * dx + dy * dy;
    // Equal distances are settled by the order of the scope handles, so the answer does not depend
    // on the order in which boxes are visited. The boxFound test keeps the global scope, set as
    // the default, out of that comparison.
    if (distance < best || (distance == best && boxFound && scope < found))
    {
        best = distance;
        boxFound = true;
        found = scope;
    }
}

// Copies the rectangles as they are now. A scope that moves or grows later is not seen, so a
// finder serves one batch of look-ups.
BlueprintController::ScopeFinder::ScopeFinder(const ScopeViewMap& scopes, ScopeHandle global) : m_Global(std::move(global))
{
    m_Boxes.reserve(scopes.size());
    for (const auto& entry : scopes)
        if (entry.second)
            m_Boxes.push_back({entry.second->GetWorldRect(), entry.first});
    Order();
}

void BlueprintController::ScopeFinder::Order()
{
    // Sorting by the left edge puts boxes that are close in x next to each other, which keeps the
    // bounds of a block of slots narrow. The order of equal edges doesn't matter, as Consider
    // breaks ties itself.
    std::sort(m_Boxes.begin(), m_Boxes.end(), [](const Box& a, const Box& b) { return a.rect.x < b.rect.x; });
    // Slots are indexes into m_Boxes, so the bounds have to be recorded again after each sort.
    m_Bounds.Record(m_Boxes.size(), [this](size_t i) { return m_Boxes[i].rect; });
}

ScopeHandle BlueprintController::ScopeFinder::Find(const wxPoint& world) const
{
    Nearest nearest;
    nearest.found = m_Global;
    // Returning false keeps the visit going: a box found later may have a nearer corner.
    m_Bounds.VisitSlotsHolding(world, [&](size_t i) {
        nearest.Consider(m_Boxes[i].rect, m_Boxes[i].scope, world);
        return false;
    });
    // Added views are asked for their rectangle at each search, so a change in their size counts
    // until Add copies them into m_Boxes.
    for (const CtrlScopeView* view : m_Added)
        nearest.Consider(view->GetWorldRect(), view->GetScopeHandle(), world);
    return nearest.found;
}

void BlueprintController::ScopeFinder::Add(const CtrlScopeView& view)
{
    // Only the address is kept, so the view has to outlive the finder's use of it.
    m_Added.push_back(&view);
    // Each box tested one by one costs every later point a test, and ordering all of them in
    // costs a sort: ordering in whenever about the square root of all have come keeps n points
    // among n boxes near n^1.5 tests, where testing them all would be n^2.
    const size_t many = 64 + size_t(std::sqrt(16.0 * double(m_Boxes.size())));
    if (m_Added.size() < many)
        return;
    for (const CtrlScopeView* added : m_Added)
        m_Boxes.push_back({added->GetWorldRect(), added->GetScopeHandle()});
    // Cleared because these views are now among the boxes and would otherwise be tested twice.
    m_Added.clear();
    Order();
}

namespace
{
void RecordBounds(const BlueprintController::ItemViewList& views, BlueprintController::ListBounds& bounds)
{
    // Slot i stands for views[i]. The list's order changes when a view is added or removed, and
    // both count as a geometry change, which makes GetViewBounds record again.
    bounds.Record(views.size(), [&views](size_t i) { return views[i].m_pView->GetWorldBounds(); });
}

// The port views of the map in its order, and their squares' bounds.
template <typename PortViewMap>
void RecordPortBounds(const PortViewMap& map, std::vector<const PortViewBase*>& views,
                      BlueprintController::ListBounds& bounds)
{
    views.clear();
    // Null entries are skipped, so slots match the vector and not positions in the map.
    for (const auto& entry : map)
        if (entry.second)
            views.push_back(entry.second);
    bounds.Record(views.size(), [&views](size_t i) { return views[i]->GetWorldRect(); });
}

// The first port view in list order whose recorded square (and its block's) holds the point.
const PortViewBase* FindFirstPortViewAt(const std::vector<const PortViewBase*>& views,
                                        const BlueprintController::ListBounds& bounds, const wxPoint& world)
{
    const PortViewBase* first = nullptr;
    bounds.VisitSlotsHolding(world, [&](size_t i) {
        first = views[i];
        // Returning true ends the visit at this slot.
        return true;
    });
    return first;
}

// Of the views whose hit test is true, the one whose item comes last in the order of the
// controller's maps (by the item's address): the one painted last. Only a view whose recorded
// bounds (and their block's) hold the point is asked, and none below the best hit so far.
BaseView* FindTopViewAt(const BlueprintController::ItemViewList& views, const BlueprintController::ListBounds& bounds,
                        const wxPoint& world)
{
    const BlueprintController::ItemView* top = nullptr;
    bounds.VisitSlotsHolding(world, [&](size_t i) {
        const BlueprintController::ItemView& entry = views[i];
        // The cheap address comparison comes first and saves hit tests that could not change the
        // result. std::less gives a total order even for unrelated pointers, which the plain
        // operator does not promise.
        if ((!top || std::less<const void*>()(top->m_pItem, entry.m_pItem)) && entry.m_pView->HitTest(world))
            top = &entry;
        return false;
    });
    return top ? top->m_pView : nullptr;
}
} // namespace

const BlueprintController::ViewBounds& BlueprintController::GetViewBounds() const
{
    ViewBounds& bounds = m_ViewBounds;
    // The cache holds until the geometry epoch moves on. Code that moves, resizes, adds or removes
    // a box must therefore call GeometryChanged, or hit tests go on using the old bounds. The made
    // flag covers the first call, when the epochs could be equal by chance.
    if (bounds.m_bMade && bounds.m_ulEpoch == m_ulGeometryEpoch)
        return bounds;
    RecordBounds(m_FilterViewList, bounds.m_Filters);
    RecordBounds(m_ControlFlowFilterViewList, bounds.m_ControlFlowFilters);
    RecordBounds(m_EdgeViewList, bounds.m_Edges);
    bounds.m_bMade = true;
    bounds.m_ulEpoch = m_ulGeometryEpoch;
    return bounds;
}

std::vector<BlueprintViewChild*> BlueprintController::GetEdgeViewsOf(const std::vector<BlueprintViewChild*>& views) const
{
    // The set makes the cost one pass over the edges, however many views are asked for. An edge
    // with both ends among them is still listed once.
    const std::unordered_set<const BlueprintViewChild*> wanted(views.begin(), views.end());
    std::vector<BlueprintViewChild*> edges;
    for (const ItemView& entry : m_EdgeViewList)
    {
        // The cast holds because OnEdgeAdded alone fills this list, with edge views.
        const auto sources = static_cast<EdgeView*>(entry.m_pView)->GetBoundsSources();
        if (wanted.count(sources.first) || wanted.count(sources.second))
            edges.push_back(entry.m_pView);
    }
    return edges;
}

const BlueprintController::PortBounds& BlueprintController::GetPortBounds() const
{
    PortBounds& bounds = m_PortBounds;
    // The cached vectors hold raw port view pointers. A port view that goes away has to count as a
    // geometry change, or the next search would follow a dangling pointer.
    if (bounds.m_bMade && bounds.m_ulEpoch == m_ulGeometryEpoch)
        return bounds;
    RecordPortBounds(m_ReceivingPortViews, bounds.m_Receiving, bounds.m_ReceivingBounds);
    RecordPortBounds(m_SourcePortViews, bounds.m_Source, bounds.m_SourceBounds);
    bounds.m_bMade = true;
    bounds.m_ulEpoch = m_ulGeometryEpoch;
    return bounds;
}

const PortViewBase* BlueprintController::FindPortViewAt(const wxPoint& world) const
{
    const PortBounds& bounds = GetPortBounds();
    // Where squares overlap, a receiving port is preferred to a source port.
    if (const PortViewBase* view = FindFirstPortViewAt(bounds.m_Receiving, bounds.m_ReceivingBounds, world))
        return view;
    return FindFirstPortViewAt(bounds.m_Source, bounds.m_SourceBounds, world);
}

BaseView* BlueprintController::FindItemViewAt(const wxPoint& world) const
{
    const ViewBounds& bounds = GetViewBounds();
    // Filters are asked before control-flow filters, and edges last, so a filter lying on a
    // control-flow filter's view is the one found.
    if (BaseView* view = FindTopViewAt(m_FilterViewList, bounds.m_Filters, world))
        return view;
    if (BaseView* view = FindTopViewAt(m_ControlFlowFilterViewList, bounds.m_ControlFlowFilters, world))
        return view;
    return FindTopViewAt(m_EdgeViewList, bounds.m_Edges, world);
}

void BlueprintController::SelectAll(bool selected)
{
    for (const ItemViewList* list : {&m_FilterViewList, &m_ControlFlowFilterViewList, &m_EdgeViewList})
        for (const ItemView& entry : *list)
            entry.m_pView->SetSelected(selected);
    RefreshCanvas();
}

std::vector<BlueprintViewChild*> BlueprintController::GetSelectedItemViews() const
{
    return m_pCanvas ? m_pCanvas->GetSelectedItemViews() : std::vector<BlueprintViewChild*>();
}

std::vector<BlueprintViewChild*> BlueprintController::GetAllItemViews() const
{
    return m_pCanvas ? m_pCanvas->GetAllItemViews() : std::vector<BlueprintViewChild*>();
}

void BlueprintController::ConnectPortViews(const PortViewBase* first, const PortViewBase* second)
{
    // A null on either side, such as no port at the point, means there is nothing to connect.
    if (first && second)
        ConnectPorts(first->GetHandle(), second->GetHandle());
}

void BlueprintController::ConnectPorts(PortHandle<Port> first, PortHandle<Port> second)
{
    // The check gets the logger, and a refused pair makes no command, so the undo stack stays as
    // it was.
    if (m_pBlueprint->CanConnect(first, second, m_pLogger))
        ExecuteCommand(std::make_unique<CommandCreateEdge>(m_pBlueprint.get(), first, second));
}

void BlueprintController::DeleteSelection()
{
    // A gesture ends before the selection is read: its end may move items to other scopes.
    EndGestures();
    const ViewSelection selection(GetSelectedItemViews());
    std::vector<std::shared_ptr<Filter>> filters;
    std::vector<std::shared_ptr<ControlFlowFilter>> controlFlowFilters;
    std::vector<std::shared_ptr<Edge>> edges;
    // The item controllers decide what goes with the selection, not the selected flag alone. The
    // items are collected first because running the command takes entries out of these maps.
    for (const auto& entry : m_EdgeMap)
        if (entry.second.second->IsAffectedBy(selection))
            edges.push_back(entry.first);
    for (const auto& entry : m_FilterMap)
        if (entry.second.second->IsAffectedBy(selection))
            filters.push_back(entry.first);
    for (const auto& entry : m_ControlFlowFilterMap)
        if (entry.second.second->IsAffectedBy(selection))
            controlFlowFilters.push_back(entry.first);
    ExecuteCommand(MakeDeleteCommand(*this, std::move(filters), std::move(controlFlowFilters), std::move(edges)));
    RefreshCanvas();
}

void BlueprintController::UpdateItemScopes()
{
    // The scopes are assigned before the validation, which then judges the graph with the items
    // where they now belong.
    AssignItemScopes();
    if (m_pBlueprint)
        ValidateBlueprint();
}

void BlueprintController::AssignItemScopes()
{
    if (!m_pBlueprint)
        return;
    // Works on local copies of the item-to-scope maps and hands them back in one call at the end,
    // rather than moving the items one by one.
    Ulvo::DiveDedav::Blueprint::FilterMap filters;
    Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap controlFlowFilters;
    m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
    // Every item with a view takes the scope at its position, all found in one pass.
    std::vector<ScopeHandle*> scopes;
    std::vector<wxPoint> positions;
    const auto collect = [&](auto& items, const auto& views) {
        for (auto& item : items)
        {
            // An item without a view has no position to go by and keeps the scope it has.
            const auto entry = views.find(item.first);
            if (entry == views.end())
                continue;
            // The pointers lead into the two local maps, which must not gain or lose entries until
            // the results are written. Both vectors grow together, so scopes[i] belongs to
            // positions[i].
            scopes.push_back(&item.second);
            // The position is the top-left corner: an item reaching out of a scope box still
            // belongs to it if that corner lies inside.
            positions.push_back(entry->second.first->GetPosition());
        }
    };
    collect(filters, m_FilterMap);
    collect(controlFlowFilters, m_ControlFlowFilterMap);
    const std::vector<ScopeHandle> found = GetScopesAt(positions);
    for (size_t i = 0; i < scopes.size(); ++i)
        *scopes[i] = found[i];
    m_pBlueprint->SetFilterSets(this, filters, controlFlowFilters);
}

void BlueprintController::StartMoveItems(const wxPoint& world)
{
    if (!m_pCanvas)
        return;
    m_pCanvas->AddMouseListener(std::make_unique<MouseListenerMoveItems>(*m_pCanvas, world));
    // One capture for the canvas: a second one would outlive the gesture's release.
    if (!m_pCanvas->HasCapture())
        m_pCanvas->CaptureMouse();
    // Set even when the canvas already had the capture.
    m_bMouseCaptured = true;
    RefreshCanvas();
}

void BlueprintController::CreateFilterAtMouse(const std::string& name)
{
    if (!m_pCanvas)
        return;
    // There is no event to take the point from, so the pointer's current position is read; outside
    // the canvas's client area nothing is created.
    const wxPoint window = m_pCanvas->ScreenToClient(wxGetMousePosition());
    if (!wxRect(m_pCanvas->GetClientSize()).Contains(window))
        return;
    ExecuteCommand(std::make_unique<CommandCreateFilter>(*this, name, m_pCanvas->GetStyle().ToWorld(window)));
}

std::shared_ptr<void> BlueprintController::FindItemOfView(const BlueprintViewChild* view) const
{
    const auto found = m_ItemOfView.find(view);
    return found != m_ItemOfView.end() ? found->second.m_pItem : nullptr;
}

BlueprintViewChild* BlueprintController::FindViewOfPortOwner(const PortOwner* owner) const
{
    const auto found = m_ViewOfPortOwner.find(owner);
    return found != m_ViewOfPortOwner.end() ? found->second : nullptr;
}

BlueprintViewChild* BlueprintController::FindViewOfItem(const std::shared_ptr<void>& item) const
{
    // Looks up by address alone. The pointer has to come from the item itself, as FindItemOfView
    // gives it; one made from a base class pointer may hold another address and find nothing.
    const auto found = m_ViewOfItem.find(item.get());
    return found != m_ViewOfItem.end() ? found->second : nullptr;
}

void BlueprintController::ExecuteCommand(std::unique_ptr<BaseCommand> command, wxWindow* reportTo)
{
    // Ending a gesture may push a command of its own, which then lies below this one on the undo
    // stack.
    EndGestures();
    // The command is pushed only after it ran without an exception; a failed one is destroyed on
    // return. A null command is skipped. The repaint follows in each case, since a failed step may
    // have changed part of the graph.
    if (command && RunCommandStep(
                       m_pLogger, "Execution", [&] { command->Execute(); }, reportTo))
        PushCommand(std::move(command));
    RefreshCanvas();
}

void BlueprintController::Undo()
{
    // The gestures end before the stack is looked at: ending one may push its own command (a
    // move), which is then the one undone, and which empties the redo stack.
    EndGestures();
    // No window is passed, so a failure is logged but not shown. The run is marked due either way.
    RunCommandStep(m_pLogger, "Undo", [&] { m_Commands.Undo(); });
    MarkRunDue();
    RefreshCanvas();
}

void BlueprintController::Redo()
{
    // If ending a gesture pushes a command, the redo stack is emptied and there is nothing left to
    // redo.
    EndGestures();
    RunCommandStep(m_pLogger, "Redo", [&] { m_Commands.Redo(); });
    MarkRunDue();
    RefreshCanvas();
}

BlueprintController::RemovedEdge::End BlueprintController::DescribeEnd(const PortHandle<Port>& port) const
{
    RemovedEdge::End end{port, std::string(), false, nullptr};
    // An empty handle is not asked for its owner here; its end keeps the blank name and no
    // direction.
    if (const Port* described = port.IsEmpty() ? nullptr : port.GetOwner()->GetPort(port.GetIndex()))
    {
        // Name and direction are kept beside the handle because its index may stand for another
        // port by the time the edge is restored.
        end.m_sName = described->GetName();
        end.m_bSource = described->IsSourcePort();
    }
    end.m_pItem = FindItemOfPortOwner(port.GetOwner());
    return end;
}

std::shared_ptr<void> BlueprintController::FindItemOfPortOwner(PortOwner* owner) const
{
    if (BlueprintViewChild* view = FindViewOfPortOwner(owner))
        return FindItemOfView(view);
    // A scope: the item is its control-flow filter.
    for (const auto& scope : m_ScopeMap)
        if (owner && scope.first.GetScope() == owner)
            return FindItemOfView(FindViewOfPortOwner(dynamic_cast<PortOwner*>(scope.first.GetOwner())));
    return nullptr;
}

BlueprintController::RemovedEdges BlueprintController::RecordRemovedEdges(const std::function<void()>& work)
{
    RemovedEdges removed;
    // Recordings can be nested: the inner one collects its own edges, which the outer one does not
    // get, and then the outer one goes on.
    RemovedEdges* outer = m_pRemovedEdges;
    m_pRemovedEdges = &removed;
    try
    {
        work();
    }
    catch (...)
    {
        // The pointer leads to a local variable, so it has to be put back before the exception
        // leaves; the edges recorded so far are lost.
        m_pRemovedEdges = outer;
        throw;
    }
    m_pRemovedEdges = outer;
    return removed;
}

namespace
{
// The port of the owner with the name and direction: the one at the recorded index when it has
// them, else the first such one.
PortHandle<Port> FindPortAgain(const BlueprintController::RemovedEdge::End& end)
{
    PortOwner* owner = end.m_Port.GetOwner();
    const auto matches = [&end](const Port* port) {
        return port && port->GetName() == end.m_sName && port->IsSourcePort() == end.m_bSource;
    };
    // The owner is used through a raw pointer. ReconnectEdges makes sure first that the item
    // behind it is in the graph.
    if (!owner)
        return PortHandle<Port>();
    // The recorded index is tried first, so that of two ports with the same name and direction the
    // original one is taken.
    if (matches(owner->GetPort(end.m_Port.GetIndex())))
        return end.m_Port;
    // If a port was inserted before "In" at index 1, index 1 now has another name and the search
    // finds "In" at 2. An empty handle means that the port is gone.
    for (const PortHandle<Port>& port : owner->GetPortHandles())
        if (matches(owner->GetPort(port.GetIndex())))
            return port;
    return PortHandle<Port>();
}
} // namespace

void BlueprintController::ReconnectEdges(const RemovedEdges& edges)
{
    for (const RemovedEdge& edge : edges)
    {
        // Both items must be in the graph: a view of theirs is.
        if (!FindViewOfItem(edge.m_Source.m_pItem) || !FindViewOfItem(edge.m_Destination.m_pItem))
            continue;
        const PortHandle<Port> source = FindPortAgain(edge.m_Source);
        const PortHandle<Port> destination = FindPortAgain(edge.m_Destination);
        // The check gets no logger: an edge that no longer fits is left out without a message, and
        // the rest are still connected.
        if (!source.IsEmpty() && !destination.IsEmpty() && m_pBlueprint->CheckConnection(source, destination, false, nullptr))
            m_pBlueprint->Connect(source, destination);
    }
    RefreshCanvas();
}

std::string BlueprintController::GetSavedText()
{
    TiXmlDocument document;
    Save(&document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    // The returned string is a copy, made before the printer and its buffer go.
    return printer.CStr();
}

void BlueprintController::EndGestures()
{
    if (m_pCanvas)
        m_pCanvas->EndGestures();
}

void BlueprintController::RefreshCanvas()
{
    // Refresh only marks the window for a later repaint, so several calls during one event cost
    // little.
    if (m_pCanvas)
        m_pCanvas->Refresh();
}

void BlueprintController::FocusCanvas()
{
    // The focus is set only when it lies elsewhere, which avoids needless focus events on each
    // press.
    if (m_pCanvas && wxWindow::FindFocus() != m_pCanvas)
        m_pCanvas->SetFocus();
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
