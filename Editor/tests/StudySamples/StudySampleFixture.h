// Shared fixture of the study samples' tests: a sample's device configuration and blueprint, loaded
// from the staged tree as a user opens them (the configuration first, then the blueprint through
// the "Flow Graph" pane's "Load" tool, whose run then drives the graph every idle event), what
// its render windows show and what it writes to the debug log, and a copy saved under another
// name and opened again.
#pragma once

#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/CapturedDebugOutput.h"
#include "support/SamplePath.h"
#include "support/WxTestApp.h"

#include "Editor/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "Editor/src_win/RenderWindowWx.h"
#include "GFXGraph/src/FilterController.h"
#include "Engine/RenderWindow.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"
#include "Platform/X11GL.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace StudySample
{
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

class StudySampleFixture : public PanelTest::PaneFixture
{
protected:
    // "<stem>Configuration.xml", then "<stem>Blueprint.xml" through the pane's "Load" tool, its
    // dialog answered with the staged file; the sample's windows are on the screen afterwards.
    void OpenSample(const std::wstring& stem)
    {
        m_sStem = stem;
        Configuration().LoadFromFile(UlvoTest::SamplePath(stem + L"Configuration.xml"));
        OpenBlueprint(UlvoTest::SamplePath(stem + L"Blueprint.xml"));
    }

    // The graph saved with "Save As" under another name beside the staged sample (the pane stores
    // the configuration with it; file names relative to the sample's folder stay valid),
    // everything closed, and the copy opened again as a user does; the copy is then deleted.
    void SaveAndOpenCopy()
    {
        const std::wstring copy = std::filesystem::path(Ulvo::Platform::PathFromWide(
                                                            UlvoTest::SamplePath(m_sStem + L"Copy.xml")))
                                      .lexically_normal()
                                      .wstring();
        UseFileTool(DivededavPanel::ID_SAVE_AS, wxString(copy));
        ASSERT_EQ(copy, Panel().GetFileName().ToStdWstring());
        ProcessTool(DivededavPanel::ID_NEW);
        Configuration().Clear();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_TRUE(Configuration().GetRenderWindows().empty());
        OpenBlueprint(copy);
        std::filesystem::remove(Ulvo::Platform::PathFromWide(copy));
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

    // Lets the pane run the graph until the condition holds or the deadline passes; the run must
    // not have stopped on an error.
    bool RunUntil(const std::function<bool()>& condition, int milliseconds = 20000)
    {
        const bool held = UlvoTest::WaitFor(condition, milliseconds);
        EXPECT_FALSE(Controller().IsExecutionStopped()) << ErrorRowsText();
        return held;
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

    // The graph's only filter of the registered type.
    std::shared_ptr<Ulvo::DiveDedav::Filter> FilterOfType(const std::string& type)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
                return entry.first;
        throw std::runtime_error("no filter " + type);
    }

    // The parameter pane of the graph's filter of the type, as its title's double click shows it.
    wxWindow& ParameterPaneOf(const std::string& type)
    {
        UlvoEditor::DiveDedavEditor::FilterController& filter =
            *Controller().GetFilterMap().at(FilterOfType(type)).second;
        filter.ShowParameterPane();
        wxWindow* pane = filter.GetParameterPane();
        if (!pane)
            throw std::runtime_error("no parameter pane of " + type);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return pane->IsShownOnScreen(); }));
        pane->GetParent()->Raise();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        return *pane;
    }

    // The first window below root (depth first) of the class that the predicate accepts.
    template <typename W>
    static W* FindControl(wxWindow& root, const std::function<bool(W&)>& accept)
    {
        for (wxWindow* child : root.GetChildren())
        {
            if (W* control = dynamic_cast<W*>(child); control && accept(*control))
                return control;
            if (W* below = FindControl<W>(*child, accept))
                return below;
        }
        return nullptr;
    }

    // Clicks the button of that label in the filter's parameter pane, as the user does.
    void PressPaneButton(const std::string& type, const std::string& label)
    {
        wxButton* button = FindControl<wxButton>(
            ParameterPaneOf(type), [&](wxButton& candidate) { return candidate.GetLabel().utf8_string() == label; });
        ASSERT_NE(nullptr, button) << label;
        ClickButton(*button);
    }

    // Clicks the button with the input simulator and waits until the toolkit has handled the
    // click (its handlers have run).
    void ClickButton(wxButton& button)
    {
        // The count outlives this call: the button (a popup's, say) may go before it is unbound.
        const auto clicks = std::make_shared<int>(0);
        button.Bind(wxEVT_BUTTON, [clicks](wxCommandEvent& event) {
            ++*clicks;
            event.Skip();
        });
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return button.IsShownOnScreen(); }));
        ClickWindow(&button);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return *clicks > 0; })) << "the button was not clicked";
    }

    // Puts the text into the field of the filter's parameter pane that carries its own caption (a
    // vector's "X:", "Y:", "Z:"); the field hands it on through its text event, as when typed.
    void EnterInPane(const std::string& type, const std::string& caption, const std::string& text)
    {
        wxTextCtrl* field = FindControl<wxTextCtrl>(ParameterPaneOf(type), [&](wxTextCtrl& candidate) {
            for (wxWindow* sibling : candidate.GetParent()->GetChildren())
            {
                const auto* label = dynamic_cast<wxStaticText*>(sibling);
                if (label && label->GetLabel().utf8_string() == caption)
                    return true;
            }
            return false;
        });
        ASSERT_NE(nullptr, field) << caption;
        field->SetValue(wxString::FromUTF8(text));
    }

    // The canvas's key "R": the graph runs once, now.
    void RunOnce()
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = 'R';
        key.SetEventObject(&Canvas());
        Canvas().GetEventHandler()->ProcessEvent(key);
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
