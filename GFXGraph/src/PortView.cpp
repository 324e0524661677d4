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
// Both Draw methods turn a port's world rectangle into screen pixels and paint the square, then
// its name beside it. The name's start is worked out in world units and converted last, so its gap
// scales with the zoom. Neither sets a font; the caller's dc brings one.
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
                style.ToScreen(wxPoint(square.x + GetWidth() + 4, square.y)));
}

void SourcePortView::Draw(wxDC& dc, const ViewStyle& style) const
{
    const Ulvo::DiveDedav::Port& port = *m_Handle;
    const wxRect square = GetWorldRect();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(style.m_SourcePortColour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(style.ToScreen(square));
    // With x 100, width 15 and label width 40 the text starts at 100 + 15 - 40 - 21 = 54.
    dc.DrawText(WxStringFromUtf8(port.GetName()),
                style.ToScreen(wxPoint(square.x + GetWidth() - m_iLabelWidth - 21, square.y)));
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
