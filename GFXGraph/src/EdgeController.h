// The item controller of an edge.
#pragma once

#include "DiveDedav/EdgeObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseController.h"

#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
class Edge;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class EdgeView;
class ReceivingPortView;
class SourcePortView;

// Observes its edge from Observe until it is destroyed.
class EdgeController : public BaseController, public Ulvo::DiveDedav::EdgeObserver
{
public:
    EdgeController(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Edge> edge);
    ~EdgeController() override;

    // Joins the edge's observer list.
    void Observe();
    // True when its edge view, or the view owning either end's port view, is among them.
    bool IsAffectedBy(const ViewSelection& views) const override;
    // The port views the blueprint controller's maps hold for the edge's ends, or null.
    SourcePortView* GetSourcePortView() const;
    ReceivingPortView* GetDestinationPortView() const;

    EdgeView* GetView() const { return m_pView; }
    void SetView(EdgeView* view) { m_pView = view; }
    const std::shared_ptr<Ulvo::DiveDedav::Edge>& GetEdge() const { return m_pEdge; }

private:
    std::shared_ptr<Ulvo::DiveDedav::Edge> m_pEdge;
    EdgeView* m_pView = nullptr;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::EdgeObserver> m_Memberships;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
