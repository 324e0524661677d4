// The file-picker widget.
#include "EditorKit/Instrumentation/Instrument_File.h"

#include "DiveDedav/StoredValueText.h"

#include <wx/filepicker.h>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Connects a path picker to a wide string owned elsewhere, which must be non-null and outlive the
// widget. The picker starts with the member's path; each change event copies the picker's path
// into the member and then runs the callback. SetValueText goes from stored text to member to
// picker, leaving the callback alone.
Instrument_File::Instrument_File(wxWindow* parent, const std::string& name, std::wstring* fileName,
                                 const std::wstring& wildcard, std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_pFileName(fileName),
      m_Callback(std::move(callback))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    // This style replaces the default one, which includes wxFLP_FILE_MUST_EXIST; that is why a
    // path to a missing file is accepted.
    m_pPicker = new wxFilePickerCtrl(this, wxID_ANY, ToWxString(*fileName), "Hello!", ToWxString(wildcard),
                                     wxDefaultPosition, wxDefaultSize, wxFLP_USE_TEXTCTRL, wxDefaultValidator,
                                     "filepicker");
    sizer->Add(m_pPicker, 1, wxALL | wxEXPAND, 5);
    SetSizer(sizer);
    m_pPicker->Bind(wxEVT_FILEPICKER_CHANGED, &Instrument_File::OnChanged, this);
}

void Instrument_File::OnChanged(wxFileDirPickerEvent& /*event*/)
{
    *m_pFileName = m_pPicker->GetPath().ToStdWstring();
    RunCallback();
}

std::string Instrument_File::GetValueText() const
{
    return StoredText(*m_pFileName);
}

void Instrument_File::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pFileName);
    // The picker is filled from the member rather than from the text, since the text is in stored
    // form.
    m_pPicker->SetPath(ToWxString(*m_pFileName));
}

void Instrument_File::RunCallback()
{
    if (m_Callback)
        m_Callback();
}
} // namespace Instrumentation
} // namespace UlvoEditor
