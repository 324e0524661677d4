// Scope views of control-flow filters.
#include "GFXGraph/src/CtrlScopeView.h"

#include "GFXGraph/src/ControlFlowFilterView.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
CtrlScopeView::CtrlScopeView(ControlFlowFilterView& owner, Ulvo::DiveDedav::ScopeHandle scope)
    : m_Scope(scope), m_pOwner(&owner)
{
}

wxRect CtrlScopeView::GetWorldRect() const
{
    return wxRect(m_pOwner->GetX() + m_iX, m_pOwner->GetY() + m_iY, m_iWidth, m_iHeight);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
