// A dialog with an OK button whose content its caller inserts at the top of the main sizer.
#pragma once

#include <wx/dialog.h>
#include <wx/sizer.h>

namespace UlvoEditor
{
class InfoDialog : public wxDialog
{
public:
    InfoDialog(wxWindow* parent, const wxString& title);

    wxBoxSizer* GetMainSizer() const { return m_pMainSizer; }

private:
    wxBoxSizer* m_pMainSizer;
};
} // namespace UlvoEditor
