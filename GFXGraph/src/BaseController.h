// The base of the item controllers that the blueprint controller keeps next to each view.
#pragma once

#include <algorithm>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;
class BlueprintViewChild;
class ReceivingPortView;
class SourcePortView;

class BaseController
{
public:
    explicit BaseController(BlueprintController& controller) : m_pBlueprintController(&controller) {}
    virtual ~BaseController() {}
    // Whether deleting these views takes this controller's item along.
    virtual bool IsAffectedBy(const std::vector<BlueprintViewChild*>& /*views*/) const { return false; }

    BlueprintController& GetBlueprintController() const { return *m_pBlueprintController; }

    // A press on a port starts dragging a connection from it: the rubber band and its
    // listener. A receiving port that already has an edge starts nothing.
    void StartConnectFromReceivingPort(ReceivingPortView& view);
    void StartConnectFromSourcePort(SourcePortView& view);

protected:
    static bool Contains(const std::vector<BlueprintViewChild*>& views, const BlueprintViewChild* view)
    {
        return view && std::find(views.begin(), views.end(), view) != views.end();
    }

    BlueprintController* m_pBlueprintController;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
