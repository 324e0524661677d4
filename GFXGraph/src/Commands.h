// The editor's undoable commands: creating filters and control-flow filters (or adding a dropped
// one), connecting two ports, deleting the selection, changing the selection, moving items,
// resizing scopes, renaming a chained port, editing a parameter in a filter's pane and changing the
// device configuration.
#pragma once

#include "DiveDedav/MemberInstrumenter.h"
#include "DiveDedav/PortHandle.h"
#include "GFXGraph/src/BaseCommand.h"
#include "GFXGraph/src/BlueprintController.h"

#include <wx/gdicmn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class CommandDelete;

// Creates a filter of a registered name at a world point. The first run creates it; undo takes
// it away with its edges (and, for a control-flow filter, with the items of its scopes), and a
// redo brings those same objects back, so later commands that hold their ports keep working.
template <typename Item>
class CommandCreateItem : public BaseCommand
{
public:
    CommandCreateItem(BlueprintController& controller, std::string name, const wxPoint& world);
    // Adds the given item (a render window's filter dropped on the canvas) instead of a new one.
    CommandCreateItem(BlueprintController& controller, std::shared_ptr<Item> item, const wxPoint& world);
    ~CommandCreateItem() override;
    void Execute() override;
    void Undo() override;
    const std::shared_ptr<Item>& GetFilter() const { return m_pFilter; }

private:
    BlueprintController* m_pController;
    std::string m_sName;
    int m_iX;
    int m_iY;
    std::shared_ptr<Item> m_pFilter;
    // What the last undo took away, with its edges; empty while the item is in the graph.
    std::unique_ptr<CommandDelete> m_pRemoval;
};

using CommandCreateFilter = CommandCreateItem<Ulvo::DiveDedav::Filter>;
using CommandCreateControlFlowFilter = CommandCreateItem<Ulvo::DiveDedav::ControlFlowFilter>;

// Connects two ports (either may be the source); undo disconnects them.
class CommandCreateEdge : public BaseCommand
{
public:
    CommandCreateEdge(Ulvo::DiveDedav::Blueprint* blueprint, Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> first,
                      Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> second);
    void Execute() override;
    void Undo() override;

private:
    Ulvo::DiveDedav::Blueprint* m_pBlueprint;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_First;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_Second;
};

// Removes edges, filters and control-flow filters; undo brings the same objects back at their
// positions (scope sizes included) and connects the edges anew where the rules still allow it.
// The control-flow filters are listed outer before inner: they come back in that order and go
// in the reverse one.
class CommandDelete : public BaseCommand
{
public:
    explicit CommandDelete(BlueprintController& controller);
    void Execute() override;
    void Undo() override;
    // Off, the chains that lose their last edge stay, so that an undo can connect them again.
    void SetRemoveUnconnectedChains(bool remove) { m_bRemoveUnconnectedChains = remove; }

    std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>> m_Filters;
    std::vector<wxPoint> m_FilterPositions;
    std::vector<std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>> m_ControlFlowFilters;
    std::vector<wxPoint> m_ControlFlowFilterPositions;
    BlueprintController::ScopeSizeMap m_ScopeSizes;
    std::vector<std::shared_ptr<Ulvo::DiveDedav::Edge>> m_Edges;

private:
    BlueprintController* m_pController;
    bool m_bRemoveUnconnectedChains = true;
};

// A command that deletes the items and edges given, every item inside the scopes of a
// control-flow filter among them (at any depth), and every edge that touches one of them.
std::unique_ptr<CommandDelete> MakeDeleteCommand(BlueprintController& controller,
                                                 std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>> filters,
                                                 std::vector<std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>> controlFlowFilters,
                                                 std::vector<std::shared_ptr<Ulvo::DiveDedav::Edge>> edges);

// Connects a port to a new port of a control-flow filter: a clone of the port with the
// opposite direction goes to the filter (empty scope) or into its scope through the filter's
// AddScopePort, which makes the chain of the kind (loop variable, scope input or output).
// Undo disconnects and leaves the chain; a redo connects that same new port again while it
// exists, so edges that were made to its chained twins meanwhile keep meeting it.
class CommandConnectToPort : public BaseCommand
{
public:
    CommandConnectToPort(int kind, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                         Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port, Ulvo::DiveDedav::ScopeHandle scope,
                         Ulvo::LoggerInterface* logger);
    // True when the port is connected. A new chain that cannot be connected is taken away again.
    bool Connect();
    void Execute() override;
    void Undo() override;
    const Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& GetNewPort() const { return m_NewPort; }

private:
    int m_iKind;
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> m_pFilter;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_Port;
    Ulvo::DiveDedav::ScopeHandle m_Scope;
    Ulvo::LoggerInterface* m_pLogger;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_NewPort;
};

// Moves items (their views) from one set of places to another; then every item takes the scope
// under its place, which takes away the edges that no longer fit. Undo puts the items back and
// connects those edges again; a redo moves them once more. The first run finds the views at
// their new places already (the drag moved them).
class CommandMoveItems : public BaseCommand
{
public:
    CommandMoveItems(BlueprintController& controller, std::vector<std::shared_ptr<void>> items,
                     std::vector<wxPoint> from, std::vector<wxPoint> to);
    void Execute() override;
    void Undo() override;

private:
    void MoveTo(const std::vector<wxPoint>& places);

    BlueprintController* m_pController;
    std::vector<std::shared_ptr<void>> m_Items;
    std::vector<wxPoint> m_From;
    std::vector<wxPoint> m_To;
    BlueprintController::RemovedEdges m_RemovedByExecute;
    BlueprintController::RemovedEdges m_RemovedByUndo;
};

// Gives the scopes of a control-flow filter new sizes; then every item takes the scope under
// it, as after a move, and undo gives the old sizes back with the edges taken away.
class CommandResizeScopes : public BaseCommand
{
public:
    CommandResizeScopes(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                        BlueprintController::ScopeSizeMap before, BlueprintController::ScopeSizeMap after);
    void Execute() override;
    void Undo() override;

private:
    BlueprintController* m_pController;
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> m_pFilter;
    BlueprintController::ScopeSizeMap m_Before;
    BlueprintController::ScopeSizeMap m_After;
    BlueprintController::RemovedEdges m_RemovedByExecute;
    BlueprintController::RemovedEdges m_RemovedByUndo;
};

// Renames a chained port of a control-flow filter, which renames the whole chain (and may widen
// its scopes for the longer name); undo gives the chain the port's old name and the scopes their
// sizes back.
class CommandRenamePort : public BaseCommand
{
public:
    CommandRenamePort(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                      Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port, std::string name);
    void Execute() override;
    void Undo() override;

private:
    void Rename(const std::string& name);

    BlueprintController* m_pController;
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> m_pFilter;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> m_Port;
    std::string m_sName;
    std::string m_sOldName;
    BlueprintController::ScopeSizeMap m_SizesBefore;
    BlueprintController::ScopeSizeMap m_SizesAfter;
    bool m_bDone = false;
};

using MemberValues = Ulvo::MemberInstrumenter::MemberValues;

// An edit of a member in a filter's parameter pane, or a run of edits of one member that followed
// each other (typing a number, dragging a slider): the member's caption and its value before and
// after, in the form the blueprint stores it. It is made once the edit is done. Undo and redo set
// the member through the model's instrumenter, as the command line sets it, and run the member's
// callback as the edit did, so the filter reacts alike (ports made anew, a program rebuilt); the
// filter's pane shows the value when it is open and stays closed otherwise. The edges that setting
// a value takes away (with the ports they met) come back with the opposite step.
class CommandEditParameter : public BaseCommand
{
public:
    // The members' values before and after the edit (as the pane's ValueEdit gives them) put back
    // the rest of the filter as well: what the callback made anew of other members (options of
    // ports made anew, say) gets the values it had.
    CommandEditParameter(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Filter> filter,
                         std::string caption, std::string before, std::string after, MemberValues membersBefore,
                         MemberValues membersAfter, BlueprintController::RemovedEdges removed);
    void Execute() override;
    void Undo() override;
    // Takes in a following edit of the same member.
    bool Absorb(const BaseCommand& next) override;

private:
    // Sets the member, then the other members; returns the edges that left the graph meanwhile.
    BlueprintController::RemovedEdges PutBack(const std::string& value, const MemberValues& members);

    BlueprintController* m_pController;
    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
    std::string m_sCaption;
    std::string m_sBefore;
    std::string m_sAfter;
    MemberValues m_MembersBefore;
    MemberValues m_MembersAfter;
    BlueprintController::RemovedEdges m_RemovedByExecute;
    BlueprintController::RemovedEdges m_RemovedByUndo;
};

// A button of a filter's parameter pane whose action changed what a save writes (a camera's
// "Reset", a recorder's "Clear", an attribute of a generated program added or removed): the
// filter's stored form (its ports and its settings) before and after. Undo and redo put one of
// them back into the filter through the blueprint, ports included, as a load reads them; the pane
// shows the result when it is open. The edges that putting a form back takes away come back with
// the opposite step.
class CommandPaneAction : public BaseCommand
{
public:
    CommandPaneAction(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Filter> filter,
                      std::string before, std::string after, BlueprintController::RemovedEdges removed);
    void Execute() override;
    void Undo() override;

private:
    BlueprintController::RemovedEdges PutBack(const std::string& settings);

    BlueprintController* m_pController;
    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
    std::string m_sBefore;
    std::string m_sAfter;
    BlueprintController::RemovedEdges m_RemovedByExecute;
    BlueprintController::RemovedEdges m_RemovedByUndo;
};

// A change of the device configuration while the graph pane saves it with the graph: the
// configuration as saved before and after (one user action: a load, a clear, a window made or
// closed). Undo and redo load one of them whole through the function given, which builds it aside
// and swaps it in; the filters bind again by name.
class CommandConfiguration : public BaseCommand
{
public:
    CommandConfiguration(std::function<void(const std::string&)> load, std::string before, std::string after);
    void Execute() override { m_Load(m_sAfter); }
    void Undo() override { m_Load(m_sBefore); }

private:
    std::function<void(const std::string&)> m_Load;
    std::string m_sBefore;
    std::string m_sAfter;
};

// Inverts the selected flag of the given views that are not selected when it is made; views
// already selected are touched by neither Execute nor Undo. The views are kept as their model
// items, because a view is made anew when its item comes back; their views are found again when
// the controller's geometry epoch has moved since they were last found (a view came or went).
class CommandSetSelection : public BaseCommand
{
public:
    CommandSetSelection(BlueprintController& controller, const std::vector<BlueprintViewChild*>& views);
    void Execute() override;
    void Undo() override;
    bool ChangesGraph() const override { return false; }
    size_t GetRecordedCount() const { return m_Items.size(); }

private:
    void Invert();

    BlueprintController* m_pController;
    std::vector<std::shared_ptr<void>> m_Items;
    // The view of each item (null when it has none), found at the geometry epoch below.
    std::vector<BlueprintViewChild*> m_Views;
    unsigned long m_ulViewsFoundAt;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
