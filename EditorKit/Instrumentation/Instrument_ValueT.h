// The numeric text widget for a float, double, int or unsigned int member.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <functional>
#include <string>
#include <type_traits>

namespace UlvoEditor
{
namespace Instrumentation
{
// The toolkit's numeric validator of each member type, bound to the member.
template <typename T, bool Floating = std::is_floating_point<T>::value>
struct NumericValidator
{
    using Type = wxIntegerValidator<T>;
    static Type Make(T* value) { return Type(value); }
};

// Floating types: fixed notation with 7 decimals, no trailing zeros, the type's whole range.
template <typename T>
struct NumericValidator<T, true>
{
    using Type = wxFloatingPointValidator<T>;
    static Type Make(T* value);
};

// A right-aligned numeric field, optionally with its own caption on its left. Each text
// change is parsed by the validator into the member (text that does not parse or lies
// out of range leaves it) and then reported; the mouse wheel steps the member.
template <typename T>
class Instrument_ValueT : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_ValueT(wxWindow* parent, const std::string& name, T* value, bool ownCaption,
                      std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;
    // Writes the member's value into the text, which neither writes it back (rounded to the
    // shown decimals) nor reports a change.
    void ShowValue();

private:
    void OnTextChanged(wxCommandEvent& event);
    void OnMouseWheel(wxMouseEvent& event);

    wxTextCtrl* m_pText = nullptr;
    T* m_pValue;
    std::function<void()> m_Callback;
    typename NumericValidator<T>::Type m_Validator;
    // Set while the widget shows the member in its text.
    bool m_bShowing = false;
};

extern template class Instrument_ValueT<float>;
extern template class Instrument_ValueT<double>;
extern template class Instrument_ValueT<int>;
extern template class Instrument_ValueT<unsigned int>;
} // namespace Instrumentation
} // namespace UlvoEditor
