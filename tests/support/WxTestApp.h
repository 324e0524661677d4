// Test helper: the editor's application object started under the X server, and screenshots.
#pragma once

#include "Editor/Editor.h"
#include "Editor/src_win/NativeToolkit.h"
#include "Platform/X11GL.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace UlvoTest
{
// The editor's application object with the steps of its start-up that tests drive.
class TestEditor : public UlvoEditor::Editor
{
public:
    using UlvoEditor::Editor::Prepare;
};

// Starts the toolkit once for the test program with a TestEditor as its application;
// a test gets it from Editor(). Without an engine root no plug-in or module is found.
class WxEnvironment : public ::testing::Environment
{
public:
    explicit WxEnvironment(std::wstring engineRoot = std::wstring()) : m_sEngineRoot(std::move(engineRoot)) {}

    void SetUp() override
    {
        // Toolkit settings (the file dialog keeps some) stay in memory: tests write no user settings.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        ms_pEditor = new TestEditor();
        Ulvo::ApplicationDesc description;
        description.m_sApplicationName = L"SampleApp01";
        if (!m_sEngineRoot.empty())
        {
            description.m_sEngineRootDirectory = m_sEngineRoot;
            description.m_sWorkingDirectory = L"./";
        }
        description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core&) { return true; };
        ms_pEditor->Prepare(description);
        wxApp::SetInstance(ms_pEditor);
        UlvoEditor::ChooseX11Backend();
        int argc = 0;
        char* argv[] = {nullptr};
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxInitAllImageHandlers();
    }
    void TearDown() override
    {
        wxEntryCleanup();
    }
    static TestEditor* ms_pEditor;

private:
    std::wstring m_sEngineRoot;
};
inline TestEditor* WxEnvironment::ms_pEditor = nullptr;

inline TestEditor& Editor()
{
    return *WxEnvironment::ms_pEditor;
}

// Lets the toolkit and the X server handle what is pending, once.
inline void ProcessPending()
{
    Ulvo::Platform::SyncDisplay();
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Lets the toolkit handle events until the condition holds or the time is up; returns
// whether it holds. Tests wait on what they expect rather than for a fixed time.
template <typename Condition>
bool WaitFor(Condition&& condition, int timeoutMilliseconds = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    for (;;)
    {
        ProcessPending();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Whether the X server shows the native window (it and all its parents mapped).
inline bool IsViewable(Ulvo::Platform::NativeWindow window)
{
    unsigned long rgb = 0;
    return Ulvo::Platform::ReadWindowPixel(window, 0, 0, rgb);
}

// Until nothing is pending: no event, no window waiting to be deleted.
inline bool WaitUntilSettled()
{
    return WaitFor([] { return !wxTheApp->Pending() && !wxTheApp->HasPendingEvents() && wxPendingDelete.IsEmpty(); });
}

// Until the X server shows the top-level window and the toolkit has handled its map
// notification, which would otherwise come late and show the window again if it was hidden
// in the meantime.
inline bool WaitUntilMapped(wxWindow* topLevel)
{
    const Ulvo::Platform::NativeWindow window = topLevel ? UlvoEditor::GetNativeWindowId(topLevel) : 0;
    if (!WaitFor([&] { return IsViewable(window); }))
        return false;
    gdk_display_sync(gdk_display_get_default()); // the notification is now in the toolkit's queue
    return WaitUntilSettled();
}

// The whole screen of the X server as an image (through xwd and ImageMagick), also saved
// as a PNG under the given name in the current directory, to be looked at.
inline wxImage TakeScreenshot(const std::string& name)
{
    const std::string png = name + ".png";
    const std::string command = "xwd -root -silent | convert xwd:- png:" + png;
    if (std::system(command.c_str()) != 0)
        return wxImage();
    return wxImage(wxString(png), wxBITMAP_TYPE_PNG);
}

// Takes screenshots until one shows what the check looks for (the toolkit draws a moment
// after a window is shown) or the deadline passes; returns the last one.
inline wxImage TakeScreenshotWhen(const std::string& name, const std::function<bool(const wxImage&)>& check,
                                  int timeoutMilliseconds = 10000)
{
    wxImage screen;
    WaitFor(
        [&] {
            screen = TakeScreenshot(name);
            return screen.IsOk() && check(screen);
        },
        timeoutMilliseconds);
    return screen;
}

inline int CountColours(const wxImage& image, const wxRect& area)
{
    std::set<unsigned long> colours;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            colours.insert((static_cast<unsigned long>(image.GetRed(x, y)) << 16) |
                           (static_cast<unsigned long>(image.GetGreen(x, y)) << 8) | image.GetBlue(x, y));
    return static_cast<int>(colours.size());
}

// Makes every assertion of the toolkit (a misused sizer flag, a bad range) a failure of
// the running test instead of a dialog.
inline void FailOnToolkitAsserts()
{
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        ADD_FAILURE() << "toolkit assertion " << condition.utf8_string() << " (" << message.utf8_string() << ") in "
                      << function.utf8_string() << " at " << file.utf8_string() << ":" << line;
    });
}
} // namespace UlvoTest
