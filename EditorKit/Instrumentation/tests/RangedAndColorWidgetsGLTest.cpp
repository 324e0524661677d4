// The ranged and colour widgets in the real toolkit under X: slider positions, spin
// changes, wheel steps, clamping, and the colour picker with its channels.
#include "support/InstrumentationTestSupport.h"

#include "EditorKit/Instrumentation/Instrument_ColorT.h"
#include "EditorKit/Instrumentation/Instrument_RangedT.h"

#include <wx/clrpicker.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>

#include <climits>
#include <cmath>

namespace
{
::testing::Environment* const g_RangedAndColorWidgetsEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxToolkitEnvironment);

using Handle = Ulvo::Instrumenter::Handle;
using UlvoTest::Descendants;
using UlvoTest::WaitFor;
using UlvoTest::WindowOf;

// Takes the first slider below the widget, which for a colour is the one of its first channel.
// at(0) throws when there is none, so the test fails there.
wxSlider* SliderOf(Handle handle)
{
    return Descendants<wxSlider>(WindowOf(handle)).at(0);
}

wxSpinCtrlDouble* SpinOf(Handle handle)
{
    return Descendants<wxSpinCtrlDouble>(WindowOf(handle)).at(0);
}

// The spin control shows as many decimals as its increment has.
double SpinResolution(wxSpinCtrlDouble* spin)
{
    // Half a unit of the last digit shown: two decimals give 0.005. The extra 1e-9 takes up
    // rounding noise when a value lies exactly halfway.
    return 0.5 * std::pow(10.0, -static_cast<double>(spin->GetDigits())) + 1e-9;
}

// Moves the slider as the toolkit reports a finished move.
void MoveSlider(wxSlider* slider, int position)
{
    // Setting a slider from code sends no event, so the event is made by hand. The position is set
    // first, so a handler that reads the slider and one that reads the event see the same number.
    // ProcessEvent runs the handlers before it returns, and callers can check results at once.
    slider->SetValue(position);
    wxScrollEvent scroll(wxEVT_SCROLL_CHANGED, slider->GetId(), position, wxHORIZONTAL);
    scroll.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(scroll);
}

// Sets the spin control's value as the toolkit reports a user's change.
void ChangeSpin(wxSpinCtrlDouble* spin, double value)
{
    spin->SetValue(value);
    // The event carries what the control holds after SetValue, not the argument, so a limit or
    // rounding applied by the control reaches the handler too.
    wxSpinDoubleEvent change(wxEVT_SPINCTRLDOUBLE, spin->GetId(), spin->GetValue());
    change.SetEventObject(spin);
    spin->GetEventHandler()->ProcessEvent(change);
}

// One ranged member of type T in a pane of its own.
template <typename T>
UlvoTest::OneParameter<T> OneRanged(T value, T minimum, T maximum, T step)
{
    // The limits and the step are captured by copy because the lambda is kept in the returned
    // object and runs after this call has ended.
    return UlvoTest::OneParameter<T>(value, [=](Ulvo::Instrumenter& in, T* member, auto callback) {
        return in.AddRangedValue("Ranged", member, minimum, maximum, step, callback);
    });
}

// Lets a table row name its member type at run time; the test's switch turns it into the template
// argument of Check.
enum class WidgetKind
{
    Float,
    Int,
    Unsigned
};

// A ranged widget, what it shows when built, and one change made to it.
struct RangedCase
{
    const char* label;
    WidgetKind kind;
    // A double holds each int, unsigned and float exactly, so one table serves the three types and
    // the casts to T lose nothing.
    double value, minimum, maximum, step;
    // Positions of minimum, maximum and value, each divided by the step and truncated: 20..50 in
    // steps of 2 spans 10 to 25, and 37 stands at 18.
    int firstPosition, lastPosition, position;
    enum Action
    {
        Slide,
        Spin,
        Wheel
    } action;
    double argument; // slider position, spin value or wheel rotation
    // Read for wheel actions only; the other rows leave it 0.
    int modifiers;
    double expected;
};

class RangedTest : public UlvoTest::WidgetTest
{
protected:
    // Builds the widget for one row, checks its first state, performs the row's one action and
    // checks the member, the callback count and both controls. The expected value is converted to
    // T like the inputs, so the comparison is exact.
    template <typename T>
    void Check(const RangedCase& c)
    {
        // The object outlives the pane that shows it, as in the editor.
        auto object = OneRanged<T>(T(c.value), T(c.minimum), T(c.maximum), T(c.step));
        UlvoTest::PanelFrame frame;
        frame.Show(object);
        wxSlider* slider = SliderOf(object.m_Handle);
        wxSpinCtrlDouble* spin = SpinOf(object.m_Handle);
        EXPECT_EQ("slider", slider->GetName().utf8_string());
        EXPECT_EQ("wxSpinCtrlDouble", spin->GetName().utf8_string());

        // Built: positions of minimum, maximum and value; the member untouched, no callback.
        EXPECT_EQ(c.firstPosition, slider->GetMin());
        EXPECT_EQ(c.lastPosition, slider->GetMax());
        EXPECT_EQ(c.position, slider->GetValue());
        EXPECT_NEAR(static_cast<double>(T(c.value)), spin->GetValue(), SpinResolution(spin));
        EXPECT_EQ(T(c.value), object.m_Value);
        EXPECT_EQ(0, object.m_iCalls);

        switch (c.action)
        {
        case RangedCase::Slide: MoveSlider(slider, static_cast<int>(c.argument)); break;
        case RangedCase::Spin: ChangeSpin(spin, c.argument); break;
        case RangedCase::Wheel:
            EXPECT_TRUE(UlvoTest::InjectWheel(spin, static_cast<int>(c.argument), c.modifiers));
            break;
        }
        EXPECT_EQ(T(c.expected), object.m_Value);
        // One call is expected even where the value can't move, as with the wheel turned up at the
        // maximum. A second call would mean that updating the other control had fed back into the
        // member.
        EXPECT_EQ(1, object.m_iCalls);
        // Both controls show the new value, each to its resolution.
        EXPECT_NEAR(static_cast<double>(object.m_Value), spin->GetValue(), SpinResolution(spin));
        // The slider can lag behind the member by up to a step: 39 in steps of 2 stands at
        // position 19, which reads as 38. The factor 1.0001 leaves room for float rounding.
        EXPECT_NEAR(static_cast<double>(object.m_Value), slider->GetValue() * c.step, c.step * 1.0001);
    }
};

TEST_F(RangedTest, SliderPositionsSpinChangesAndWheelStepsStayInRange)
{
    // A slider row expects position times step: 19 * 2 = 38, and position 11 gives 22 although the
    // maximum is 23. A wheel notch is 120: plain it moves one step, with Shift ten, with Control a
    // hundredth of a step for floats but a whole step for integers. So 5 less ten stops at 0, and
    // 4294967290 plus 10 stops at 4294967295 instead of wrapping. Float results are written as
    // products of floats to get the same rounding as the member.
    const RangedCase cases[] = {
        {"int 20..50 step 2 at 37, slider to 19", WidgetKind::Int, 37, 20, 50, 2, 10, 25, 18, RangedCase::Slide, 19, 0, 38},
        {"unsigned 3..23 step 2 at 3, slider to 11", WidgetKind::Unsigned, 3, 3, 23, 2, 1, 11, 1, RangedCase::Slide, 11, 0,
         22},
        {"float 0..0.1 step 0.01, slider to 10", WidgetKind::Float, 0.05f, 0, 0.1f, 0.01f, 0, 10, 5, RangedCase::Slide, 10,
         0, 10 * 0.01f},
        {"float 0..1 step 0.001 reaches 1", WidgetKind::Float, 0.5f, 0, 1, 0.001f, 0, 1000, 500, RangedCase::Slide, 1000, 0,
         1},
        {"int spin change", WidgetKind::Int, 37, 20, 50, 2, 10, 25, 18, RangedCase::Spin, 41, 0, 41},
        {"int spin beyond the maximum", WidgetKind::Int, 37, 20, 50, 2, 10, 25, 18, RangedCase::Spin, 70, 0, 50},
        {"float spin change", WidgetKind::Float, 0.5f, 0, 1, 0.001f, 0, 1000, 500, RangedCase::Spin, 0.25f, 0, 0.25f},
        {"Shift wheel down on unsigned 0..100 at 5", WidgetKind::Unsigned, 5, 0, 100, 1, 0, 100, 5, RangedCase::Wheel, -120,
         wxMOD_SHIFT, 0},
        {"Control wheel on float step 1", WidgetKind::Float, 2, 0, 10, 1, 0, 10, 2, RangedCase::Wheel, 120, wxMOD_CONTROL,
         2.0f + 1.0f * 0.01f},
        {"Control wheel on int steps by the step", WidgetKind::Int, 37, 20, 50, 2, 10, 25, 18, RangedCase::Wheel, 120,
         wxMOD_CONTROL, 39},
        {"Shift wheel on float", WidgetKind::Float, 0.5f, 0, 1, 0.001f, 0, 1000, 500, RangedCase::Wheel, 120, wxMOD_SHIFT,
         0.5f + 0.001f * 10.0f},
        {"wheel up at the maximum", WidgetKind::Int, 50, 20, 50, 2, 10, 25, 25, RangedCase::Wheel, 120, 0, 50},
        {"wheel down below the minimum", WidgetKind::Unsigned, 3, 3, 23, 2, 1, 11, 1, RangedCase::Wheel, -120, 0, 3},
        {"wheel past the largest unsigned", WidgetKind::Unsigned, 4294967290.0, 0, 4294967295.0, 10, 0, 429496729,
         429496729, RangedCase::Wheel, 120, 0, 4294967295.0},
        {"wheel past the largest int", WidgetKind::Int, INT_MAX, INT_MIN, INT_MAX, 1, INT_MIN, INT_MAX, INT_MAX,
         RangedCase::Wheel, 120, 0, INT_MAX},
    };
    for (const RangedCase& c : cases)
    {
        // The rows share the same checks in Check, so a failure's line number alone would not tell
        // which row it belongs to.
        SCOPED_TRACE(c.label);
        switch (c.kind)
        {
        case WidgetKind::Float: Check<float>(c); break;
        case WidgetKind::Int: Check<int>(c); break;
        case WidgetKind::Unsigned: Check<unsigned int>(c); break;
        }
    }
}

// Sends a real key press through the X server instead of a hand-made event, so the slider's own
// key handling and the events it emits are covered.
TEST_F(RangedTest, AKeyOnTheSliderStepsTheMemberOnce)
{
    UlvoTest::PanelFrame frame;
    auto object = OneRanged<int>(37, 20, 50, 2);
    frame.Show(object);
    wxSlider* slider = SliderOf(object.m_Handle);
    wxUIActionSimulator simulator;
    const wxRect area = frame.Frame().GetScreenRect();
    // Where the X focus follows the pointer, keys go to the window beneath it, so the pointer is
    // brought into the frame before the key is sent.
    simulator.MouseMove(area.GetLeft() + 5, area.GetBottom() - 5);
    slider->SetFocus();
    // Focus arrives asynchronously. The test stops here without it, as the key would go to another
    // window.
    ASSERT_TRUE(WaitFor([slider] { return wxWindow::FindFocus() == slider; }));
    simulator.Char(WXK_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return object.m_Value != 37; }));
    // The key moves the slider from position 18 to 19, and the member takes that position's value,
    // 19 * 2 = 38. It doesn't add the step to 37, which would give 39.
    EXPECT_EQ(38, object.m_Value);
    EXPECT_EQ(19, slider->GetValue());
    EXPECT_EQ(38.0, SpinOf(object.m_Handle)->GetValue());
    EXPECT_EQ(1, object.m_iCalls);
}

// The spin control shows a float to the finest wheel step (a hundredth of the step), so it
// keeps such a value when it loses the focus and re-reads its own text.
TEST_F(RangedTest, AFineWheelStepOnAFloatSurvivesTheSpinLosingTheFocus)
{
    auto object = OneRanged<float>(2.0f, 0.0f, 10.0f, 1.0f);
    UlvoTest::PanelFrame frame;
    frame.Show(object);
    wxSpinCtrlDouble* spin = SpinOf(object.m_Handle);
    wxSlider* slider = SliderOf(object.m_Handle);
    // The spin control must really have the focus first, or moving it to the slider later would
    // not make it re-read its text.
    spin->SetFocus();
    ASSERT_TRUE(WaitFor([spin] { return wxWindow::FindFocus() == spin; }));
    EXPECT_TRUE(UlvoTest::InjectWheel(spin, 120, wxMOD_CONTROL));
    ASSERT_FLOAT_EQ(2.01f, object.m_Value);
    slider->SetFocus();
    ASSERT_TRUE(WaitFor([slider] { return wxWindow::FindFocus() == slider; }));
    // Lets events still queued by the focus change run, so a late write to the member would show
    // in the last check. With one decimal the text would read 2.0 and the member would fall back
    // to 2.
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_FLOAT_EQ(2.01f, object.m_Value);
}

// A step of 0 or less leaves the slider disabled; the spin control and the wheel work.
template <typename T>
void CheckWithoutStep(T step, T value, T spinValue)
{
    // The range is fixed at 0..100, so value and spinValue must lie within it.
    auto object = OneRanged<T>(value, T(0), T(100), step);
    UlvoTest::PanelFrame frame;
    frame.Show(object);
    EXPECT_FALSE(SliderOf(object.m_Handle)->IsEnabled());
    ChangeSpin(SpinOf(object.m_Handle), static_cast<double>(spinValue));
    EXPECT_EQ(spinValue, object.m_Value);
    EXPECT_TRUE(UlvoTest::InjectWheel(SpinOf(object.m_Handle), 120, wxMOD_SHIFT));
    EXPECT_TRUE(UlvoTest::InjectWheel(SpinOf(object.m_Handle), -120, wxMOD_CONTROL));
    // How far the wheel moves without a usable step is left open; the member only has to stay in
    // range. The callback count covers the spin change and both wheel turns.
    EXPECT_GE(object.m_Value, T(0));
    EXPECT_LE(object.m_Value, T(100));
    EXPECT_EQ(3, object.m_iCalls);
}

TEST_F(RangedTest, AStepOfZeroOrLessDisablesOnlyTheSlider)
{
    CheckWithoutStep<int>(0, 5, 42);
    CheckWithoutStep<int>(-2, 5, 42);
    CheckWithoutStep<unsigned int>(0u, 5u, 42u);
    // 42.25 is exact in binary, so the member can be compared for equality after its way through
    // the spin control's double.
    CheckWithoutStep<float>(0.0f, 0.5f, 42.25f);
    CheckWithoutStep<float>(-0.5f, 0.5f, 42.25f);
}

// One colour of type V in a pane of its own.
template <typename V>
struct OneColour : UlvoTest::OneParameter<V>
{
    explicit OneColour(V value)
        : UlvoTest::OneParameter<V>(value, [](Ulvo::Instrumenter& in, V* member, auto callback) {
              return in.AddColor("Colour", member, callback);
          })
    {
    }
};

wxColourPickerCtrl* PickerOf(Handle handle)
{
    return Descendants<wxColourPickerCtrl>(WindowOf(handle)).at(0);
}

// Picks a colour as the toolkit reports the user's choice.
void Pick(wxColourPickerCtrl* picker, const wxColour& colour)
{
    // The picker is set before the event is sent, so it already shows the colour that the event
    // reports.
    picker->SetColour(colour);
    wxColourPickerEvent picked(picker, picker->GetId(), colour);
    picker->GetEventHandler()->ProcessEvent(picked);
}

using ColourTest = UlvoTest::WidgetTest;

TEST_F(ColourTest, ThePickerShowsTheMemberAsBytes)
{
    {
        UlvoTest::PanelFrame frame;
        OneColour<Ulvo::VectorT<float, 3>> object(Ulvo::VectorT<float, 3>{{1.0f, 0.5f, 0.0f}});
        frame.Show(object);
        // Channels are scaled by 255 and truncated: 0.5 gives 127.5, shown as 127. With no fourth
        // channel the alpha is opaque.
        EXPECT_EQ(wxColour(255, 127, 0, 255), PickerOf(object.m_Handle)->GetColour());
        EXPECT_EQ("colourpicker", PickerOf(object.m_Handle)->GetName().utf8_string());
        EXPECT_EQ((std::vector<std::string>{"R:", "G:", "B:"}), UlvoTest::OwnCaptions(object.m_Handle));
        const auto sliders = Descendants<wxSlider>(WindowOf(object.m_Handle));
        ASSERT_EQ(3u, sliders.size());
        // A float channel runs over 1000 positions, so 0.5 stands at 500.
        EXPECT_EQ(1000, sliders[0]->GetMax());
        EXPECT_EQ(1000, sliders[0]->GetValue());
        EXPECT_EQ(500, sliders[1]->GetValue());
        EXPECT_EQ(0, object.m_iCalls);
    }
    {
        UlvoTest::PanelFrame frame;
        OneColour<Ulvo::VectorT<int, 4>> object(Ulvo::VectorT<int, 4>{{300, -4, 40, 128}});
        frame.Show(object);
        // Channels outside 0..255 are limited for display only: 300 shows as 255 and -4 as 0,
        // while the member keeps its numbers until something is changed.
        EXPECT_EQ(wxColour(255, 0, 40, 128), PickerOf(object.m_Handle)->GetColour());
        EXPECT_EQ((std::vector<std::string>{"R:", "G:", "B:", "A:"}), UlvoTest::OwnCaptions(object.m_Handle));
        EXPECT_EQ((Ulvo::VectorT<int, 4>{{300, -4, 40, 128}}), object.m_Value);
        EXPECT_EQ(255, Descendants<wxSlider>(WindowOf(object.m_Handle))[0]->GetMax());
        EXPECT_EQ(0, object.m_iCalls);
    }
}

TEST_F(ColourTest, PickingAColourWritesEveryChannelAndCallsBackPerChannelAndOnceMore)
{
    {
        UlvoTest::PanelFrame frame;
        OneColour<Ulvo::VectorT<float, 4>> object(Ulvo::VectorT<float, 4>{{0.2f, 0.4f, 0.6f, 0.8f}});
        frame.Show(object);
        Pick(PickerOf(object.m_Handle), wxColour(255, 0, 0, 128));
        // The expected alpha is 128 times the float 1/255, not 128 / 255, because the two can
        // round differently and the comparison is exact.
        EXPECT_EQ((Ulvo::VectorT<float, 4>{{1.0f, 0.0f, 0.0f, 128.0f * (1.0f / 255.0f)}}), object.m_Value);
        // One call for each of the four channels and one for the whole colour; the three-channel
        // colour below gets four.
        EXPECT_EQ(5, object.m_iCalls);
        const auto spins = Descendants<wxSpinCtrlDouble>(WindowOf(object.m_Handle));
        ASSERT_EQ(4u, spins.size());
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(static_cast<double>(object.m_Value[i]), spins[i]->GetValue(), SpinResolution(spins[i]));
        // The bytes must survive the way to floats and back: an alpha that came out just under 128
        // would be truncated to 127.
        EXPECT_EQ(wxColour(255, 0, 0, 128), PickerOf(object.m_Handle)->GetColour());
    }
    {
        UlvoTest::PanelFrame frame;
        OneColour<Ulvo::VectorT<int, 3>> object(Ulvo::VectorT<int, 3>{{1, 2, 3}});
        frame.Show(object);
        Pick(PickerOf(object.m_Handle), wxColour(10, 200, 255));
        EXPECT_EQ((Ulvo::VectorT<int, 3>{{10, 200, 255}}), object.m_Value);
        EXPECT_EQ(4, object.m_iCalls);
        EXPECT_EQ(200, Descendants<wxSlider>(WindowOf(object.m_Handle))[1]->GetValue());
    }
}

TEST_F(ColourTest, AChannelChangeMovesThePickerAndCallsBackOnce)
{
    UlvoTest::PanelFrame frame;
    OneColour<Ulvo::VectorT<float, 3>> object(Ulvo::VectorT<float, 3>{{1.0f, 0.5f, 0.0f}});
    frame.Show(object);
    ChangeSpin(Descendants<wxSpinCtrlDouble>(WindowOf(object.m_Handle))[1], 0.25);
    EXPECT_EQ((Ulvo::VectorT<float, 3>{{1.0f, 0.25f, 0.0f}}), object.m_Value);
    // 0.25 * 255 is 63.75, truncated to 63. The single callback shows that moving the picker from
    // code doesn't write the channels again.
    EXPECT_EQ(wxColour(255, 63, 0), PickerOf(object.m_Handle)->GetColour());
    EXPECT_EQ(1, object.m_iCalls);

    MoveSlider(Descendants<wxSlider>(WindowOf(object.m_Handle))[2], 1000);
    EXPECT_EQ(1.0f, object.m_Value[2]);
    EXPECT_EQ(wxColour(255, 63, 255), PickerOf(object.m_Handle)->GetColour());
    EXPECT_EQ(2, object.m_iCalls);
}

// Ranged values and colours of every type, to be looked at.
struct RangesAndColours : Ulvo::Instrumentable
{
    // Orange is the first colour added, so its picker is the first one the screenshot test finds;
    // that test relies on this order.
    void Instrument(Ulvo::Instrumenter& in) override
    {
        in.AddInfoText("Ranged values and colours");
        in.AddRangedValue("Unsigned 0..10", &uiRanged, 0u, 10u, 1u, nullptr);
        in.AddRangedValue("Float 0..1", &fRanged, 0.0f, 1.0f, 0.01f, nullptr);
        in.AddRangedValue("Int 20..50", &iRanged, 20, 50, 2, nullptr);
        in.AddColor("Orange", &orange, nullptr);
        in.AddColor("Sky", &sky, nullptr);
        in.AddColor("Green", &green, nullptr);
        in.AddColor("Purple", &purple, nullptr);
        in.AddLabel("Label", "a labelled text");
        in.AddMultiLineText("Notes", &notes, nullptr);
    }
    unsigned int uiRanged = 3;
    float fRanged = 0.25f;
    // 37 lies between two slider positions, so the slider stands at 36 while the spin control can
    // show 37.
    int iRanged = 37;
    // The screenshot test looks for this colour as the bytes 255, 127, 0; a change here needs the
    // same change there.
    Ulvo::VectorT<float, 3> orange{{1.0f, 0.5f, 0.0f}};
    Ulvo::VectorT<int, 3> sky{{90, 160, 230}};
    Ulvo::VectorT<float, 4> green{{0.1f, 0.7f, 0.2f, 1.0f}};
    Ulvo::VectorT<int, 4> purple{{128, 0, 128, 255}};
    std::string notes = "first line\nsecond line";
};

TEST_F(ColourTest, ScreenshotShowsSlidersSpinsAndPickers)
{
    UlvoTest::PanelFrame frame(wxSize(700, 600));
    RangesAndColours object;
    frame.Show(object);
    // The orange picker's swatch shows the member's colour.
    const wxRect swatch = Descendants<wxColourPickerCtrl>(&frame.Panel())[0]->GetScreenRect();
    // Screen coordinates serve directly as pixel coordinates, as the image is of the screen. They
    // are taken once, so the frame must stay where it is until the picture is made.
    const wxPoint centre(swatch.GetLeft() + swatch.GetWidth() / 2, swatch.GetTop() + swatch.GetHeight() / 2);
    const auto orange = [centre](const wxImage& image) {
        return image.GetRed(centre.x, centre.y) == 255 && image.GetGreen(centre.x, centre.y) == 127 &&
               image.GetBlue(centre.x, centre.y) == 0;
    };
    const wxImage screen = UlvoTest::TakeScreenshotWhen("RangedAndColourWidgets", orange);
    // Pixels can't be read from an invalid image, so the test stops before the colour is checked
    // again.
    ASSERT_TRUE(screen.IsOk());
    EXPECT_TRUE(orange(screen));
}
} // namespace
