// The numeric text widget: validators, text changes and wheel steps.
#include "EditorKit/Instrumentation/Instrument_ValueT.h"

#include "EditorKit/Instrumentation/NumericSteps.h"
#include "DiveDedav/StoredValueText.h"

#include <limits>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

namespace
{
// One wheel step of a floating member: 0.01 with Control, 10 with Shift, else 1.
template <typename T>
T Stepped(T value, const wxMouseEvent& event, std::true_type /*floating*/)
{
    T step = 1;
    if (HasExactModifiers(event, wxMOD_CONTROL))
        step = T(0.01);
    else if (HasExactModifiers(event, wxMOD_SHIFT))
        step = 10;
    return event.GetWheelRotation() > 0 ? T(value + step) : T(value - step);
}

// One wheel step of an integer member: 10 with Shift, else 1; saturated at the type's
// limits instead of wrapping.
template <typename T>
T Stepped(T value, const wxMouseEvent& event, std::false_type /*floating*/)
{
    const long long step = HasExactModifiers(event, wxMOD_SHIFT) ? 10 : 1;
    return SaturatedAdd(value, event.GetWheelRotation() > 0 ? step : -step);
}
} // namespace

template <typename T>
typename NumericValidator<T, true>::Type NumericValidator<T, true>::Make(T* value)
{
    Type validator(7, value, wxNUM_VAL_NO_TRAILING_ZEROES);
    validator.SetRange(-std::numeric_limits<T>::max(), std::numeric_limits<T>::max());
    return validator;
}

template <typename T>
Instrument_ValueT<T>::Instrument_ValueT(wxWindow* parent, const std::string& name, T* value, bool ownCaption,
                                        std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_pValue(value),
      m_Callback(std::move(callback)),
      m_Validator(NumericValidator<T>::Make(value))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    if (ownCaption)
        AddOwnCaption(this, sizer, name);
    m_pText = AddTextControl(this, sizer, wxEmptyString, wxDefaultSize, wxTE_RIGHT, m_Validator);
    SetSizer(sizer);
    m_pText->Bind(wxEVT_TEXT, &Instrument_ValueT::OnTextChanged, this);
    m_pText->Bind(wxEVT_MOUSEWHEEL, &Instrument_ValueT::OnMouseWheel, this);
    ShowValue();
}

template <typename T>
void Instrument_ValueT<T>::ShowValue()
{
    m_bShowing = true;
    TransferDataToWindow();
    m_bShowing = false;
}

template <typename T>
std::string Instrument_ValueT<T>::GetValueText() const
{
    return StoredText(*m_pValue);
}

template <typename T>
void Instrument_ValueT<T>::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    ShowValue();
}

template <typename T>
void Instrument_ValueT<T>::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

template <typename T>
void Instrument_ValueT<T>::OnTextChanged(wxCommandEvent& /*event*/)
{
    if (m_bShowing)
        return;
    m_pText->GetValidator()->TransferFromWindow();
    RunCallback();
}

template <typename T>
void Instrument_ValueT<T>::OnMouseWheel(wxMouseEvent& event)
{
    *m_pValue = Stepped(*m_pValue, event, std::is_floating_point<T>());
    // The member takes the value as shown, as a typed one does, and the step is reported.
    ShowValue();
    m_pText->GetValidator()->TransferFromWindow();
    RunCallback();
}

template class Instrument_ValueT<float>;
template class Instrument_ValueT<double>;
template class Instrument_ValueT<int>;
template class Instrument_ValueT<unsigned int>;
} // namespace Instrumentation
} // namespace UlvoEditor
