// The ranged widget's spin control: a double spin control for every value type.
#pragma once

#include <wx/spinctrl.h>

namespace UlvoEditor
{
// T only selects how the initial value is written ("%f" for float, decimal otherwise).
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
