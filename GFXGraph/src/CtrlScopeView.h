// The box of one scope of a control-flow filter: where the items of that scope are placed,
// with the scope's inner ports on its left and right sides.
#pragma once

#include "DiveDedav/ScopeHandle.h"
#include "DiveDedav/ScopeObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "GFXGraph/src/BaseParameterBox.h"
#include "GFXGraph/src/RelativeBox.h"

#include <memory>

class wxDC;

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class ControlFlowFilterView;
struct ViewStyle;

// A port box over a scope that follows the scope's ports; no layout of the owning view and
// no refresh when a port comes or goes.
class ScopeViewPortBox : public BaseParameterBox, public Ulvo::DiveDedav::ScopeObserver
{
public:
    ScopeViewPortBox(const ControlFlowFilterView& owningView, Ulvo::DiveDedav::Scope* scope, unsigned int flags);
    void UpdateLayout(Ulvo::DiveDedav::Scope* scope) override;
    void OnPortAdded(Ulvo::DiveDedav::Scope* scope, Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle) override;
    void OnPortRemoved(Ulvo::DiveDedav::Scope* scope,
                       Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle) override;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ScopeObserver>& GetMemberships() { return m_Memberships; }

private:
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ScopeObserver> m_Memberships;
};

// The scope's inner source ports (flags 34): they feed the items inside.
class ScopeViewParameterBoxLeft : public ScopeViewPortBox
{
public:
    ScopeViewParameterBoxLeft(const ControlFlowFilterView& owningView, Ulvo::DiveDedav::Scope* scope);
};

// The scope's inner receiving ports (flags 33): the items inside feed them.
class ScopeViewParameterBoxRight : public ScopeViewPortBox
{
public:
    ScopeViewParameterBoxRight(const ControlFlowFilterView& owningView, Ulvo::DiveDedav::Scope* scope);
};

// Its position is relative to the control-flow filter's view, like its port boxes. The
// blueprint controller keeps the scope views in its scope map, through which the canvas finds
// the scope under a point: a view enters it when it is positioned and leaves it when it goes.
// The view and its boxes leave the scope's observer list when they are destroyed.
class CtrlScopeView : public Ulvo::DiveDedav::ScopeObserver, public RelativeBox
{
public:
    CtrlScopeView(ControlFlowFilterView& owner, Ulvo::DiveDedav::ScopeHandle scope);
    ~CtrlScopeView() override;
    CtrlScopeView(const CtrlScopeView&) = delete;
    CtrlScopeView& operator=(const CtrlScopeView&) = delete;

    // Makes the port boxes over the scope, joins the scope's observers and makes the port views.
    void Setup();
    // The port boxes lay themselves out; the scope never gets smaller than its boxes + 310 by
    // + 210 and keeps a larger size.
    void UpdateLayout(Ulvo::DiveDedav::Scope* scope) override;
    void OnScopeRemoved(Ulvo::DiveDedav::ScopeHandle scope) override;
    // Places the view and its port boxes (centred vertically at its sides) and enters the view
    // in the controller's scope map.
    void SetPosition(const wxPoint& point);
    // The outline, the scope's name on its top edge, then the port boxes.
    void Draw(wxDC& dc, const ViewStyle& style) const;
    // Whether either port box holds the world point.
    bool PortBoxesContain(const wxPoint& world) const;

    const Ulvo::DiveDedav::ScopeHandle& GetScopeHandle() const { return m_Scope; }
    ControlFlowFilterView& GetOwnerView() const { return *m_pOwner; }
    ScopeViewParameterBoxLeft* GetLeftBox() const { return m_pLeftBox.get(); }
    ScopeViewParameterBoxRight* GetRightBox() const { return m_pRightBox.get(); }

private:
    // Erases the controller's entry for the scope when it is this view.
    void LeaveScopeMap();

    Ulvo::DiveDedav::ScopeHandle m_Scope;
    ControlFlowFilterView* m_pOwner;
    std::unique_ptr<ScopeViewParameterBoxLeft> m_pLeftBox;
    std::unique_ptr<ScopeViewParameterBoxRight> m_pRightBox;
    Ulvo::SubjectMembershipsT<Ulvo::DiveDedav::ScopeObserver> m_Memberships;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
