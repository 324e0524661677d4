// The name and value list of the description dialogs.
#include "Editor/NameValuePanel.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace UlvoEditor
{
// Shows the rows as static texts in a two-column grid, in the order given. The grid fills from
// left to right, so each label must be added directly before its value. Texts are taken at
// construction; later changes to the rows do not show.
NameValuePanel::NameValuePanel(wxWindow* parent, const Rows& rows)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    auto* grid = new wxFlexGridSizer(2, 10, 10);
    for (const auto& row : rows)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString(row.first + L":"), wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText"),
                  0, 0, 0);
        grid->Add(new wxStaticText(this, wxID_ANY, wxString(row.second), wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText"),
                  1, wxEXPAND, 0);
    }
    SetSizer(grid);
}
} // namespace UlvoEditor
