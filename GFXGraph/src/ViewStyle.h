// The drawing record of the graph canvas and its conversions between world and screen.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// One per canvas, handed to every drawing operation. Items live in integer world
// coordinates: screen = int(world × zoom) + offset and world = int((screen − offset) ÷ zoom),
// both truncated toward zero.
struct ViewStyle
{
    ViewStyle();

    wxColour m_SelectionColour; // fill of a selected title box, pen of a selected edge
    wxColour m_EdgeBrushColour;
    wxColour m_ParameterBoxTopColour;
    wxColour m_ParameterBoxBottomColour;
    wxColour m_FilterTitleTopColour;
    wxColour m_FilterTitleBottomColour;
    wxColour m_Colour6; // not drawn by the canvas
    wxColour m_Colour7; // not drawn by the canvas
    wxColour m_ControlFlowTitleTopColour;
    wxColour m_ControlFlowTitleBottomColour;
    wxColour m_Colour10; // not drawn by the canvas
    wxColour m_ScopeOutlineColour;
    wxColour m_BoxOutlineColour; // outlines of title and parameter boxes
    wxColour m_RequiredPortColour; // fill of required receiving ports
    wxColour m_Colour14; // not drawn by the canvas
    wxColour m_SourcePortColour;
    wxColour m_BackgroundColour;
    wxColour m_GridColour;
    float m_fGridSpacing; // world units
    // Always 10 points, so that text measured with it is in world units; painting draws
    // with a copy scaled by the zoom.
    wxFont m_Font;
    int m_iOffsetX; // screen pixels
    int m_iOffsetY;
    float m_fZoom;
    int m_iBaseFontSize; // also a third of the port row pitch
    int m_iScaledFontSize; // set on each paint
    bool m_bAntialias; // set on each paint

    int ToScreenX(int x) const { return static_cast<int>(x * m_fZoom) + m_iOffsetX; }
    int ToScreenY(int y) const { return static_cast<int>(y * m_fZoom) + m_iOffsetY; }
    int ToScreenLength(int length) const { return static_cast<int>(length * m_fZoom); }
    wxPoint ToScreen(const wxPoint& world) const { return wxPoint(ToScreenX(world.x), ToScreenY(world.y)); }
    wxRect ToScreen(const wxRect& world) const
    {
        return wxRect(ToScreenX(world.x), ToScreenY(world.y), ToScreenLength(world.width),
                      ToScreenLength(world.height));
    }
    wxPoint ToWorld(const wxPoint& screen) const
    {
        return wxPoint(static_cast<int>((screen.x - m_iOffsetX) / m_fZoom),
                       static_cast<int>((screen.y - m_iOffsetY) / m_fZoom));
    }
    // Three rows of the base font size: the height of a filter title and of a port row.
    int GetRowPitch() const { return 3 * m_iBaseFontSize; }
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
