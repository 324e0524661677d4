// Scope views of control-flow filters.
#include "GFXGraph/src/CtrlScopeView.h"

#include "GFXGraph/src/ControlFlowFilterView.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
CtrlScopeView::CtrlScopeView(ControlFlowFilterView& owner, Ulvo::DiveDedav::ScopeHandle scope)
    : RelativeBox(owner, 0, 0), m_Scope(scope), m_pOwner(&owner)
{
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
