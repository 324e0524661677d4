// The ranged widget: clamping, the three handlers and Update.
#include "EditorKit/Instrumentation/Instrument_RangedT.h"

#include "DiveDedav/StoredValueText.h"

#include "EditorKit/Instrumentation/NumericSteps.h"

#include <cmath>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

namespace
{
// The spin control's value as T: single precision for float, truncated toward zero and
// kept within the type's range for the integer types.
template <typename T>
T FromSpinValue(double value)
{
    if constexpr (std::is_floating_point<T>::value)
        return static_cast<T>(value);
    if (std::isnan(value))
        return T(0);
    if (value <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (value >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(value);
}

// The wheel's step: the widget's step, a hundredth of it with Control for float, ten
// times it with Shift.
float WheelStep(float step, const wxMouseEvent& event)
{
    if (HasExactModifiers(event, wxMOD_CONTROL))
        step *= 0.01f;
    if (HasExactModifiers(event, wxMOD_SHIFT))
        step *= 10.0f;
    return step;
}

long long WheelStep(long long step, const wxMouseEvent& event)
{
    return HasExactModifiers(event, wxMOD_SHIFT) ? step * 10 : step;
}

// value + direction * step; for the integer types a sum beyond the type's range stops
// at its limit, which then clamps to the bound of the range in that direction.
float Stepped(float value, float step, int direction)
{
    return value + static_cast<float>(direction) * step;
}

template <typename T>
T Stepped(T value, long long step, int direction)
{
    return SaturatedAdd(value, direction * step);
}

template <typename T>
using WheelStepType = typename std::conditional<std::is_floating_point<T>::value, float, long long>::type;
} // namespace

template <typename T>
Instrument_RangedT<T>::Instrument_RangedT(wxWindow* parent, const std::string& name, T* value, T minimum, T maximum,
                                          T step, bool ownCaption, std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_Callback(std::move(callback)),
      m_pValue(value),
      m_InitialValue(*value),
      m_Minimum(minimum),
      m_Maximum(maximum),
      m_Step(step)
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    if (ownCaption)
        AddOwnCaption(this, sizer, name);
    m_pSlider = new wxSliderT<T>(this, *value, minimum, maximum, step);
    m_pSlider->Bind(wxEVT_SCROLL_CHANGED, &Instrument_RangedT::OnSliderScroll, this);
    m_pSlider->Bind(wxEVT_SCROLL_THUMBTRACK, &Instrument_RangedT::OnSliderScroll, this);
    m_pSpin = new MySpinCtrlT<T>(m_InitialValue, this, minimum, maximum, step);
    m_pSpin->Bind(wxEVT_SPINCTRLDOUBLE, &Instrument_RangedT::OnSpinChanged, this);
    m_pSpin->Bind(wxEVT_MOUSEWHEEL, &Instrument_RangedT::OnMouseWheel, this);
    sizer->Add(m_pSlider, 1, wxALL | wxEXPAND, 5);
    sizer->Add(m_pSpin, 0, 0, 0);
    sizer->SetMinSize(20, 20);
    SetSizer(sizer);
}

template <typename T>
T Instrument_RangedT<T>::Clamp(T value) const
{
    if (value > m_Maximum)
        value = m_Maximum;
    if (value < m_Minimum)
        value = m_Minimum;
    return value;
}

template <typename T>
void Instrument_RangedT<T>::OnSliderScroll(wxScrollEvent& event)
{
    *m_pValue = Clamp(m_pSlider->ValueAt(m_pSlider->GetValue()));
    Update();
    event.Skip();
}

template <typename T>
void Instrument_RangedT<T>::OnSpinChanged(wxSpinDoubleEvent& event)
{
    *m_pValue = Clamp(FromSpinValue<T>(m_pSpin->GetValue()));
    Update();
    event.Skip();
}

template <typename T>
void Instrument_RangedT<T>::OnMouseWheel(wxMouseEvent& event)
{
    const WheelStepType<T> step = WheelStep(static_cast<WheelStepType<T>>(m_Step), event);
    *m_pValue = Clamp(Stepped(*m_pValue, step, WheelDirection(event)));
    Update();
    // Consumed: the native spin button would otherwise step once more by itself.
}

template <typename T>
void Instrument_RangedT<T>::Update()
{
    ShowValue();
    RunCallback();
}

template <typename T>
void Instrument_RangedT<T>::ShowValue()
{
    if (m_pSlider->HasPositions() && m_pSlider->ValueAt(m_pSlider->GetValue()) != *m_pValue)
        m_pSlider->SetValue(m_pSlider->PositionOf(*m_pValue));
    if (m_pSpin->GetValue() != static_cast<double>(*m_pValue))
        m_pSpin->SetValue(static_cast<double>(*m_pValue));
}

template <typename T>
std::string Instrument_RangedT<T>::GetValueText() const
{
    return StoredText(*m_pValue);
}

template <typename T>
void Instrument_RangedT<T>::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    ShowValue();
}

template <typename T>
void Instrument_RangedT<T>::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

template class Instrument_RangedT<float>;
template class Instrument_RangedT<int>;
template class Instrument_RangedT<unsigned int>;
} // namespace Instrumentation
} // namespace UlvoEditor
