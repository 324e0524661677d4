// The editor's undoable commands.
#include "GFXGraph/src/Commands.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Port.h"
#include "GFXGraph/src/BlueprintView.h"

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
    return !handle.IsEmpty() && handle.GetOwner()->GetPort(handle.GetIndex()) != nullptr;
}

// The scope sizes of a control-flow filter's scope views, stored under each scope handle.
void RecordScopeSizes(const BlueprintController& controller, const Ulvo::DiveDedav::ControlFlowFilter& filter,
                      BlueprintController::ScopeSizeMap& sizes)
{
    for (const Ulvo::DiveDedav::ScopeHandle& scope : filter.GetScopeHandles())
    {
        const auto view = controller.GetScopeMap().find(scope);
        if (view != controller.GetScopeMap().end() && view->second)
            sizes[scope] = wxSize(view->second->GetWidth(), view->second->GetHeight());
    }
}

template <typename Map>
wxPoint PositionOf(const Map& map, const typename Map::key_type& item)
{
    const auto entry = map.find(item);
    return entry != map.end() ? entry->second.first->GetPosition() : wxPoint(0, 0);
}
} // namespace

CommandCreateFilter::CommandCreateFilter(BlueprintController& controller, std::string name, const wxPoint& world)
    : m_pController(&controller), m_sName(std::move(name)), m_iX(world.x), m_iY(world.y)
{
}

void CommandCreateFilter::Execute()
{
    const wxPoint world(m_iX, m_iY);
    if (m_pFilter)
        m_pController->AddFilterAt(world, m_pFilter);
    else
        m_pFilter = m_pController->CreateFilterAt(m_sName, world);
}

void CommandCreateFilter::Undo()
{
    if (m_pFilter)
        m_pController->RemoveFilter(m_pFilter);
}

CommandCreateControlFlowFilter::CommandCreateControlFlowFilter(BlueprintController& controller, std::string name,
                                                               const wxPoint& world)
    : m_pController(&controller), m_sName(std::move(name)), m_iX(world.x), m_iY(world.y)
{
}

void CommandCreateControlFlowFilter::Execute()
{
    const wxPoint world(m_iX, m_iY);
    if (m_pFilter)
        m_pController->AddControlFlowFilterAt(world, m_pFilter, m_ScopeSizes);
    else
        m_pFilter = m_pController->CreateControlFlowFilterAt(m_sName, world);
}

void CommandCreateControlFlowFilter::Undo()
{
    if (!m_pFilter)
        return;
    m_ScopeSizes.clear();
    RecordScopeSizes(*m_pController, *m_pFilter, m_ScopeSizes);
    m_pController->RemoveControlFlowFilter(m_pFilter);
}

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

void CommandDelete::Execute()
{
    Ulvo::DiveDedav::Blueprint& blueprint = *m_pController->GetBlueprint();
    for (const auto& edge : m_Edges)
        blueprint.Disconnect(edge->GetSource(), edge->GetDestination());
    m_FilterPositions.clear();
    for (const auto& filter : m_Filters)
    {
        m_FilterPositions.push_back(PositionOf(m_pController->GetFilterMap(), filter));
        blueprint.RemoveFilter(filter);
    }
    m_ControlFlowFilterPositions.clear();
    m_ScopeSizes.clear();
    for (const auto& filter : m_ControlFlowFilters)
    {
        m_ControlFlowFilterPositions.push_back(PositionOf(m_pController->GetControlFlowFilterMap(), filter));
        RecordScopeSizes(*m_pController, *filter, m_ScopeSizes);
        blueprint.RemoveControlFlowFilter(filter);
    }
    blueprint.RemoveUnconnectedChains();
}

void CommandDelete::Undo()
{
    for (size_t i = 0; i < m_ControlFlowFilters.size() && i < m_ControlFlowFilterPositions.size(); ++i)
        m_pController->AddControlFlowFilterAt(m_ControlFlowFilterPositions[i], m_ControlFlowFilters[i], m_ScopeSizes);
    for (size_t i = 0; i < m_Filters.size() && i < m_FilterPositions.size(); ++i)
        m_pController->AddFilterAt(m_FilterPositions[i], m_Filters[i]);
    // An edge that the rules no longer allow stays away.
    for (const auto& edge : m_Edges)
        m_pController->ConnectIfPossible(edge->GetSource(), edge->GetDestination());
}

CommandConnectToPort::CommandConnectToPort(int kind, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                                           Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> port,
                                           Ulvo::DiveDedav::ScopeHandle scope, Ulvo::LoggerInterface* logger)
    : m_iKind(kind), m_pFilter(std::move(filter)), m_Port(port), m_Scope(scope), m_pLogger(logger)
{
}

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

    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> created;
    m_pFilter->AddScopePort(created, (*m_Port).CloneOpposite(), m_iKind, m_Scope);
    if (created.IsEmpty())
        return false;
    if (!blueprint->CanConnect(m_Port, created, m_pLogger))
    {
        m_pFilter->RemoveUnconnectedChains();
        return false;
    }
    blueprint->Connect(m_Port, created);
    m_NewPort = created;
    return true;
}

void CommandConnectToPort::Execute()
{
    Connect();
}

void CommandConnectToPort::Undo()
{
    if (Ulvo::DiveDedav::Blueprint* blueprint = m_pFilter ? m_pFilter->GetBlueprint() : nullptr)
        blueprint->Disconnect(m_Port, m_NewPort);
}

CommandSetSelection::CommandSetSelection(BlueprintController& controller, const std::vector<BlueprintViewChild*>& views)
    : m_pController(&controller)
{
    for (BlueprintViewChild* view : views)
        if (view && !view->IsSelected())
            if (std::shared_ptr<void> item = controller.FindItemOfView(view))
                m_Items.push_back(std::move(item));
}

void CommandSetSelection::Execute()
{
    Invert();
}

void CommandSetSelection::Undo()
{
    Invert();
}

void CommandSetSelection::Invert()
{
    for (const std::shared_ptr<void>& item : m_Items)
        if (BlueprintViewChild* view = m_pController->FindViewOfItem(item))
            view->SetSelected(!view->IsSelected());
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
