// Test helper: the toolkit under the X server: started once per test program, waiting on a
// condition, screenshots.
#pragma once

#include "EditorKit/src_win/NativeToolkit.h"
#include "Platform/X11GL.h"
#include "support/ModalDialogRecorder.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace UlvoTest
{
// The suites of the source file that have a test to run in this run of the program (a program
// holds many files; each registers its own environment, which works only when its file's tests run).
inline std::set<std::string> SuitesRunningFrom(const std::string& file)
{
    std::set<std::string> suites;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int suite = 0; suite < unit.total_test_suite_count(); ++suite)
    {
        const ::testing::TestSuite& tests = *unit.GetTestSuite(suite);
        for (int test = 0; test < tests.total_test_count(); ++test)
            if (tests.GetTestInfo(test)->should_run() && file == tests.GetTestInfo(test)->file())
                suites.insert(tests.name());
    }
    return suites;
}

inline bool RunsATestOf(const std::string& file)
{
    return !SuitesRunningFrom(file).empty();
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

// The toolkit started for a test program with an application object (which the toolkit takes
// over) on the X server, until cleaned up. Meanwhile no modal dialog waits for a user that never
// comes: one that no recorder answers fails the running test (UnansweredDialogs), and so does a
// toolkit assertion, which would otherwise show the toolkit's own dialog.
class ToolkitRun
{
public:
    // Whether the toolkit started; it is to be cleaned up either way.
    bool Start(wxApp* application)
    {
        // Toolkit settings (the file dialog keeps some) stay in memory: tests write no user settings.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        FailOnToolkitAsserts();
        wxApp::SetInstance(application);
        UlvoEditor::ChooseX11Backend();
        int argc = 0;
        char* argv[] = {nullptr};
        m_bStarted = true;
        if (!wxEntryStart(argc, argv))
            return false;
        wxInitAllImageHandlers();
        m_Unanswered.emplace();
        return true;
    }
    void CleanUp()
    {
        m_Unanswered.reset();
        if (m_bStarted)
            wxEntryCleanup();
        m_bStarted = false;
    }

private:
    bool m_bStarted = false;
    std::optional<UnansweredDialogs> m_Unanswered;
};

// Starts the toolkit once for the test program with a plain application object, for tests of
// widgets that need no editor; the first environment whose file's tests run starts it.
class WxToolkitEnvironment : public ::testing::Environment
{
public:
    explicit WxToolkitEnvironment(const char* file = __builtin_FILE()) : m_sFile(file) {}

    void SetUp() override
    {
        if (!RunsATestOf(m_sFile) || wxTheApp)
            return;
        ASSERT_TRUE(m_Toolkit.Start(new wxApp()));
    }
    void TearDown() override { m_Toolkit.CleanUp(); }

private:
    std::string m_sFile;
    ToolkitRun m_Toolkit;
};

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

// While it lives, an event loop is active without running, as the editor's main loop is while the
// editor runs; tests wait in the toolkit's main context, which serves it. What is made only once an
// application's loop runs (a file watcher) is made then.
class ActiveEventLoop
{
public:
    ActiveEventLoop() : m_Active(&m_Loop) {}
    ActiveEventLoop(const ActiveEventLoop&) = delete;
    ActiveEventLoop& operator=(const ActiveEventLoop&) = delete;

private:
    wxGUIEventLoop m_Loop;
    wxEventLoopActivator m_Active;
};

// Runs the toolkit's own main loop for the time, as a program's loop runs with no input at all:
// nothing here sends events or asks for idle events; a timer of the main loop ends the wait.
inline void RunMainLoopFor(unsigned milliseconds)
{
    bool done = false;
    g_timeout_add(
        milliseconds, [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return gboolean(G_SOURCE_REMOVE);
        },
        &done);
    while (!done)
        g_main_context_iteration(nullptr, TRUE);
}

// Runs the toolkit's own main loop as RunMainLoopFor does, until the condition holds after one of
// its turns or the time is up; returns whether it holds. Nothing here sends events or asks for idle
// events: the only source it adds is the timer that ends the wait, so the loop turns only for what
// the program itself asked.
template <typename Condition>
bool RunMainLoopUntil(Condition&& condition, unsigned milliseconds)
{
    bool late = false;
    const guint deadline = g_timeout_add(
        milliseconds, [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return gboolean(G_SOURCE_REMOVE);
        },
        &late);
    while (!condition())
    {
        if (late)
            return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!late)
        g_source_remove(deadline);
    return true;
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
// as a PNG under the given name in the current directory, to be looked at. The picture is
// written under a name of this process's own and renamed when whole, so programs running side by
// side in one directory never read each other's half-written file; a picture that does not load
// is no image, not a log box.
inline wxImage TakeScreenshot(const std::string& name)
{
    const std::string png = name + ".png";
    const std::string partial = png + "." + std::to_string(getpid()) + ".partial";
    const std::string command = "xwd -root -silent | convert xwd:- png:" + partial;
    if (std::system(command.c_str()) != 0)
    {
        std::remove(partial.c_str());
        return wxImage();
    }
    wxImage image;
    {
        wxLogNull quiet;
        image.LoadFile(wxString(partial), wxBITMAP_TYPE_PNG);
    }
    if (std::rename(partial.c_str(), png.c_str()) != 0)
        std::remove(partial.c_str());
    return image;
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
} // namespace UlvoTest
