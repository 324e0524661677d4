// The item controller of a plain filter.
#pragma once

#include "DiveDedav/FilterObserver.h"
#include "GFXGraph/src/BaseController.h"

#include <memory>

namespace Ulvo
{
namespace DiveDedav
{
class Filter;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class FilterView;

// Carries out what the user asks of one filter. It ignores the filter's notifications.
class FilterController : public BaseController, public Ulvo::DiveDedav::FilterObserver
{
public:
    FilterController(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Filter> filter);

    // True when its view is among them.
    bool IsAffectedBy(const std::vector<BlueprintViewChild*>& views) const override;

    FilterView* GetView() const { return m_pView; }
    void SetView(FilterView* view) { m_pView = view; }
    const std::shared_ptr<Ulvo::DiveDedav::Filter>& GetFilter() const { return m_pFilter; }

private:
    FilterView* m_pView = nullptr;
    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
