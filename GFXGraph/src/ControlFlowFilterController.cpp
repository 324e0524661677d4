// The item controller of a control-flow filter.
#include "GFXGraph/src/ControlFlowFilterController.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "GFXGraph/src/ControlFlowFilterView.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
ControlFlowFilterController::ControlFlowFilterController(
    BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter)
    : BaseController(controller), m_pFilter(std::move(filter)), m_Memberships(*this)
{
}

ControlFlowFilterController::~ControlFlowFilterController() = default;

void ControlFlowFilterController::Setup()
{
    m_Memberships.Join(*m_pFilter, m_pFilter);
}

bool ControlFlowFilterController::IsAffectedBy(const std::vector<BlueprintViewChild*>& views) const
{
    return Contains(views, m_pView);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
