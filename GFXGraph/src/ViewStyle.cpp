// The canvas's colours, grid, font and view transform as they start.
#include "GFXGraph/src/ViewStyle.h"

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Gives a new canvas its colours, grid and an identity view: with zoom 1 and offset 0, world and
// screen coordinates coincide. The base font size repeats the 10 points of the font, and
// GetRowPitch derives rows of 3 × 10 = 30 units from it, so the two numbers must change together.
// The scaled size and antialias flag are only starting values, since each paint sets them.
ViewStyle::ViewStyle()
    : m_SelectionColour(255, 204, 0, 255),
      m_EdgeBrushColour(0, 0, 0, 255),
      m_ParameterBoxTopColour(0, 132, 0, 255),
      m_ParameterBoxBottomColour(0, 255, 0, 255),
      m_FilterTitleTopColour(43, 170, 255, 255),
      m_FilterTitleBottomColour(33, 150, 235, 255),
      m_Colour6(255, 204, 0, 255),
      m_Colour7(0, 0, 0, 255),
      m_ControlFlowTitleTopColour(100, 100, 100, 255),
      m_ControlFlowTitleBottomColour(150, 150, 150, 255),
      m_Colour10(150, 150, 150, 255),
      m_ScopeOutlineColour(230, 230, 230, 255),
      m_BoxOutlineColour(0, 0, 0, 255),
      m_RequiredPortColour(255, 0, 0, 255),
      m_Colour14(232, 176, 100, 255),
      m_SourcePortColour(0, 0, 255, 255),
      m_BackgroundColour(71, 71, 71, 255),
      m_GridColour(100, 100, 100, 255),
      m_fGridSpacing(100.0f),
      m_Font(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma", wxFONTENCODING_DEFAULT),
      m_iOffsetX(0),
      m_iOffsetY(0),
      m_fZoom(1.0f),
      m_iBaseFontSize(10),
      m_iScaledFontSize(10),
      m_bAntialias(true)
{
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
