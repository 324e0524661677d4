// The editor's undoable commands: creating filters and control-flow filters, connecting two
// ports, deleting the selection and changing the selection.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "GFXGraph/src/BaseCommand.h"
#include "GFXGraph/src/BlueprintController.h"

#include <wx/gdicmn.h>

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
