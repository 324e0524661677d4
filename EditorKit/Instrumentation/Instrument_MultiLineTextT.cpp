// The multi-line text widget.
#include "EditorKit/Instrumentation/Instrument_MultiLineTextT.h"

#include "DiveDedav/StoredValueText.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/utils.h>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Keeps a multi-line text control and a narrow or wide string member in step. Typing raises a text
// event, whose handler copies the whole text into the member before the callback runs. Stored text
// is read into the member first and then shown without an event. The member is reached through a
// raw pointer, so it must be non-null and outlive the widget.
template <typename S>
Instrument_MultiLineTextT<S>::Instrument_MultiLineTextT(wxWindow* parent, const std::string& name, S* value,
                                                        std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_pValue(value),
      m_Callback(std::move(callback))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_pText = AddTextControl(this, sizer, ToWxString(*value), wxSize(60, 250), wxTE_MULTILINE);
    // Where the face is missing, fontconfig's nearest match draws the text.
    m_pText->SetFont(wxFont(wxFontInfo().FaceName(_("Courier New"))));
    SetSizer(sizer);
    // Bound after the control has its initial text, so construction does not count as an edit.
    m_pText->Bind(wxEVT_TEXT, &Instrument_MultiLineTextT::OnTextChanged, this);
    m_pText->Bind(wxEVT_CHAR, &Instrument_MultiLineTextT::OnSelectAllKey, this);
}

template <typename S>
void Instrument_MultiLineTextT<S>::OnTextChanged(wxCommandEvent& /*event*/)
{
    StoreText(*m_pValue, *m_pText, m_Callback);
}

template <typename S>
std::string Instrument_MultiLineTextT<S>::GetValueText() const
{
    return StoredText(*m_pValue);
}

template <typename S>
void Instrument_MultiLineTextT<S>::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT; otherwise OnTextChanged would run the
    // callback.
    m_pText->ChangeValue(ToWxString(*m_pValue));
}

template <typename S>
void Instrument_MultiLineTextT<S>::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

template <typename S>
void Instrument_MultiLineTextT<S>::OnSelectAllKey(wxKeyEvent& event)
{
    // The keys are asked from the keyboard, not from the event.
    if (wxGetKeyState(static_cast<wxKeyCode>('A')) && wxGetKeyState(WXK_CONTROL))
        m_pText->SelectAll();
    // Without Skip the control would not get its characters, and ordinary typing would stop
    // working.
    event.Skip();
}

// The header declares both instantiations extern, so the definitions above reach other sources
// only through these lines.
template class Instrument_MultiLineTextT<std::string>;
template class Instrument_MultiLineTextT<std::wstring>;
} // namespace Instrumentation
} // namespace UlvoEditor
