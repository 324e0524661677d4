// The blueprint: items, edges, connection rules, scopes and validation.
#include "DiveDedav/Blueprint.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/EdgeDisconnectorControlFlowFilter.h"
#include "DiveDedav/EdgeDisconnectorFilter.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/GlobalScopeOwner.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/ScopeObserver.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
// Watches the inner ports of every registered scope, so that ports added or removed
// directly on a scope count as changes of the graph as well.
class ScopePortWatcher : public ScopeObserver
{
public:
    // Both callbacks are stored here and run later, from the two observer methods below. The
    // blueprint passes lambdas that hold a reference to itself, so a watcher must not outlive its
    // blueprint.
    ScopePortWatcher(std::function<void()> added, std::function<void(PortHandle<Port>)> removed)
        : m_Added(std::move(added)), m_Removed(std::move(removed)), m_Scopes(*this)
    {
    }
    void Watch(Scope& scope, const std::shared_ptr<ScopeOwner>& owner) { m_Scopes.Join(scope, owner); }
    void OnPortAdded(Scope* /*scope*/, PortHandle<Port> /*handle*/) override { m_Added(); }
    void OnPortRemoved(Scope* /*scope*/, PortHandle<Port> handle) override { m_Removed(handle); }

private:
    std::function<void()> m_Added;
    std::function<void(PortHandle<Port>)> m_Removed;
    // Declared last and therefore destroyed first: the memberships go while the two callbacks they
    // lead to still exist.
    SubjectMembershipsT<ScopeObserver> m_Scopes;
};

// Handles' order: owner address, then index.
bool OwnerThenIndexLess(const void* ownerA, unsigned int indexA, const void* ownerB, unsigned int indexB)
{
    // std::less gives a total order for pointers to unrelated objects, which the built-in < does
    // not promise. Sorting and binary search by owner both depend on it.
    if (ownerA != ownerB)
        return std::less<const void*>()(ownerA, ownerB);
    return indexA < indexB;
}

// For the refusal texts of CheckConnection: a handle that no longer resolves gives an empty name
// instead of a null access.
std::string ScopeName(const ScopeHandle& scope)
{
    const Scope* resolved = scope.GetScope();
    return resolved ? resolved->GetName() : std::string();
}

// A port as the key of the edge lists: its owner's address and its index.
struct PortKey
{
    // The address serves as a mere value and is not followed through the key, so the edges of a
    // port can still be looked up after the port itself has gone.
    const void* m_pOwner = nullptr;
    unsigned int m_uiIndex = 0;

    explicit PortKey(const PortHandle<Port>& port = PortHandle<Port>())
        : m_pOwner(port.GetOwner()), m_uiIndex(port.GetIndex())
    {
    }
    bool operator==(const PortKey& other) const { return m_pOwner == other.m_pOwner && m_uiIndex == other.m_uiIndex; }
};

// The owner's address (heap objects lie at least 16 bytes apart) with the index added.
struct PortKeyHash
{
    std::size_t operator()(const PortKey& key) const
    {
        // The shift drops low bits that carry little information. Owner 0x1000 with index 3 gives
        // 0x100 + 3 = 0x103, and so does owner 0x1010 with index 2; such collisions are harmless
        // because operator== compares both parts.
        return (reinterpret_cast<std::uintptr_t>(key.m_pOwner) >> 4) + key.m_uiIndex;
    }
};

// The edges of one port end, linked through the edges themselves, newest first.
struct EdgeList
{
    Edge* m_pFirst = nullptr;
    // Kept in step by Link and Unlink. Disconnect uses it to pick the shorter of two lists, and
    // Unlink to see when a list has become empty.
    std::size_t m_uiCount = 0;
};

using EdgeIndex = std::unordered_map<PortKey, EdgeList, PortKeyHash>;
} // namespace

struct Blueprint::Private
{
    // Runs while the blueprint's m_pPrivate is still being initialised. The members may keep the
    // reference to the blueprint here, but must not call methods of it that go through m_pPrivate.
    Private(Blueprint& blueprint, FilterRegistry* registry, LoggerInterface* logger)
        : m_pBlueprint(&blueprint),
          m_pRegistry(registry),
          m_pLogger(logger),
          m_FilterDisconnector(blueprint),
          m_ControlFlowFilterDisconnector(blueprint),
          m_ScopeWatcher([&blueprint] { blueprint.OnPortAdded(); },
                         [&blueprint](PortHandle<Port> handle) { blueprint.OnPortRemoved(handle); })
    {
    }

    Blueprint* m_pBlueprint;
    // Set at the end of Validate; adding or removing filters, edges or ports clears it. The plan
    // below stays in place when this becomes false, so having a plan does not mean that it is
    // current.
    bool m_bValidated = false;
    FilterRegistry* m_pRegistry;
    LoggerInterface* m_pLogger;
    EdgeSet m_Edges;
    FilterMap m_Filters;
    ControlFlowFilterMap m_ControlFlowFilters;
    // Items taken out of the graph whose edges may remain: an edge must not reach one that has
    // gone since.
    std::vector<std::weak_ptr<PortOwner>> m_RemovedItems;
    // The gone ones are swept out only when the list has doubled since the last sweep, so
    // that removing n items costs O(n) in all (Clear removes every item of the graph).
    size_t m_uiSweepAt = 64;
    void RememberRemoved(const std::shared_ptr<PortOwner>& item)
    {
        if (m_RemovedItems.size() >= m_uiSweepAt)
        {
            m_RemovedItems.erase(std::remove_if(m_RemovedItems.begin(), m_RemovedItems.end(),
                                                [](const std::weak_ptr<PortOwner>& old) { return old.expired(); }),
                                 m_RemovedItems.end());
            // With 64 entries of which 50 are still alive, the next sweep comes at 100 entries;
            // with 10 alive it comes at 64 again. The lower bound keeps short lists from being
            // swept at nearly each removal.
            m_uiSweepAt = std::max<size_t>(64, 2 * m_RemovedItems.size());
        }
        m_RemovedItems.push_back(item);
    }
    ScopeMap m_Scopes;
    // Holds the execution order; shared with the executers running it.
    std::shared_ptr<const ExecutionPlan> m_pPlan;
    std::shared_ptr<GlobalScopeOwner> m_pGlobalScopeOwner;
    // The edges by their source and by their destination port. A port's edges are listed
    // through the edges' own links (Edge::m_pNextFrom and Edge::m_pNextInto), in no order.
    EdgeIndex m_EdgesFrom;
    EdgeIndex m_EdgesInto;
    // The scope of every item in m_Filters and m_ControlFlowFilters by the item's address: the
    // connection rules ask it for both ends of every edge, and a lookup here needs neither a
    // shared pointer of the item nor a cast.
    std::unordered_map<const PortOwner*, ScopeHandle> m_ScopeOfItem;
    // Rebuilds the address lookup from both maps after they were replaced as a whole. Single
    // additions and removals update it entry by entry, so a new way of changing the maps has to do
    // one or the other.
    void RecordScopes()
    {
        m_ScopeOfItem.clear();
        for (const auto& entry : m_Filters)
            m_ScopeOfItem[entry.first.get()] = entry.second;
        for (const auto& entry : m_ControlFlowFilters)
            m_ScopeOfItem[entry.first.get()] = entry.second;
    }

    // Links the edge at the front of its port's list in the index.
    template <Edge* Edge::*Previous, Edge* Edge::*Next>
    static void Link(EdgeIndex& index, const PortHandle<Port>& port, Edge& edge)
    {
        // Creates an empty list for a port that has no edges yet. The two member pointers choose
        // the chain: an edge sits in two lists at once, that of its source port and that of its
        // destination port, with separate links for each. Linking B in front of A gives B.next =
        // A, A.previous = B and a count of 2.
        EdgeList& list = index[PortKey(port)];
        edge.*Previous = nullptr;
        edge.*Next = list.m_pFirst;
        if (list.m_pFirst)
            list.m_pFirst->*Previous = &edge;
        list.m_pFirst = &edge;
        ++list.m_uiCount;
    }
    // Takes the edge out of its port's list; a list left empty leaves the index.
    template <Edge* Edge::*Previous, Edge* Edge::*Next>
    static void Unlink(EdgeIndex& index, const PortHandle<Port>& port, Edge& edge)
    {
        // The edge must be in this port's list if the port has one, since the count is lowered
        // without a search. The port is passed as a handle and used as a key, so this works for a
        // port that no longer exists.
        const auto found = index.find(PortKey(port));
        if (found == index.end())
            return;
        EdgeList* list = &found->second;
        if (edge.*Previous)
            edge.*Previous->*Next = edge.*Next;
        else
            list->m_pFirst = edge.*Next;
        if (edge.*Next)
            edge.*Next->*Previous = edge.*Previous;
        edge.*Previous = edge.*Next = nullptr;
        // Erasing the empty list keeps the rule that a port found in the index has at least one
        // edge; IsPortConnected answers by that alone. The list pointer is dangling after the
        // erase.
        if (--list->m_uiCount == 0)
            index.erase(found);
    }
    static const EdgeList* Find(const EdgeIndex& index, const PortHandle<Port>& port)
    {
        // Null stands for a port without edges. The returned pointer survives insertions of other
        // ports, but not the unlinking of this port's last edge.
        const auto found = index.find(PortKey(port));
        return found != index.end() ? &found->second : nullptr;
    }
    // The edges leaving a source port, for a range-based for, in no order.
    struct EdgesFromRange
    {
        struct Iterator
        {
            const Edge* m_pEdge;
            const Edge* operator*() const { return m_pEdge; }
            Iterator& operator++()
            {
                // The link is read after the loop body has run. A body that removes the current
                // edge would find its link reset to null and end the walk early; code that removes
                // edges goes through GetEdgesOfPort instead.
                m_pEdge = m_pEdge->m_pNextFrom;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return m_pEdge != other.m_pEdge; }
        };
        const EdgeList* m_pList;
        // A null list gives begin() == end(), so callers can loop over a port without edges
        // without asking first.
        Iterator begin() const { return Iterator{m_pList ? m_pList->m_pFirst : nullptr}; }
        Iterator end() const { return Iterator{nullptr}; }
    };
    EdgesFromRange EdgesFrom(const PortHandle<Port>& port) const { return EdgesFromRange{Find(m_EdgesFrom, port)}; }
    // Every edge of the port's list in the index, appended in no order.
    template <Edge* Edge::*Next>
    static void Collect(const EdgeIndex& index, const PortHandle<Port>& port, std::vector<std::shared_ptr<Edge>>& edges)
    {
        // m_Position leads back to the edge's entry in the edge set, which is how a plain link
        // becomes a shared pointer. The copies keep the edges alive while a caller removes them
        // from the graph.
        if (const EdgeList* list = Find(index, port))
            for (Edge* edge = list->m_pFirst; edge; edge = edge->*Next)
                edges.push_back(*edge->m_Position);
    }
    EdgeDisconnectorFilter m_FilterDisconnector;
    EdgeDisconnectorControlFlowFilter m_ControlFlowFilterDisconnector;
    ScopePortWatcher m_ScopeWatcher;
};

Blueprint::Blueprint(FilterRegistry* registry, LoggerInterface* logger)
    : m_pPrivate(new Private(*this, registry, logger))
{
}

Blueprint::~Blueprint()
{
    // Three steps in a fixed order: clear the data pointers of destination ports while their
    // owners can still be reached, release the containers, then detach the edges that others may
    // hold.
    Private& p = *m_pPrivate;
    // A filter that outlives the graph (a window handler keeps its own) keeps no pointer into
    // the filters that go with it. Only items that still exist are reached: an edge may still
    // name a filter that was removed from the graph and has gone since.
    std::set<const PortOwner*> items;
    for (const auto& filter : p.m_Filters)
        items.insert(filter.first.get());
    for (const auto& filter : p.m_ControlFlowFilters)
        items.insert(filter.first.get());
    for (const auto& scope : p.m_Scopes)
        items.insert(scope.first.GetScope());
    // Holds the locked items until the destructor ends. Without it, an item whose last other owner
    // lets go could vanish between the entry of its address in the set and the use of its ports
    // below.
    std::vector<std::shared_ptr<PortOwner>> removed;
    for (const std::weak_ptr<PortOwner>& item : p.m_RemovedItems)
        if (std::shared_ptr<PortOwner> alive = item.lock())
        {
            items.insert(alive.get());
            removed.push_back(std::move(alive));
        }
    // The owner's address is looked up before the handle is resolved, because resolving goes to
    // the owner, which may be gone. An address that is not in the set is left alone.
    for (const std::shared_ptr<Edge>& edge : p.m_Edges)
        if (items.count(edge->GetDestination().GetOwner()) != 0)
            if (Port* port = edge->GetDestination().operator->())
                port->ClearDataPointer();
    p.m_pGlobalScopeOwner.reset();
    p.m_pPlan.reset();
    p.m_Scopes.clear();
    p.m_ControlFlowFilters.clear();
    p.m_Filters.clear();
    // The indexes hold plain pointers to edges, so they are emptied before m_Edges gives up its
    // shares.
    p.m_EdgesFrom.clear();
    p.m_EdgesInto.clear();
    p.m_ScopeOfItem.clear();
    // Edges that others keep (an undo step) belong to no blueprint any more.
    for (const std::shared_ptr<Edge>& edge : p.m_Edges)
        edge->m_pBlueprint = nullptr;
    p.m_Edges.clear();
    // The observers of the private part leave the items that outlive the blueprint.
    m_pPrivate.reset();
}

// A second call does nothing. Until the first call GetGlobalScope returns an empty handle, and a
// filter added with an empty scope is then recorded under that empty handle.
void Blueprint::CreateGlobalScope()
{
    Private& p = *m_pPrivate;
    if (p.m_pGlobalScopeOwner)
        return;
    p.m_pGlobalScopeOwner = std::make_shared<GlobalScopeOwner>(this);
    p.m_pGlobalScopeOwner->SetGlobalScope(p.m_pGlobalScopeOwner->AddScope(std::unique_ptr<Scope>(new Scope("Global"))));
}

ScopeHandle Blueprint::GetGlobalScope() const
{
    const Private& p = *m_pPrivate;
    return p.m_pGlobalScopeOwner ? p.m_pGlobalScopeOwner->GetGlobalScope() : ScopeHandle();
}

void Blueprint::RegisterScope(ScopeHandle scope, std::shared_ptr<ScopeOwner> owner)
{
    Private& p = *m_pPrivate;
    // Assigning to an existing entry would replace the owner but keep the old handle as the key;
    // erasing first replaces both.
    p.m_Scopes.erase(scope);
    p.m_Scopes[scope] = owner;
    // A handle that does not resolve is registered all the same, but its ports are not watched.
    if (Scope* resolved = scope.GetScope())
        p.m_ScopeWatcher.Watch(*resolved, owner);
}

const Blueprint::ScopeMap& Blueprint::GetScopes() const
{
    return m_pPrivate->m_Scopes;
}

// Looks the item up in the map that fits its dynamic type. An item that is of neither type, or is
// not in this graph, gives an empty handle.
ScopeHandle Blueprint::GetScopeOfItem(const std::shared_ptr<ScopeItem>& item) const
{
    const Private& p = *m_pPrivate;
    if (auto filter = std::dynamic_pointer_cast<Filter>(item))
    {
        auto it = p.m_Filters.find(filter);
        if (it != p.m_Filters.end())
            return it->second;
    }
    if (auto filter = std::dynamic_pointer_cast<ControlFlowFilter>(item))
    {
        auto it = p.m_ControlFlowFilters.find(filter);
        if (it != p.m_ControlFlowFilters.end())
            return it->second;
    }
    return ScopeHandle();
}

// Tries the address lookup first, then the item behind the owner, and last the registered scopes.
// The last step makes a scope the home of its own inner ports, so a scope's inner port and a port
// of an item inside that scope count as living together, which CheckConnection demands.
ScopeHandle Blueprint::GetScopeOfPortOwner(PortOwner* owner) const
{
    if (!owner)
        return ScopeHandle();
    const auto scope = m_pPrivate->m_ScopeOfItem.find(owner);
    if (scope != m_pPrivate->m_ScopeOfItem.end())
        return scope->second;
    if (std::shared_ptr<ScopeItem> item = owner->GetScopeItem())
        return GetScopeOfItem(item);
    // Handles that no longer resolve give null here and cannot match, since the owner is known not
    // to be null.
    for (const auto& entry : m_pPrivate->m_Scopes)
        if (static_cast<PortOwner*>(entry.first.GetScope()) == owner)
            return entry.first;
    return ScopeHandle();
}

// Goes through both maps on each call: filters first, then control flow filters, each in map
// order. GroupItemsByScope does the same for all scopes in one pass and suits callers that need
// more than one scope.
std::vector<std::shared_ptr<ScopeItem>> Blueprint::GetItemsOfScope(const ScopeHandle& scope) const
{
    const Private& p = *m_pPrivate;
    std::vector<std::shared_ptr<ScopeItem>> items;
    for (const auto& entry : p.m_Filters)
        if (entry.second == scope)
            items.push_back(entry.first);
    for (const auto& entry : p.m_ControlFlowFilters)
        if (entry.second == scope)
            items.push_back(entry.first);
    return items;
}

// Exactly one of the two pointers is set by GroupItemsByScope. They point at the keys inside the
// blueprint's maps, so a grouping is usable only until those items are removed or the maps are
// replaced.
std::shared_ptr<ScopeItem> Blueprint::ItemsByScope::Item::Share() const
{
    if (m_pFilter)
        return *m_pFilter;
    return *m_pControlFlowFilter;
}

const Blueprint::ItemsByScope::Group* Blueprint::ItemsByScope::Find(const ScopeHandle& scope) const
{
    const void* owner = scope.GetOwner();
    const unsigned int index = scope.GetIndex();
    // Needs the groups sorted by owner and index, as GroupItemsByScope leaves them. The search
    // yields the first group that is not below the key, which may belong to another scope; hence
    // the comparison afterwards. A scope without items has no group and gives null.
    auto found = std::lower_bound(m_Groups.begin(), m_Groups.end(), scope,
                                  [](const Group& group, const ScopeHandle& key) {
                                      return OwnerThenIndexLess(group.m_pOwner, group.m_uiIndex, key.GetOwner(),
                                                                key.GetIndex());
                                  });
    return found != m_Groups.end() && found->m_pOwner == owner && found->m_uiIndex == index ? &*found : nullptr;
}

// Takes filters A and C in scope S1 and B in S2, listed as A = 0, B = 1, C = 2, with S1 below S2.
// Sorting the keys gives m_Grouped = {0, 2, 1}, and the groups are S1 with the range 0 to 2 and S2
// with 2 to 3, the end excluded.
Blueprint::ItemsByScope Blueprint::GroupItemsByScope() const
{
    const Private& p = *m_pPrivate;
    ItemsByScope result;
    const size_t count = p.m_Filters.size() + p.m_ControlFlowFilters.size();
    result.m_Items.reserve(count);
    for (const auto& entry : p.m_Filters)
        result.m_Items.push_back({entry.first.get(), &entry.first, nullptr, &entry.second});
    for (const auto& entry : p.m_ControlFlowFilters)
        result.m_Items.push_back({entry.first.get(), nullptr, &entry.first, &entry.second});

    // The items sorted by scope, then by their place in the maps: each scope's run of items
    // keeps the maps' order.
    struct Key
    {
        const void* m_pOwner;
        unsigned int m_uiIndex;
        unsigned int m_uiItem;
    };
    std::vector<Key> keys;
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ScopeHandle& scope = *result.m_Items[i].m_pScope;
        keys.push_back({scope.GetOwner(), scope.GetIndex(), static_cast<unsigned int>(i)});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.m_pOwner != b.m_pOwner || a.m_uiIndex != b.m_uiIndex)
            return OwnerThenIndexLess(a.m_pOwner, a.m_uiIndex, b.m_pOwner, b.m_uiIndex);
        // std::sort is not stable, so the place in the maps decides between items of the same
        // scope.
        return a.m_uiItem < b.m_uiItem;
    });
    result.m_Grouped.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        // A new group opens where the scope differs from that of the previous key. Its end starts
        // at 0 and is moved along by each item, so it is right once the last item of the group has
        // been handled.
        if (i == 0 || keys[i].m_pOwner != keys[i - 1].m_pOwner || keys[i].m_uiIndex != keys[i - 1].m_uiIndex)
            result.m_Groups.push_back({keys[i].m_pOwner, keys[i].m_uiIndex, static_cast<unsigned int>(i), 0});
        result.m_Grouped.push_back(keys[i].m_uiItem);
        result.m_Groups.back().m_uiEnd = static_cast<unsigned int>(i + 1);
    }
    return result;
}

// Asks for membership as well as type: a control flow filter that is not in this graph gives
// false.
bool Blueprint::IsControlFlowFilter(const std::shared_ptr<ScopeItem>& item) const
{
    auto filter = std::dynamic_pointer_cast<ControlFlowFilter>(item);
    return filter && m_pPrivate->m_ControlFlowFilters.count(filter) != 0;
}

// Makes the filter without putting it into the graph; without a registry the result is null. The
// overload that takes a scope adds it too.
std::shared_ptr<Filter> Blueprint::CreateFilter(const std::string& name, int flags)
{
    FilterRegistry* registry = m_pPrivate->m_pRegistry;
    if (!registry)
        return std::shared_ptr<Filter>();
    return registry->CreateFilter(name, static_cast<unsigned int>(flags));
}

std::shared_ptr<Filter> Blueprint::CreateFilter(const std::string& name, ScopeHandle scope)
{
    // The literal 0 is an int and selects the overload with flags, not this one again.
    std::shared_ptr<Filter> filter = CreateFilter(name, 0);
    if (filter)
        AddFilter(scope, filter);
    return filter;
}

std::shared_ptr<ControlFlowFilter> Blueprint::CreateControlFlowFilter(const std::string& name, int flags)
{
    FilterRegistry* registry = m_pPrivate->m_pRegistry;
    if (!registry)
        return std::shared_ptr<ControlFlowFilter>();
    return registry->CreateControlFlowFilter(name, this, static_cast<unsigned int>(flags));
}

std::shared_ptr<ControlFlowFilter> Blueprint::CreateControlFlowFilter(const std::string& name, ScopeHandle scope)
{
    std::shared_ptr<ControlFlowFilter> filter = CreateControlFlowFilter(name, 0);
    if (filter)
        AddControlFlowFilter(scope, filter);
    return filter;
}

void Blueprint::AddFilter(ScopeHandle scope, std::shared_ptr<Filter> filter)
{
    if (!filter)
        return;
    if (scope.IsEmpty())
        scope = GetGlobalScope();
    // A filter already in the graph is moved to the new scope by this assignment, and the
    // observers are told of an addition once more. Map and address lookup must change together,
    // because the connection rules read the lookup.
    m_pPrivate->m_Filters[filter] = scope;
    m_pPrivate->m_ScopeOfItem[filter.get()] = scope;
    m_pPrivate->m_bValidated = false;
    NotifyObservers([&](BlueprintObserver& observer) { observer.OnFilterAdded(filter); });
}

void Blueprint::AddControlFlowFilter(ScopeHandle scope, std::shared_ptr<ControlFlowFilter> filter)
{
    if (!filter)
        return;
    if (scope.IsEmpty())
        scope = GetGlobalScope();
    // Set before the filter enters the map and before observers hear of it, so they meet a filter
    // that already knows its graph.
    filter->SetBlueprint(this);
    m_pPrivate->m_ControlFlowFilters[filter] = scope;
    m_pPrivate->m_ScopeOfItem[filter.get()] = scope;
    m_pPrivate->m_bValidated = false;
    NotifyObservers([&](BlueprintObserver& observer) { observer.OnControlFlowFilterAdded(filter); });
}

// The parameter is a copy on purpose: Clear passes the map's own key, and a reference to it would
// dangle after the erase. Observers are told while the filter is still in the maps, so they can
// still ask for its scope.
void Blueprint::RemoveFilter(std::shared_ptr<Filter> filter)
{
    if (!filter || m_pPrivate->m_Filters.count(filter) == 0)
        return;
    m_pPrivate->m_bValidated = false;
    NotifyObservers([&](BlueprintObserver& observer) { observer.OnFilterRemoved(filter); });
    m_pPrivate->m_Filters.erase(filter);
    m_pPrivate->m_ScopeOfItem.erase(filter.get());
    m_pPrivate->RememberRemoved(filter);
}

void Blueprint::RemoveControlFlowFilter(std::shared_ptr<ControlFlowFilter> filter)
{
    if (!filter || m_pPrivate->m_ControlFlowFilters.count(filter) == 0)
        return;
    m_pPrivate->m_bValidated = false;
    NotifyObservers([&](BlueprintObserver& observer) { observer.OnControlFlowFilterRemoved(filter); });
    m_pPrivate->m_ControlFlowFilters.erase(filter);
    m_pPrivate->m_ScopeOfItem.erase(filter.get());
    m_pPrivate->RememberRemoved(filter);
}

// Replaces both maps at once and then drops the edges that the new scopes no longer permit. The
// scope lookup has to be rebuilt before the edges are checked, since CheckConnection takes both
// scopes from it.
void Blueprint::SetFilterSets(void* sender, const FilterMap& filters, const ControlFlowFilterMap& controlFlowFilters)
{
    m_pPrivate->m_Filters = filters;
    m_pPrivate->m_ControlFlowFilters = controlFlowFilters;
    m_pPrivate->RecordScopes();
    // A copy, because RemoveEdge erases from the set that would otherwise be walked.
    const EdgeSet edges = m_pPrivate->m_Edges;
    for (const std::shared_ptr<Edge>& edge : edges)
        if (!CheckConnection(edge->GetSource(), edge->GetDestination(), true, nullptr))
            RemoveEdge(edge);
    RemoveUnconnectedChains();
    NotifyObservers([&](BlueprintObserver& observer) { observer.OnFilterSetsChanged(sender); });
}

void Blueprint::GetFilterSets(FilterMap& filters, ControlFlowFilterMap& controlFlowFilters) const
{
    filters = m_pPrivate->m_Filters;
    controlFlowFilters = m_pPrivate->m_ControlFlowFilters;
}

bool Blueprint::CanConnect(PortHandle<Port> a, PortHandle<Port> b, LoggerInterface* logger) const
{
    return CheckConnection(a, b, false, logger);
}

// Accepts the two ends in either order and stops at the first rule that fails, reporting it when
// there is a logger. ignoreExistingEdge is for testing an edge that is already in the graph: it
// occupies its own destination, so a port limited to one edge would otherwise refuse it.
bool Blueprint::CheckConnection(PortHandle<Port> a, PortHandle<Port> b, bool ignoreExistingEdge,
                                LoggerInterface* logger) const
{
    auto refuse = [logger](const std::string& text) {
        if (logger)
            logger->LogError(text);
        return false;
    };
    if (a.IsEmpty())
        return refuse("Invalid Source Port Handle.\n");
    if (b.IsEmpty())
        return refuse("Invalid Receiving Port Handle.\n");
    // The ban covers owners that stand for a scope item. Two ports of an owner without one may be
    // connected, provided the rules below hold.
    if (a.GetOwner() == b.GetOwner() && a.GetOwner()->GetScopeItem())
        return refuse("Self Connection not allowed.\n");
    Port* source = a.operator->();
    if (!source)
        return refuse("Could not retrieve Port from 1st Handle.\n");
    Port* destination = b.operator->();
    if (!destination)
        return refuse("Could not retrieve Port from 2nd Handle.\n");
    // From here on a is the source end if there is one. Two receiving ports are swapped as well,
    // but the direction test that follows refuses them, as it does two source ports.
    if (!source->IsSourcePort())
    {
        std::swap(a, b);
        std::swap(source, destination);
    }
    if (source->IsSourcePort() == destination->IsSourcePort())
        return refuse(std::string("Cannot connect two ") + (source->IsSourcePort() ? "Source" : "Receiving") +
                      " Ports.\n");
    // Has to come after the swap: the limit applies to the destination, which is b by now.
    if (!destination->AllowsMultipleEdges() && !ignoreExistingEdge && IsPortConnected(b))
        return refuse("Destination port \"" + destination->GetName() + "\" has already an edge assigned.\n");
    // The type names must be equal as text; no conversion between types is considered.
    const std::string sourceType = source->GetTransportedType();
    const std::string destinationType = destination->GetTransportedType();
    if (sourceType != destinationType)
        return refuse("Type mismatch: Source port (\"" + source->GetName() + "\") has type \"" + sourceType +
                      "\" while destination (\"" + destination->GetName() + "\") has type \"" + destinationType +
                      "\".\n");
    const ScopeHandle sourceScope = GetScopeOfPortOwner(a.GetOwner());
    const ScopeHandle destinationScope = GetScopeOfPortOwner(b.GetOwner());
    if (sourceScope != destinationScope)
        return refuse("Ports live in different scopes. Source Port lives in \"" + ScopeName(sourceScope) +
                      "\", while destination lives in \"" + ScopeName(destinationScope) + "\".");
    return true;
}

bool Blueprint::Connect(PortHandle<Port> a, PortHandle<Port> b, LoggerInterface* logger)
{
    if (!CheckConnection(a, b, false, logger))
        return false;
    // CheckConnection swapped its own copies, so the order is settled again here. The edge and
    // both indexes rely on a being the source.
    if (!a->IsSourcePort())
        std::swap(a, b);
    Private& p = *m_pPrivate;
    auto edge = std::make_shared<Edge>(a, b);
    // A new edge mostly lies above all others in memory: then the hint makes the insertion constant.
    edge->m_Position = p.m_Edges.insert(p.m_Edges.end(), edge);
    // Marks the edge as belonging to this graph, which RemoveEdge tests. It is set before the
    // observers run, so one of them may remove the new edge at once.
    edge->m_pBlueprint = this;
    Private::Link<&Edge::m_pPreviousFrom, &Edge::m_pNextFrom>(p.m_EdgesFrom, a, *edge);
    Private::Link<&Edge::m_pPreviousInto, &Edge::m_pNextInto>(p.m_EdgesInto, b, *edge);
    p.m_bValidated = false;
    NotifyObservers([&](BlueprintObserver& observer) { observer.OnEdgeAdded(edge); });
    (*b).SetValid(true);
    return true;
}

// Removes one edge per call. Where a destination allows multiple edges, the same two ports can be
// joined twice, and the second edge then needs a second call.
void Blueprint::Disconnect(PortHandle<Port> a, PortHandle<Port> b)
{
    if (a.IsEmpty())
        ThrowNullPortHandle();
    // A port that is gone took its edges with it (a pane that lowered a port count): there is
    // nothing left between the two to remove.
    const Port* pA = a.operator->();
    if (!pA)
        return;
    if (!pA->IsSourcePort())
        std::swap(a, b);
    const Private& p = *m_pPrivate;
    // An edge between the two ports would be in both lists, so if either list is missing there is
    // nothing to do.
    const EdgeList* from = Private::Find(p.m_EdgesFrom, a);
    const EdgeList* into = Private::Find(p.m_EdgesInto, b);
    if (!from || !into)
        return;
    // The first edge in edge-set order of those between the two ports: the one at the lowest
    // address. The shorter list holds them all, so a fan-out's edges go one by one without
    // walking the whole fan each time.
    Edge* first = nullptr;
    const auto consider = [&](Edge* edge) {
        if (edge->GetSource() == a && edge->GetDestination() == b && (!first || std::less<Edge*>()(edge, first)))
            first = edge;
    };
    // If a source feeds 1000 destinations with one edge each, the source's list has 1000 entries
    // and the destination's has 1, so one edge is examined instead of 1000.
    if (from->m_uiCount <= into->m_uiCount)
        for (Edge* edge = from->m_pFirst; edge; edge = edge->m_pNextFrom)
            consider(edge);
    else
        for (Edge* edge = into->m_pFirst; edge; edge = edge->m_pNextInto)
            consider(edge);
    if (first)
        RemoveEdge(*first->m_Position);
}

void Blueprint::RemoveEdge(std::shared_ptr<Edge> edge)
{
    Private& p = *m_pPrivate;
    // An edge of another graph, or one already removed, is passed over. Callers that work through
    // a collected list can therefore go on when an observer has removed some of its edges
    // meanwhile.
    if (!edge || edge->m_pBlueprint != this)
        return;
    p.m_bValidated = false;
    const PortHandle<Port>& destination = edge->GetDestination();
    if (destination.IsEmpty())
        ThrowNullPortHandle();
    // The destination port may have gone already; its state then needs no reset, but the edge is
    // still taken out below.
    if (Port* port = destination.operator->())
    {
        port->ClearDataPointer();
        port->SetValid(true);
    }
    NotifyObservers([&](BlueprintObserver& observer) { observer.OnEdgeRemoved(edge); });
    // An observer may have removed the edge meanwhile.
    if (edge->m_pBlueprint != this)
        return;
    // Cleared before the unlinking, so the edge no longer counts as part of the graph even if
    // others keep it. The stored position allows an erase without a search and must not be used
    // afterwards. The by-value parameter keeps the edge, and the destination reference into it,
    // alive to the end.
    edge->m_pBlueprint = nullptr;
    Private::Unlink<&Edge::m_pPreviousFrom, &Edge::m_pNextFrom>(p.m_EdgesFrom, edge->GetSource(), *edge);
    Private::Unlink<&Edge::m_pPreviousInto, &Edge::m_pNextInto>(p.m_EdgesInto, destination, *edge);
    p.m_Edges.erase(edge->m_Position);
}

void Blueprint::DisconnectPort(PortHandle<Port> handle)
{
    // Walks a separate list of shared pointers, so removing edges does not disturb the loop.
    for (const std::shared_ptr<Edge>& edge : GetEdgesOfPort(handle))
        RemoveEdge(edge);
}

std::vector<std::shared_ptr<Edge>> Blueprint::GetEdgesOfPort(PortHandle<Port> handle) const
{
    std::vector<std::shared_ptr<Edge>> edges;
    if (handle.GetIndex() == PortHandle<Port>::ms_EmptyIndex)
        return edges;
    const Port* port = handle.operator->();
    const Private& p = *m_pPrivate;
    // A port that is gone has no direction any more: its edges of either end.
    if (!port || port->IsSourcePort())
        Private::Collect<&Edge::m_pNextFrom>(p.m_EdgesFrom, handle, edges);
    if (!port || !port->IsSourcePort())
        Private::Collect<&Edge::m_pNextInto>(p.m_EdgesInto, handle, edges);
    // The port lists run from newest to oldest; sorting by address restores the order of the edge
    // set and makes the result independent of the order in which the edges were connected.
    std::sort(edges.begin(), edges.end());
    return edges;
}

const Blueprint::EdgeSet& Blueprint::GetEdges() const
{
    return m_pPrivate->m_Edges;
}

// Resolves one end of each edge and compares port addresses, so the cost grows with the number of
// edges. The overload that takes a handle needs a single lookup and is the one to use in loops.
bool Blueprint::IsPortConnected(const Port& port) const
{
    for (const std::shared_ptr<Edge>& edge : m_pPrivate->m_Edges)
    {
        const PortHandle<Port>& end = port.IsSourcePort() ? edge->GetSource() : edge->GetDestination();
        if (!end.IsEmpty() && end.operator->() == &port)
            return true;
    }
    return false;
}

bool Blueprint::IsPortConnected(PortHandle<Port> handle) const
{
    if (handle.IsEmpty())
        return false;
    const Port* port = handle.operator->();
    if (!port)
        return false;
    const EdgeIndex& index = port->IsSourcePort() ? m_pPrivate->m_EdgesFrom : m_pPrivate->m_EdgesInto;
    return Private::Find(index, handle) != nullptr;
}

void Blueprint::RemoveUnconnectedChains()
{
    // Works on a copy, so a filter that changes the graph during its call does not disturb the
    // walk, and the filters stay alive until it ends.
    const ControlFlowFilterMap filters = m_pPrivate->m_ControlFlowFilters;
    for (const auto& entry : filters)
        entry.first->RemoveUnconnectedChains();
}

void Blueprint::Clear()
{
    // Each removal takes the first of what is left, so no copy of the keys is made.
    Private& p = *m_pPrivate;
    // Edges go first, while the items at their ends are still in the graph. The loops look at the
    // containers afresh after each removal, so observers may remove further entries.
    while (!p.m_Edges.empty())
        RemoveEdge(*p.m_Edges.begin());
    while (!p.m_Filters.empty())
        RemoveFilter(p.m_Filters.begin()->first);
    while (!p.m_ControlFlowFilters.empty())
        RemoveControlFlowFilter(p.m_ControlFlowFilters.begin()->first);
    p.m_bValidated = false;
}

bool Blueprint::CheckItem(ScopeItem& item, const ControlFlowFilter* controlFlowFilter, LoggerInterface* logger) const
{
    // The result is kept rather than returned at once, so that the inner ports are checked and
    // reported as well.
    bool passed = item.CheckRequiredConnections(*this, logger);
    if (!controlFlowFilter)
        return passed;
    for (const ScopeHandle& scope : controlFlowFilter->GetScopeHandles())
    {
        const Scope& inner = *scope.GetScope();
        for (unsigned int index = 0, end = inner.GetNextPortID(); index < end; ++index)
        {
            const Port* port = inner.GetPort(index);
            // Identifiers can have gaps where no port exists. With port 0 a source, 1 missing and
            // 2 a required receiving port without an edge, only port 2 is reported.
            if (!port || port->IsSourcePort() || port->IsOptional() ||
                IsPortConnected(PortHandle<Port>(const_cast<Scope*>(&inner), index)))
                continue;
            if (logger)
                logger->LogError(item.GetName() + ": Port \"" + port->GetName() + "\" requires a connection to run.\n");
            passed = false;
        }
    }
    return passed;
}

// What sorting one group after the other reuses: the buffers, and where each item is.
struct Blueprint::SortScratch
{
    // Each item's index in the items by its port owner, made at the first group with edges.
    std::unordered_map<const PortOwner*, unsigned int> m_Positions;
    // The positions are built once and serve the groups sorted after that, so one scratch object
    // must stay with one grouping.
    bool m_bPositionsMade = false;
    // Per item: its group and its place in the group.
    std::vector<unsigned int> m_GroupOf;
    std::vector<unsigned int> m_PlaceOf;
    // Per group: (item, successor) pairs by place, the successors' starts, the count of
    // predecessors, the queue.
    std::vector<std::pair<unsigned int, unsigned int>> m_Links;
    // The successors of the item at place n are in m_Links from m_Starts[n] up to, but not
    // including, m_Starts[n + 1].
    std::vector<unsigned int> m_Starts;
    std::vector<unsigned int> m_Predecessors;
    std::vector<unsigned int> m_Queue;
};

// Orders one scope's items so that each comes after the items feeding it, by repeatedly taking
// items with no unhandled predecessor. Places number the items within the group; the result holds
// indexes into items.m_Items.
void Blueprint::SortGroup(const ItemsByScope& items, const ItemsByScope::Group& group, SortScratch& scratch,
                          std::vector<unsigned int>& sorted) const
{
    const Private& p = *m_pPrivate;
    const unsigned int* const members = items.m_Grouped.data() + group.m_uiBegin;
    const unsigned int count = group.m_uiEnd - group.m_uiBegin;
    // Found by pointer difference, so the group must be an element of items.m_Groups and not a
    // copy of one.
    const unsigned int groupIndex = static_cast<unsigned int>(&group - items.m_Groups.data());

    // Two edges between the same items count once.
    std::vector<std::pair<unsigned int, unsigned int>>& links = scratch.m_Links;
    links.clear();
    if (!p.m_EdgesFrom.empty())
        for (unsigned int place = 0; place < count; ++place)
            ForEachPortOfDirection(*items.m_Items[members[place]].m_pItem, true, [&](const PortHandle<Port>& handle) {
                const Private::EdgesFromRange from = p.EdgesFrom(handle);
                if (!from.m_pList)
                    return;
                if (!scratch.m_bPositionsMade)
                {
                    scratch.m_Positions.reserve(items.m_Items.size());
                    for (size_t i = 0; i < items.m_Items.size(); ++i)
                        scratch.m_Positions.emplace(items.m_Items[i].m_pItem, static_cast<unsigned int>(i));
                    scratch.m_bPositionsMade = true;
                }
                for (const Edge* edge : from)
                {
                    // Destinations that are not items of this group impose no order here. That
                    // covers an inner port of the scope itself, whose owner is not among the
                    // items.
                    auto target = scratch.m_Positions.find(edge->GetDestination().GetOwner());
                    if (target != scratch.m_Positions.end() && scratch.m_GroupOf[target->second] == groupIndex)
                        links.emplace_back(place, scratch.m_PlaceOf[target->second]);
                }
            });
    // Sorting brings each item's links together, which the ranges in starts depend on, and puts
    // duplicates side by side for std::unique.
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    std::vector<unsigned int>& starts = scratch.m_Starts;
    std::vector<unsigned int>& predecessors = scratch.m_Predecessors;
    starts.assign(count + 1, 0);
    predecessors.assign(count, 0);
    // Links (0,1), (0,2), (1,2) among 3 items first give starts = {0, 2, 1, 0} and predecessors =
    // {0, 1, 2}. The running sum turns starts into {0, 2, 3, 3}: item 0 owns links 0 and 1, item 1
    // owns link 2, and item 2 owns none.
    for (const auto& link : links)
    {
        ++starts[link.first + 1];
        ++predecessors[link.second];
    }
    for (unsigned int place = 0; place < count; ++place)
        starts[place + 1] += starts[place];

    // First in, first out; items that become free at once join the queue in address order.
    std::vector<unsigned int>& queue = scratch.m_Queue;
    queue.clear();
    for (unsigned int place = 0; place < count; ++place)
        if (predecessors[place] == 0)
            queue.push_back(place);
    const auto byAddress = [&](unsigned int x, unsigned int y) {
        return std::less<const ScopeItem*>()(items.m_Items[members[x]].m_pItem, items.m_Items[members[y]].m_pItem);
    };
    sorted.clear();
    for (size_t head = 0; head < queue.size(); ++head)
    {
        const unsigned int current = queue[head];
        sorted.push_back(members[current]);
        const size_t freedFrom = queue.size();
        for (unsigned int link = starts[current]; link < starts[current + 1]; ++link)
            if (--predecessors[links[link].second] == 0)
                queue.push_back(links[link].second);
        // Sorts just the items freed by the current one; those that were already waiting keep
        // their turn.
        std::sort(queue.begin() + static_cast<long>(freedFrom), queue.end(), byAddress);
    }
    // Items on a cycle keep a predecessor and are not queued, nor is what depends on them. With A
    // feeding B and B feeding A the queue stays empty and 0 of 2 items are sorted.
    if (sorted.size() != count)
        throw std::runtime_error("Cycle found in the graph!\n");
}

// Checks the items, works out which ones cannot run, sorts each scope and lays out a new plan.
// Items that fail are logged and left out of the plan while the result is still true; a cycle is
// reported by an exception.
bool Blueprint::Validate(LoggerInterface* logger)
{
    Private& p = *m_pPrivate;
    // Cleared first, so that an exception from the sorting leaves the graph unvalidated with its
    // previous plan still in place.
    p.m_bValidated = false;

    // Every item is checked, so that every missing connection is reported at once.
    std::deque<ScopeItem*> queue;
    for (const auto& entry : p.m_Filters)
        if (!CheckItem(*entry.first, nullptr, logger))
            queue.push_back(entry.first.get());
    for (const auto& entry : p.m_ControlFlowFilters)
        if (!CheckItem(*entry.first, entry.first.get(), logger))
            queue.push_back(entry.first.get());

    // A failing item takes everything downstream of it in the global scope along.
    const ItemsByScope itemsByScope = GroupItemsByScope();
    std::unordered_set<const ScopeItem*> leftOut;
    if (!queue.empty())
    {
        std::unordered_map<const ScopeItem*, std::vector<ScopeItem*>> successors;
        // Successors are recorded for the global scope alone. A failing item in another scope is
        // left out itself, but takes nothing else with it.
        if (const ItemsByScope::Group* global = itemsByScope.Find(GetGlobalScope()))
            for (unsigned int i = global->m_uiBegin; i < global->m_uiEnd; ++i)
            {
                ScopeItem* item = itemsByScope.m_Items[itemsByScope.m_Grouped[i]].m_pItem;
                ForEachPortOfDirection(*item, true, [&](const PortHandle<Port>& handle) {
                    for (const Edge* edge : p.EdgesFrom(handle))
                    {
                        PortOwner* owner = edge->GetDestination().GetOwner();
                        if (std::shared_ptr<ScopeItem> target = owner ? owner->GetScopeItem() : nullptr)
                            successors[item].push_back(target.get());
                    }
                });
            }
        // Each item enters the queue once, so the walk ends even when the edges form a cycle. If
        // F1 fails and feeds F2, which feeds F3, all three end up in leftOut.
        std::unordered_set<const ScopeItem*> seen(queue.begin(), queue.end());
        while (!queue.empty())
        {
            const ScopeItem* current = queue.front();
            queue.pop_front();
            leftOut.insert(current);
            auto next = successors.find(current);
            if (next == successors.end())
                continue;
            for (ScopeItem* successor : next->second)
                if (seen.insert(successor).second)
                    queue.push_back(successor);
        }
    }

    // Each scope's items in run order. The scopes are taken in the order of the order's keys, so
    // that each goes in at the end of it without a search.
    SortScratch scratch;
    scratch.m_GroupOf.resize(itemsByScope.m_Items.size());
    scratch.m_PlaceOf.resize(itemsByScope.m_Items.size());
    for (unsigned int group = 0; group < itemsByScope.m_Groups.size(); ++group)
        for (unsigned int i = itemsByScope.m_Groups[group].m_uiBegin; i < itemsByScope.m_Groups[group].m_uiEnd; ++i)
        {
            // The reverse of m_Grouped: from an item's index to its group and to its place there.
            // SortGroup needs it to decide whether an edge stays within the group.
            scratch.m_GroupOf[itemsByScope.m_Grouped[i]] = group;
            scratch.m_PlaceOf[itemsByScope.m_Grouped[i]] = i - itemsByScope.m_Groups[group].m_uiBegin;
        }
    std::vector<std::pair<Scope*, const ItemsByScope::Group*>> scopes;
    scopes.reserve(p.m_Scopes.size());
    for (const auto& entry : p.m_Scopes)
        if (Scope* scope = entry.first.GetScope())
            scopes.emplace_back(scope, itemsByScope.Find(entry.first));
    std::stable_sort(scopes.begin(), scopes.end(), [](const auto& a, const auto& b) {
        return std::less<Scope*>()(a.first, b.first);
    });
    ExecutionOrder order;
    std::vector<unsigned int> sorted;
    for (const auto& scope : scopes)
    {
        std::vector<std::shared_ptr<ScopeItem>> items;
        if (scope.second)
        {
            // The whole group is sorted before the left-out items are dropped, so a cycle throws
            // even if it runs through items that would not execute.
            SortGroup(itemsByScope, *scope.second, scratch, sorted);
            items.reserve(sorted.size());
            for (unsigned int item : sorted)
                if (leftOut.empty() || leftOut.count(itemsByScope.m_Items[item].m_pItem) == 0)
                    items.push_back(itemsByScope.m_Items[item].Share());
        }
        // Two handles may resolve to the same scope; the stable sort puts them side by side in map
        // order, and the later one wins. A scope without items gets an empty list.
        if (!order.empty() && order.rbegin()->first == scope.first)
            order.rbegin()->second = std::move(items);
        else
            order.emplace_hint(order.end(), scope.first, std::move(items));
    }

    // A port's edges come from the index in no order; the edge set's order is by address.
    std::vector<const Edge*> edges;
    // Captures locals by reference, so it can be called only while the plan is being constructed.
    // The edges are sorted by address to give the destinations in the order of the edge set.
    const auto destinationsOf = [&p, &edges](const PortHandle<Port>& source, std::vector<PortHandle<Port>>& destinations) {
        edges.clear();
        for (const Edge* edge : p.EdgesFrom(source))
            edges.push_back(edge);
        std::sort(edges.begin(), edges.end(), std::less<const Edge*>());
        for (const Edge* edge : edges)
            destinations.push_back(edge->GetDestination());
    };
    // Replaces the pointer instead of changing the old plan, so an executor that shares the old
    // one keeps it intact. The plan also receives the current count of port removals, which
    // OnPortRemoved raises.
    p.m_pPlan = std::make_shared<const ExecutionPlan>(std::move(order), destinationsOf, m_ulPortRemovals);
    p.m_bValidated = true;
    return true;
}

bool Blueprint::IsValidated() const
{
    return m_pPrivate->m_bValidated;
}

// Empty before the first Validate. The reference belongs to the current plan, and the next
// Validate may destroy it; whoever needs it longer should hold the pointer from GetExecutionPlan.
const Blueprint::ExecutionOrder& Blueprint::GetExecutionOrder() const
{
    static const ExecutionOrder empty;
    return m_pPrivate->m_pPlan ? m_pPrivate->m_pPlan->GetExecutionOrder() : empty;
}

// Asks the items of the last plan, so items that were left out do not count, and the answer is
// false before the first Validate.
bool Blueprint::ChangesByItself() const
{
    for (const auto& scope : GetExecutionOrder())
        for (const std::shared_ptr<ScopeItem>& item : scope.second)
            if (item->ChangesByItself())
                return true;
    return false;
}

std::shared_ptr<const ExecutionPlan> Blueprint::GetExecutionPlan() const
{
    return m_pPrivate->m_pPlan;
}

FilterRegistry* Blueprint::GetFilterRegistry() const
{
    return m_pPrivate->m_pRegistry;
}

LoggerInterface* Blueprint::GetLogger() const
{
    return m_pPrivate->m_pLogger;
}

void Blueprint::OnPortAdded()
{
    // A new port may need a connection and is missing from the plan, so the graph has to be
    // validated again.
    m_pPrivate->m_bValidated = false;
}

void Blueprint::OnPortRemoved(PortHandle<Port> handle)
{
    // The laid-out run points to every port of its items, so any removal ends it.
    ++m_ulPortRemovals;
    m_pPrivate->m_bValidated = false;
    DisconnectPort(handle);
}
} // namespace DiveDedav
} // namespace Ulvo
