// The single-line text widget.
#include "EditorKit/Instrumentation/Instrument_StringT.h"

#include "DiveDedav/StoredValueText.h"

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Ties one text field to a string owned by the caller, which must outlive the widget. Typing goes
// from the field to the string and then to the callback; SetValueText goes the other way, from
// stored text to the string to the field, and reports nothing.
template <typename S>
Instrument_StringT<S>::Instrument_StringT(wxWindow* parent, const std::string& name, S* value,
                                          std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_pValue(value),
      m_Callback(std::move(callback))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_pText = AddTextControl(this, sizer, ToWxString(*value), wxDefaultSize, wxTE_RIGHT);
    SetSizer(sizer);
    // Bound after the field has its initial text, so filling it doesn't count as an edit.
    m_pText->Bind(wxEVT_TEXT, &Instrument_StringT::OnTextChanged, this);
}

template <typename S>
void Instrument_StringT<S>::OnTextChanged(wxCommandEvent& /*event*/)
{
    // StoreText is given the callback along with the member and the control, so RunCallback isn't
    // called here.
    StoreText(*m_pValue, *m_pText, m_Callback);
}

template <typename S>
std::string Instrument_StringT<S>::GetValueText() const
{
    return StoredText(*m_pValue);
}

template <typename S>
void Instrument_StringT<S>::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    // ChangeValue, unlike SetValue, sends no wxEVT_TEXT; otherwise restoring a value would come
    // back through OnTextChanged as an edit.
    m_pText->ChangeValue(ToWxString(*m_pValue));
}

template <typename S>
void Instrument_StringT<S>::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

template class Instrument_StringT<std::string>;
template class Instrument_StringT<std::wstring>;
} // namespace Instrumentation
} // namespace UlvoEditor
