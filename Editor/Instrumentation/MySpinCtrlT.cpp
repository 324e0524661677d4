// The ranged widget's spin control.
#include "Editor/Instrumentation/MySpinCtrlT.h"

namespace UlvoEditor
{
namespace
{
// Builds a spin control whose start value is written as text in its own type's format, chosen by
// overload. The base control is built first with range, step and value; the text is set after
// that.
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
} // namespace

template <typename T>
MySpinCtrlT<T>::MySpinCtrlT(T value, wxWindow* parent, T minimum, T maximum, T step)
    : wxSpinCtrlDouble(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                       wxSP_VERTICAL | wxALIGN_CENTRE_HORIZONTAL, minimum, maximum, value, step, "wxSpinCtrlDouble")
{
    SetValue(InitialText(value));
}

// Matches the header's extern declarations, so these three types link.
template class MySpinCtrlT<float>;
template class MySpinCtrlT<int>;
template class MySpinCtrlT<unsigned int>;
} // namespace UlvoEditor
