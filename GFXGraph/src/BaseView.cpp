// The canvas items' default behaviour: nothing happens and nothing is hit.
#include "GFXGraph/src/BaseView.h"

#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
BaseView::~BaseView() = default;
void BaseView::OnLeftDown(wxMouseEvent& /*event*/) {}
void BaseView::OnLeftUp(wxMouseEvent& /*event*/) {}
void BaseView::OnLeftDoubleClick(wxMouseEvent& /*event*/) {}
void BaseView::OnRightDown(wxMouseEvent& /*event*/) {}
void BaseView::OnRightUp(wxMouseEvent& /*event*/) {}
void BaseView::OnRightDoubleClick(wxMouseEvent& /*event*/) {}
void BaseView::OnMouseMove(const wxPoint& /*world*/) {}
void BaseView::OnMouseWheel(wxMouseEvent& /*event*/) {}
void BaseView::OnSize(wxSizeEvent& /*event*/) {}
void BaseView::Draw(wxDC& /*dc*/, ViewStyle& /*style*/) {}
bool BaseView::HitTest(const wxPoint& /*world*/)
{
    return false;
}
bool BaseView::IntersectsRect(const wxRect& /*world*/)
{
    return false;
}
void BaseView::OnEdgeDropped(DummyEdgeView& /*rubberBand*/) {}

void BlueprintViewChild::SetPosition(const wxPoint& world)
{
    if (world.x == m_iX && world.y == m_iY)
        return;
    m_iX = world.x;
    m_iY = world.y;
    GeometryChanged();
}

void BlueprintViewChild::GeometryChanged() const
{
    // Without a controller nothing is worked out from the views.
    if (BlueprintController* controller = m_pCanvas->GetController())
        controller->GeometryChanged();
}

void BlueprintViewChild::SelectOnPress(const wxMouseEvent& event)
{
    BlueprintController* controller = m_pCanvas->GetController();
    if (controller && !event.ControlDown())
        controller->SelectAll(false);
    SetSelected(true);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
