// Shared fixture of the study samples' tests: a sample's device configuration and blueprint, loaded
// from the staged tree as a user opens them (the configuration first, then the blueprint through
// the "Flow Graph" pane's "Load" tool, whose run then drives the graph every idle event), what
// its render windows show and what it writes to the debug log, and a copy saved under another
// name and opened again.
#pragma once

#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/CapturedDebugOutput.h"
#include "support/InstrumentationTestSupport.h"
#include "support/SamplePath.h"
#include "support/WxTestApp.h"

#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"
#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/RenderWindow.h"
#include "GFXGraph/src/FilterController.h"
#include "Platform/Process.h"
#include "Platform/System.h"
#include "Platform/Utf8.h"
#include "Platform/X11GL.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace StudySample
{
// A sample: its graph and, for a pair, the configuration file it runs with.
struct SampleFiles
{
    std::wstring blueprint;
    std::wstring configuration; // empty: the blueprint file holds its configuration
};

// Every sample graph of the staged samples folder.
inline const std::vector<SampleFiles>& EverySample()
{
    static const std::vector<SampleFiles> samples = {
        {L"ImageEffects.xml", L""},
        {L"MeshAndCamera.xml", L""},
        {L"DeferredShading.xml", L""},
        {L"GenericDeferred.xml", L""},
        {L"CubeMap.xml", L""},
        {L"Volume.xml", L""},
        {L"CanonicalViewBlueprint.xml", L"Configurations/CanonicalViewConfiguration.xml"},
        {L"CheckerboardBlueprint.xml", L"Configurations/CheckerboardConfiguration.xml"},
        {L"ControlFlowBlueprint.xml", L"Configurations/ControlFlowConfiguration.xml"},
        {L"ConvolutionOcclusionBlueprint.xml", L"Configurations/ConvolutionOcclusionConfiguration.xml"},
        {L"LayeredTexturedBlueprint.xml", L"Configurations/LayeredTexturedConfiguration.xml"},
        {L"LitLayersBlueprint.xml", L"Configurations/LitLayersConfiguration.xml"},
        {L"MultiObjectBlueprint.xml", L"Configurations/MultiObjectConfiguration.xml"},
        {L"ObjectAndBoxBlueprint.xml", L"Configurations/ObjectAndBoxConfiguration.xml"},
        {L"OcclusionBlueprint.xml", L"Configurations/OcclusionConfiguration.xml"},
        {L"PerspectiveStudyInceptionBlueprint.xml", L"Configurations/PerspectiveStudyConfiguration.xml"},
        {L"PerspectiveStudyInverseBlueprint.xml", L"Configurations/PerspectiveStudyConfiguration.xml"},
        {L"PerspectiveStudyRegularBlueprint.xml", L"Configurations/PerspectiveStudyConfiguration.xml"},
        {L"RecordingBlueprint.xml", L"Configurations/RecordingConfiguration.xml"},
        {L"StochasticBlueprint.xml", L"Configurations/StochasticConfiguration.xml"},
        {L"TutorialsBlueprint.xml", L"Configurations/TutorialsConfiguration.xml"},
        {L"WalkBlueprint.xml", L"Configurations/WalkConfiguration.xml"},
    };
    return samples;
}

// The sample of that graph file; std::out_of_range when there is none.
inline const SampleFiles& SampleOf(const std::wstring& blueprint)
{
    for (const SampleFiles& sample : EverySample())
        if (sample.blueprint == blueprint)
            return sample;
    throw std::out_of_range("no sample graph of that name");
}

using UlvoEditor::DiveDedavEditor::DivededavPanel;

// A pixel as the X server shows it, 0xRRGGBB.
struct Rgb
{
    int r = 0, g = 0, b = 0;
};

inline bool operator==(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(const Rgb& a, const Rgb& b)
{
    return !(a == b);
}

inline Rgb FromPixel(unsigned long pixel)
{
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
}

inline std::string Text(const Rgb& c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

// Whether the colour lies between the two scaled by k, at one blend weight for every channel:
// what linear filtering of a two-coloured map gives, lit by k (1: unlit).
inline bool IsBlendOf(const Rgb& shown, const Rgb& a, const Rgb& b, double k = 1.0)
{
    const double ca[3] = {k * a.r, k * a.g, k * a.b}, cb[3] = {k * b.r, k * b.g, k * b.b};
    const int cs[3] = {shown.r, shown.g, shown.b};
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(cb[c] - ca[c]) > std::abs(cb[widest] - ca[widest]))
            widest = c;
    const double t = (cs[widest] - ca[widest]) / (cb[widest] - ca[widest]);
    if (t < -0.02 || t > 1.02)
        return false;
    for (int c = 0; c < 3; ++c)
        if (std::abs(ca[c] + t * (cb[c] - ca[c]) - cs[c]) > 3.0)
            return false;
    return true;
}

// Whether every channel of the two lies within the tolerance.
inline bool Within(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The texel (x, y), counted from the first stored one, of a staged uncompressed 24-bit TGA below
// Content/ (stored blue, green, red), read independently of the image loader; (0, 0, 0) when the
// file is missing or of another kind.
inline Rgb StagedTgaTexel(const std::wstring& belowContent, int x, int y)
{
    const std::string tga = PanelTest::ReadFile(UlvoTest::SamplePath(L"../" + belowContent));
    if (tga.size() < 18 || tga[2] != 2 || tga[16] != 24)
        return {};
    const int width = std::uint8_t(tga[12]) | std::uint8_t(tga[13]) << 8;
    const size_t at = 18 + 3 * size_t(y * width + x);
    if (x >= width || at + 3 > tga.size())
        return {};
    return Rgb{int(std::uint8_t(tga[at + 2])), int(std::uint8_t(tga[at + 1])), int(std::uint8_t(tga[at]))};
}

// The two colours of the city's diffuse map city_<i>.tga (4 by 4 texels): the wall (the first
// texel) and the windows (the texel at (1, 1)). Both black when the file is missing.
inline std::pair<Rgb, Rgb> CityMapColours(int i)
{
    const std::wstring map = L"kestrune/Samples/city_" + std::to_wstring(i) + L".tga";
    return {StagedTgaTexel(map, 0, 0), StagedTgaTexel(map, 1, 1)};
}

// Whether the colour is a blend of the map's two colours (wall and windows).
inline bool IsBlendOf(const Rgb& shown, const std::pair<Rgb, Rgb>& map)
{
    return IsBlendOf(shown, map.first, map.second);
}

// Holds the system clock at a time the test sets, for as long as it lives; the clock the
// graph's time filters read is then stepped by hand.
class SteppedClock
{
public:
    explicit SteppedClock(double seconds) : m_dNow(seconds)
    {
        m_Previous = Ulvo::Platform::SetClockSource([this] { return m_dNow; });
    }
    ~SteppedClock() { Ulvo::Platform::SetClockSource(m_Previous); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    void Set(double seconds) { m_dNow = seconds; }

private:
    double m_dNow;
    Ulvo::Platform::ClockSource m_Previous;
};

class StudySampleFixture : public PanelTest::PaneFixture
{
protected:
    // "<stem>Configuration.xml", then "<stem>Blueprint.xml" through the pane's "Load" tool, its
    // dialog answered with the staged file; the sample's windows are on the screen afterwards.
    void OpenSample(const std::wstring& stem)
    {
        m_sStem = stem;
        Configuration().LoadFromFile(UlvoTest::SamplePath(L"Configurations/" + stem + L"Configuration.xml"));
        OpenBlueprint(UlvoTest::SamplePath(stem + L"Blueprint.xml"));
    }

    // A sample whose blueprints share one configuration: "<configuration>Configuration.xml", then
    // "<blueprint>Blueprint.xml"; a saved copy is named after the blueprint.
    void OpenSample(const std::wstring& configuration, const std::wstring& blueprint)
    {
        m_sStem = blueprint;
        Configuration().LoadFromFile(UlvoTest::SamplePath(L"Configurations/" + configuration + L"Configuration.xml"));
        OpenBlueprint(UlvoTest::SamplePath(blueprint + L"Blueprint.xml"));
    }

    // The graph saved with "Save As" under another name into this test's own copy of the samples'
    // folder (the pane stores the configuration with it; the sample's file names still lead to its
    // files), everything closed, and the saved file opened again as a user does.
    void SaveAndOpenCopy()
    {
        const std::wstring copy =
            Ulvo::Platform::WideFromPath(UlvoTest::CopyOfSamples(m_Files.Root()) / (m_sStem + L"Copy.xml"));
        UseFileTool(DivededavPanel::ID_SAVE_AS, wxString(copy));
        ASSERT_EQ(copy, Panel().GetFileName().ToStdWstring());
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_TRUE(Configuration().GetRenderWindows().empty());
        OpenBlueprint(copy);
    }

    // The sample's render window of that name.
    Ulvo::RenderWindowWx& Window(const std::string& name)
    {
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
            if (window->GetName() == name)
                return dynamic_cast<Ulvo::RenderWindowWx&>(*window);
        throw std::runtime_error("no render window " + name);
    }

    // What the X server shows at the window's pixel, counted from its top-left corner; (-1, -1, -1)
    // when it shows nothing there.
    static Rgb PixelOf(Ulvo::RenderWindowWx& window, int x, int y)
    {
        unsigned long pixel = 0;
        if (!Ulvo::Platform::ReadWindowPixel(window.GetWindowHandle(), x, y, pixel))
            return {-1, -1, -1};
        return FromPixel(pixel);
    }

    // Every step-th pixel of the window, row by row from its top-left corner.
    static std::vector<Rgb> PictureOf(Ulvo::RenderWindowWx& window, int size, int step = 2)
    {
        std::vector<Rgb> picture;
        for (int y = 0; y < size; y += step)
            for (int x = 0; x < size; x += step)
                picture.push_back(PixelOf(window, x, y));
        return picture;
    }

    // Runs the graph until the window's picture meets the condition and stays the same over three
    // looks in a row with at least one run of the graph between each two, or with the pane at rest
    // (a look taken before the next run sees the same frame again, and a frame on its way, under
    // load, may last a while; at rest what was due has run); the picture then.
    std::vector<Rgb> SteadyPictureOf(const std::string& name, int size,
                                     const std::function<bool(const std::vector<Rgb>&)>& condition)
    {
        std::vector<Rgb> last;
        unsigned long lastRuns = Controller().GetRunCount();
        int same = 0;
        EXPECT_TRUE(RunUntil([&] {
            const unsigned long runs = Controller().GetRunCount();
            const bool rests = !Controller().IsRunDue() && !Canvas().WaitsForNextRun();
            if (runs == lastRuns && !last.empty() && !rests)
                return false;
            const std::vector<Rgb> picture = PictureOf(Window(name), size);
            same = picture == last ? same + 1 : 0;
            last = picture;
            lastRuns = runs;
            return condition(picture) && same >= 2;
        })) << "window "
            << name;
        return last;
    }

    // Lets the pane run the graph until the condition holds or the deadline passes; the run must
    // not have stopped on an error.
    bool RunUntil(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        const bool held = UlvoTest::WaitFor(condition, milliseconds);
        EXPECT_FALSE(Controller().IsExecutionStopped()) << ErrorRowsText();
        return held;
    }

    // The parameter pane of the graph's filter of that type, opened as a double click on its title
    // opens it.
    wxWindow& ParameterPaneOf(const std::string& type)
    {
        for (auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
            {
                entry.second.second->ShowParameterPane();
                if (wxWindow* pane = entry.second.second->GetParameterPane())
                    return *pane;
            }
        throw std::runtime_error("no parameter pane of a filter " + type);
    }

    // What a press of the pane's button of that label sends, handled at once.
    void PressButton(const std::string& type, const std::string& label)
    {
        for (wxButton* button : UlvoTest::Descendants<wxButton>(&ParameterPaneOf(type)))
            if (button->GetLabel().utf8_string() == label)
            {
                wxCommandEvent press(wxEVT_BUTTON, button->GetId());
                press.SetEventObject(button);
                button->ProcessWindowEvent(press);
                return;
            }
        ADD_FAILURE() << "no button " << label << " in the pane of " << type;
    }

    // Types the text into the field of the pane's row of that caption, as a user does.
    void TypeIntoRow(const std::string& type, const std::string& caption, const std::string& text)
    {
        wxWindow& pane = ParameterPaneOf(type);
        for (auto* panel : UlvoTest::Descendants<UlvoEditor::Instrumentation::InstrumenterWxPanel>(&pane))
        {
            const std::vector<wxWindow*> cells = UlvoTest::GridWindows(*panel);
            for (size_t i = 1; i < cells.size(); i += 2)
                if (cells[i - 1]->GetLabel().utf8_string() == caption)
                    if (wxTextCtrl* field = UlvoTest::TextOf(cells[i]))
                    {
                        field->SetValue(wxString::FromUTF8(text));
                        return;
                    }
        }
        ADD_FAILURE() << "no field " << caption << " in the pane of " << type;
    }

    // The canvas's key "R": the graph runs once, now.
    void RunOnce()
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'R';
        key.SetEventObject(&Canvas());
        Canvas().GetEventHandler()->ProcessEvent(key);
    }

    // Everything the graph wrote to the debug log since the sample was opened.
    std::string LogText() const { return m_Log.Text(); }
    void ClearLog() { m_Log.Clear(); }

    // The lines of the error list, for failure messages.
    std::string ErrorRowsText()
    {
        std::string text;
        for (const std::string& row : ErrorRowsFrom(0))
            text += row + "\n";
        return text;
    }

    // A screenshot of the whole screen beside the test program (the open dialog changes the
    // working directory), to be looked at.
    static void KeepScreenshot(const std::string& name)
    {
        const std::wstring program = Ulvo::Platform::GetProgramPath();
        const std::string directory = Ulvo::Platform::PathFromWide(program.substr(0, program.find_last_of(L'/') + 1));
        EXPECT_TRUE(UlvoTest::TakeScreenshot(directory + name).IsOk());
    }

private:
    void OpenBlueprint(const std::wstring& path)
    {
        if (!m_pPanel)
            CreatePanel();
        const int errors = ErrorRows();
        // The file chooser takes the path as it shows it: without "..".
        const std::string shown =
            std::filesystem::path(Ulvo::Platform::PathFromWide(path)).lexically_normal().string();
        ASSERT_EQ(1u, UseFileTool(DivededavPanel::ID_LOAD, wxString::FromUTF8(shown)).size());
        ASSERT_EQ(errors, ErrorRows()) << ErrorRowsText();
        ASSERT_FALSE(Controller().GetFilterMap().empty() && Controller().GetControlFlowFilterMap().empty());
        // The windows are raised above the editor, so that what they show can be read back.
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        {
            wxWindow* frame = dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent();
            ASSERT_TRUE(UlvoTest::WaitUntilMapped(frame));
            frame->Raise();
        }
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }

    std::wstring m_sStem;
    UlvoTest::CapturedDebugOutput m_Log;
};
} // namespace StudySample
