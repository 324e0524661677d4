// The vector widget: one captioned numeric field per element.
#pragma once

#include "DiveDedav/VectorT.h"
#include "EditorKit/Instrumentation/BaseInstrumentWx.h"
#include "EditorKit/Instrumentation/Instrument_ValueT.h"

#include <functional>
#include <string>
#include <vector>

namespace UlvoEditor
{
namespace Instrumentation
{
template <typename V>
struct VectorTraits;

template <typename T, int N>
struct VectorTraits<Ulvo::VectorT<T, N>>
{
    using Element = T;
    static constexpr int Size = N;
};

// Fields "X:", "Y:", "Z:", "W:" stacked in a column, each editing its element of the
// member; every element edit is reported through the vector's callback.
template <typename V>
class Instrument_Vector : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    using Element = typename VectorTraits<V>::Element;

    Instrument_Vector(wxWindow* parent, const std::string& name, V* value, std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnElementChanged();

    std::function<void()> m_Callback;
    V* m_pValue;
    std::vector<Instrument_ValueT<Element>*> m_Elements;
};

extern template class Instrument_Vector<Ulvo::VectorT<float, 2>>;
extern template class Instrument_Vector<Ulvo::VectorT<float, 3>>;
extern template class Instrument_Vector<Ulvo::VectorT<float, 4>>;
extern template class Instrument_Vector<Ulvo::VectorT<int, 2>>;
extern template class Instrument_Vector<Ulvo::VectorT<int, 3>>;
extern template class Instrument_Vector<Ulvo::VectorT<int, 4>>;
extern template class Instrument_Vector<Ulvo::VectorT<double, 2>>;
extern template class Instrument_Vector<Ulvo::VectorT<double, 3>>;
extern template class Instrument_Vector<Ulvo::VectorT<double, 4>>;
} // namespace Instrumentation
} // namespace UlvoEditor
