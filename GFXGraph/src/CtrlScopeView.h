// The box of one scope of a control-flow filter: where the items of that scope are placed.
#pragma once

#include "DiveDedav/ScopeHandle.h"
#include "DiveDedav/ScopeObserver.h"
#include "GFXGraph/src/RelativeBox.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class ControlFlowFilterView;

// Its position is relative to the control-flow filter's view. The blueprint controller keeps
// the scope views in its scope map, through which the canvas finds the scope under a point.
class CtrlScopeView : public Ulvo::DiveDedav::ScopeObserver, public RelativeBox
{
public:
    CtrlScopeView(ControlFlowFilterView& owner, Ulvo::DiveDedav::ScopeHandle scope);

    const Ulvo::DiveDedav::ScopeHandle& GetScopeHandle() const { return m_Scope; }
    ControlFlowFilterView& GetOwnerView() const { return *m_pOwner; }

protected:
    Ulvo::DiveDedav::ScopeHandle m_Scope;
    ControlFlowFilterView* m_pOwner;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
