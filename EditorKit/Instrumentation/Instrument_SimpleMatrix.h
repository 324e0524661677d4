// The matrix widget: a grid of numeric fields in the matrix's mathematical layout.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "EditorKit/Instrumentation/BaseInstrumentWx.h"
#include "EditorKit/Instrumentation/Instrument_ValueT.h"

#include <functional>
#include <string>
#include <vector>

namespace UlvoEditor
{
namespace Instrumentation
{
template <typename M>
struct SquareMatrixTraits;

template <typename T, int N>
struct SquareMatrixTraits<Ulvo::MatrixT<T, N, N>>
{
    using Element = T;
    static constexpr int Size = N;
};

// Fields "R<r>C<c>" row by row; the field in row r and column c edits element
// c * N + r (the matrix is stored column by column). Every element edit is reported
// through the matrix's callback.
template <typename M>
class Instrument_SimpleMatrix : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    using Element = typename SquareMatrixTraits<M>::Element;

    Instrument_SimpleMatrix(wxWindow* parent, const std::string& name, M* value, std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnElementChanged();

    std::function<void()> m_Callback;
    M* m_pValue;
    std::vector<Instrument_ValueT<Element>*> m_Elements;
};

extern template class Instrument_SimpleMatrix<Ulvo::MatrixT<float, 3, 3>>;
extern template class Instrument_SimpleMatrix<Ulvo::MatrixT<float, 4, 4>>;
} // namespace Instrumentation
} // namespace UlvoEditor
