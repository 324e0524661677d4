// A control-flow filter on the canvas: its title box.
#pragma once

#include "DiveDedav/ControlFlowFilterObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseView.h"
#include "GFXGraph/src/RelativeBox.h"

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
class ControlFlowFilterController;
class ControlFlowFilterView;

// The filter's name: its width + 10 by three rows + 10.
class ControlFlowFilterViewHeaderBox : public Ulvo::DiveDedav::ControlFlowFilterObserver, public RelativeBox
{
public:
    explicit ControlFlowFilterViewHeaderBox(ControlFlowFilterView& owner);
    void UpdateLayout(Ulvo::DiveDedav::ControlFlowFilter* filter) override;
    void Draw(wxDC& dc, const ViewStyle& style) const;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver>& GetMemberships() { return m_Memberships; }

private:
    ControlFlowFilterView* m_pOwner;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver> m_Memberships;
};

// Made by the blueprint controller when the blueprint reports the filter. The view and its
// title box observe the filter and leave its observer list when they are destroyed.
class ControlFlowFilterView : public BlueprintViewChild, public Ulvo::DiveDedav::ControlFlowFilterObserver
{
public:
    ControlFlowFilterView(BlueprintView& canvas, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                          ControlFlowFilterController* controller);
    ~ControlFlowFilterView() override;

    // Makes the title box, joins the filter's observers and lays out.
    void CreateBoxes();
    void UpdateLayout(Ulvo::DiveDedav::ControlFlowFilter* filter) override;

    // A press on the title selects the view.
    void OnLeftDown(wxMouseEvent& event) override;
    void Draw(wxDC& dc, ViewStyle& style) override;
    bool HitTest(const wxPoint& world) override;
    // Only the title box counts.
    bool IntersectsRect(const wxRect& world) override;
    void SetPosition(const wxPoint& world) override;

    const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& GetFilter() const { return m_pFilter; }
    ControlFlowFilterController* GetController() const { return m_pController; }
    ControlFlowFilterViewHeaderBox* GetHeaderBox() const { return m_pHeaderBox.get(); }

private:
    ControlFlowFilterController* m_pController;
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> m_pFilter;
    std::unique_ptr<ControlFlowFilterViewHeaderBox> m_pHeaderBox;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver> m_Memberships;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
