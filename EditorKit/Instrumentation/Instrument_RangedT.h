// The ranged widget: a slider and a spin control editing one member within a range.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"
#include "EditorKit/Instrumentation/MySpinCtrlT.h"
#include "EditorKit/Instrumentation/wxSliderT.h"

#include <functional>
#include <string>

namespace UlvoEditor
{
namespace Instrumentation
{
// Slider, spin control and mouse wheel write the member, clamped to minimum..maximum,
// and then Update brings the other control in line and reports the change.
template <typename T>
class Instrument_RangedT : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_RangedT(wxWindow* parent, const std::string& name, T* value, T minimum, T maximum, T step,
                       bool ownCaption, std::function<void()> callback);

    // ShowValue, then calls the callback.
    void Update() override;
    // Shows the member in the slider and the spin control, raising no events of theirs.
    void ShowValue();

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

    // At most the maximum, then at least the minimum (so the minimum when the two cross).
    T Clamp(T value) const;

private:
    void OnSliderScroll(wxScrollEvent& event);
    void OnSpinChanged(wxSpinDoubleEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

    std::function<void()> m_Callback;
    T* m_pValue;
    T m_InitialValue;
    T m_Minimum;
    T m_Maximum;
    T m_Step;
    wxSliderT<T>* m_pSlider;
    MySpinCtrlT<T>* m_pSpin;
};

extern template class Instrument_RangedT<float>;
extern template class Instrument_RangedT<int>;
extern template class Instrument_RangedT<unsigned int>;
} // namespace Instrumentation
} // namespace UlvoEditor
