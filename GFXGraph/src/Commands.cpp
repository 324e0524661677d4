// The editor's undoable commands.
#include "GFXGraph/src/Commands.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/MemberInstrumenter.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/FilterController.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// Whether the handle is not empty and its owner still holds the port.
bool Resolves(const Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& handle)
{
    // The empty test comes first, so the owner is only asked for its port when the handle has one.
    return !handle.IsEmpty() && handle.GetOwner()->GetPort(handle.GetIndex()) != nullptr;
}

// Takes one of the controller's maps, whose values are pairs with the view first. An item without
// an entry gives (0, 0) rather than nothing, so a list filled from it keeps one position per item.
template <typename Map>
wxPoint PositionOf(const Map& map, const typename Map::key_type& item)
{
    const auto entry = map.find(item);
    return entry != map.end() ? entry->second.first->GetPosition() : wxPoint(0, 0);
}
} // namespace

// Only the name and the place are kept here; m_pFilter stays null, which tells the first Execute
// to create the item.
template <typename Item>
CommandCreateItem<Item>::CommandCreateItem(BlueprintController& controller, std::string name, const wxPoint& world)
    : m_pController(&controller), m_sName(std::move(name)), m_iX(world.x), m_iY(world.y)
{
}

// With m_pFilter set from the start, Execute never reaches the branch that creates by name, so
// m_sName stays empty.
template <typename Item>
CommandCreateItem<Item>::CommandCreateItem(BlueprintController& controller, std::shared_ptr<Item> item,
                                           const wxPoint& world)
    : m_pController(&controller), m_iX(world.x), m_iY(world.y), m_pFilter(std::move(item))
{
}

// Defined here, where CommandDelete is a complete type, as the unique_ptr in m_pRemoval needs in
// order to delete it.
template <typename Item>
CommandCreateItem<Item>::~CommandCreateItem() = default;

namespace
{
// The unnamed pointer is a tag that is never read: Execute passes a null Item*, whose static type
// picks this overload or the one for control-flow filters.
std::shared_ptr<Ulvo::DiveDedav::Filter> CreateItemAt(BlueprintController& controller, const std::string& name,
                                                      const wxPoint& world, Ulvo::DiveDedav::Filter*)
{
    return controller.CreateFilterAt(name, world);
}

std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> CreateItemAt(BlueprintController& controller,
                                                                 const std::string& name, const wxPoint& world,
                                                                 Ulvo::DiveDedav::ControlFlowFilter*)
{
    return controller.CreateControlFlowFilterAt(name, world);
}

void AddItemAt(BlueprintController& controller, const std::shared_ptr<Ulvo::DiveDedav::Filter>& filter,
               const wxPoint& world)
{
    controller.AddFilterAt(world, filter);
}

void AddItemAt(BlueprintController& controller, const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& filter,
               const wxPoint& world)
{
    controller.AddControlFlowFilterAt(world, filter, {});
}

// The removal is built at the time of the undo, so it takes in the edges and scope contents the
// item has then, not those it had when it was created.
std::unique_ptr<CommandDelete> MakeRemovalOf(BlueprintController& controller,
                                             const std::shared_ptr<Ulvo::DiveDedav::Filter>& filter)
{
    return MakeDeleteCommand(controller, {filter}, {}, {});
}

std::unique_ptr<CommandDelete> MakeRemovalOf(BlueprintController& controller,
                                             const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& filter)
{
    return MakeDeleteCommand(controller, {}, {filter}, {});
}
} // namespace

// Three cases: after an undo, the recorded removal is undone and brings the same objects back;
// with no item yet, one is created by name; an item that was given is added, unless it already has
// a view, and then nothing is left to do.
template <typename Item>
void CommandCreateItem<Item>::Execute()
{
    if (m_pRemoval)
    {
        m_pRemoval->Undo();
        // An empty m_pRemoval means that the item is in the graph; the next undo gathers a new
        // removal.
        m_pRemoval.reset();
    }
    else if (!m_pFilter)
        m_pFilter = CreateItemAt(*m_pController, m_sName, wxPoint(m_iX, m_iY), static_cast<Item*>(nullptr));
    else if (!m_pController->FindViewOfItem(m_pFilter))
        AddItemAt(*m_pController, m_pFilter, wxPoint(m_iX, m_iY));
}

template <typename Item>
void CommandCreateItem<Item>::Undo()
{
    if (!m_pFilter)
        return;
    // The item's edges go with it (a connection made to a scope's inner port is no command of
    // its own), and the chains they leave stay, so that a redo connects them again.
    m_pRemoval = MakeRemovalOf(*m_pController, m_pFilter);
    // Must come before Execute, which reads the flag at its end.
    m_pRemoval->SetRemoveUnconnectedChains(false);
    m_pRemoval->Execute();
}

// The template's bodies are in this file alone, so each item type needs an instantiation here, and
// overloads of CreateItemAt, AddItemAt and MakeRemovalOf; without them other files would fail to
// link.
template class CommandCreateItem<Ulvo::DiveDedav::Filter>;
template class CommandCreateItem<Ulvo::DiveDedav::ControlFlowFilter>;

// The blueprint is held by a plain pointer and not owned, so it has to outlive the command.
CommandCreateEdge::CommandCreateEdge(Ulvo::DiveDedav::Blueprint* blueprint,
                                     Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> first,
                                     Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> second)
    : m_pBlueprint(blueprint), m_First(first), m_Second(second)
{
}

void CommandCreateEdge::Execute()
{
    m_pBlueprint->Connect(m_First, m_Second);
}

void CommandCreateEdge::Undo()
{
    m_pBlueprint->Disconnect(m_First, m_Second);
}

CommandDelete::CommandDelete(BlueprintController& controller) : m_pController(&controller) {}

// Edges go first, then filters, then control-flow filters. Places and sizes are read again on each
// run, because a redo has to record what the next undo puts back.
void CommandDelete::Execute()
{
    Ulvo::DiveDedav::Blueprint& blueprint = *m_pController->GetBlueprint();
    // The shared pointers in m_Edges keep the edge objects after the disconnect; Undo reads both
    // ends from them.
    for (const auto& edge : m_Edges)
        blueprint.Disconnect(edge->GetSource(), edge->GetDestination());
    m_FilterPositions.clear();
    for (const auto& filter : m_Filters)
    {
        // Read before the removal, while the item still has its view; entry i belongs to
        // m_Filters[i].
        m_FilterPositions.push_back(PositionOf(m_pController->GetFilterMap(), filter));
        blueprint.RemoveFilter(filter);
    }
    m_ControlFlowFilterPositions.clear();
    // The insert below does not overwrite a key already present, so without this clear a redo
    // would keep the sizes of an earlier run.
    m_ScopeSizes.clear();
    // A loop of its own, ahead of the removals: the places and sizes of all control-flow filters
    // are read while every one of them is still in the graph.
    for (const auto& filter : m_ControlFlowFilters)
    {
        m_ControlFlowFilterPositions.push_back(PositionOf(m_pController->GetControlFlowFilterMap(), filter));
        const BlueprintController::ScopeSizeMap sizes = m_pController->GetScopeSizes(*filter);
        m_ScopeSizes.insert(sizes.begin(), sizes.end());
    }
    // Inner before outer, so that no item is left in the scope of a filter already gone.
    for (auto filter = m_ControlFlowFilters.rbegin(); filter != m_ControlFlowFilters.rend(); ++filter)
        blueprint.RemoveControlFlowFilter(*filter);
    // Comes last, since only after all the removals is it settled which chains have lost their
    // last edge.
    if (m_bRemoveUnconnectedChains)
        blueprint.RemoveUnconnectedChains();
}

// The reverse order of Execute: the control-flow filters bring back the scopes that the filters
// may lie in, and the edges come last because both their ends must exist.
void CommandDelete::Undo()
{
    m_pController->AddControlFlowFiltersAt(m_ControlFlowFilterPositions, m_ControlFlowFilters, m_ScopeSizes);
    m_pController->AddFiltersAt(m_FilterPositions, m_Filters);
    // An edge that the rules no longer allow (its port gone with a pane's change) stays away,
    // without a message.
    for (const auto& edge : m_Edges)
        m_pController->GetBlueprint()->Connect(edge->GetSource(), edge->GetDestination());
}

// Only gathers; the graph changes when the command is executed. Null and repeated entries are
// dropped. Example: A and B are given, B lies in A and filter f in B. B is popped first and yields
// f; A then records B as its child and as nested; B is popped again and skipped. The listing
// starts at A alone and gives A, B, with f once among the filters.
std::unique_ptr<CommandDelete> MakeDeleteCommand(BlueprintController& controller,
                                                 std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>> filters,
                                                 std::vector<std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>> controlFlowFilters,
                                                 std::vector<std::shared_ptr<Ulvo::DiveDedav::Edge>> edges)
{
    using Ulvo::DiveDedav::ControlFlowFilter;
    using Ulvo::DiveDedav::Filter;
    using Ulvo::DiveDedav::PortOwner;
    const Ulvo::DiveDedav::Blueprint& blueprint = *controller.GetBlueprint();
    auto command = std::make_unique<CommandDelete>(controller);

    // Every item inside the scopes of the given control-flow filters, at any depth.
    std::set<const PortOwner*> owners;
    std::set<std::shared_ptr<Filter>> takenFilters;
    // The children of each control-flow filter visited. A key here also marks the filter as
    // visited, even when it has no children.
    std::map<std::shared_ptr<ControlFlowFilter>, std::vector<std::shared_ptr<ControlFlowFilter>>> inner;
    // Those found inside another visited filter; they are listed through their parent and not as a
    // start of their own.
    std::set<std::shared_ptr<ControlFlowFilter>> nested;
    const auto takeFilter = [&](const std::shared_ptr<Filter>& filter) {
        if (filter && takenFilters.insert(filter).second)
        {
            command->m_Filters.push_back(filter);
            owners.insert(filter.get());
        }
    };
    // The items of each scope in the blueprint's order (filters, then control-flow filters, each
    // in map order), gathered in one pass rather than one pass over every item per scope.
    std::map<Ulvo::DiveDedav::ScopeHandle, std::vector<std::shared_ptr<Ulvo::DiveDedav::ScopeItem>>> itemsOfScope;
    // Without a control-flow filter no scope is looked into, so the pass over the whole blueprint
    // is spared.
    if (!controlFlowFilters.empty())
    {
        Ulvo::DiveDedav::Blueprint::FilterMap allFilters;
        Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap allControlFlowFilters;
        blueprint.GetFilterSets(allFilters, allControlFlowFilters);
        for (const auto& entry : allFilters)
            itemsOfScope[entry.second].push_back(entry.first);
        for (const auto& entry : allControlFlowFilters)
            itemsOfScope[entry.second].push_back(entry.first);
    }
    // A stack of filters still to visit instead of recursion; children are pushed as they are
    // found, which reaches every depth.
    std::vector<std::shared_ptr<ControlFlowFilter>> pending = controlFlowFilters;
    while (!pending.empty())
    {
        const std::shared_ptr<ControlFlowFilter> filter = pending.back();
        pending.pop_back();
        if (!filter || inner.count(filter))
            continue;
        // The subscript creates the entry and so marks the filter as visited before its scopes are
        // read.
        std::vector<std::shared_ptr<ControlFlowFilter>>& children = inner[filter];
        owners.insert(filter.get());
        for (const Ulvo::DiveDedav::ScopeHandle& scope : filter->GetScopeHandles())
        {
            // A scope owns ports too, so it counts as an owner: edges that end at a port on the
            // inside of the filter are found by the edge pass below.
            owners.insert(scope.GetScope());
            const auto items = itemsOfScope.find(scope);
            if (items == itemsOfScope.end())
                continue;
            for (const auto& item : items->second)
            {
                // A scope item is tried as a control-flow filter first; otherwise it is taken as a
                // filter, and takeFilter drops the null of a failed cast.
                if (auto child = std::dynamic_pointer_cast<ControlFlowFilter>(item))
                {
                    children.push_back(child);
                    nested.insert(child);
                    pending.push_back(child);
                }
                else
                    takeFilter(std::dynamic_pointer_cast<Filter>(item));
            }
        }
    }
    // Each control-flow filter before those in its scopes, so that undo restores the scopes first.
    std::set<std::shared_ptr<ControlFlowFilter>> listed;
    // A std::function because the lambda calls itself by name. It adds a filter and then its
    // children, depth first, and the listed set keeps a filter given twice from appearing twice.
    std::function<void(const std::shared_ptr<ControlFlowFilter>&)> list = [&](const std::shared_ptr<ControlFlowFilter>& filter) {
        if (!filter || !listed.insert(filter).second)
            return;
        command->m_ControlFlowFilters.push_back(filter);
        for (const auto& child : inner[filter])
            list(child);
    };
    // A given filter that lies in another given one is passed over here, since its parent's
    // listing reaches it; starting with it could put the inner before the outer.
    for (const auto& filter : controlFlowFilters)
        if (!nested.count(filter))
            list(filter);
    for (const auto& filter : filters)
        takeFilter(filter);

    // The edges given come first, then those with an end on a gathered owner; the set keeps an
    // edge that is both, or has both ends on such owners, to one entry.
    std::set<std::shared_ptr<Ulvo::DiveDedav::Edge>> takenEdges;
    for (const auto& edge : edges)
        if (edge && takenEdges.insert(edge).second)
            command->m_Edges.push_back(edge);
    for (const auto& edge : blueprint.GetEdges())
        if ((owners.count(edge->GetSource().GetOwner()) || owners.count(edge->GetDestination().GetOwner())) &&
            takenEdges.insert(edge).second)
            command->m_Edges.push_back(edge);
    return command;
}

CommandConnectToPort::CommandConnectToPort(int kind, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                                           Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port,
                                           Ulvo::DiveDedav::ScopeHandle scope, Ulvo::LoggerInterface* logger)
    : m_iKind(kind), m_pFilter(std::move(filter)), m_Port(port), m_Scope(scope), m_pLogger(logger)
{
}

// First tries the port left by an earlier run, then makes a new one. False is returned when the
// filter is null, the port is gone, the filter has no blueprint, or no port could be made or
// connected.
bool CommandConnectToPort::Connect()
{
    if (!m_pFilter || !Resolves(m_Port))
        return false;
    Ulvo::DiveDedav::Blueprint* blueprint = m_pFilter->GetBlueprint();
    if (!blueprint)
        return false;
    // Undone earlier: the chain made then is still there.
    if (Resolves(m_NewPort) && blueprint->CanConnect(m_Port, m_NewPort, m_pLogger))
        return blueprint->Connect(m_Port, m_NewPort);

    // Stays empty when AddScopePort makes no port, which is how a failure shows.
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> created;
    m_pFilter->AddScopePort(created, (*m_Port).CloneOpposite(), m_iKind, m_Scope);
    if (created.IsEmpty())
        return false;
    // The rules can only be asked once the port exists, so the chain is made first and taken away
    // again on a refusal; having no edge, it is among the unconnected ones.
    if (!blueprint->CanConnect(m_Port, created, m_pLogger))
    {
        m_pFilter->RemoveUnconnectedChains();
        return false;
    }
    blueprint->Connect(m_Port, created);
    // Kept only after success, so a refused port is never remembered for a redo.
    m_NewPort = created;
    return true;
}

// Drops the answer; a caller that needs it calls Connect itself.
void CommandConnectToPort::Execute()
{
    Connect();
}

// m_NewPort is left set, which lets the next Connect find the same port.
void CommandConnectToPort::Undo()
{
    if (Ulvo::DiveDedav::Blueprint* blueprint = m_pFilter ? m_pFilter->GetBlueprint() : nullptr)
        blueprint->Disconnect(m_Port, m_NewPort);
}

// The three lists run in parallel: item i goes between from[i] and to[i].
CommandMoveItems::CommandMoveItems(BlueprintController& controller, std::vector<std::shared_ptr<void>> items,
                                   std::vector<wxPoint> from, std::vector<wxPoint> to)
    : m_pController(&controller), m_Items(std::move(items)), m_From(std::move(from)), m_To(std::move(to))
{
}

// The places must be set before AssignItemScopes, which goes by them. Example: moving a filter out
// of a scope removes edge e, which is recorded here; Undo moves the filter back and connects e
// again. On the first run m_RemovedByUndo is empty, so nothing is reconnected.
void CommandMoveItems::Execute()
{
    MoveTo(m_To);
    m_RemovedByExecute = m_pController->RecordRemovedEdges([this] { m_pController->AssignItemScopes(); });
    m_pController->ReconnectEdges(m_RemovedByUndo);
}

void CommandMoveItems::Undo()
{
    MoveTo(m_From);
    m_RemovedByUndo = m_pController->RecordRemovedEdges([this] { m_pController->AssignItemScopes(); });
    m_pController->ReconnectEdges(m_RemovedByExecute);
}

// Views are looked up on each call, since an item may have got a new one; an item without a view
// is skipped.
void CommandMoveItems::MoveTo(const std::vector<wxPoint>& places)
{
    for (size_t i = 0; i < m_Items.size() && i < places.size(); ++i)
        if (BlueprintViewChild* view = m_pController->FindViewOfItem(m_Items[i]))
            view->SetPosition(places[i]);
}

CommandResizeScopes::CommandResizeScopes(BlueprintController& controller,
                                         std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                                         BlueprintController::ScopeSizeMap before,
                                         BlueprintController::ScopeSizeMap after)
    : m_pController(&controller), m_pFilter(std::move(filter)), m_Before(std::move(before)), m_After(std::move(after))
{
}

// The same scheme as for moved items: the new sizes come first, because they decide which scope an
// item now lies under.
void CommandResizeScopes::Execute()
{
    m_pController->SetScopeSizes(m_pFilter, m_After);
    m_RemovedByExecute = m_pController->RecordRemovedEdges([this] { m_pController->AssignItemScopes(); });
    m_pController->ReconnectEdges(m_RemovedByUndo);
}

void CommandResizeScopes::Undo()
{
    m_pController->SetScopeSizes(m_pFilter, m_Before);
    m_RemovedByUndo = m_pController->RecordRemovedEdges([this] { m_pController->AssignItemScopes(); });
    m_pController->ReconnectEdges(m_RemovedByExecute);
}

CommandRenamePort::CommandRenamePort(BlueprintController& controller,
                                     std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                                     Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port, std::string name)
    : m_pController(&controller), m_pFilter(std::move(filter)), m_Port(port), m_sName(std::move(name))
{
}

// The first run measures the scopes around the rename, and later runs set the measured sizes, so a
// redo ends with the same layout. A port that is gone throws before anything is changed.
void CommandRenamePort::Execute()
{
    if (!Resolves(m_Port))
        throw std::runtime_error("The port to rename is gone.");
    if (m_bDone)
    {
        Rename(m_sName);
        m_pController->SetScopeSizes(m_pFilter, m_SizesAfter);
        return;
    }
    // Read before Rename, which replaces the name.
    m_sOldName = (*m_Port).GetName();
    m_SizesBefore = m_pController->GetScopeSizes(*m_pFilter);
    Rename(m_sName);
    m_SizesAfter = m_pController->GetScopeSizes(*m_pFilter);
    // Set last, so a first run that throws does not pass for one whose old name and sizes are
    // known.
    m_bDone = true;
}

void CommandRenamePort::Undo()
{
    if (!Resolves(m_Port))
        throw std::runtime_error("The renamed port is gone.");
    Rename(m_sOldName);
    // After the rename, whose layout update may change the sizes; the other way round, that update
    // could undo them.
    m_pController->SetScopeSizes(m_pFilter, m_SizesBefore);
}

// Renames in the model, then lays out the view if the filter has one in the controller's map.
void CommandRenamePort::Rename(const std::string& name)
{
    m_pFilter->RenamePort(m_Port, name);
    const auto entry = m_pController->GetControlFlowFilterMap().find(m_pFilter);
    if (entry != m_pController->GetControlFlowFilterMap().end())
        entry->second.first->UpdateLayoutTwice();
}

namespace
{
// Does the work on the filter's members and shows them, as the model's instrumenter that the work
// gives back holds them, in the filter's pane when it exists; returns the edges that left the graph
// meanwhile.
BlueprintController::RemovedEdges ChangeMembers(
    BlueprintController& controller, const std::shared_ptr<Ulvo::DiveDedav::Filter>& filter,
    const std::function<std::unique_ptr<Ulvo::MemberInstrumenter>()>& work)
{
    // The lookup comes before the work, so a filter that is not in the graph throws with nothing
    // changed. The work runs inside RecordRemovedEdges, which is how the edges it drops are
    // caught.
    const auto entry = controller.GetFilterMap().find(filter);
    if (entry == controller.GetFilterMap().end())
        throw std::runtime_error("The filter whose parameter changed is not in the graph.");
    BlueprintController::RemovedEdges removed =
        controller.RecordRemovedEdges([&] { entry->second.second->ShowMemberValues(*work()); });
    if (BlueprintView* canvas = controller.GetCanvas())
        canvas->Refresh();
    return removed;
}
} // namespace

// The edit has already happened when the command is made, so the edges it removed are handed in as
// if Execute had recorded them; the first Undo can then connect them again.
CommandEditParameter::CommandEditParameter(BlueprintController& controller,
                                           std::shared_ptr<Ulvo::DiveDedav::Filter> filter, std::string caption,
                                           std::string before, std::string after, MemberValues membersBefore,
                                           MemberValues membersAfter, BlueprintController::RemovedEdges removed)
    : m_pController(&controller),
      m_pFilter(std::move(filter)),
      m_sCaption(std::move(caption)),
      m_sBefore(std::move(before)),
      m_sAfter(std::move(after)),
      m_MembersBefore(std::move(membersBefore)),
      m_MembersAfter(std::move(membersAfter)),
      m_RemovedByExecute(std::move(removed))
{
}

// The value goes in before the edges are connected, because setting it may make anew the ports
// they need. The record is replaced on each run, so Undo works with the edges this run removed.
void CommandEditParameter::Execute()
{
    m_RemovedByExecute = PutBack(m_sAfter, m_MembersAfter);
    m_pController->ReconnectEdges(m_RemovedByUndo);
}

void CommandEditParameter::Undo()
{
    m_RemovedByUndo = PutBack(m_sBefore, m_MembersBefore);
    m_pController->ReconnectEdges(m_RemovedByExecute);
}

// The next edit must be of the same filter and caption and start where this one ended. Example:
// "1" to "2" takes in "2" to "3" and becomes "1" to "3", while an edit starting at "5" is refused.
// The values before stay as they are, so one undo goes back to "1".
bool CommandEditParameter::Absorb(const BaseCommand& next)
{
    const auto* edit = dynamic_cast<const CommandEditParameter*>(&next);
    if (!edit || edit->m_pFilter != m_pFilter || edit->m_sCaption != m_sCaption || edit->m_sBefore != m_sAfter)
        return false;
    m_sAfter = edit->m_sAfter;
    m_MembersAfter = edit->m_MembersAfter;
    // Appended, not replaced: the single undo has to bring back the edges that either edit
    // removed.
    m_RemovedByExecute.insert(m_RemovedByExecute.end(), edit->m_RemovedByExecute.begin(),
                              edit->m_RemovedByExecute.end());
    return true;
}

// The edited member is set first, since its callback may make other members anew; the loop then
// corrects those.
BlueprintController::RemovedEdges CommandEditParameter::PutBack(const std::string& value, const MemberValues& members)
{
    return ChangeMembers(*m_pController, m_pFilter, [&] {
        auto instrumenter = std::make_unique<Ulvo::MemberInstrumenter>(*m_pFilter);
        instrumenter->PutBackStoredValue(m_sCaption, value);
        // What the callback made anew of the other members gets the values it had, from the top.
        for (const auto& [caption, stored] : members)
        {
            // Looked up anew for each caption, as setting an earlier one may have changed the
            // members; a caption no longer found is skipped.
            const Ulvo::MemberInstrumenter::Member* member = instrumenter->FindMember(caption);
            // A member that already holds its value is left alone, so it is not set again for
            // nothing.
            if (caption != m_sCaption && member && Ulvo::MemberInstrumenter::GetStoredValue(*member) != stored)
                instrumenter->PutBackStoredValue(caption, stored);
        }
        return instrumenter;
    });
}

// Like a parameter edit, made after the action has run, so the edges it removed come in as those
// of Execute.
CommandPaneAction::CommandPaneAction(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Filter> filter,
                                     std::string before, std::string after, BlueprintController::RemovedEdges removed)
    : m_pController(&controller),
      m_pFilter(std::move(filter)),
      m_sBefore(std::move(before)),
      m_sAfter(std::move(after)),
      m_RemovedByExecute(std::move(removed))
{
}

void CommandPaneAction::Execute()
{
    m_RemovedByExecute = PutBack(m_sAfter);
    m_pController->ReconnectEdges(m_RemovedByUndo);
}

void CommandPaneAction::Undo()
{
    m_RemovedByUndo = PutBack(m_sBefore);
    m_pController->ReconnectEdges(m_RemovedByExecute);
}

// The instrumenter is made after the settings are loaded, so the pane is shown the members as the
// load left them.
BlueprintController::RemovedEdges CommandPaneAction::PutBack(const std::string& settings)
{
    return ChangeMembers(*m_pController, m_pFilter, [&] {
        m_pController->GetBlueprint()->LoadItemSettings(*m_pFilter, settings);
        return std::make_unique<Ulvo::MemberInstrumenter>(*m_pFilter);
    });
}

// Items and views are filled together and stay parallel by index. The epoch is taken now, because
// the views given are current at this moment.
CommandSetSelection::CommandSetSelection(BlueprintController& controller, const std::vector<BlueprintViewChild*>& views)
    : m_pController(&controller), m_ulViewsFoundAt(controller.GetGeometryEpoch())
{
    m_Items.reserve(views.size());
    m_Views.reserve(views.size());
    for (BlueprintViewChild* view : views)
        if (view && !view->IsSelected())
            if (std::shared_ptr<void> item = view->GetItem())
            {
                m_Items.push_back(std::move(item));
                m_Views.push_back(view);
            }
}

void CommandSetSelection::Execute()
{
    Invert();
}

// The same inversion serves both ways: a view off at first is turned on by Execute and off again
// by Undo, while views left out keep their state.
void CommandSetSelection::Undo()
{
    Invert();
}

void CommandSetSelection::Invert()
{
    // The geometry epoch serves as "no view came or went": every view that comes or goes moves it
    // (BlueprintController's view bookkeeping; its hit-test test checks that), and so does every
    // move, after which the views are only looked up once more. A recorded view is used only while
    // the epoch has not moved since it was found.
    if (m_ulViewsFoundAt != m_pController->GetGeometryEpoch())
    {
        // An item without a view gets a null in its place, which keeps the indices aligned and is
        // skipped below.
        for (size_t i = 0; i < m_Items.size(); ++i)
            m_Views[i] = m_pController->FindViewOfItem(m_Items[i]);
        m_ulViewsFoundAt = m_pController->GetGeometryEpoch();
    }
    for (BlueprintViewChild* view : m_Views)
        if (view)
            view->SetSelected(!view->IsSelected());
}
// Both configurations are kept whole as text, so undo and redo each load a complete one and need
// no difference between them. The load function must not be empty, since calling an empty
// std::function throws.
CommandConfiguration::CommandConfiguration(std::function<void(const std::string&)> load, std::string before,
                                           std::string after)
    : m_Load(std::move(load)), m_sBefore(std::move(before)), m_sAfter(std::move(after))
{
}

} // namespace DiveDedavEditor
} // namespace UlvoEditor
