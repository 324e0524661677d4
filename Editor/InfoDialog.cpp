// The information dialog.
#include "Editor/InfoDialog.h"

namespace UlvoEditor
{
InfoDialog::InfoDialog(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_pMainSizer(new wxBoxSizer(wxVERTICAL))
{
    // Vertical centring means nothing in a vertical sizer (the toolkit warns about it), so
    // only the horizontal centring is asked for.
    if (wxSizer* buttons = CreateStdDialogButtonSizer(wxOK))
        m_pMainSizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizer(m_pMainSizer);
}
} // namespace UlvoEditor
