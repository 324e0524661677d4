// "Time.FPS" on a clock stepped by hand, and "Window.Size", "Window.AspectRatio" and the
// window-less cases of "Mouse.WindowPos" on windows of the core's configuration: values, when
// they are flagged, the window each takes, closing windows, the panes and the blueprint round trip.
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/FilterRegistry.h"
#include "Platform/System.h"
#include "Plugins/Divededav/SceneFilterPack/tests/support/WindowFilterTestSupport.h"
#include "support/ErrorText.h"

#include <chrono>
#include <sstream>

namespace
{
using namespace SceneFilterPackTest;
using FloatProbe = ProbeFilterT<float>;
using IntProbe = ProbeFilterT<int>;
using StringProbe = ProbeFilterT<std::string>;

// The process's clock, at m_dNow until the object goes.
class HandClock
{
public:
    HandClock()
    {
        Ulvo::Platform::SetClockSource([this] { return m_dNow; });
    }
    ~HandClock() { Ulvo::Platform::SetClockSource({}); }
    double m_dNow = 0.0;
};

class TimingAndWindows : public WindowFilterTest
{
protected:
    // Whether each probe saw a value flagged in its last run.
    template <typename... P>
    static std::vector<bool> LastFlags(const P&... probes)
    {
        return {probes.m_vSeen.back().m_bValid...};
    }

    HandClock m_Clock;
};

// The plug-in reads the clock of the process's platform layer, so the clock stepped here is the
// one it times frames by.
TEST_F(TimingAndWindows, FrameTimingOnAClockSteppedByHand)
{
    m_Clock.m_dNow = 10.0;
    auto fps = Add("Time.FPS");
    auto delta = ProbeOn<FloatProbe>(*fps, "Delta Time", "Float");
    auto average = ProbeOn<FloatProbe>(*fps, "Avg Delta Time", "Float");
    auto text = ProbeOn<StringProbe>(*fps, "String", "String");
    const struct
    {
        double now;
        const char* text;
    } runs[] = {{10.25, "FPS:    0\nms:     250\nAvg ms: 250\n"},
                {10.5, "FPS:    0\nms:     250\nAvg ms: 250\n"},
                {10.75, "FPS:    0\nms:     250\nAvg ms: 250\n"},
                {11.0, "FPS:    4\nms:     250\nAvg ms: 250\n"}};
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.now);
        m_Clock.m_dNow = run.now;
        Run();
        EXPECT_EQ((std::vector<bool>{true, true, true}), LastFlags(*delta, *average, *text));
        EXPECT_EQ(0.25f, delta->m_vSeen.back().m_Value);
        EXPECT_EQ(0.25f, average->m_vSeen.back().m_Value);
        EXPECT_EQ(run.text, text->m_vSeen.back().m_Value);
    }

    // "Reset" restarts from now, the frame counts too: the average counts the frames since.
    std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*fps);
    EXPECT_EQ(std::vector<std::string>{"Reset"}, pane->Labels());
    pane->Press("Reset");
    m_Clock.m_dNow = 11.5;
    Run();
    EXPECT_EQ("FPS:    0\nms:     500\nAvg ms: 500\n", text->m_vSeen.back().m_Value);
    m_Clock.m_dNow = 12.0;
    Run();
    EXPECT_EQ(0.5f, average->m_vSeen.back().m_Value);
    EXPECT_EQ("FPS:    2\nms:     500\nAvg ms: 500\n", text->m_vSeen.back().m_Value);

    // A fraction written as a stream writes a float: six significant digits.
    m_Clock.m_dNow = 12.125;
    Run();
    EXPECT_EQ("FPS:    2\nms:     125\nAvg ms: 375\n", text->m_vSeen.back().m_Value);
    m_Clock.m_dNow = 12.125 + 1.0 / 3.0;
    Run();
    EXPECT_EQ("FPS:    2\nms:     333.333\nAvg ms: 364.583\n", text->m_vSeen.back().m_Value);

    // Loading restarts the timing from the time of loading.
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"hDeltaTimeOut", "hAccumulationOut", "hStringOut"}),
              SavedKeys(document, "Time.FPS"));
    auto loaded = FilterOfType("Time.FPS");
    m_Clock.m_dNow = 13.0;
    Run();
    EXPECT_EQ(13.0f - float(12.125 + 1.0 / 3.0), *DataAt<float>(*loaded, "Delta Time"));
}

// On the real clock: the average is the time since the restart over the runs since it, the
// frame rate the runs of the first full second over that second, the text shows the three as a
// stream writes floats; after "Reset" only the runs since it count.
TEST_F(TimingAndWindows, FrameTimingOnTheRealClock)
{
    Ulvo::Platform::SetClockSource({});
    auto fps = Add("Time.FPS");
    auto delta = ProbeOn<FloatProbe>(*fps, "Delta Time", "Float");
    auto average = ProbeOn<FloatProbe>(*fps, "Avg Delta Time", "Float");
    auto text = ProbeOn<StringProbe>(*fps, "String", "String");
    auto expectedText = [](float rate, float deltaTime, float averageTime) {
        std::ostringstream stream;
        stream << "FPS:    " << rate << "\nms:     " << deltaTime * 1000.0f << "\nAvg ms: " << averageTime * 1000.0f
               << "\n";
        return stream.str();
    };

    // Runs until a full second has accumulated (the frame rate is shown), within a deadline.
    float accumulated = 0.0f;
    unsigned runs = 0;
    float rate = 0.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (rate == 0.0f && std::chrono::steady_clock::now() < deadline)
    {
        Run();
        ++runs;
        const float d = delta->m_vSeen.back().m_Value;
        accumulated += d;
        if (accumulated >= 1.0f)
            rate = float(runs) / accumulated;
        ASSERT_EQ((std::vector<bool>{true, true, true}), LastFlags(*delta, *average, *text));
        ASSERT_GE(d, 0.0f);
        ASSERT_EQ(accumulated / float(runs), average->m_vSeen.back().m_Value) << "run " << runs;
        ASSERT_EQ(expectedText(rate, d, accumulated / float(runs)), text->m_vSeen.back().m_Value) << "run " << runs;
    }
    ASSERT_GT(rate, 0.0f) << "a second accumulated within the deadline";

    std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*fps);
    pane->Press("Reset");
    accumulated = 0.0f;
    for (unsigned since = 1; since <= 3; ++since)
    {
        Run();
        const float d = delta->m_vSeen.back().m_Value;
        accumulated += d;
        EXPECT_EQ(accumulated / float(since), average->m_vSeen.back().m_Value) << "runs since the reset only";
        EXPECT_EQ(expectedText(0.0f, d, accumulated / float(since)), text->m_vSeen.back().m_Value);
    }
}

TEST_F(TimingAndWindows, WindowSizeFlagsEachNewSize)
{
    auto sizeless = Add("Window.Size");
    auto width = ProbeOn<IntProbe>(*sizeless, "Width", "Int");
    auto height = ProbeOn<IntProbe>(*sizeless, "Height", "Int");
    for (int run = 0; run < 2; ++run)
    {
        Run();
        EXPECT_EQ((std::vector<bool>{false, false}), LastFlags(*width, *height)) << "no window";
        EXPECT_EQ(1, width->m_vSeen.back().m_Value);
        EXPECT_EQ(1, height->m_vSeen.back().m_Value);
    }

    m_pBlueprint = NewBlueprint();
    Ulvo::GFX::RenderWindow* window = AddWindow(L"Main", 64, 48);
    auto size = Add("Window.Size");
    width = ProbeOn<IntProbe>(*size, "Width", "Int");
    height = ProbeOn<IntProbe>(*size, "Height", "Int");
    const struct
    {
        const char* what;
        std::function<void()> change;
        int w, h;
        bool flagged;
    } steps[] = {
        {"the first window, taken by Initialize", [] {}, 64, 48, true},
        {"unchanged", [] {}, 64, 48, false},
        {"resized", [&] { window->GetRenderWindowDesc().Size = Ulvo::VectorT<int, 2>{{80, 48}}; }, 80, 48, true},
        {"resized to 1 x 1", [&] { window->GetRenderWindowDesc().Size = Ulvo::VectorT<int, 2>{{1, 1}}; }, 1, 1, true},
        {"resized back", [&] { window->GetRenderWindowDesc().Size = Ulvo::VectorT<int, 2>{{80, 48}}; }, 80, 48, true},
        {"closed: as without a window", [&] { window->Destroy(); }, 1, 1, true},
        {"closed, again", [] {}, 1, 1, false},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        Run();
        EXPECT_EQ((std::vector<bool>{step.flagged, step.flagged}), LastFlags(*width, *height));
        EXPECT_EQ(step.w, width->m_vSeen.back().m_Value);
        EXPECT_EQ(step.h, height->m_vSeen.back().m_Value);
    }
}

TEST_F(TimingAndWindows, AspectRatioOfTheRecordedSize)
{
    auto windowless = Add("Window.AspectRatio");
    auto ratio = ProbeOn<FloatProbe>(*windowless, "Aspect Ratio", "Float");
    Run();
    EXPECT_FALSE(ratio->m_vSeen.back().m_bValid) << "no window";
    EXPECT_EQ(1.3333334f, ratio->m_vSeen.back().m_Value);

    const struct
    {
        int w, h;
        float expected;
    } cases[] = {{800, 600, 1.3333334f}, {0x40, 0, 1.3333334f}, {100, 50, 2.0f}, {48, 64, 0.75f}, {1920, 1080, 16.0f / 9.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        m_pBlueprint = NewBlueprint();
        Configuration().Clear();
        AddWindow(L"Main", c.w, c.h);
        auto filter = Add("Window.AspectRatio");
        ratio = ProbeOn<FloatProbe>(*filter, "Aspect Ratio", "Float");
        Run();
        EXPECT_TRUE(ratio->m_vSeen.back().m_bValid);
        EXPECT_EQ(c.expected, ratio->m_vSeen.back().m_Value);
        Run();
        EXPECT_FALSE(ratio->m_vSeen.back().m_bValid);
    }

    // The constructor already takes the first window, before any Initialize.
    m_pBlueprint = NewBlueprint();
    Configuration().Clear();
    Ulvo::GFX::RenderWindow* window = AddWindow(L"Wide", 100, 50);
    std::shared_ptr<Filter> constructed = Registry().CreateFilter("Window.AspectRatio", FilterRegistry::CreateFlagSkipInitialize);
    ASSERT_TRUE(constructed);
    DefaultScopeExecuter executer;
    constructed->Execute(executer);
    EXPECT_EQ(2.0f, *DataAt<float>(*constructed, "Aspect Ratio"));
    EXPECT_TRUE(FindPort(*constructed, "Aspect Ratio")->IsValid());

    // After the window closes the filter runs as without one: the size (1, 1) differs from
    // (100, 50), so the ratio is 1 / 1, flagged once.
    FindPort(*constructed, "Aspect Ratio")->SetValid(false);
    window->Destroy();
    constructed->Execute(executer);
    EXPECT_EQ(1.0f, *DataAt<float>(*constructed, "Aspect Ratio"));
    EXPECT_TRUE(FindPort(*constructed, "Aspect Ratio")->IsValid());
    FindPort(*constructed, "Aspect Ratio")->SetValid(false);
    constructed->Execute(executer);
    EXPECT_FALSE(FindPort(*constructed, "Aspect Ratio")->IsValid());
}

TEST_F(TimingAndWindows, WindowPositionWithoutAWindowCannotBeRead)
{
    auto position = Add("Mouse.WindowPos");
    ProbeOn<IntProbe>(*position, "PosX", "Int");
    EXPECT_EQ("Failed to retrieve mouse position", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));

    // After its window closed it is without one again.
    m_pBlueprint = NewBlueprint();
    Ulvo::GFX::RenderWindow* window = AddWindow(L"Main");
    position = Add("Mouse.WindowPos");
    window->Destroy();
    EXPECT_EQ("Failed to retrieve mouse position", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
}

// The ports, panes and keys of the window-bound filters, and the window each finds by name
// after loading; a name that finds no window ends with the configuration's first window.
TEST_F(TimingAndWindows, WindowBoundFiltersRoundTrip)
{
    const struct
    {
        const char* type;
        std::vector<std::string> ports;
        std::vector<std::string> classes;
        std::vector<std::string> labels;
        std::vector<std::string> keys;
    } cases[] = {
        {"Mouse.WindowPos", {"PosX", "PosY"}, {"Ulvo::IntPort", "Ulvo::IntPort"}, {"Window", "Flip Y"}, {"WindowName", "hOutX", "hOutY", "bFlipY"}},
        {"Window.Size", {"Width", "Height"}, {"Ulvo::IntPort", "Ulvo::IntPort"}, {"Window"}, {"hOutWidth", "hOutHeight", "WindowName"}},
        {"Window.AspectRatio", {"Aspect Ratio"}, {"Ulvo::FloatPort"}, {"Window"}, {"hOutWidth", "WindowName"}},
        {"Mouse.ScreenPos", {"PosX", "PosY"}, {"Ulvo::IntPort", "Ulvo::IntPort"}, {}, {"hOutX", "hOutY"}},
        {"Time.FPS", {"Delta Time", "Avg Delta Time", "String"}, {"Ulvo::FloatPort", "Ulvo::FloatPort", "Ulvo::StringPort"}, {"Reset"}, {"hDeltaTimeOut", "hAccumulationOut", "hStringOut"}},
    };
    // Without any window the "Window" parameter refuses before adding anything.
    for (const auto& c : cases)
    {
        if (c.labels.empty() || c.labels.front() != "Window")
            continue;
        SCOPED_TRACE(c.type);
        auto filter = Add(c.type);
        UlvoTest::RecordingInstrumenter pane;
        EXPECT_EQ("No RenderWindow found. Please add one and retry.",
                  UlvoTest::ErrorText<std::runtime_error>([&] { pane.InstrumentObject(*filter); }));
        EXPECT_TRUE(pane.Rows().empty());
    }

    AddWindow(L"First");
    Ulvo::GFX::RenderWindow* second = AddWindow(L"Second");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_pBlueprint = NewBlueprint();
        auto filter = Add(c.type);
        EXPECT_EQ(c.ports, UlvoTest::PortNames(*filter));
        for (size_t i = 0; i < c.ports.size(); ++i)
        {
            const PortHandle<Port> port = FindPort(*filter, c.ports[i]);
            EXPECT_EQ(c.classes[i], port->GetNameOfClass());
            EXPECT_TRUE(port->IsSourcePort());
            EXPECT_FALSE(port->IsOptional());
        }
        std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*filter);
        EXPECT_EQ(c.labels, pane->Labels());
        const bool bWindowBound = !c.labels.empty() && c.labels.front() == "Window";
        if (c.labels.size() > 1 && c.labels[1] == "Flip Y")
        {
            EXPECT_EQ("AddBool", pane->Row("Flip Y").m_sKind);
            EXPECT_TRUE(pane->Bound<bool>("Flip Y"));
            pane->Set<bool>("Flip Y", false);
        }
        if (bWindowBound)
            pane->Choose("Window", IndexOf(second));

        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(c.keys, SavedKeys(document, c.type));
        if (!bWindowBound)
            continue;
        EXPECT_EQ("Second", SavedWindowName(document, c.type));
        std::unique_ptr<UlvoTest::RecordingInstrumenter> loaded = PaneOf(*FilterOfType(c.type));
        EXPECT_EQ(IndexOf(second), loaded->Row("Window").m_iSelected) << "found by name";
        if (c.labels.size() > 1)
        {
            EXPECT_FALSE(loaded->Bound<bool>("Flip Y")) << "kept";
        }

        TiXmlDocument unknown;
        loaded.reset();
        SaveAndLoad(unknown, [&](TiXmlDocument& file) {
            SavedUserData(file, c.type).FirstChildElement("WindowName")->SetAttribute("value", "Nowhere");
        });
        TiXmlDocument resaved;
        Save(resaved);
        EXPECT_EQ(Ulvo::StringToWString(SavedWindowName(resaved, c.type)),
                  Configuration().GetRenderWindows().front()->GetRenderWindowDesc().Name)
            << "Initialize took the first window";
    }
}
} // namespace
