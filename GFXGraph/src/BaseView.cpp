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

bool* SelectedFlags::Take()
{
    bool* flag;
    if (m_Returned.empty())
    {
        m_Flags.push_back(false);
        flag = &m_Flags.back();
    }
    else
    {
        flag = m_Returned.back();
        m_Returned.pop_back();
    }
    *flag = false;
    return flag;
}

void SelectedFlags::Return(bool* flag)
{
    m_Returned.push_back(flag);
}

BlueprintViewChild::BlueprintViewChild(BlueprintView& canvas)
    : m_pCanvas(&canvas), m_pSelected(canvas.GetSelectedFlags().Take())
{
}

BlueprintViewChild::~BlueprintViewChild()
{
    m_pCanvas->GetSelectedFlags().Return(m_pSelected);
}

void BlueprintViewChild::SetPosition(const wxPoint& world)
{
    m_iX = world.x;
    m_iY = world.y;
    ViewGeometry::Changes().Moved(this);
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
