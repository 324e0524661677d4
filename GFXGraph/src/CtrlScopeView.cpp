// Scope views of control-flow filters: their port boxes, layout, position and drawing.
#include "GFXGraph/src/CtrlScopeView.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Scope.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/ViewStyle.h"

#include <wx/dc.h>

#include <algorithm>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::Scope;

// Ties each scope's box on the canvas to the scope it shows. Setup builds two port boxes and
// registers them and the view as observers, after which port changes reach the boxes directly and
// bypass the view. Sizes flow upward, from the boxes to the view in UpdateLayout, and positions
// flow back down in SetPosition, so layout has to come first. SetPosition also writes the view
// into the controller's scope map, which LeaveScopeMap undoes on removal or destruction.
ScopeViewPortBox::ScopeViewPortBox(const ControlFlowFilterView& owningView, Scope* scope, unsigned int flags)
    : BaseParameterBox(owningView, scope, flags), m_Memberships(*this)
{
}

void ScopeViewPortBox::UpdateLayout(Scope* /*scope*/)
{
    BaseParameterBox::UpdateLayout();
}

void ScopeViewPortBox::OnPortAdded(Scope* /*scope*/, PortHandle<Port> handle)
{
    AddPortView(handle);
}

void ScopeViewPortBox::OnPortRemoved(Scope* /*scope*/, PortHandle<Port> handle)
{
    RemovePortView(handle);
}

// The sides are mirrored against the filter's outer boxes: here the left one shows source ports,
// because data enters the scope's items from it.
ScopeViewParameterBoxLeft::ScopeViewParameterBoxLeft(const ControlFlowFilterView& owningView, Scope* scope)
    : ScopeViewPortBox(owningView, scope, ShowSourcePorts | ExtraRow)
{
}

ScopeViewParameterBoxRight::ScopeViewParameterBoxRight(const ControlFlowFilterView& owningView, Scope* scope)
    : ScopeViewPortBox(owningView, scope, ShowReceivingPorts | ExtraRow)
{
}

CtrlScopeView::CtrlScopeView(ControlFlowFilterView& owner, Ulvo::DiveDedav::ScopeHandle scope)
    : RelativeBox(owner, 0, 0), m_Scope(scope), m_pOwner(&owner), m_Memberships(*this)
{
}

CtrlScopeView::~CtrlScopeView()
{
    // Needs the owner view and its canvas still alive, as the controller is reached through them.
    LeaveScopeMap();
}

void CtrlScopeView::Setup()
{
    Scope* scope = m_Scope.GetScope();
    m_pLeftBox = std::make_unique<ScopeViewParameterBoxLeft>(*m_pOwner, scope);
    m_pRightBox = std::make_unique<ScopeViewParameterBoxRight>(*m_pOwner, scope);
    // Without a scope the boxes exist but observe nothing and get no port views.
    if (!scope)
        return;
    // The scope lives as long as its control-flow filter, which the owning view holds.
    const std::weak_ptr<const void> guard = m_pOwner->GetFilter();
    m_Memberships.Join(*scope, guard);
    m_pLeftBox->GetMemberships().Join(*scope, guard);
    m_pRightBox->GetMemberships().Join(*scope, guard);
    m_pLeftBox->CreatePortViews();
    m_pRightBox->CreatePortViews();
}

void CtrlScopeView::UpdateLayout(Scope* /*scope*/)
{
    if (!m_pLeftBox || !m_pRightBox)
        return;
    // The qualified call is needed because the boxes' own UpdateLayout(Scope*) hides the base
    // overload without parameters.
    m_pLeftBox->BaseParameterBox::UpdateLayout();
    m_pRightBox->BaseParameterBox::UpdateLayout();
    // Boxes 80 and 100 wide ask for 490; a view already 600 wide stays at 600, so removing ports
    // never shrinks it.
    SetWidth(std::max(m_pLeftBox->GetWidth() + m_pRightBox->GetWidth() + 310, GetWidth()));
    SetHeight(std::max(std::max(m_pLeftBox->GetHeight(), m_pRightBox->GetHeight()) + 210, GetHeight()));
}

void CtrlScopeView::OnScopeRemoved(Ulvo::DiveDedav::ScopeHandle /*scope*/)
{
    LeaveScopeMap();
}

void CtrlScopeView::SetPosition(const wxPoint& point)
{
    RelativeBox::SetPosition(point.x, point.y);
    if (m_pLeftBox && m_pRightBox)
    {
        // In a view 300 high, a box 90 high starts 150 - 45 = 105 below the top.
        m_pLeftBox->SetPosition(GetX() + 5, GetY() + (GetHeight() >> 1) - (m_pLeftBox->GetHeight() >> 1));
        m_pRightBox->SetPosition(GetX() + GetWidth() - m_pRightBox->GetWidth() - 5,
                                 GetY() + (GetHeight() >> 1) - (m_pRightBox->GetHeight() >> 1));
    }
    // Overwrites an existing entry, so the view positioned last owns the scope.
    if (BlueprintController* controller = m_pOwner->GetCanvas().GetController())
        controller->GetScopeMap()[m_Scope] = this;
}

void CtrlScopeView::Draw(wxDC& dc, const ViewStyle& style) const
{
    {
        wxDCPenChanger pen(dc, wxPen(style.m_ScopeOutlineColour, static_cast<int>(style.m_fZoom * 3.0f),
                                     wxPENSTYLE_SOLID));
        wxDCBrushChanger brush(dc, *wxTRANSPARENT_BRUSH);
        const wxRect world = GetWorldRect();
        dc.DrawRectangle(style.ToScreen(world));
        if (const Scope* scope = m_Scope.GetScope())
            dc.DrawText(WxStringFromUtf8(scope->GetName()), style.ToScreen(wxPoint(world.x + 5, world.y)));
    }
    if (m_pLeftBox)
        m_pLeftBox->Draw(dc, style);
    if (m_pRightBox)
        m_pRightBox->Draw(dc, style);
}

bool CtrlScopeView::PortBoxesContain(const wxPoint& world) const
{
    return (m_pLeftBox && m_pLeftBox->ContainsPoint(world)) || (m_pRightBox && m_pRightBox->ContainsPoint(world));
}

void CtrlScopeView::LeaveScopeMap()
{
    BlueprintController* controller = m_pOwner->GetCanvas().GetController();
    if (!controller)
        return;
    auto& map = controller->GetScopeMap();
    const auto entry = map.find(m_Scope);
    // Another view may have taken over the entry for this scope; that one must stay. A repeated
    // call finds nothing and does no harm.
    if (entry != map.end() && entry->second == this)
        map.erase(entry);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
