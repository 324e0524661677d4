// The item controller of a control-flow filter.
#pragma once

#include "DiveDedav/ControlFlowFilterObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseController.h"

#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
class ControlFlowFilter;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class ControlFlowFilterView;

// Observes its filter (ignoring the notifications) from Setup until it is destroyed.
class ControlFlowFilterController : public BaseController, public Ulvo::DiveDedav::ControlFlowFilterObserver
{
public:
    ControlFlowFilterController(BlueprintController& controller,
                                std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter);
    ~ControlFlowFilterController() override;

    // Joins the filter's observer list.
    void Setup();
    // True when its view is among them.
    bool IsAffectedBy(const std::vector<BlueprintViewChild*>& views) const override;

    ControlFlowFilterView* GetView() const { return m_pView; }
    void SetView(ControlFlowFilterView* view) { m_pView = view; }
    const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& GetFilter() const { return m_pFilter; }

private:
    ControlFlowFilterView* m_pView = nullptr;
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> m_pFilter;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver> m_Memberships;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
