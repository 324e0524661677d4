// The ranged widget's spin control.
#include "EditorKit/Instrumentation/MySpinCtrlT.h"

#include <type_traits>

namespace UlvoEditor
{
namespace
{
wxString InitialText(float value)
{
    return wxString::Format("%f", value);
}

wxString InitialText(int value)
{
    return wxString::Format("%d", value);
}

wxString InitialText(unsigned int value)
{
    return wxString::Format("%u", value);
}

// The native spin button needs an increment other than 0 (it also sets the decimals
// shown): a step of 0 or less becomes 1, or 0.001 for float.
double Increment(float step)
{
    return step > 0.0f ? step : 0.001;
}

double Increment(int step)
{
    return step > 0 ? step : 1;
}

double Increment(unsigned int step)
{
    return step > 0 ? step : 1;
}
} // namespace

template <typename T>
MySpinCtrlT<T>::MySpinCtrlT(T value, wxWindow* parent, T minimum, T maximum, T step)
    : wxSpinCtrlDouble(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxSP_VERTICAL | wxALIGN_CENTRE_HORIZONTAL, minimum, maximum, value, Increment(step),
                       "wxSpinCtrlDouble")
{
    SetValue(InitialText(value));
    // The native control rounds its value to the decimals it shows whenever it loses the
    // focus. A float shows two more decimals than its increment, down to the Control wheel's
    // hundredth of a step, so that a value the wheel reached is kept.
    if (std::is_floating_point<T>::value)
        SetDigits(GetDigits() + 2);
}

template class MySpinCtrlT<float>;
template class MySpinCtrlT<int>;
template class MySpinCtrlT<unsigned int>;
} // namespace UlvoEditor
