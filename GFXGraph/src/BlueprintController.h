// The controller of the edited blueprint: one view and one item controller per item and edge,
// model changes at world points, and input on the empty canvas.
#pragma once

#include "DiveDedav/BlueprintObserver.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseCommand.h"
#include "GFXGraph/src/CommandHistory.h"
#include "GFXGraph/src/ControlFlowFilterController.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/CtrlScopeView.h"
#include "GFXGraph/src/EdgeController.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/FilterController.h"
#include "GFXGraph/src/FilterView.h"
#include "GFXGraph/src/PortView.h"
#include "GFXGraph/src/RemovedEdge.h"
#include "DiveDedav/BlueprintRun.h"
#include "Engine/ConfigurationObserver.h"

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TiXmlElement;
class TiXmlNode;
class wxAuiManager;

namespace Ulvo
{
class Core;
class LoggerInterface;
namespace DiveDedav
{
class Blueprint;
class ControlFlowFilter;
class Edge;
class Filter;
class Port;
class PortOwner;
namespace Serialization
{
class Serializer;
struct SaveInfo;
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BaseView;
class BlueprintView;
class BlueprintViewChild;


// Lives as long as the canvas, which owns it. After Initialize every filter, control-flow
// filter and edge of the blueprint has exactly one entry in its map, made and deleted only
// by the observer operations; the views enter their port views in the two port-view maps.
class BlueprintController : public Ulvo::DiveDedav::BlueprintObserver
{
public:
    template <typename View, typename Controller>
    using ItemEntry = std::pair<std::unique_ptr<View>, std::unique_ptr<Controller>>;
    using FilterMap = std::map<std::shared_ptr<Ulvo::DiveDedav::Filter>, ItemEntry<FilterView, FilterController>>;
    using ControlFlowFilterMap = std::map<std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>,
                                          ItemEntry<ControlFlowFilterView, ControlFlowFilterController>>;
    using EdgeMap = std::map<std::shared_ptr<Ulvo::DiveDedav::Edge>, ItemEntry<EdgeView, EdgeController>>;
    using ScopeViewMap = std::map<Ulvo::DiveDedav::ScopeHandle, CtrlScopeView*>;
    using ReceivingPortViewMap = std::map<Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>, ReceivingPortView*>;
    using SourcePortViewMap = std::map<Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>, SourcePortView*>;
    // Width and height of each scope of a control-flow filter.
    using ScopeSizeMap = std::map<Ulvo::DiveDedav::ScopeHandle, wxSize>;
    using CommandStack = CommandHistory::Stack;

    // Canvas and blueprint are set afterwards, then Initialize.
    BlueprintController(Ulvo::Core& core, wxAuiManager* manager, Ulvo::LoggerInterface* logger);
    // Deletes the commands, then every view and item controller, and leaves the blueprint's
    // observer list.
    ~BlueprintController() override;
    BlueprintController(const BlueprintController&) = delete;
    BlueprintController& operator=(const BlueprintController&) = delete;

    void SetCanvas(BlueprintView* canvas) { m_pCanvas = canvas; }
    BlueprintView* GetCanvas() const { return m_pCanvas; }
    void SetBlueprint(std::shared_ptr<Ulvo::DiveDedav::Blueprint> blueprint)
    {
        m_pBlueprint = std::move(blueprint);
        MarkRunDue();
    }
    const std::shared_ptr<Ulvo::DiveDedav::Blueprint>& GetBlueprint() const { return m_pBlueprint; }
    // Becomes an observer of the blueprint and gives the canvas its port-information listener
    // and its filter drop target.
    void Initialize();

    // The blueprint's notifications make and delete the views and item controllers.
    void OnFilterAdded(std::shared_ptr<Ulvo::DiveDedav::Filter> filter) override;
    void OnFilterRemoved(std::shared_ptr<Ulvo::DiveDedav::Filter> filter) override;
    void OnControlFlowFilterAdded(std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter) override;
    void OnControlFlowFilterRemoved(std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter) override;
    void OnEdgeAdded(std::shared_ptr<Ulvo::DiveDedav::Edge> edge) override;
    void OnEdgeRemoved(std::shared_ptr<Ulvo::DiveDedav::Edge> edge) override;

    // Model changes at a world point; the blueprint's exceptions pass.
    Ulvo::DiveDedav::ScopeHandle GetScopeAt(const wxPoint& world) const;
    void AddFilterAt(const wxPoint& world, std::shared_ptr<Ulvo::DiveDedav::Filter> filter);
    // AddFilterAt of each filter at the point of the same index. Adding a filter moves no scope
    // box, so the scopes at all the points are found together first.
    void AddFiltersAt(const std::vector<wxPoint>& worlds, const std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>>& filters);
    // GetScopeAt of each point.
    std::vector<Ulvo::DiveDedav::ScopeHandle> GetScopesAt(const std::vector<wxPoint>& worlds) const;
    std::shared_ptr<Ulvo::DiveDedav::Filter> CreateFilterAt(const std::string& name, const wxPoint& world);
    // The caller passes a size for every scope of the item.
    void AddControlFlowFilterAt(const wxPoint& world, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                                const ScopeSizeMap& scopeSizes);
    // AddControlFlowFilterAt of each control-flow filter at the point of the same index, in order:
    // each is added to the scope under its point among the boxes there then, those of the filters
    // added before it included, found without a walk of every box.
    void AddControlFlowFiltersAt(const std::vector<wxPoint>& worlds,
                                 const std::vector<std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>>& filters,
                                 const ScopeSizeMap& scopeSizes);
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> CreateControlFlowFilterAt(const std::string& name,
                                                                                  const wxPoint& world);
    // The width and height of each scope view of the control-flow filter, and giving its scope
    // views sizes of such a map (scopes it lacks keep theirs), after which its boxes follow.
    ScopeSizeMap GetScopeSizes(const Ulvo::DiveDedav::ControlFlowFilter& filter) const;
    void SetScopeSizes(const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& filter, const ScopeSizeMap& sizes);
    void RemoveFilter(std::shared_ptr<Ulvo::DiveDedav::Filter> filter);
    void RemoveControlFlowFilter(std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter);
    // Executes a command that connects the two ports' views when both are given and the
    // blueprint allows the pair (refusals go to the logger).
    void ConnectPortViews(const PortViewBase* first, const PortViewBase* second);
    // The same for two ports (either may be the source).
    void ConnectPorts(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> first,
                      Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> second);
    // Every filter and control-flow filter with a view goes to the scope under its view's
    // top-left corner; edges that no longer fit are removed.
    void AssignItemScopes();
    // AssignItemScopes, then the blueprint is validated.
    void UpdateItemScopes();
    // Starts moving the selected views from the world point with the mouse captured.
    void StartMoveItems(const wxPoint& world);
    // The model item a view shows, and the view of an item (null when there is none); both
    // are hash lookups.
    std::shared_ptr<void> FindItemOfView(const BlueprintViewChild* view) const;
    BlueprintViewChild* FindViewOfItem(const std::shared_ptr<void>& item) const;
    // Counts the changes of where the views are: a view that came or went, and a view or one of
    // its boxes that came, went, moved or changed size. What is worked out from the views' places
    // (the bounds of the hit test and of the paint's culling, the port squares) is made again
    // when it was made at another count.
    unsigned long GetGeometryEpoch() const { return m_ulGeometryEpoch; }
    void GeometryChanged() { ++m_ulGeometryEpoch; }
    // The view of the filter or control-flow filter that owns ports as this owner; null for a
    // scope or an owner without view.
    BlueprintViewChild* FindViewOfPortOwner(const Ulvo::DiveDedav::PortOwner* owner) const;

    // Connects when the blueprint's connection check passes (refusals go to the logger); no command.
    bool ConnectIfPossible(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> source,
                           Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> destination);
    // Clears the blueprint; zoom 1, offset (0, 0).
    void NewGraph();
    // A filter dropped on the canvas at the window point joins the graph there, as a command
    // that undo takes back. A filter the graph already holds is refused; returns whether it was
    // added.
    bool DropFilterAt(const wxPoint& window, std::shared_ptr<Ulvo::DiveDedav::Filter> filter);

    // Blueprint files: the blueprint, then the layout as "GUI" elements in the same document.
    void Save(TiXmlNode* document);
    // Reads the blueprint, then the layout. An item whose layout cannot be read is logged and
    // keeps its default position or size. Then every control-flow filter view is laid out twice,
    // so that the sizes reach its boxes. The zoom and offset come from the "GUI" of "Blueprint", or
    // of "DiveDedav" when "Blueprint" has none, and stay as they are when neither has one (or
    // theirs cannot be read, which is logged). A file that CheckLoadable refuses changes nothing.
    // The numbers the file gives the items go into numbers when one is given.
    void Load(TiXmlNode* document, Ulvo::DiveDedav::Serialization::SaveInfo* numbers = nullptr);
    // Load of a document that CheckLoadable has passed, without checking it again.
    void LoadChecked(TiXmlNode* document, Ulvo::DiveDedav::Serialization::SaveInfo* numbers = nullptr);
    // Throws what Load would stop at, changing nothing (the blueprint's own check and the
    // "Blueprint" element the layout needs).
    static void CheckLoadable(TiXmlNode* document);
    // Each works in the serializer's direction from its current node (a "Filter" element,
    // respectively "Blueprint" or "DiveDedav") and leaves the serializer at the "GUI" it used.
    void SerializeFilterLayout(Ulvo::DiveDedav::Serialization::Serializer& serializer);
    // The same from a "ControlFlowFilter" element: the view's position.
    void SerializeControlFlowFilterLayout(Ulvo::DiveDedav::Serialization::Serializer& serializer);
    // From a "Scope" element of a control-flow filter: the width and height of its scope view.
    void SerializeScopeLayout(Ulvo::DiveDedav::Serialization::Serializer& serializer);
    // A zoom that is not positive and finite is refused with an error row; the zoom stays.
    void SerializeViewLayout(Ulvo::DiveDedav::Serialization::Serializer& serializer);

    // Input on empty canvas (no view under the pointer).
    void OnBackgroundLeftDown(wxMouseEvent& event);
    void OnBackgroundRightDown(wxMouseEvent& event);
    void OnBackgroundRightUp(wxMouseEvent& event);
    void OnBackgroundMouseMove(wxMouseEvent& event);
    void OnBackgroundMouseWheel(wxMouseEvent& event);

    // The first view whose hit test is true: filters, then control-flow filters, then edges,
    // each group in reverse map order, so that of two overlapping views the one painted on top
    // is hit.
    BaseView* FindItemViewAt(const wxPoint& world) const;
    // The first receiving port view in map order whose square holds the point, else the first
    // such source port view; null when there is none.
    const PortViewBase* FindPortViewAt(const wxPoint& world) const;
    void SelectAll(bool selected);
    std::vector<BlueprintViewChild*> GetSelectedItemViews() const;
    std::vector<BlueprintViewChild*> GetAllItemViews() const;

    // Runs the command; on success it goes on the undo stack, on failure it is logged and
    // destroyed. The canvas is refreshed either way. When the user chose the command in a
    // window (reportTo), a failure's text is also shown in a message box over that window.
    void ExecuteCommand(std::unique_ptr<BaseCommand> command, wxWindow* reportTo = nullptr);
    // CommandHistory::Push of a command that has run.
    void PushCommand(std::unique_ptr<BaseCommand> command)
    {
        m_Commands.Push(std::move(command));
        MarkRunDue();
    }
    // The gestures in progress end first (EndGestures), then CommandHistory::Undo or Redo; a
    // command that fails is logged. Then a refresh.
    void Undo();
    void Redo();
    // CommandHistory::Clear: the modified flag stays as it is, so a graph with unsaved changes
    // stays modified until the next clean point.
    void ClearCommands() { m_Commands.Clear(); }

    using RemovedEdge = DiveDedavEditor::RemovedEdge;
    using RemovedEdges = DiveDedavEditor::RemovedEdges;
    // Runs the work and returns the edges that left the blueprint meanwhile, each described
    // while its ports still existed.
    RemovedEdges RecordRemovedEdges(const std::function<void()>& work);
    // Connects the edges again where both items are in the graph and the rules allow it. A port
    // is found by its index when the port there has the recorded name and direction, else by
    // that name and direction: ports that an edit took away may come back under other indices.
    void ReconnectEdges(const RemovedEdges& edges);
    // What a save writes of the graph now (the blueprint with its layout), as text.
    std::string GetSavedText();
    // Ends the canvas's gestures in progress; every edit of the graph calls it first, so that
    // no gesture holds a view that the edit frees.
    void EndGestures();

    // Blueprint::Validate with the controller's logger, which is told where the validation's
    // rows begin and end when it keeps them apart; what Validate throws passes.
    bool ValidateBlueprint();
    // The continuous run. True when the blueprint is validated or its validation succeeds now.
    // A validation that throws (a cycle) is logged once, "Exception during graph execution:\n"
    // and the text, and is not tried again until the blueprint has changed.
    bool ValidateForRun();
    // The idle step before a run: validates a changed blueprint (ValidateForRun, also while the
    // run is stopped) and tells whether the continuous run has anything to run: the blueprint is
    // validated, the run is not stopped and the validation left items in the global scope.
    bool PrepareContinuousRun();
    // What ended a run early (BlueprintRun's).
    using RunFailure = Ulvo::DiveDedav::BlueprintRun::Failure;
    // BlueprintRun::RunOnce with the controller's logger; the stop flag stays as it is.
    std::optional<RunFailure> RunBlueprintOnce();
    // RunBlueprintOnce; a failed run also sets the stop flag and is shown in a message box over
    // the canvas.
    void ExecuteGraph();
    // How often ExecuteGraph has run the blueprint: what an editor at rest must not raise.
    unsigned long GetRunCount() const { return m_BlueprintRun.GetRunCount(); }
    // Validates and runs once, also while stopped, without touching the stop flag; a
    // preparation error is logged.
    void PrepareAndRunOnce();
    // The canvas's key table; keys it does not take are skipped.
    void OnKeyDown(wxKeyEvent& event);
    // A new filter search popup, 400 x 300 with its top-left corner at the screen point; what
    // it creates goes to the world point.
    void OpenFilterWizard(const wxPoint& screen, const wxPoint& world);
    // Deletes the selected views' items, the items inside the scopes of the selected control-flow
    // filters, and every edge touching them, as one command (also when nothing is selected).
    void DeleteSelection();
    // Creates the filter with its view's top-left corner under the pointer, as a command, when
    // the pointer is over the canvas.
    void CreateFilterAtMouse(const std::string& name);

    FilterMap& GetFilterMap() { return m_FilterMap; }
    const FilterMap& GetFilterMap() const { return m_FilterMap; }
    ControlFlowFilterMap& GetControlFlowFilterMap() { return m_ControlFlowFilterMap; }
    const ControlFlowFilterMap& GetControlFlowFilterMap() const { return m_ControlFlowFilterMap; }
    EdgeMap& GetEdgeMap() { return m_EdgeMap; }
    const EdgeMap& GetEdgeMap() const { return m_EdgeMap; }
    ScopeViewMap& GetScopeMap() { return m_ScopeMap; }
    const ScopeViewMap& GetScopeMap() const { return m_ScopeMap; }
    // The views of one kind with their items' addresses, in no particular order: a walk that
    // tests every view (the paint's culling, the selection) follows an array instead of a map's
    // nodes. The maps' order is the order of these addresses.
    struct ItemView
    {
        const void* m_pItem;
        BlueprintViewChild* m_pView;
        // Sorts the views into the order of their map: by the item's address.
        static void SortInMapOrder(std::vector<ItemView>& views)
        {
            std::sort(views.begin(), views.end(), [](const ItemView& a, const ItemView& b) {
                return std::less<const void*>()(a.m_pItem, b.m_pItem);
            });
        }
    };
    using ItemViewList = std::vector<ItemView>;
    const ItemViewList& GetFilterViewList() const { return m_FilterViewList; }
    const ItemViewList& GetControlFlowFilterViewList() const { return m_ControlFlowFilterViewList; }
    const ItemViewList& GetEdgeViewList() const { return m_EdgeViewList; }
    // The world bounds (GetWorldBounds) of the views of one list, slot by slot, and for each run
    // of kSlotsPerBlock slots the rectangle that holds the bounds of them all. A walk that tests
    // many views (a hit test, a rectangle selection) passes over a run whose rectangle misses the
    // point or rectangle, reads the others' bounds side by side, and asks only the views they do
    // not decide.
    struct ListBounds
    {
        static constexpr size_t kSlotsPerBlock = 64;
        // The blocks of a list of the given count, and the first and one past the last slot of one.
        static size_t BlockCount(size_t count) { return (count + kSlotsPerBlock - 1) / kSlotsPerBlock; }
        static size_t BlockBegin(size_t block) { return block * kSlotsPerBlock; }
        static size_t BlockEnd(size_t block, size_t count) { return std::min(count, BlockBegin(block + 1)); }
        // Records count slots, slot i's bounds being boundsOf(i), and the rectangle of each run.
        template <typename BoundsOf>
        void Record(size_t count, BoundsOf&& boundsOf)
        {
            m_Slots.resize(count);
            for (size_t i = 0; i < count; ++i)
                m_Slots[i] = boundsOf(i);
            m_Blocks.assign(BlockCount(count), wxRect());
            for (size_t block = 0; block < m_Blocks.size(); ++block)
                MakeBlock(block);
        }
        // Calls visit(i), in slot order, for each slot whose bounds pass the test, passing over the
        // runs whose rectangle does not; stops when visit returns true. The test must pass a
        // rectangle whenever it passes one inside it.
        template <typename Test, typename Visit>
        void VisitSlots(Test&& test, Visit&& visit) const
        {
            for (size_t block = 0; block < m_Blocks.size(); ++block)
            {
                if (!test(m_Blocks[block]))
                    continue;
                for (size_t i = BlockBegin(block), end = BlockEnd(block, m_Slots.size()); i < end; ++i)
                    if (test(m_Slots[i]) && visit(i))
                        return;
            }
        }
        // VisitSlots for the slots whose bounds hold the point.
        template <typename Visit>
        void VisitSlotsHolding(const wxPoint& point, Visit&& visit) const
        {
            VisitSlots([&point](const wxRect& rect) { return RectHolds(rect, point); }, visit);
        }
        std::vector<wxRect> m_Slots;
        std::vector<wxRect> m_Blocks;

    private:
        // The rectangle that holds the bounds of all slots of the run.
        void MakeBlock(size_t block)
        {
            // Empty bounds hold and meet nothing, so they add nothing to their block's.
            std::int64_t left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
            for (size_t i = BlockBegin(block), end = BlockEnd(block, m_Slots.size()); i < end; ++i)
            {
                const wxRect& slot = m_Slots[i];
                if (slot.width > 0 && slot.height > 0)
                {
                    left = std::min<std::int64_t>(left, slot.x);
                    top = std::min<std::int64_t>(top, slot.y);
                    right = std::max<std::int64_t>(right, std::int64_t(slot.x) + slot.width);
                    bottom = std::max<std::int64_t>(bottom, std::int64_t(slot.y) + slot.height);
                }
            }
            m_Blocks[block] = left < right ? wxRect(int(left), int(top), int(std::min<std::int64_t>(right - left, INT_MAX)),
                                                    int(std::min<std::int64_t>(bottom - top, INT_MAX)))
                                           : wxRect();
        }
    };
    // Finds the scope under points as BlueprintView::FindScopeAt does, while scope boxes may come
    // between the questions (none moves or goes meanwhile). The boxes there at the start are read
    // once and ordered by their left edges, so that a point tests only the runs of boxes that may
    // hold it; the boxes that come are tested one by one until they are many, then ordered in.
    class ScopeFinder
    {
    public:
        // Of the boxes holding a point, the one whose top-left corner is nearest, the first in
        // the scope map's order among equally near ones; found keeps its scope when none holds it.
        struct Nearest
        {
            void Consider(const wxRect& box, const Ulvo::DiveDedav::ScopeHandle& scope, const wxPoint& world);
            long long best = INT_MAX;
            bool boxFound = false;
            Ulvo::DiveDedav::ScopeHandle found;
        };

        ScopeFinder(const ScopeViewMap& scopes, Ulvo::DiveDedav::ScopeHandle global);
        Ulvo::DiveDedav::ScopeHandle Find(const wxPoint& world) const;
        // A scope box that came after the finder was made, placed and sized.
        void Add(const CtrlScopeView& view);

    private:
        struct Box
        {
            wxRect rect;
            Ulvo::DiveDedav::ScopeHandle scope;
        };
        void Order();

        std::vector<Box> m_Boxes;
        ListBounds m_Bounds;
        std::vector<const CtrlScopeView*> m_Added;
        Ulvo::DiveDedav::ScopeHandle m_Global;
    };
    // The bounds of the three lists, made again when the geometry epoch has moved since.
    struct ViewBounds
    {
        bool m_bMade = false;
        unsigned long m_ulEpoch = 0;
        ListBounds m_Filters;
        ListBounds m_ControlFlowFilters;
        ListBounds m_Edges;
    };
    const ViewBounds& GetViewBounds() const;
    // The views of the edges whose bounds follow any of the views (EdgeView::GetBoundsSources),
    // each once, in the order of the edge list.
    std::vector<BlueprintViewChild*> GetEdgeViewsOf(const std::vector<BlueprintViewChild*>& views) const;
    // The port views of each map in map order with their squares' world rectangles, made again
    // when the geometry epoch has moved since.
    struct PortBounds
    {
        bool m_bMade = false;
        unsigned long m_ulEpoch = 0;
        std::vector<const PortViewBase*> m_Receiving;
        ListBounds m_ReceivingBounds;
        std::vector<const PortViewBase*> m_Source;
        ListBounds m_SourceBounds;
    };
    const PortBounds& GetPortBounds() const;
    // Drawn after the edges.
    std::vector<std::unique_ptr<BaseView>>& GetExtraViews() { return m_ExtraViews; }
    ReceivingPortViewMap& GetReceivingPortViews() { return m_ReceivingPortViews; }
    const ReceivingPortViewMap& GetReceivingPortViews() const { return m_ReceivingPortViews; }
    SourcePortViewMap& GetSourcePortViews() { return m_SourcePortViews; }
    const SourcePortViewMap& GetSourcePortViews() const { return m_SourcePortViews; }
    wxAuiManager* GetAuiManager() const { return m_pAuiManager; }
    CommandHistory& GetCommandHistory() { return m_Commands; }
    CommandStack& GetUndoStack() { return m_Commands.GetUndoStack(); }
    CommandStack& GetRedoStack() { return m_Commands.GetRedoStack(); }
    // Window pixels of the last left and right press on empty canvas.
    wxPoint GetLeftPressPosition() const { return wxPoint(m_iLeftPressX, m_iLeftPressY); }
    wxPoint GetRightPressPosition() const { return wxPoint(m_iRightPressX, m_iRightPressY); }
    float GetZoomStep() const { return m_fZoomStep; }
    float GetMaxZoom() const { return m_fMaxZoom; }
    float GetMinZoom() const { return m_fMinZoom; }
    // Set while a mouse listener holds the mouse capture for the canvas.
    bool IsMouseCaptured() const { return m_bMouseCaptured; }
    void SetMouseCaptured(bool captured) { m_bMouseCaptured = captured; }
    // Whether what a save would write may differ from the file (CommandHistory::IsModified).
    bool IsModified() const { return m_Commands.IsModified(); }
    // The graph as it is now is the file's (a save, a whole load, "New").
    void MarkSaved() { m_Commands.MarkSaved(); }
    // Set by a failed graph run, toggled by the graph pane's start/stop button.
    bool IsExecutionStopped() const { return m_bStopExecution; }
    // A run that starts again runs the graph in its first frame.
    void SetExecutionStopped(bool stopped);
    // Something the graph's pictures depend on changed, or the user asked for a run: the blueprint
    // (an item, an edge or a scope added or removed), a member (a pane's edit or action, an undo
    // or redo), a file a filter read, the device configuration, or a render window's size or input.
    // The canvas runs the graph in the next frame of the display.
    void MarkRunDue();
    // Whether the canvas runs the graph in this frame: a run is due, "Run every frame" is on, or
    // an item the graph runs changes by itself (Blueprint::ChangesByItself).
    bool IsRunDue() const;
    // "Run every frame": the graph runs in every frame of the display, due or not, as for timing it.
    void SetRunEveryFrame(bool everyFrame);
    bool IsRunEveryFrame() const { return m_bRunEveryFrame; }
    Ulvo::LoggerInterface* GetLogger() const { return m_pLogger; }
    Ulvo::Core& GetCore() const { return *m_pCore; }

private:
    // The layout of every "Filter" and "ControlFlowFilter" element below "DiveDedav" (with the
    // control-flow filters' scopes), in the serializer's direction.
    void SerializeItemLayouts(Ulvo::DiveDedav::Serialization::Serializer& serializer, TiXmlElement& diveDedav);
    void RefreshCanvas();
    // A change of the blueprint: the run validates it again, and runs it.
    void OnBlueprintChanged()
    {
        m_BlueprintRun.BlueprintChanged();
        MarkRunDue();
    }
    // Gives the canvas the keyboard focus when it lacks it.
    void FocusCanvas();
    // Makes the item's view and item controller, links them, sets them up and enters them in
    // the map, the list and the lookups.
    template <typename Map, typename Item, typename SetUp>
    void AddItemEntry(Map& map, ItemViewList& list, const std::shared_ptr<Item>& item, SetUp&& setUp);
    template <typename Map>
    void MoveViewTo(const Map& map, const typename Map::key_type& item, const wxPoint& world);
    // Adds the control-flow filter to the scope, places its view and sizes its scopes.
    void AddControlFlowFilterIn(const Ulvo::DiveDedav::ScopeHandle& scope, const wxPoint& world,
                                const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& filter,
                                const ScopeSizeMap& scopeSizes);
    // A port of an edge as RemovedEdge keeps it.
    RemovedEdge::End DescribeEnd(const Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& port) const;
    // The filter or control-flow filter that owns the ports of the owner (a scope's is the
    // control-flow filter of the scope); null when none is in the graph.
    std::shared_ptr<void> FindItemOfPortOwner(Ulvo::DiveDedav::PortOwner* owner) const;
    // Takes the item and its view out of the lookups and the list before its entry goes; owner
    // is the item as port owner (null for an edge).
    void ForgetViewOfItem(const void* item, const Ulvo::DiveDedav::PortOwner* owner, ItemViewList& list);

    BlueprintView* m_pCanvas = nullptr;
    std::shared_ptr<Ulvo::DiveDedav::Blueprint> m_pBlueprint;
    FilterMap m_FilterMap;
    ControlFlowFilterMap m_ControlFlowFilterMap;
    EdgeMap m_EdgeMap;
    ItemViewList m_FilterViewList;
    ItemViewList m_ControlFlowFilterViewList;
    ItemViewList m_EdgeViewList;
    // The item of a view and the view's slot in its list.
    struct ViewRecord
    {
        std::shared_ptr<void> m_pItem;
        size_t m_uiSlot;
    };
    // Both ways between the views of the three maps and their items, kept with the maps.
    std::unordered_map<const BlueprintViewChild*, ViewRecord> m_ItemOfView;
    std::unordered_map<const void*, BlueprintViewChild*> m_ViewOfItem;
    // The view of each filter and control-flow filter by the item as the owner of its ports.
    std::unordered_map<const Ulvo::DiveDedav::PortOwner*, BlueprintViewChild*> m_ViewOfPortOwner;
    unsigned long m_ulGeometryEpoch = 0;
    mutable ViewBounds m_ViewBounds;
    mutable PortBounds m_PortBounds;
    ScopeViewMap m_ScopeMap;
    std::vector<std::unique_ptr<BaseView>> m_ExtraViews;
    ReceivingPortViewMap m_ReceivingPortViews;
    SourcePortViewMap m_SourcePortViews;
    wxAuiManager* m_pAuiManager;
    CommandHistory m_Commands;
    int m_iLeftPressX = 0;
    int m_iLeftPressY = 0;
    int m_iRightPressX = 0;
    int m_iRightPressY = 0;
    const float m_fZoomStep = 0.002f;
    const float m_fMaxZoom = 5.0f;
    const float m_fMinZoom = 0.2f;
    bool m_bMouseCaptured = false;
    bool m_bStopExecution = false;
    // Set by MarkRunDue, cleared when the graph runs.
    bool m_bRunDue = true;
    bool m_bRunEveryFrame = false;
    // While set, OnEdgeRemoved describes every edge that leaves into it, as well as dropping its
    // view. RecordRemovedEdges sets it for the length of its work and puts back the one it found
    // (recordings nest) when the work returns or throws.
    RemovedEdges* m_pRemovedEdges = nullptr;
    Ulvo::LoggerInterface* m_pLogger;
    // Validation and runs, with the controller's logger.
    Ulvo::DiveDedav::BlueprintRun m_BlueprintRun;
    Ulvo::Core* m_pCore;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::BlueprintObserver> m_BlueprintMembership;

    // Makes a run due at every change of the core's device configuration and of its windows.
    class ConfigurationWatch : public Ulvo::GFX::ConfigurationObserver
    {
    public:
        explicit ConfigurationWatch(BlueprintController& controller);
        ~ConfigurationWatch() override;
        ConfigurationWatch(const ConfigurationWatch&) = delete;
        ConfigurationWatch& operator=(const ConfigurationWatch&) = delete;

        void OnRenderWindowAdded(Ulvo::GFX::RenderWindow*) override { m_Controller.MarkRunDue(); }
        void OnRenderWindowRemoved(Ulvo::GFX::RenderWindow*) override { m_Controller.MarkRunDue(); }
        void OnRenderWindowChanged(Ulvo::GFX::RenderWindow*) override { m_Controller.MarkRunDue(); }
        void OnRenderDeviceAdded(Ulvo::GFX::RenderDevice*) override { m_Controller.MarkRunDue(); }
        void OnRenderDeviceRemoved(Ulvo::GFX::RenderDevice*) override { m_Controller.MarkRunDue(); }
        void OnContextAdded(Ulvo::GFX::BaseContext*) override { m_Controller.MarkRunDue(); }
        void OnContextRemoved(Ulvo::GFX::BaseContext*) override { m_Controller.MarkRunDue(); }
        void OnConfigurationDestroyed(Ulvo::GFX::DeviceConfiguration*) override { m_pConfiguration = nullptr; }

    private:
        BlueprintController& m_Controller;
        // Null once the configuration is gone (core shut-down).
        Ulvo::GFX::DeviceConfiguration* m_pConfiguration;
    };
    ConfigurationWatch m_ConfigurationWatch;
};

// The port owner whose save number the element's "PortOwnerID" holds.
Ulvo::DiveDedav::PortOwner* FindPortOwner(const TiXmlElement& element,
                                          const Ulvo::DiveDedav::Serialization::SaveInfo& saveInfo);
// The scope whose save number the element's "ScopeID" holds.
Ulvo::DiveDedav::ScopeHandle FindScope(const TiXmlElement& element,
                                       const Ulvo::DiveDedav::Serialization::SaveInfo& saveInfo);
} // namespace DiveDedavEditor
} // namespace UlvoEditor
