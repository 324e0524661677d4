// Drawing of an item's title box, shared by filter and control-flow filter views.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <string>

class wxDC;

namespace UlvoEditor
{
namespace DiveDedavEditor
{
struct ViewStyle;

// The box filled with the selection colour or with a vertical gradient from top to bottom,
// a border of width zoom × 3 and the name 5 units right of and below the top-left corner;
// the context's pen and brush are restored.
void DrawHeaderBox(wxDC& dc, const ViewStyle& style, const wxRect& world, bool selected, const wxColour& top,
                   const wxColour& bottom, const std::string& name);
} // namespace DiveDedavEditor
} // namespace UlvoEditor
