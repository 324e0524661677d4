// The box of one scope of a control-flow filter: where the items of that scope are placed.
#pragma once

#include "DiveDedav/ScopeHandle.h"
#include "DiveDedav/ScopeObserver.h"

#include <wx/gdicmn.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class ControlFlowFilterView;

// Its position is relative to the control-flow filter's view. The blueprint controller keeps
// the scope views in its scope map, through which the canvas finds the scope under a point.
class CtrlScopeView : public Ulvo::DiveDedav::ScopeObserver
{
public:
    CtrlScopeView(ControlFlowFilterView& owner, Ulvo::DiveDedav::ScopeHandle scope);

    // The scope's rectangle in world coordinates.
    wxRect GetWorldRect() const;

    int GetX() const { return m_iX; }
    int GetY() const { return m_iY; }
    void SetPosition(const wxPoint& position)
    {
        m_iX = position.x;
        m_iY = position.y;
    }
    int GetWidth() const { return m_iWidth; }
    void SetWidth(int width) { m_iWidth = width; }
    int GetHeight() const { return m_iHeight; }
    void SetHeight(int height) { m_iHeight = height; }
    const Ulvo::DiveDedav::ScopeHandle& GetScopeHandle() const { return m_Scope; }
    ControlFlowFilterView& GetOwnerView() const { return *m_pOwner; }

protected:
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iX = 0;
    int m_iY = 0;
    Ulvo::DiveDedav::ScopeHandle m_Scope;
    ControlFlowFilterView* m_pOwner;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
