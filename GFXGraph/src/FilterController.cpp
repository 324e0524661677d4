// The item controller of a plain filter.
#include "GFXGraph/src/FilterController.h"

#include "DiveDedav/Filter.h"
#include "GFXGraph/src/FilterView.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
FilterController::FilterController(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Filter> filter)
    : BaseController(controller), m_pFilter(std::move(filter))
{
}

bool FilterController::IsAffectedBy(const std::vector<BlueprintViewChild*>& views) const
{
    return Contains(views, m_pView);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
