// The vector widget.
#include "EditorKit/Instrumentation/Instrument_Vector.h"

#include "DiveDedav/StoredValueText.h"

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Stacks one numeric field per vector element, each holding a pointer into the caller's vector,
// which must stay alive and in place as long as the widget. Edits are written by the fields
// themselves; this class passes their reports on through OnElementChanged and RunCallback. Reading
// and restoring text work on the vector as a whole, after which the fields are refreshed.
template <typename V>
Instrument_Vector<V>::Instrument_Vector(wxWindow* parent, const std::string& name, V* value,
                                        std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_Callback(std::move(callback)),
      m_pValue(value)
{
    // Four captions cover the largest size instantiated below; a longer vector would index past
    // the array.
    static const char* const kCaptions[] = {"X:", "Y:", "Z:", "W:"};
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* column = nullptr;
    wxPanel* inner = CreateInnerPanel(this, column);
    // A vector of size 2 gets the fields "X:" and "Y:" for elements 0 and 1.
    for (int i = 0; i < VectorTraits<V>::Size; ++i)
    {
        auto* element = new Instrument_ValueT<Element>(inner, kCaptions[i], &(*value)[i], true,
                                                       [this] { OnElementChanged(); });
        column->Add(element, 1, wxEXPAND, 0);
        // Kept so that SetValueText can refresh the fields; the pointers don't own them, as the
        // inner panel deletes its child windows.
        m_Elements.push_back(element);
    }
    FinishComposite(this, sizer, inner, column);
}

template <typename V>
void Instrument_Vector<V>::OnElementChanged()
{
    RunCallback();
}

template <typename V>
std::string Instrument_Vector<V>::GetValueText() const
{
    return StoredText(*m_pValue);
}

template <typename V>
void Instrument_Vector<V>::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    // ShowValue suppresses each field's own change report, so restoring a vector doesn't run the
    // callback once per element.
    for (Instrument_ValueT<Element>* element : m_Elements)
        element->ShowValue();
}

template <typename V>
void Instrument_Vector<V>::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

// Each element type and size used elsewhere needs a line here and its extern counterpart in the
// header, since the method bodies are visible in this file alone.
template class Instrument_Vector<Ulvo::VectorT<float, 2>>;
template class Instrument_Vector<Ulvo::VectorT<float, 3>>;
template class Instrument_Vector<Ulvo::VectorT<float, 4>>;
template class Instrument_Vector<Ulvo::VectorT<int, 2>>;
template class Instrument_Vector<Ulvo::VectorT<int, 3>>;
template class Instrument_Vector<Ulvo::VectorT<int, 4>>;
template class Instrument_Vector<Ulvo::VectorT<double, 2>>;
template class Instrument_Vector<Ulvo::VectorT<double, 3>>;
template class Instrument_Vector<Ulvo::VectorT<double, 4>>;
} // namespace Instrumentation
} // namespace UlvoEditor
