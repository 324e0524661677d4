// A plain filter on the canvas: a title box over a box of its receiving and source ports.
#pragma once

#include "DiveDedav/FilterObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseParameterBox.h"
#include "GFXGraph/src/BaseView.h"
#include "GFXGraph/src/RelativeBox.h"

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
class FilterController;
class FilterView;

// The filter's name; as wide as the widest port name twice, or the name, plus 55.
class FilterViewHeaderBox : public Ulvo::DiveDedav::FilterObserver, public RelativeBox
{
public:
    explicit FilterViewHeaderBox(FilterView& owner);
    void UpdateLayout(Ulvo::DiveDedav::Filter* filter) override;
    void Draw(wxDC& dc, const ViewStyle& style) const;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::FilterObserver>& GetMemberships() { return m_Memberships; }

private:
    FilterView* m_pOwner;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::FilterObserver> m_Memberships;
};

// The filter's receiving ports on the left, its source ports on the right (flags 7). A port
// that comes or goes lays the whole view out again and repaints the canvas.
class FilterViewParameterBox : public BaseParameterBox, public Ulvo::DiveDedav::FilterObserver
{
public:
    FilterViewParameterBox(FilterView& owner, Ulvo::DiveDedav::Filter& filter);
    void UpdateLayout(Ulvo::DiveDedav::Filter* filter) override;
    void OnPortAdded(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle) override;
    void OnPortRemoved(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle) override;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::FilterObserver>& GetMemberships() { return m_Memberships; }

private:
    FilterView& m_Owner;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::FilterObserver> m_Memberships;
};

// Made by the blueprint controller when the blueprint reports the filter. The view and its
// two boxes observe the filter and leave its observer list when they are destroyed, so a
// filter that comes back (undo of a delete) never notifies them.
class FilterView : public BlueprintViewChild, public Ulvo::DiveDedav::FilterObserver
{
public:
    FilterView(BlueprintView& canvas, std::shared_ptr<Ulvo::DiveDedav::Filter> filter, FilterController* controller);
    ~FilterView() override;

    // Makes the boxes, joins the filter's observers, makes the port views and lays out.
    void CreateBoxes();
    // Parameter box, then title box; equal widths; the parameter box 5 below the title.
    void UpdateLayout(Ulvo::DiveDedav::Filter* filter) override;
    // The same after a port of the filter was added (BaseParameterBox::UpdateLayoutForAddedPorts).
    void UpdateLayoutForAddedPort();

    // A press on the title selects the view.
    // A title press selects the view and starts moving the selection; a port press starts
    // dragging a connection.
    void OnLeftDown(wxMouseEvent& event) override;
    // A connection dropped on a port of the parameter box is connected as an undoable command.
    void OnEdgeDropped(DummyEdgeView& rubberBand) override;
    // Shows the filter's parameter pane.
    void OnLeftDoubleClick(wxMouseEvent& event) override;
    // Opens the filter's source file with the desktop's default program; nothing happens when
    // its registration record names no file that exists.
    void OnRightDoubleClick(wxMouseEvent& event) override;
    void Draw(wxDC& dc, ViewStyle& style) override;
    bool HitTest(const wxPoint& world) override;
    bool IntersectsRect(const wxRect& world) override;
    void SetPosition(const wxPoint& world) override;
    // The world rectangle that holds both boxes; empty before the boxes exist.
    wxRect GetWorldBounds() override;

    const std::shared_ptr<Ulvo::DiveDedav::Filter>& GetFilter() const { return m_pFilter; }
    std::shared_ptr<void> GetItem() const override { return m_pFilter; }
    FilterController* GetController() const { return m_pController; }
    FilterViewHeaderBox* GetHeaderBox() const { return m_pHeaderBox.get(); }
    FilterViewParameterBox* GetParameterBox() const { return m_pParameterBox.get(); }

    // A marked view is outlined in red: its filter's shaders failed to build (ShaderReloader).
    void SetMarked(bool marked) { m_bMarked = marked; }
    bool IsMarked() const { return m_bMarked; }

private:
    // The title box after the parameter box's layout, both at equal widths, one below the other.
    void FitBoxes(Ulvo::DiveDedav::Filter* filter);

    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
    FilterController* m_pController;
    std::unique_ptr<FilterViewHeaderBox> m_pHeaderBox;
    std::unique_ptr<FilterViewParameterBox> m_pParameterBox;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::FilterObserver> m_Memberships;
    bool m_bMarked = false;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
