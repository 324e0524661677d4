// What a blueprint tells about the items and edges that come and go.
#pragma once

#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
class ControlFlowFilter;
class Edge;
class Filter;

// Additions are told after they took effect, removals before (the item or edge is
// still in the blueprint).
class BlueprintObserver
{
public:
    virtual ~BlueprintObserver() {}
    virtual void OnFilterAdded(std::shared_ptr<Filter> /*filter*/) {}
    virtual void OnFilterRemoved(std::shared_ptr<Filter> /*filter*/) {}
    virtual void OnControlFlowFilterAdded(std::shared_ptr<ControlFlowFilter> /*filter*/) {}
    virtual void OnControlFlowFilterRemoved(std::shared_ptr<ControlFlowFilter> /*filter*/) {}
    virtual void OnEdgeAdded(std::shared_ptr<Edge> /*edge*/) {}
    virtual void OnEdgeRemoved(std::shared_ptr<Edge> /*edge*/) {}
    // The sender is whoever asked for SetFilterSets (may be null).
    virtual void OnFilterSetsChanged(void* /*sender*/) {}
};
} // namespace DiveDedav
} // namespace Ulvo
