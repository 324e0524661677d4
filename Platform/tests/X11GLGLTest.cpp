// The window-system layer makes a working GL context under the X server.
#include "Platform/X11GL.h"
#include "support/GLTestContext.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

TEST(X11GL, ClearedPixelReadsBack)
{
    UlvoTest::GLTestContext context;
    glViewport(0, 0, 16, 16);
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(255, pixel[0]);
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST(X11GL, VersionedContextSharesObjects)
{
    UlvoTest::GLTestContext first;
    ASSERT_TRUE(Ulvo::Platform::HasContextAttributesEntryPoint());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);

    // GLX_CONTEXT_MAJOR_VERSION_ARB, GLX_CONTEXT_MINOR_VERSION_ARB
    const std::vector<int> attributes = {0x2091, 3, 0x2092, 3, 0};
    Ulvo::Platform::GLContextHandle second =
        Ulvo::Platform::CreateContextWithAttributes(first.ConfigIndex(), first.Context(), attributes);
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(Ulvo::Platform::MakeCurrent(first.Window(), second));
    EXPECT_EQ(GL_TRUE, glIsTexture(texture));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(nullptr, version);
    EXPECT_GE(version[0], '3');
    Ulvo::Platform::DestroyContext(second);
    EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentContext());
}

TEST(X11GL, ExtensionQueriesAndErrors)
{
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    EXPECT_FALSE(Ulvo::Platform::HasGLXExtension("GLX_no_such_extension"));
    EXPECT_NE(nullptr, Ulvo::Platform::GetGLProcAddress("glXCreateContextAttribsARB"));
    Ulvo::Platform::TakeLastXError();
    // Destroying a window that does not exist is a protocol error, recorded, not fatal.
    Ulvo::Platform::DestroyNativeWindow(0x7ffffff);
    EXPECT_FALSE(Ulvo::Platform::TakeLastXError().empty());
    EXPECT_TRUE(Ulvo::Platform::TakeLastXError().empty());
}

TEST(X11GL, CursorOnTheScreenAndInAWindow)
{
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    const Ulvo::Platform::NativeWindow window = Ulvo::Platform::CreateChildWindow(0, 0, 100, 50, 64, 48);
    ASSERT_NE(0u, window);
    struct Case
    {
        int screenX, screenY;
        int windowX, windowY;
    };
    const Case cases[] = {{110, 70, 10, 20}, {100, 50, 0, 0}, {163, 97, 63, 47}, {20, 10, -80, -40}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Ulvo::Platform::WarpPointer(c.screenX, c.screenY));
        int x = -1, y = -1;
        ASSERT_TRUE(Ulvo::Platform::GetCursorScreenPosition(x, y));
        EXPECT_EQ(c.screenX, x);
        EXPECT_EQ(c.screenY, y);
        ASSERT_TRUE(Ulvo::Platform::ScreenToWindow(window, x, y));
        EXPECT_EQ(c.windowX, x);
        EXPECT_EQ(c.windowY, y);
    }

    // A window that is gone: false, and the coordinates stay.
    Ulvo::Platform::DestroyNativeWindow(window);
    int x = 110, y = 70;
    EXPECT_FALSE(Ulvo::Platform::ScreenToWindow(window, x, y));
    EXPECT_EQ(110, x);
    EXPECT_EQ(70, y);
    EXPECT_FALSE(Ulvo::Platform::ScreenToWindow(0, x, y));
    EXPECT_TRUE(Ulvo::Platform::TakeLastXError().empty());
}

// Exposures are taken from the connection, each window once, also those a round trip read into
// the queue meantime, where the descriptor no longer shows them.
TEST(X11GL, ExposedWindowsAreTakenOnceAlsoWhenARoundTripQueuedThem)
{
    using Ulvo::Platform::NativeWindow;
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    EXPECT_LE(0, Ulvo::Platform::GetDisplayFileDescriptor());
    Ulvo::Platform::TakeExposedWindows();
    const NativeWindow first = Ulvo::Platform::CreateChildWindow(0, 0, 10, 10, 32, 32);
    const NativeWindow second = Ulvo::Platform::CreateChildWindow(0, 0, 60, 10, 32, 32);
    ASSERT_NE(0u, first);
    ASSERT_NE(0u, second);

    // Mapping exposes both; a round trip reads the events into the queue.
    Ulvo::Platform::SyncDisplay();
    EXPECT_TRUE(Ulvo::Platform::HasQueuedEvents());
    std::vector<NativeWindow> exposed = Ulvo::Platform::TakeExposedWindows();
    EXPECT_EQ((std::vector<NativeWindow>{first, second}), exposed);
    EXPECT_FALSE(Ulvo::Platform::HasQueuedEvents());
    EXPECT_TRUE(Ulvo::Platform::TakeExposedWindows().empty());

    // Hidden and shown again, twice: the window is named once.
    for (int i = 0; i < 2; ++i)
    {
        Ulvo::Platform::ShowNativeWindow(second, false);
        Ulvo::Platform::ShowNativeWindow(second, true);
    }
    exposed = Ulvo::Platform::TakeExposedWindows();
    EXPECT_EQ((std::vector<NativeWindow>{second}), exposed);

    Ulvo::Platform::DestroyNativeWindow(first);
    Ulvo::Platform::DestroyNativeWindow(second);
    Ulvo::Platform::TakeExposedWindows();
    EXPECT_FALSE(Ulvo::Platform::HasQueuedEvents());
}

TEST(X11GL, ReparentingAdoptsAWindowAndRefusesWhatTheServerWould)
{
    using Ulvo::Platform::NativeWindow;
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    const NativeWindow host = Ulvo::Platform::CreateChildWindow(0, 0, 10, 10, 200, 100);
    const NativeWindow guest = Ulvo::Platform::CreateChildWindow(0, 0, 300, 10, 64, 48);
    const NativeWindow inner = Ulvo::Platform::CreateChildWindow(guest, 0, 0, 0, 8, 8);
    ASSERT_NE(0u, host);
    ASSERT_NE(0u, guest);
    ASSERT_NE(0u, inner);
    const NativeWindow root = Ulvo::Platform::GetParentWindow(host);
    ASSERT_NE(0u, root);
    EXPECT_EQ(root, Ulvo::Platform::GetParentWindow(guest));
    EXPECT_EQ(guest, Ulvo::Platform::GetParentWindow(inner));
    int width = 0, height = 0;
    ASSERT_TRUE(Ulvo::Platform::GetNativeWindowSize(guest, width, height));
    EXPECT_EQ(64, width);
    EXPECT_EQ(48, height);

    // What the server would refuse is refused before it is asked; nothing changes.
    struct Refused
    {
        const char* label;
        NativeWindow window;
        NativeWindow parent;
    };
    const Refused refused[] = {{"into itself", guest, guest},
                               {"into its own child", guest, inner},
                               {"into a window that does not exist", guest, 0x7ffffff},
                               {"a window that does not exist", 0x7ffffff, host},
                               {"no window", 0, host},
                               {"no parent", guest, 0}};
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(r.label);
        EXPECT_FALSE(Ulvo::Platform::ReparentNativeWindow(r.window, r.parent, 0, 0));
        EXPECT_EQ(root, Ulvo::Platform::GetParentWindow(guest));
    }

    // Adopted: a child of the host at the given place, still shown, with its own children.
    ASSERT_TRUE(Ulvo::Platform::ReparentNativeWindow(guest, host, 5, 6));
    EXPECT_EQ(host, Ulvo::Platform::GetParentWindow(guest));
    EXPECT_EQ(guest, Ulvo::Platform::GetParentWindow(inner));
    int x = 10 + 5 + 1, y = 10 + 6 + 2;
    ASSERT_TRUE(Ulvo::Platform::ScreenToWindow(guest, x, y));
    EXPECT_EQ(1, x);
    EXPECT_EQ(2, y);
    unsigned long rgb = 0;
    EXPECT_TRUE(Ulvo::Platform::ReadWindowPixel(guest, 0, 0, rgb)) << "the adopted window is viewable";

    // The host goes, and the server takes its children with it.
    Ulvo::Platform::DestroyNativeWindow(host);
    EXPECT_FALSE(Ulvo::Platform::IsNativeWindow(guest));
    EXPECT_EQ(0u, Ulvo::Platform::GetParentWindow(guest));
    width = height = -1;
    EXPECT_FALSE(Ulvo::Platform::GetNativeWindowSize(guest, width, height));
    EXPECT_EQ(-1, width);
    EXPECT_TRUE(Ulvo::Platform::TakeLastXError().empty());
}

// Xlib's display type, declared here as Xlib declares it: the stand-in entry point must have the
// entry point's exact type, since it is called through a pointer of that type.
struct _XDisplay;

namespace
{
// Stands in for both extensions' entry points and records what they were called with.
struct SwapCall
{
    std::string entry;
    unsigned long drawable;
    int interval;
};
std::vector<SwapCall> g_SwapCalls;

void RecordSwapIntervalEXT(_XDisplay* /*display*/, unsigned long drawable, int interval)
{
    g_SwapCalls.push_back({"EXT", drawable, interval});
}

int RecordSwapIntervalMESA(unsigned int interval)
{
    g_SwapCalls.push_back({"MESA", 0, static_cast<int>(interval)});
    return 0;
}

// The seam with the given extensions and entry points; every lookup is recorded.
Ulvo::Platform::SwapControlSeam Seam(std::vector<std::string> extensions, bool entryPoints,
                                     std::vector<std::string>& lookups)
{
    Ulvo::Platform::SwapControlSeam seam;
    seam.hasExtension = [extensions](const std::string& name) {
        return std::find(extensions.begin(), extensions.end(), name) != extensions.end();
    };
    seam.getProcAddress = [entryPoints, &lookups](const char* name) -> void* {
        lookups.push_back(name);
        if (!entryPoints)
            return nullptr;
        if (std::string(name) == "glXSwapIntervalEXT")
            return reinterpret_cast<void*>(&RecordSwapIntervalEXT);
        if (std::string(name) == "glXSwapIntervalMESA")
            return reinterpret_cast<void*>(&RecordSwapIntervalMESA);
        return nullptr;
    };
    return seam;
}
} // namespace

TEST(X11GL, SwapIntervalMakesNoCallWithoutTheExtension)
{
    UlvoTest::GLTestContext context;
    // The server's own extension list, with every entry point lookup recorded: Xvfb offers
    // neither swap-control extension, so nothing is looked up or called.
    std::vector<std::string> lookups;
    Ulvo::Platform::SwapControlSeam seam = Seam({}, true, lookups);
    seam.hasExtension = nullptr;
    Ulvo::Platform::SetSwapControlSeam(seam);
    g_SwapCalls.clear();
    EXPECT_FALSE(Ulvo::Platform::HasGLXExtension("GLX_EXT_swap_control"));
    EXPECT_FALSE(Ulvo::Platform::HasGLXExtension("GLX_MESA_swap_control"));
    EXPECT_FALSE(Ulvo::Platform::SetSwapIntervalOfCurrentDrawable(0));
    EXPECT_TRUE(lookups.empty());
    EXPECT_TRUE(g_SwapCalls.empty());
    Ulvo::Platform::SetSwapControlSeam({});
}

TEST(X11GL, SwapIntervalGoesToTheCurrentDrawable)
{
    UlvoTest::GLTestContext context;
    struct Case
    {
        const char* what;
        std::vector<std::string> extensions;
        bool entryPoints;
        int interval;
        bool result;
        std::vector<std::string> calls; // entry names
    };
    const Case cases[] = {
        {"EXT", {"GLX_EXT_swap_control"}, true, 1, true, {"EXT"}},
        {"both: EXT first", {"GLX_MESA_swap_control", "GLX_EXT_swap_control"}, true, 0, true, {"EXT"}},
        {"MESA", {"GLX_MESA_swap_control"}, true, 1, true, {"MESA"}},
        {"MESA refuses a negative interval", {"GLX_MESA_swap_control"}, true, -1, false, {}},
        {"extension without entry point", {"GLX_EXT_swap_control", "GLX_MESA_swap_control"}, false, 1, false, {}},
        {"no extension", {}, true, 1, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lookups;
        Ulvo::Platform::SetSwapControlSeam(Seam(c.extensions, c.entryPoints, lookups));
        g_SwapCalls.clear();
        EXPECT_EQ(c.result, Ulvo::Platform::SetSwapIntervalOfCurrentDrawable(c.interval));
        ASSERT_EQ(c.calls.size(), g_SwapCalls.size());
        for (size_t i = 0; i < c.calls.size(); ++i)
        {
            EXPECT_EQ(c.calls[i], g_SwapCalls[i].entry);
            EXPECT_EQ(c.interval, g_SwapCalls[i].interval);
            if (g_SwapCalls[i].entry == "EXT")
            {
                EXPECT_EQ(context.Window(), g_SwapCalls[i].drawable);
            }
        }
        if (c.extensions.empty())
        {
            EXPECT_TRUE(lookups.empty());
        }
    }

    // Without a current drawable nothing is called.
    std::vector<std::string> lookups;
    Ulvo::Platform::SetSwapControlSeam(Seam({"GLX_EXT_swap_control", "GLX_MESA_swap_control"}, true, lookups));
    ASSERT_TRUE(Ulvo::Platform::MakeCurrent(0, nullptr));
    g_SwapCalls.clear();
    EXPECT_FALSE(Ulvo::Platform::SetSwapIntervalOfCurrentDrawable(1));
    EXPECT_TRUE(g_SwapCalls.empty());
    Ulvo::Platform::SetSwapControlSeam({});
}

// A mapped window of the configuration with a context current on it, both gone with the object.
class MappedGLWindow
{
public:
    MappedGLWindow(int config, int width, int height)
    {
        m_Window = Ulvo::Platform::CreateChildWindow(0, config, 20, 20, width, height);
        m_Context = Ulvo::Platform::CreateLegacyContext(config, nullptr);
        m_bCurrent = m_Window && m_Context && Ulvo::Platform::MakeCurrent(m_Window, m_Context);
    }
    ~MappedGLWindow()
    {
        Ulvo::Platform::DestroyContext(m_Context);
        Ulvo::Platform::DestroyNativeWindow(m_Window);
    }
    MappedGLWindow(const MappedGLWindow&) = delete;
    MappedGLWindow& operator=(const MappedGLWindow&) = delete;

    bool IsCurrent() const { return m_bCurrent; }
    Ulvo::Platform::NativeWindow Window() const { return m_Window; }

private:
    Ulvo::Platform::NativeWindow m_Window = 0;
    Ulvo::Platform::GLContextHandle m_Context = nullptr;
    bool m_bCurrent = false;
};

// The whole window as the server shows it, rows from the top, once it shows the picture that
// colour(x, y) gives (or the deadline has passed); whether it does.
bool WaitUntilShown(Ulvo::Platform::NativeWindow window, int width, int height,
                    const std::function<unsigned long(int, int)>& colour)
{
    const auto shows = [&] {
        int shownWidth = 0, shownHeight = 0;
        std::vector<unsigned long> shown;
        if (!Ulvo::Platform::ReadWindowImage(window, shownWidth, shownHeight, shown) || shownWidth != width ||
            shownHeight != height)
            return false;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (shown[size_t(y * width + x)] != colour(x, y))
                    return false;
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!shows() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return shows();
}

// A swap shows the window's new picture; a window that nothing shows has no image.
TEST(X11GL, ASwapShowsTheBackBufferAndAHiddenWindowHasNoImage)
{
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    const int config = Ulvo::Platform::GetDefaultWindowConfig();
    ASSERT_GE(config, 0);
    const Ulvo::Platform::FrameBufferConfig& chosen = Ulvo::Platform::GetFrameBufferConfigs()[size_t(config)];
    EXPECT_TRUE(chosen.rgba && chosen.doubleBuffer && chosen.drawToWindow);
    MappedGLWindow window(config, 32, 16);
    ASSERT_TRUE(window.IsCurrent());

    // Left half red, right half blue, shown.
    glViewport(0, 0, 32, 16);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 16);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(16, 0, 16, 16);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    Ulvo::Platform::SwapBuffers(window.Window());
    EXPECT_TRUE(WaitUntilShown(window.Window(), 32, 16, [](int x, int) { return x < 16 ? 0xFF0000ul : 0x0000FFul; }));

    // Then green.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Ulvo::Platform::SwapBuffers(window.Window());
    EXPECT_TRUE(WaitUntilShown(window.Window(), 32, 16, [](int, int) { return 0x00FF00ul; }));

    // A window that nothing shows has no image; what was given stays as it was.
    const Ulvo::Platform::NativeWindow hidden = Ulvo::Platform::CreateHiddenWindow(config, 8, 8);
    int width = 7, height = 7;
    std::vector<unsigned long> shown(1, 5ul);
    EXPECT_FALSE(Ulvo::Platform::ReadWindowImage(hidden, width, height, shown));
    EXPECT_EQ(7, width);
    EXPECT_EQ(std::vector<unsigned long>{5ul}, shown);
    Ulvo::Platform::DestroyNativeWindow(hidden);
}
