// Control-flow filter views: the title box, its layout, drawing and clicks.
#include "GFXGraph/src/ControlFlowFilterView.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/HeaderBoxDrawing.h"
#include "GFXGraph/src/ViewStyle.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
ControlFlowFilterViewHeaderBox::ControlFlowFilterViewHeaderBox(ControlFlowFilterView& owner)
    : RelativeBox(owner, 0, 0), m_pOwner(&owner), m_Memberships(*this)
{
}

void ControlFlowFilterViewHeaderBox::UpdateLayout(Ulvo::DiveDedav::ControlFlowFilter* filter)
{
    if (!filter)
        return;
    const BlueprintView& canvas = m_pOwner->GetCanvas();
    m_iWidth = canvas.MeasureText(filter->GetName()).x + 10;
    m_iHeight = canvas.GetStyle().GetRowPitch() + 10;
}

void ControlFlowFilterViewHeaderBox::Draw(wxDC& dc, const ViewStyle& style) const
{
    DrawHeaderBox(dc, style, GetWorldRect(), m_pOwner->IsSelected(), style.m_ControlFlowTitleTopColour,
                  style.m_ControlFlowTitleBottomColour, m_pOwner->GetFilter()->GetName());
}

ControlFlowFilterView::ControlFlowFilterView(BlueprintView& canvas,
                                             std::shared_ptr<Ulvo::DiveDedav::ControlFlowFilter> filter,
                                             ControlFlowFilterController* controller)
    : BlueprintViewChild(canvas), m_pController(controller), m_pFilter(std::move(filter)), m_Memberships(*this)
{
}

ControlFlowFilterView::~ControlFlowFilterView() = default;

void ControlFlowFilterView::CreateBoxes()
{
    m_pHeaderBox = std::make_unique<ControlFlowFilterViewHeaderBox>(*this);
    m_Memberships.Join(*m_pFilter, m_pFilter);
    m_pHeaderBox->GetMemberships().Join(*m_pFilter, m_pFilter);
    UpdateLayout(m_pFilter.get());
}

void ControlFlowFilterView::UpdateLayout(Ulvo::DiveDedav::ControlFlowFilter* filter)
{
    if (!m_pHeaderBox)
        return;
    m_pHeaderBox->UpdateLayout(filter);
    m_pHeaderBox->SetPosition(0, 0);
}

void ControlFlowFilterView::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint world = GetCanvas().GetStyle().ToWorld(event.GetPosition());
    if (!m_pHeaderBox || !m_pHeaderBox->ContainsPoint(world))
        return;
    SelectOnPress(event);
    if (BlueprintController* controller = GetCanvas().GetController())
        controller->StartMoveItems(world);
}

void ControlFlowFilterView::Draw(wxDC& dc, ViewStyle& style)
{
    if (m_pHeaderBox)
        m_pHeaderBox->Draw(dc, style);
}

bool ControlFlowFilterView::HitTest(const wxPoint& world)
{
    return m_pHeaderBox && m_pHeaderBox->ContainsPoint(world);
}

bool ControlFlowFilterView::IntersectsRect(const wxRect& world)
{
    return m_pHeaderBox && m_pHeaderBox->IntersectsRect(world);
}

void ControlFlowFilterView::SetPosition(const wxPoint& world)
{
    BlueprintViewChild::SetPosition(world);
    if (m_pFilter)
        UpdateLayout(m_pFilter.get());
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
