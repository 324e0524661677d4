// A control-flow filter on the canvas: its title, its outer port boxes and its scopes.
#pragma once

#include "DiveDedav/ControlFlowFilterObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseParameterBox.h"
#include "GFXGraph/src/BaseView.h"
#include "GFXGraph/src/CtrlScopeView.h"
#include "GFXGraph/src/RelativeBox.h"

#include <memory>
#include <vector>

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

// A box of the filter's own ports that follows them; it lays itself out when a port goes,
// but neither the view nor the canvas is laid out or refreshed by a port that comes or goes.
class ControlFlowFilterViewPortBox : public BaseParameterBox, public Ulvo::DiveDedav::ControlFlowFilterObserver
{
public:
    ControlFlowFilterViewPortBox(const ControlFlowFilterView& owner, Ulvo::DiveDedav::ControlFlowFilter* filter,
                                 unsigned int flags);
    void UpdateLayout(Ulvo::DiveDedav::ControlFlowFilter* filter) override;
    void OnPortAdded(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle) override;
    void OnPortRemoved(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle) override;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver>& GetMemberships() { return m_Memberships; }

private:
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver> m_Memberships;
};

// The outer receiving ports, below the title (flags 33).
class ControlFlowFilterViewParameterBoxLeft : public ControlFlowFilterViewPortBox
{
public:
    ControlFlowFilterViewParameterBoxLeft(const ControlFlowFilterView& owner, Ulvo::DiveDedav::ControlFlowFilter* filter);
};

// The outer source ports, right of the scopes (flags 34).
class ControlFlowFilterViewParameterBoxRight : public ControlFlowFilterViewPortBox
{
public:
    ControlFlowFilterViewParameterBoxRight(const ControlFlowFilterView& owner, Ulvo::DiveDedav::ControlFlowFilter* filter);
};

// The scope views stacked in the filter's scope order, 5 apart, all as wide as the widest.
// Inside a scope only its port boxes belong to the box: the rest of a scope is left to the
// items and the canvas behind it. Its bottom and right strips and the strip below each scope
// resize the scopes.
class ControlFlowFilterViewScopeBox : public Ulvo::DiveDedav::ControlFlowFilterObserver, public RelativeBox
{
public:
    explicit ControlFlowFilterViewScopeBox(ControlFlowFilterView& owner);
    ~ControlFlowFilterViewScopeBox() override;

    // One scope view per scope of the filter, in the filter's order, in place of the old ones.
    void CreateScopeViews();
    // Lays out every scope view with its scope, gives all the widest width and sizes the box.
    void UpdateLayout(Ulvo::DiveDedav::ControlFlowFilter* filter) override;
    void Draw(wxDC& dc, const ViewStyle& style) const;
    // Inside a scope's port box, or inside the box but outside every scope.
    bool HitTest(const wxPoint& world) const;
    // A press: a port of a scope starts a connection; a strip starts resizing.
    void OnLeftDown(const wxPoint& world);
    // Over a strip the resize cursor.
    void OnMouseMove(const wxPoint& world);
    // Takes the scope views out of the controller's scope map and frees them.
    void Clear();

    const std::vector<std::unique_ptr<CtrlScopeView>>& GetScopeViews() const { return m_ScopeViews; }
    // The strips, in world coordinates.
    wxRect GetBottomStrip() const;
    wxRect GetRightStrip() const;
    wxRect GetStripBelow(const CtrlScopeView& scope) const;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver>& GetMemberships() { return m_Memberships; }

private:
    ControlFlowFilterView* m_pOwner;
    std::vector<std::unique_ptr<CtrlScopeView>> m_ScopeViews;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver> m_Memberships;
};

// Made by the blueprint controller when the blueprint reports the filter. The view and all its
// boxes observe the filter (the scope views and their boxes the scopes) and leave the observer
// lists when they are destroyed, so a filter that comes back (undo of a delete) never notifies
// them.
class ControlFlowFilterView : public BlueprintViewChild, public Ulvo::DiveDedav::ControlFlowFilterObserver
{
public:
    ControlFlowFilterView(BlueprintView& canvas, std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                          ControlFlowFilterController* controller);
    ~ControlFlowFilterView() override;

    // Makes the boxes and the scope views, joins the filter's observers and lays out.
    void CreateBoxes();
    // Title at (0, 0), the receiving ports below it, the scopes right of it, the source ports
    // right of the scopes. Port views are placed from their box's previous position, so a
    // change of sizes takes two layouts to settle.
    void UpdateLayout(Ulvo::DiveDedav::ControlFlowFilter* filter) override;
    // UpdateLayout twice, when the view has its filter.
    void UpdateLayoutTwice();

    // Title: select and move; a port: start a connection; the scope box: its press.
    void OnLeftDown(wxMouseEvent& event) override;
    // Over a chained port (outer or inner) the rename dialog.
    void OnRightUp(wxMouseEvent& event) override;
    void OnMouseMove(const wxPoint& world) override;
    // A connection dropped on a port connects; on the empty row of a box the connect menu
    // offers a loop variable or a scope input or output.
    void OnEdgeDropped(DummyEdgeView& rubberBand) override;
    void Draw(wxDC& dc, ViewStyle& style) override;
    bool HitTest(const wxPoint& world) override;
    // Only the title box counts.
    bool IntersectsRect(const wxRect& world) override;
    void SetPosition(const wxPoint& world) override;
    // The world rectangle that holds every box and scope view; empty before the boxes exist.
    wxRect GetWorldBounds() override;

    const std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter>& GetFilter() const { return m_pFilter; }
    std::shared_ptr<void> GetItem() const override { return m_pFilter; }
    ControlFlowFilterController* GetController() const { return m_pController; }
    ControlFlowFilterViewHeaderBox* GetHeaderBox() const { return m_pHeaderBox.get(); }
    ControlFlowFilterViewParameterBoxLeft* GetLeftBox() const { return m_pLeftBox.get(); }
    ControlFlowFilterViewParameterBoxRight* GetRightBox() const { return m_pRightBox.get(); }
    ControlFlowFilterViewScopeBox* GetScopeBox() const { return m_pScopeBox.get(); }
    // The scope view of the scope, or null.
    CtrlScopeView* FindScopeView(const Ulvo::DiveDedav::ScopeHandle& scope) const;

private:
    bool HasBoxes() const { return m_pHeaderBox && m_pLeftBox && m_pRightBox && m_pScopeBox; }
    // A drop on a scope's port boxes: inner ports connect without a command, the empty row
    // opens the scope's connect menu.
    void DropOnScope(CtrlScopeView& scope, DummyEdgeView& rubberBand, const wxPoint& world);

    ControlFlowFilterController* m_pController;
    std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> m_pFilter;
    std::unique_ptr<ControlFlowFilterViewHeaderBox> m_pHeaderBox;
    std::unique_ptr<ControlFlowFilterViewParameterBoxLeft> m_pLeftBox;
    std::unique_ptr<ControlFlowFilterViewParameterBoxRight> m_pRightBox;
    std::unique_ptr<ControlFlowFilterViewScopeBox> m_pScopeBox;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ControlFlowFilterObserver> m_Memberships;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
