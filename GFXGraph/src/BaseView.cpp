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

BlueprintViewChild::BlueprintViewChild(BlueprintView& canvas) : m_pCanvas(&canvas) {}

void BlueprintViewChild::SetPosition(const wxPoint& world)
{
    m_iX = world.x;
    m_iY = world.y;
}

void BlueprintViewChild::SelectOnPress(const wxMouseEvent& event)
{
    BlueprintController* controller = m_pCanvas->GetController();
    if (controller && !event.ControlDown())
        controller->SelectAll(false);
    m_bSelected = true;
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
