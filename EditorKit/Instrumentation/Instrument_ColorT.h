// The colour widget: a colour picker beside one ranged widget per channel.
#pragma once

#include "DiveDedav/VectorT.h"
#include "EditorKit/Instrumentation/BaseInstrumentWx.h"
#include "EditorKit/Instrumentation/Instrument_RangedT.h"

#include <wx/clrpicker.h>

#include <functional>
#include <string>
#include <vector>

namespace UlvoEditor
{
namespace Instrumentation
{
// Channels of a colour: int from 0 to 255 in steps of 1, or float from 0 to 1 in steps
// of 0.001; 3 channels (R, G, B) or 4 (R, G, B, A).
template <typename V>
struct ColorTraits;

template <int N>
struct ColorTraits<Ulvo::VectorT<float, N>>
{
    using Channel = float;
    static constexpr int Channels = N;
    static constexpr float Maximum = 1.0f;
    static constexpr float Step = 0.001f;
};

template <int N>
struct ColorTraits<Ulvo::VectorT<int, N>>
{
    using Channel = int;
    static constexpr int Channels = N;
    static constexpr int Maximum = 255;
    static constexpr int Step = 1;
};

// The picker, the channel widgets and the member agree after every change; every change
// reaches the member before the callback runs.
template <typename V>
class Instrument_ColorT : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    using Channel = typename ColorTraits<V>::Channel;

    Instrument_ColorT(wxWindow* parent, const std::string& name, V* value, std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

    // The picker's colour of a member: float channels times 255, truncated; channels
    // outside their range are shown at its nearest end (the member keeps them). Alpha
    // is 255 for three channels.
    static wxColour ToColour(const V& value);

private:
    void OnColourPicked(wxColourPickerEvent& event);
    void OnChannelChanged();

    V* m_pValue;
    wxColourPickerCtrl* m_pPicker;
    std::function<void()> m_Callback;
    std::vector<Instrument_RangedT<Channel>*> m_Channels;
};

extern template class Instrument_ColorT<Ulvo::VectorT<float, 3>>;
extern template class Instrument_ColorT<Ulvo::VectorT<float, 4>>;
extern template class Instrument_ColorT<Ulvo::VectorT<int, 3>>;
extern template class Instrument_ColorT<Ulvo::VectorT<int, 4>>;
} // namespace Instrumentation
} // namespace UlvoEditor
