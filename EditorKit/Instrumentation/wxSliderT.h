// The ranged widget's slider: integer positions that stand for multiples of a step.
#pragma once

#include <wx/slider.h>

namespace UlvoEditor
{
// Position p stands for the value p times the step; the slider spans the positions of
// the minimum to the maximum. A step of 0 or less has no positions: the slider is
// disabled.
template <typename T>
class wxSliderT : public wxSlider
{
public:
    wxSliderT(wxWindow* parent, T value, T minimum, T maximum, T step);

    bool HasPositions() const { return m_Step > T(0); }
    // value / step, truncated toward zero; a float quotient within 1e-4 of an integer
    // counts as that integer (1 / 0.001 is just below 1000 in single precision), and
    // quotients beyond the slider's integer range stop at its ends.
    int PositionOf(T value) const;
    // position * step.
    T ValueAt(int position) const;

    T m_Minimum;
    T m_Maximum;
    T m_Step;
};

extern template class wxSliderT<float>;
extern template class wxSliderT<int>;
extern template class wxSliderT<unsigned int>;
} // namespace UlvoEditor
