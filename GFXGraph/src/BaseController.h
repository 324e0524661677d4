// The base of the item controllers that the blueprint controller keeps next to each view.
#pragma once

#include <unordered_set>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;
class BlueprintViewChild;
class ReceivingPortView;
class SourcePortView;

// Views looked up in constant time, made once from the canvas's list, so that asking every item
// of a large graph whether a selection takes it along stays linear.
class ViewSelection
{
public:
    ViewSelection(const std::vector<BlueprintViewChild*>& views) : m_Views(views.begin(), views.end()) {}
    bool Contains(const BlueprintViewChild* view) const { return view && m_Views.count(view) != 0; }

private:
    std::unordered_set<const BlueprintViewChild*> m_Views;
};

class BaseController
{
public:
    explicit BaseController(BlueprintController& controller) : m_pBlueprintController(&controller) {}
    virtual ~BaseController() {}
    // Whether deleting these views takes this controller's item along.
    virtual bool IsAffectedBy(const ViewSelection& /*views*/) const { return false; }

    BlueprintController& GetBlueprintController() const { return *m_pBlueprintController; }

    // A press on a port starts dragging a connection from it: the rubber band and its
    // listener. A receiving port that already has an edge starts nothing.
    void StartConnectFromReceivingPort(ReceivingPortView& view);
    void StartConnectFromSourcePort(SourcePortView& view);

protected:
    static bool Contains(const ViewSelection& views, const BlueprintViewChild* view) { return views.Contains(view); }

    BlueprintController* m_pBlueprintController;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
