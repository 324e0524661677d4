// Port squares and their labels.
#include "GFXGraph/src/PortView.h"

#include "DiveDedav/Port.h"
#include "GFXGraph/src/BaseView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/ViewStyle.h"

#include <wx/dc.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
template <typename Handle>
wxRect BasePortView<Handle>::GetWorldRect() const
{
    return wxRect(m_pOwningView->GetX() + m_iX, m_pOwningView->GetY() + m_iY, m_iWidth, m_iHeight);
}

template <typename Handle>
wxPoint BasePortView<Handle>::GetWorldCentre() const
{
    return wxPoint(m_pOwningView->GetX() + m_iX + (m_iWidth >> 1), m_pOwningView->GetY() + m_iY + (m_iHeight >> 1));
}

template class BasePortView<Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>>;

void ReceivingPortView::Draw(wxDC& dc, const ViewStyle& style) const
{
    const Ulvo::DiveDedav::Port& port = *m_Handle;
    const wxRect square = GetWorldRect();
    dc.SetPen(*wxBLACK_PEN);
    if (port.IsOptional())
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
    else
        dc.SetBrush(wxBrush(style.m_RequiredPortColour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(style.ToScreen(square));
    dc.DrawText(WxStringFromUtf8(port.GetName()),
                style.ToScreen(wxPoint(square.x + m_iWidth + 4, square.y)));
}

void SourcePortView::Draw(wxDC& dc, const ViewStyle& style) const
{
    const Ulvo::DiveDedav::Port& port = *m_Handle;
    const wxRect square = GetWorldRect();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(style.m_SourcePortColour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(style.ToScreen(square));
    dc.DrawText(WxStringFromUtf8(port.GetName()),
                style.ToScreen(wxPoint(square.x + m_iWidth - m_iLabelWidth - 21, square.y)));
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
