// The flow graph: items with their scopes, edges, registered scopes and the execution order.
#pragma once

#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/BlueprintObserver.h"
#include "DiveDedav/ExecutionPlan.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/ScopeHandle.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TiXmlNode;

namespace Ulvo
{
class LoggerInterface;

namespace DiveDedav
{
class ControlFlowFilter;
class Edge;
class Filter;
class FilterRegistry;
class Port;
class PortOwner;
class ScopeItem;
class ScopeOwner;

namespace Serialization
{
struct SaveInfo;
}

// Held in a std::shared_ptr; its creator calls CreateGlobalScope before adding items.
// The blueprint owns its items and edges through shared pointers (others may share
// them); an item's scope is recorded here only. Every change clears the validated
// flag, and only a validated blueprint runs.
class Blueprint : public BaseSubjectT<BlueprintObserver>
{
public:
    // Maps order by the item's address, the scope map by owner address and then index.
    using FilterMap = std::map<std::shared_ptr<Filter>, ScopeHandle>;
    using ControlFlowFilterMap = std::map<std::shared_ptr<ControlFlowFilter>, ScopeHandle>;
    using EdgeSet = std::set<std::shared_ptr<Edge>>;
    using ScopeMap = std::map<ScopeHandle, std::shared_ptr<ScopeOwner>>;
    using ExecutionOrder = ExecutionPlan::ExecutionOrder;

    // Neither is owned. Without registry nothing can be created by name.
    Blueprint(FilterRegistry* registry, LoggerInterface* logger);
    ~Blueprint() override;
    Blueprint(const Blueprint&) = delete;
    Blueprint& operator=(const Blueprint&) = delete;

    // Makes the global scope owner and its scope "Global"; does nothing the second time.
    void CreateGlobalScope();
    ScopeHandle GetGlobalScope() const;
    // Called by a scope owner for each scope it adds; an equal handle is replaced.
    void RegisterScope(ScopeHandle scope, std::shared_ptr<ScopeOwner> owner);
    const ScopeMap& GetScopes() const;
    // The empty handle for an item in neither map.
    ScopeHandle GetScopeOfItem(const std::shared_ptr<ScopeItem>& item) const;
    // An item's recorded scope; for a scope, the scope itself; else the empty handle.
    ScopeHandle GetScopeOfPortOwner(PortOwner* owner) const;
    // Filters in map order, then control-flow filters in map order.
    std::vector<std::shared_ptr<ScopeItem>> GetItemsOfScope(const ScopeHandle& scope) const;
    bool IsControlFlowFilter(const std::shared_ptr<ScopeItem>& item) const;

    // Creation by registered name passes the registry's exceptions on; empty without registry.
    std::shared_ptr<Filter> CreateFilter(const std::string& name, int flags);
    // Creates with flags 0 and adds the filter to the scope.
    std::shared_ptr<Filter> CreateFilter(const std::string& name, ScopeHandle scope);
    // The new filter is bound to this blueprint before it declares its ports and scopes.
    std::shared_ptr<ControlFlowFilter> CreateControlFlowFilter(const std::string& name, int flags);
    std::shared_ptr<ControlFlowFilter> CreateControlFlowFilter(const std::string& name, ScopeHandle scope);
    // The empty scope handle stands for the global scope; adding again moves the item.
    void AddFilter(ScopeHandle scope, std::shared_ptr<Filter> filter);
    void AddControlFlowFilter(ScopeHandle scope, std::shared_ptr<ControlFlowFilter> filter);
    // Edges of the item's ports stay: callers disconnect them first. A removed
    // control-flow filter's scopes stay registered, so that adding it again needs nothing.
    void RemoveFilter(std::shared_ptr<Filter> filter);
    void RemoveControlFlowFilter(std::shared_ptr<ControlFlowFilter> filter);
    // Replaces both maps, removes the edges that no longer pass the connection rules and
    // the chains left without edges, then tells the observers.
    void SetFilterSets(void* sender, const FilterMap& filters, const ControlFlowFilterMap& controlFlowFilters);
    void GetFilterSets(FilterMap& filters, ControlFlowFilterMap& controlFlowFilters) const;

    // CheckConnection that holds an existing edge into the destination against it.
    bool CanConnect(PortHandle<Port> a, PortHandle<Port> b, LoggerInterface* logger) const;
    // The connection rules; a refusal is reported through LogError when a logger is given.
    // Either handle may be the source.
    bool CheckConnection(PortHandle<Port> a, PortHandle<Port> b, bool ignoreExistingEdge,
                         LoggerInterface* logger) const;
    // Adds the edge source first when the rules allow it; a refusal is reported through LogError
    // when a logger is given, and otherwise not at all.
    bool Connect(PortHandle<Port> a, PortHandle<Port> b, LoggerInterface* logger = nullptr);
    // Removes the first edge between the two ports, if any.
    void Disconnect(PortHandle<Port> a, PortHandle<Port> b);
    // The destination forgets its value and sees a change. An edge not in the blueprint is ignored.
    void RemoveEdge(std::shared_ptr<Edge> edge);
    void DisconnectPort(PortHandle<Port> handle);
    // The edges leaving a source port or entering a receiving port, in edge-set order.
    std::vector<std::shared_ptr<Edge>> GetEdgesOfPort(PortHandle<Port> handle) const;
    const EdgeSet& GetEdges() const;
    // Whether an edge starts (source port) or ends (receiving port) at this very port.
    bool IsPortConnected(const Port& port) const;
    // False for an empty handle or one whose port is gone.
    bool IsPortConnected(PortHandle<Port> handle) const;
    void RemoveUnconnectedChains();

    // Removes every edge, then every filter, then every control-flow filter, telling the
    // observers each removal. Registered scopes and the execution order stay.
    void Clear();

    // Decides which items can run and in which order, and lays the run out. Missing
    // connections are reported to the logger and leave items out; a cycle throws
    // std::runtime_error "Cycle found in the graph!\n" and leaves the blueprint
    // unvalidated with its previous order.
    bool Validate(LoggerInterface* logger);
    bool IsValidated() const;
    const ExecutionOrder& GetExecutionOrder() const;
    // Whether an item the execution order runs, in any scope, changes by itself
    // (ScopeItem::ChangesByItself): its next run may give other outputs with nothing changed.
    bool ChangesByItself() const;
    // The plan of the last successful validation; empty before one.
    std::shared_ptr<const ExecutionPlan> GetExecutionPlan() const;
    // How many ports of the blueprint's items and scopes were removed so far; a plan made
    // at another count points to ports that may be gone.
    unsigned long GetPortRemovals() const { return m_ulPortRemovals; }

    // Numbers every registered scope (the global scope 0, the others from 1 in scope-map
    // order), then every port owner and port: the scopes, the filters, the control-flow filters.
    void CreateSaveInfo(Serialization::SaveInfo& saveInfo) const;
    // Writes the blueprint below the document's "root" > "DiveDedav" (both made when missing).
    Serialization::SaveInfo& Save(Serialization::SaveInfo& saveInfo, TiXmlNode* pDocument);
    // Replaces the contents with the document's. What cannot be read is skipped or replaced by
    // a fresh item, item by item and edge by edge, and reported to the logger. What would stop
    // the load is checked first (CheckLoadable) and leaves the contents as they were.
    Serialization::SaveInfo& Load(Serialization::SaveInfo& saveInfo, TiXmlNode* pDocument);
    // Load of a document that CheckLoadable has passed, without checking it again (a caller that
    // checks a file once before it replaces anything, the blueprint among other things).
    Serialization::SaveInfo& LoadChecked(Serialization::SaveInfo& saveInfo, TiXmlNode* pDocument);
    // Throws what Load would stop at, changing nothing: std::invalid_argument "XML Element does
    // not exist" without "root" or "DiveDedav", a version block or an item head ("PortOwnerID",
    // "Type", "InScope" with its "ScopeID") that cannot be read. The exceptions describe what is
    // wrong (UserText).
    static void CheckLoadable(TiXmlNode* pDocument);

    // A filter's stored form as a save writes it: its "Ports" list and its "UserData" element,
    // every port numbered by its index in the filter. Reading such a text back puts the filter in
    // that form in place: the ports it does not hold (of another class, name or direction at their
    // index) go with their edges, those missing are made through the registry under their
    // indices, then the members are read as a load reads them and the ports take their stored
    // optional flags. Reading passes on what the filter's reader throws; a text that does not
    // parse, or names a port class that cannot be made, throws Ulvo::ExceptionParsing or the
    // registry's exception before anything changes.
    std::string SaveItemSettings(Filter& filter) const;
    void LoadItemSettings(Filter& filter, const std::string& settings) const;

    FilterRegistry* GetFilterRegistry() const;
    LoggerInterface* GetLogger() const;

private:
    friend class EdgeDisconnectorFilter;
    friend class EdgeDisconnectorControlFlowFilter;
    struct Private;

    // A port of an item or scope came or goes.
    void OnPortAdded();
    void OnPortRemoved(PortHandle<Port> handle);
    // Every item of both maps with its recorded scope (the filters, then the control-flow
    // filters, each in map order), and the same items grouped by scope, each group in that
    // order: one pass over both maps, where asking GetItemsOfScope scope by scope would cost a
    // pass each. Holds pointers into the maps: valid while no item is added or removed.
    struct ItemsByScope
    {
        struct Item
        {
            ScopeItem* m_pItem;
            // Exactly one of the two is set: the item's key in its map.
            const std::shared_ptr<Filter>* m_pFilter;
            const std::shared_ptr<ControlFlowFilter>* m_pControlFlowFilter;
            const ScopeHandle* m_pScope;
            std::shared_ptr<ScopeItem> Share() const;
        };
        // A scope's items: indices into m_Items from m_Grouped[m_uiBegin] to m_Grouped[m_uiEnd].
        struct Group
        {
            const void* m_pOwner;
            unsigned int m_uiIndex;
            unsigned int m_uiBegin;
            unsigned int m_uiEnd;
        };
        std::vector<Item> m_Items;
        std::vector<unsigned int> m_Grouped;
        // In scope-handle order.
        std::vector<Group> m_Groups;
        // Null when the scope holds no item.
        const Group* Find(const ScopeHandle& scope) const;
    };
    ItemsByScope GroupItemsByScope() const;
    // CreateSaveInfo with the items already grouped.
    void NumberItems(Serialization::SaveInfo& saveInfo, const ItemsByScope& items) const;
    // controlFlowFilter is the item when it is one of the control-flow filters of the map.
    bool CheckItem(ScopeItem& item, const ControlFlowFilter* controlFlowFilter, LoggerInterface* logger) const;
    // The group's items (indices into items.m_Items) in run order (see Validate), with the
    // buffers that one group after the other reuses. Throws on a cycle.
    struct SortScratch;
    void SortGroup(const ItemsByScope& items, const ItemsByScope::Group& group, SortScratch& scratch,
                   std::vector<unsigned int>& sorted) const;

    std::unique_ptr<Private> m_pPrivate;
    unsigned long m_ulPortRemovals = 0;
};
} // namespace DiveDedav
} // namespace Ulvo
