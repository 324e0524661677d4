// The matrix widget.
#include "EditorKit/Instrumentation/Instrument_SimpleMatrix.h"

#include "DiveDedav/StoredValueText.h"

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Builds an N by N grid of numeric fields, each bound directly to one element of the caller's
// matrix, so an edit lands in the matrix without a copy step here. The matrix must therefore
// outlive the widget. A field reports its edit through OnElementChanged to the matrix's own
// callback, while SetValueText replaces the matrix and then redraws the fields without a report.
template <typename M>
Instrument_SimpleMatrix<M>::Instrument_SimpleMatrix(wxWindow* parent, const std::string& name, M* value,
                                                    std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_Callback(std::move(callback)),
      m_pValue(value)
{
    constexpr int N = SquareMatrixTraits<M>::Size;
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* column = nullptr;
    wxPanel* inner = CreateInnerPanel(this, column);
    // N is the column count; the sizer adds rows as fields arrive and fills them left to right, so
    // the column loop has to be the inner one.
    wxGridSizer* grid = new wxGridSizer(N, 0, 0);
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c)
        {
            const std::string caption = "R" + std::to_string(r) + "C" + std::to_string(c);
            // For N = 4, the field R1C2 edits element 2 * 4 + 1 = 9.
            auto* element = new Instrument_ValueT<Element>(inner, caption, &(*value)[c * N + r], true,
                                                           [this] { OnElementChanged(); });
            grid->Add(element, 1, wxEXPAND, 0);
            m_Elements.push_back(element);
        }
    column->Add(grid, 1, wxEXPAND, 0);
    FinishComposite(this, sizer, inner, column);
}

template <typename M>
void Instrument_SimpleMatrix<M>::OnElementChanged()
{
    RunCallback();
}

template <typename M>
std::string Instrument_SimpleMatrix<M>::GetValueText() const
{
    return StoredText(*m_pValue);
}

template <typename M>
void Instrument_SimpleMatrix<M>::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    // The fields don't watch the matrix, so each must be told to show its new element.
    for (Instrument_ValueT<Element>* element : m_Elements)
        element->ShowValue();
}

template <typename M>
void Instrument_SimpleMatrix<M>::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

// The template bodies live in this source file, so another matrix size needs its instantiation
// here and a matching extern line in the header.
template class Instrument_SimpleMatrix<Ulvo::MatrixT<float, 3, 3>>;
template class Instrument_SimpleMatrix<Ulvo::MatrixT<float, 4, 4>>;
} // namespace Instrumentation
} // namespace UlvoEditor
