// Tests of the GLX context on the real driver: creation, versions, profiles, sharing,
// debug output, description rows, render windows and clean-up.
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"

#include "DiveDedav/Exceptions.h"
#include "Engine/RenderWindow.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "support/FlowGraphTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace UlvoTest;
using Ulvo::OpenGL::ContextDescription;

namespace
{
// Reads the lower-left pixel of the current context's read framebuffer as red, green, blue and
// alpha bytes. The array starts at zero, so a read that fails gives four zeros rather than stray
// memory.
std::array<GLubyte, 4> ReadPixel()
{
    std::array<GLubyte, 4> pixel{};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// Both numbers start at -1 because a failed glGetIntegerv leaves its target untouched. A context
// older than 3.0 does not know these two queries, so it gives {-1, -1} and records a GL error.
std::pair<GLint, GLint> CurrentVersion()
{
    GLint major = -1;
    GLint minor = -1;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return {major, minor};
}

// The profile mask exists from OpenGL 3.2 on. On an older context the query fails, the result
// stays 0 and a GL error is left pending.
GLint CurrentProfileMask()
{
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    return mask;
}

// Asks for std::exception, the common base, so a test can compare the message without naming the
// concrete type thrown.
std::string ThrownText(const std::function<void()>& action)
{
    return FlowGraphTest::ErrorText<std::exception>(action);
}

// A render window whose native part is a child of a never-mapped parent, made with a
// configuration that differs from the one a default context chooses.
class TestRenderWindow : public Ulvo::GFX::RenderWindow
{
public:
    // The parent has to exist before the child can be made inside it, and both get the same
    // configuration. Storing that configuration in the base's field keeps it in step with the
    // native window until a context registers the window.
    explicit TestRenderWindow(int config) : RenderWindow(Ulvo::GFX::RenderWindowDesc())
    {
        m_Parent = Ulvo::Platform::CreateHiddenWindow(config, 32, 32);
        m_hWnd = Ulvo::Platform::CreateChildWindow(m_Parent, config, 0, 0, 32, 32);
        m_iFrameBufferConfig = config;
    }
    // The child goes before the parent, because X11 destroys the children along with a parent and
    // the child's handle would then already be dead. The handle is read from m_hWnd at this point
    // since registering may have replaced the window made in the constructor.
    ~TestRenderWindow() override
    {
        Destroy();
        Ulvo::Platform::DestroyNativeWindow(m_hWnd);
        Ulvo::Platform::DestroyNativeWindow(m_Parent);
    }

private:
    Ulvo::Platform::NativeWindow m_Parent = 0;
};
} // namespace

TEST(ContextGLX, CreateWithoutOptionsLeavesTheContextCurrentWithTheDefaultState)
{
    auto context = MakeCreatedGLContext("Main");
    const auto& glx = AsGLX(context);
    ASSERT_NE(nullptr, glx.GetGLContext());
    EXPECT_EQ(glx.GetGLContext(), Ulvo::Platform::GetCurrentContext());
    EXPECT_GE(glx.GetPixelFormatIndex(), 0);
    EXPECT_TRUE(Ulvo::Platform::IsNativeWindow(glx.GetHiddenWindow()));

    // The test sets no clear colour itself, so the pixel shows the one that creation left behind.
    // Each byte is the component times 255, rounded: 0.176 * 255 = 44.88 gives 45, and 0.667 * 255
    // = 170.09 gives 170.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto pixel = ReadPixel();
    EXPECT_EQ(45, pixel[0]); // 0.176
    EXPECT_EQ(50, pixel[1]); // 0.196
    EXPECT_EQ(170, pixel[2]); // 0.667
    EXPECT_EQ(255, pixel[3]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depthFunction = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
    EXPECT_EQ(GL_LEQUAL, depthFunction);
    EXPECT_EQ(GL_NO_ERROR, glGetError());

    // The default options keep the compatibility profile.
    EXPECT_EQ(GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, CurrentProfileMask());
    // The default options ask for version -1.-1, so a match here means that creation wrote the
    // version it really got back into the stored description.
    const auto version = CurrentVersion();
    const ContextDescription& stored = glx.GetContextDescription();
    EXPECT_EQ(version.first, stored.m_iMajorVersion);
    EXPECT_EQ(version.second, stored.m_iMinorVersion);
}

TEST(ContextGLX, DescriptionRowsDescribeTheLiveContext)
{
    auto context = MakeCreatedGLContext("Rows");
    // Created second, so this context is the current one when the first is described. Without it
    // the check that describing switches contexts would pass trivially.
    auto other = MakeCreatedGLContext("Other");
    // Describing makes the described context current.
    const auto rows = context->GetDescription();
    EXPECT_EQ(AsGLX(context).GetGLContext(), Ulvo::Platform::GetCurrentContext());
    // Has to follow GetDescription: the query answers for whichever context is current, which is
    // now the described one.
    const auto version = CurrentVersion();
    // An assertion that ends the test, because the loop at the end uses each row's index in an
    // array of exactly 21 labels.
    ASSERT_EQ(21u, rows.size());
    EXPECT_EQ(L"Class Name", rows.front().first);
    EXPECT_EQ(L"Ulvo::OpenGL::Context", rows.front().second);
    EXPECT_EQ(std::to_wstring(version.first) + L"." + std::to_wstring(version.second), Row(rows, L"OpenGL Version"));
    // The row carries the WGL spelling of the profile even though the context is made through GLX.
    EXPECT_EQ(L"WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB", Row(rows, L"Context Mask"));
    EXPECT_EQ(L"False", Row(rows, L"Debug Context"));
    EXPECT_EQ(std::to_wstring(AsGLX(context).GetPixelFormatIndex()), Row(rows, L"PixelFormatIndex"));
    EXPECT_EQ(L"True", Row(rows, L"Double Buffered"));
    EXPECT_EQ(L"True", Row(rows, L"Draw to Window"));
    EXPECT_EQ(L"False", Row(rows, L"Mini Client Driver"));
    EXPECT_EQ(L"False", Row(rows, L"Palletted"));
    EXPECT_EQ(L"24", Row(rows, L"Depth Bits"));
    const std::wstring labels[] = {L"Class Name", L"OpenGL Version", L"GL_VERSION",
                                   L"GL_VENDOR", L"GL_RENDERER", L"GL_SHADING_LANGUAGE_VERSION",
                                   L"Debug Context", L"Context Mask", L"Color Bits",
                                   L"Depth Bits", L"Stencil Bits", L"PixelFormatIndex",
                                   L"Double Buffered", L"Stereo Context", L"Hardware Accelerated",
                                   L"Software Rendering", L"Mini Client Driver", L"Installable Client Driver",
                                   L"Palletted", L"Draw to Bitmap", L"Draw to Window"};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(labels[i], rows[i].first);
}

TEST(ContextGLX, CoreProfileAndOldVersionsAreMadeAsAsked)
{
    // The attributes are a flat list of name and value pairs: 0x2094 with 1, then 0x9126 with 1.
    // The checks below expect a core profile with the debug flag from them.
    const auto core = Options(4, 3, {0x2094, 1, 0x9126, 1});
    auto context = MakeCreatedGLContext("Core", &core);
    EXPECT_EQ(GL_CONTEXT_CORE_PROFILE_BIT, CurrentProfileMask());
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    // The core context has a vertex array bound, so attribute-less draws work.
    GLint vertexArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    EXPECT_NE(0, vertexArray);
    const auto rows = context->GetDescription();
    EXPECT_EQ(21u, rows.size());
    EXPECT_EQ(L"WGL_CONTEXT_CORE_PROFILE_BIT_ARB", Row(rows, L"Context Mask"));
    EXPECT_EQ(L"True", Row(rows, L"Debug Context"));
    // The stored description keeps the attributes and the first context's version.
    const ContextDescription& stored = AsGLX(context).GetContextDescription();
    EXPECT_EQ(core.m_vAttributes, stored.m_vAttributes);
    EXPECT_NE(-1, stored.m_iMajorVersion);

    const auto old = Options(3, 1, {});
    auto oldContext = MakeCreatedGLContext("Old", &old);
    const auto oldRows = oldContext->GetDescription();
    // A driver may answer a request for 3.1 with a later compatible version, so the row checks run
    // only when 3.1 is what came back. Such a context has no profile, so the "Context Mask" row
    // drops out and 21 rows become 20.
    if (CurrentVersion() == std::make_pair(3, 1))
    {
        EXPECT_EQ(20u, oldRows.size());
        EXPECT_EQ(L"<missing>", Row(oldRows, L"Context Mask"));
    }
}

TEST(ContextGLX, CreateOptionsHandsOutTheDefaultsWhateverTheContextWasMadeWith)
{
    // Version and attributes both differ from the defaults, so options copied from the context
    // would be noticed below.
    const auto options = Options(4, 3, {0x9126, 1});
    auto context = MakeCreatedGLContext("Options", &options);
    auto fresh = context->CreateOptions();
    auto* description = dynamic_cast<ContextDescription*>(fresh.get());
    ASSERT_NE(nullptr, description);
    EXPECT_EQ(-1, description->m_iMajorVersion);
    EXPECT_EQ(-1, description->m_iMinorVersion);
    EXPECT_TRUE(description->m_vAttributes.empty());
}

TEST(ContextGLX, AnUnsupportedVersionFailsAndLeavesNothingBehind)
{
    auto context = MakeGLContext("TooNew");
    const auto options = Options(9, 9, {});
    const std::string text = ThrownText([&] { context->Create(&options); });
    // Only the start of the message is compared, since the text after "X11 Error: " depends on the
    // X server and driver.
    EXPECT_EQ(0u, text.find("Context creation failed: Invalid OpenGL Version.\n X11 Error: ")) << text;
    EXPECT_EQ(nullptr, AsGLX(context).GetGLContext());
    EXPECT_EQ(0ul, AsGLX(context).GetHiddenWindow());
    EXPECT_EQ(-1, AsGLX(context).GetPixelFormatIndex());
    // A second attempt on the same object must fail in the same way, so the first failure may not
    // leave it looking created.
    EXPECT_THROW(context->Create(&options), Ulvo::ExceptionRenderer);
}

TEST(ContextGLX, ASharedContextSeesTheTexturesOfTheFirst)
{
    auto first = MakeCreatedGLContext("First");
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; glIsTexture reports true once the name has been bound
    // for the first time. Hence the bind followed at once by an unbind.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsTexture(texture));

    auto second = MakeCreatedGLContext("Second", nullptr, first.get());
    EXPECT_EQ(first.get(), second->GetSharedContext());
    EXPECT_EQ(AsGLX(second).GetGLContext(), Ulvo::Platform::GetCurrentContext());
    EXPECT_TRUE(glIsTexture(texture));

    // Creation makes this unshared context current, so the same texture name is now looked up
    // among its own objects and is unknown there.
    auto alone = MakeCreatedGLContext("Alone");
    EXPECT_FALSE(glIsTexture(texture));
}

TEST(ContextGLX, SharingWithAContextThatWasNeverCreatedFails)
{
    auto notCreated = MakeGLContext("NotCreated");
    auto sharing = MakeGLContext("Sharing", notCreated.get());
    // The whole text is compared here, so nothing may follow "X11 Error: ": this failure comes
    // without an X error to report.
    EXPECT_EQ("Failed to share context.\n X11 Error: ", ThrownText([&] { sharing->Create(nullptr); }));
    EXPECT_EQ(nullptr, AsGLX(sharing).GetGLContext());
}

TEST(ContextGLX, OptionsOfAnotherKindAreRefused)
{
    class OtherOptions : public Ulvo::GFX::ContextOptions
    {
    public:
        void Serialize(Ulvo::GFX::ConfigurationSerializer&) override {}
    };
    auto context = MakeGLContext("Other");
    const OtherOptions options;
    EXPECT_THROW(context->Create(&options), Ulvo::ExceptionInvalidArgument);
    EXPECT_EQ(nullptr, AsGLX(context).GetGLContext());
}

TEST(ContextGLX, DebugContextReportsProvokedErrorsThroughTheDebugLog)
{
    const std::string text = DebugTextOfAProvokedError(Options(-1, -1, {0x2094, 1}));
    EXPECT_EQ(0u, text.find("Debug Callback: OpenGL Error ")) << text;
    EXPECT_NE(std::string::npos, text.find(" Msg: ")) << text;
    EXPECT_EQ('\n', text.back());

    // Without the debug bit nothing is installed.
    const std::string plain = DebugTextOfAProvokedError(Options(-1, -1, {0x2094, 2}));
    EXPECT_EQ(std::string::npos, plain.find("Debug Callback: ")) << plain;
}

TEST(ContextGLX, ActivateSwitchesBetweenContextsAndReleasesForOneNeverCreated)
{
    auto first = MakeCreatedGLContext("A");
    auto second = MakeCreatedGLContext("B");
    EXPECT_EQ(AsGLX(second).GetGLContext(), Ulvo::Platform::GetCurrentContext());
    first->Activate();
    EXPECT_EQ(AsGLX(first).GetGLContext(), Ulvo::Platform::GetCurrentContext());
    auto never = MakeGLContext("Never");
    // Activating a context that has no GL context does not keep the previous one: afterwards
    // nothing is current.
    never->Activate();
    EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentContext());
}

TEST(ContextGLX, DestructionDeletesTheGLContextThenItsHiddenWindow)
{
    auto context = MakeCreatedGLContext("Gone");
    // Copied before the reset, because the context object can no longer be asked for it
    // afterwards.
    const Ulvo::Platform::NativeWindow hidden = AsGLX(context).GetHiddenWindow();
    ASSERT_TRUE(Ulvo::Platform::IsNativeWindow(hidden));
    context.reset();
    EXPECT_FALSE(Ulvo::Platform::IsNativeWindow(hidden));
    EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentContext());
}

TEST(ContextGLX, ARegisteredWindowGetsTheContextsConfigurationAndIsDrawnInto)
{
    auto context = MakeCreatedGLContext("Window");
    const int chosen = AsGLX(context).GetPixelFormatIndex();
    int other = -1;
    // Looks for a drawable, double-buffered RGBA configuration with another visual. An X11
    // window's visual is fixed when it is made, so only a different visual forces registration to
    // replace the window. The lookup by chosen relies on a configuration's index being its
    // position in the list.
    for (const auto& config : Ulvo::Platform::GetFrameBufferConfigs())
        if (config.index != chosen && config.rgba && config.drawToWindow && config.doubleBuffer &&
            config.visualId != Ulvo::Platform::GetFrameBufferConfigs()[chosen].visualId)
        {
            other = config.index;
            break;
        }
    // Stays at -1 when the driver offers no second suitable visual, and the test ends here.
    ASSERT_GE(other, 0);
    TestRenderWindow window(other);
    ASSERT_NE(0ul, window.GetWindowHandle());
    const Ulvo::Platform::NativeWindow before = window.GetWindowHandle();

    context->RegisterWindow(window);
    EXPECT_EQ(chosen, window.GetFrameBufferConfig());
    EXPECT_NE(before, window.GetWindowHandle());
    EXPECT_FALSE(Ulvo::Platform::IsNativeWindow(before));
    EXPECT_TRUE(Ulvo::Platform::IsNativeWindow(window.GetWindowHandle()));
    // Registering again keeps the window.
    const Ulvo::Platform::NativeWindow registered = window.GetWindowHandle();
    context->RegisterWindow(window);
    EXPECT_EQ(registered, window.GetWindowHandle());

    context->Activate(window);
    glViewport(0, 0, 32, 32);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Read before the swap, because the back buffer's contents are undefined after it. The green
    // clear of 0, 1, 0 reads back as 0, 255, 0.
    const auto pixel = ReadPixel();
    EXPECT_EQ(0, pixel[0]);
    EXPECT_EQ(255, pixel[1]);
    EXPECT_NO_THROW(context->SwapBuffers(window));
    context->UnregisterWindow(window);
}

TEST(ContextGLX, WindowOperationsOnWindowsWithoutNativePartFail)
{
    auto context = MakeCreatedGLContext("NoNative");
    TestRenderWindow window(AsGLX(context).GetPixelFormatIndex());
    window.Destroy();
    // Never makes a native window, so each of the three window operations has to throw its own
    // message.
    class Bare : public Ulvo::GFX::RenderWindow
    {
    public:
        Bare() : RenderWindow(Ulvo::GFX::RenderWindowDesc()) {}
    } bare;
    EXPECT_EQ(0u, ThrownText([&] { context->RegisterWindow(bare); }).find("RegisterWindow failed to set PixelFormat!"));
    EXPECT_EQ(0u, ThrownText([&] { context->Activate(bare); }).find("Failed to activate context using RenderWindow!"));
    EXPECT_EQ(0u, ThrownText([&] { context->SwapBuffers(bare); }).find("Failed to swap Buffers!"));
    auto never = MakeGLContext("Never");
    // This window is complete and uses a valid configuration, so the failure can only come from
    // the context that was never created.
    TestRenderWindow native(AsGLX(context).GetPixelFormatIndex());
    EXPECT_EQ(0u, ThrownText([&] { never->RegisterWindow(native); }).find("RegisterWindow failed to set PixelFormat!"));
}
