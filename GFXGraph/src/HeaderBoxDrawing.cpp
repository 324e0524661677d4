// Title boxes of item views.
#include "GFXGraph/src/HeaderBoxDrawing.h"

#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/ViewStyle.h"

#include <wx/dc.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Paints in layers on one screen rectangle: the fill, the outline with a hollow brush, then the
// text on top. The box and the text origin both pass through the view style's conversion.
void DrawHeaderBox(wxDC& dc, const ViewStyle& style, const wxRect& world, bool selected, const wxColour& top,
                   const wxColour& bottom, const std::string& name)
{
    // Setting the current pen and brush changes nothing yet; the destructors of these two objects
    // put the originals back.
    wxDCPenChanger pen(dc, dc.GetPen());
    wxDCBrushChanger brush(dc, dc.GetBrush());
    const wxRect screen = style.ToScreen(world);
    if (selected)
    {
        dc.SetPen(wxPen(style.m_SelectionColour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(style.m_SelectionColour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(screen);
    }
    else
    {
        dc.SetPen(wxPen(style.m_BoxOutlineColour, 1, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(style.m_BoxOutlineColour, wxBRUSHSTYLE_SOLID));
        dc.GradientFillLinear(screen, top, bottom, wxSOUTH);
    }
    // With a filling brush the second rectangle would paint over the gradient.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The cast truncates: zoom 0.5 gives 1.5 and so width 1.
    dc.SetPen(wxPen(style.m_BoxOutlineColour, static_cast<int>(style.m_fZoom * 3.0f), wxPENSTYLE_SOLID));
    dc.DrawRectangle(screen);
    dc.DrawText(WxStringFromUtf8(name), style.ToScreen(wxPoint(world.x + 5, world.y + 5)));
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
