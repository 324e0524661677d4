// The ranged widget's spin control: a double spin control for every value type.
#pragma once

#include <wx/spinctrl.h>

namespace UlvoEditor
{
// T only selects how the initial value is written ("%f" for float, decimal otherwise).
// The increment is the step; a step of 0 or less, which the native control refuses,
// steps by 1 (0.001 for float).
template <typename T>
class MySpinCtrlT : public wxSpinCtrlDouble
{
public:
    MySpinCtrlT(T value, wxWindow* parent, T minimum, T maximum, T step);
};

extern template class MySpinCtrlT<float>;
extern template class MySpinCtrlT<int>;
extern template class MySpinCtrlT<unsigned int>;
} // namespace UlvoEditor
