// The colour widget: conversions between the member and the picker, and its handlers.
#include "EditorKit/Instrumentation/Instrument_ColorT.h"

#include "DiveDedav/StoredValueText.h"

#include <cmath>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

namespace
{
// Keeps a colour member, a picker and one ranged widget per channel in step. The channel widgets
// hold pointers straight into the member, so after one of them changes only the picker has to be
// refreshed. A picked colour goes the other way, from bytes into the member and then to the
// channel widgets. Both paths end in the callback, while SetValueText updates both displays
// without it.
unsigned char ToByte(float channel)
{
    // The negated test also catches NaN, which compares false with everything and would be
    // undefined to cast.
    if (!(channel > 0.0f))
        return 0;
    if (channel >= 1.0f)
        return 255;
    // The cast truncates: 0.5 gives 127.5 and so 127. The tests above keep the product below the
    // range where the cast would overflow.
    return static_cast<unsigned char>(channel * 255.0f);
}

unsigned char ToByte(int channel)
{
    return static_cast<unsigned char>(channel < 0 ? 0 : (channel > 255 ? 255 : channel));
}

void FromByte(unsigned char byte, float& channel)
{
    // Maps 0 to 255 back onto 0 to 1; byte 127 becomes about 0.498, so a picked float colour has
    // only byte precision.
    channel = static_cast<float>(byte) * (1.0f / 255.0f);
}

void FromByte(unsigned char byte, int& channel)
{
    channel = byte;
}

const char* const kCaptions[] = {"R:", "G:", "B:", "A:"};
} // namespace

template <typename V>
wxColour Instrument_ColorT<V>::ToColour(const V& value)
{
    // The channel count is tested first, so value[3] is not read on a three-channel vector.
    const unsigned char alpha = ColorTraits<V>::Channels == 4 ? ToByte(value[3]) : 255;
    return wxColour(ToByte(value[0]), ToByte(value[1]), ToByte(value[2]), alpha);
}

template <typename V>
Instrument_ColorT<V>::Instrument_ColorT(wxWindow* parent, const std::string& name, V* value,
                                        std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_pValue(value),
      m_Callback(std::move(callback))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_pPicker = new wxColourPickerCtrl(this, wxID_ANY, *wxBLACK, wxDefaultPosition, wxDefaultSize, 0,
                                       wxDefaultValidator, "colourpicker");
    sizer->Add(m_pPicker, 0, 0, 0);
    m_pPicker->SetColour(ToColour(*value));
    m_pPicker->Bind(wxEVT_COLOURPICKER_CHANGED, &Instrument_ColorT::OnColourPicked, this);

    wxBoxSizer* column = nullptr;
    wxPanel* inner = CreateInnerPanel(this, column);
    for (int i = 0; i < ColorTraits<V>::Channels; ++i)
    {
        // The channel edits the member's element in place, so the member must outlive this widget.
        // The lambda may capture this because the channel is a descendant window, destroyed along
        // with the widget.
        auto* channel = new Instrument_RangedT<Channel>(inner, kCaptions[i], &(*value)[i], Channel(0),
                                                        ColorTraits<V>::Maximum, ColorTraits<V>::Step, true,
                                                        [this] { OnChannelChanged(); });
        column->Add(channel, 1, wxEXPAND, 0);
        // The position in m_Channels equals the channel's index in the colour, which
        // OnColourPicked relies on.
        m_Channels.push_back(channel);
    }
    FinishComposite(this, sizer, inner, column);
}

template <typename V>
void Instrument_ColorT<V>::OnChannelChanged()
{
    // The channel widget shares the member's storage, so the new value is read from there; the
    // picker is updated before the callback runs.
    m_pPicker->SetColour(ToColour(*m_pValue));
    RunCallback();
}

template <typename V>
std::string Instrument_ColorT<V>::GetValueText() const
{
    return StoredText(*m_pValue);
}

template <typename V>
void Instrument_ColorT<V>::SetValueText(const std::string& text)
{
    ReadStoredText(text, *m_pValue);
    m_pPicker->SetColour(ToColour(*m_pValue));
    for (Instrument_RangedT<Channel>* channel : m_Channels)
        channel->ShowValue();
}

template <typename V>
void Instrument_ColorT<V>::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

template <typename V>
void Instrument_ColorT<V>::OnColourPicked(wxColourPickerEvent& /*event*/)
{
    const wxColour colour = m_pPicker->GetColour();
    const unsigned char bytes[] = {colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()};
    // With three channels the loop stops before bytes[3], so the picker's alpha is dropped.
    for (int i = 0; i < ColorTraits<V>::Channels; ++i)
        FromByte(bytes[i], (*m_pValue)[i]);
    // A second pass, so that the whole colour is in the member before the first channel widget is
    // touched.
    for (int i = 0; i < ColorTraits<V>::Channels; ++i)
    {
        (*m_pValue)[i] = m_Channels[i]->Clamp((*m_pValue)[i]);
        m_Channels[i]->Update();
    }
    if (m_Callback)
        m_Callback();
}

// The member templates are defined in this source file and the header declares these four extern,
// so a further vector type needs a line in both places.
template class Instrument_ColorT<Ulvo::VectorT<float, 3>>;
template class Instrument_ColorT<Ulvo::VectorT<float, 4>>;
template class Instrument_ColorT<Ulvo::VectorT<int, 3>>;
template class Instrument_ColorT<Ulvo::VectorT<int, 4>>;
} // namespace Instrumentation
} // namespace UlvoEditor
