// The canvas's drop target: a filter dragged from another pane joins the graph where it is dropped.
#pragma once

#include <wx/dnd.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;

// Accepts the filter format of the editor's panes. Entering and dragging over keep the
// toolkit's suggested result; a drop whose data cannot be fetched, or whose filter the
// controller refuses, ends with the result none.
class FilterDropTarget : public wxDropTarget
{
public:
    explicit FilterDropTarget(BlueprintController& controller);

    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult defaultResult) override;

private:
    BlueprintController& m_Controller;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
