// Contexts made through EGL on the real driver, without DISPLAY and without any X server, on the
// device platform and on the surfaceless one: their options, sharing and refusals, and the
// framebuffer windows they draw into, painted by the real window handlers.
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "GLRenderDevice/tests/WindowHandlerTestSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/FramebufferRenderWindow.h"
#include "GLRenderDevice/Device/ContextEGL.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/WindowFramebuffer.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerBase.h"
#include "Platform/EGL.h"
#include "support/ErrorText.h"
#include "support/HeadlessCore.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>
#include <vector>

using namespace UlvoTest;
using Ulvo::GFX::FramebufferRenderWindow;
using Ulvo::OpenGL::ContextDescription;
using Ulvo::OpenGL::ContextEGL;
using Ulvo::Platform::EGLPlatformChoice;

namespace
{
// Takes any standard exception, since the refusals tested here come from different layers and only
// their text is compared.
std::string ThrownText(const std::function<void()>& action)
{
    return ErrorText<std::exception>(action);
}

// The cast to a reference throws std::bad_cast when the factory made another kind of context, so
// the test fails there instead of going on with a null pointer.
ContextEGL& AsEGL(const Ulvo::GFX::BaseContextPtr& context)
{
    return dynamic_cast<ContextEGL&>(*context);
}

// Reads a state value of the current context. OpenGL leaves the variable alone when it refuses a
// name, so a refused query gives -1, which differs from a real 0.
GLint Integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// GoogleTest puts this behind each test's name and takes only letters, digits and underscores
// there.
std::string PlatformName(const ::testing::TestParamInfo<EGLPlatformChoice>& info)
{
    return info.param == EGLPlatformChoice::Device ? "DevicePlatform" : "SurfacelessPlatform";
}

// The names of the displays the choice tries, in order.
std::vector<std::string> CandidateNames(EGLPlatformChoice choice)
{
    std::vector<std::string> names;
    for (const Ulvo::Platform::EGLDisplayCandidate& candidate : Ulvo::Platform::GetEGLDisplayCandidates(choice))
        names.push_back(candidate.name);
    return names;
}

// Widens the name character by character, which is right for plain ASCII names only. Fields other
// than the name and the size keep their defaults.
Ulvo::GFX::RenderWindowDesc Desc(const std::string& name, int width, int height)
{
    Ulvo::GFX::RenderWindowDesc desc;
    desc.Name = std::wstring(name.begin(), name.end());
    desc.Size = {{width, height}};
    return desc;
}

// Every pixel of a picture of that size in one colour.
std::vector<std::uint8_t> Filled(int width, int height, const Pixel& colour)
{
    // Three bytes for each pixel and no padding between rows, the layout of the window pictures it
    // is compared with: 12 x 20 pixels give 720 bytes.
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2])});
    return rgb;
}

// The process makes its contexts through EGL on the suite's platform.
class ContextEGLTest : public ::testing::TestWithParam<EGLPlatformChoice>
{
protected:
    // The choice holds for the whole process. GoogleTest builds a new fixture for each test, so it
    // is set again even after a test has switched to another platform.
    ContextEGLTest() { Ulvo::Platform::MakeContextsThroughEGL(GetParam()); }
};

TEST_P(ContextEGLTest, TheFactoryMakesTheContextOnThePlatformWithoutAnyDisplay)
{
    // With a display in the environment the rest would prove nothing about running without one, so
    // the test stops here.
    ASSERT_EQ(nullptr, std::getenv("DISPLAY"));
    EXPECT_FALSE(Ulvo::Platform::HasDisplay());
    auto context = MakeCreatedGLContext("Main");
    const ContextEGL& egl = AsEGL(context);
    // The candidates are tried in order, and the first one is expected to succeed, so its name is
    // the one reported.
    EXPECT_EQ(CandidateNames(GetParam()).front(), egl.GetPlatformName());
    EXPECT_TRUE(egl.IsCurrent());
    EXPECT_EQ(egl.GetEGLContext(), Ulvo::Platform::GetCurrentEGLContext());

    // GLEW reports the missing GLX display, after it has loaded every entry point.
    EXPECT_EQ(static_cast<GLenum>(GLEW_ERROR_NO_GLX_DISPLAY), glewInit());
    // The entry points are compared as plain pointers: they must be loaded even though glewInit
    // returned an error, or the first call through them would crash.
    EXPECT_NE(nullptr, reinterpret_cast<void*>(glCreateFramebuffers));
    EXPECT_NE(nullptr, reinterpret_cast<void*>(glGetTextureImage));
    EXPECT_NE(nullptr, reinterpret_cast<void*>(glDebugMessageCallbackARB));

    // The default state of every context of the library, and the compatibility profile.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // OpenGL itself starts with the depth test off, GL_LESS and a black clear colour, so these
    // values show that the library has set up the context.
    EXPECT_EQ(GL_LEQUAL, Integer(GL_DEPTH_FUNC));
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(0.176f, clear[0]);
    EXPECT_EQ(GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, Integer(GL_CONTEXT_PROFILE_MASK));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    const auto rows = context->GetDescription();
    // The number of rows is pinned, so a row added to the description needs a change here as well.
    ASSERT_EQ(22u, rows.size());
    EXPECT_EQ(L"Ulvo::OpenGL::Context", Row(rows, L"Class Name"));
    EXPECT_EQ(std::to_wstring(Integer(GL_MAJOR_VERSION)) + L"." + std::to_wstring(Integer(GL_MINOR_VERSION)),
              Row(rows, L"OpenGL Version"));
    EXPECT_EQ(L"WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB", Row(rows, L"Context Mask"));
    EXPECT_EQ(L"32", Row(rows, L"Color Bits"));
    EXPECT_EQ(L"24", Row(rows, L"Depth Bits"));
    EXPECT_EQ(L"8", Row(rows, L"Stencil Bits"));
    // The config is asked from EGL by the context's own handle, so the row must name the config
    // the context was really made with and not just one that fits.
    EXPECT_EQ(std::to_wstring(Ulvo::Platform::GetEGLContextConfigId(egl.GetEGLDisplay(), egl.GetEGLContext())),
              Row(rows, L"PixelFormatIndex"));
    // Mesa here renders in software on both platforms.
    EXPECT_EQ(L"True", Row(rows, L"Software Rendering"));
    EXPECT_EQ(L"False", Row(rows, L"Hardware Accelerated"));
    EXPECT_EQ(Ulvo::StringToWString(egl.GetPlatformName()), Row(rows, L"EGL Platform"));
}

TEST_P(ContextEGLTest, VersionProfileAndFlagsComeFromTheOptionsAsThroughGLX)
{
    // Shows which version the driver gives for the default options. That version is the
    // expectation for the first case and for the stored description in all of them.
    auto reference = MakeCreatedGLContext("Reference");
    const int firstMajor = Integer(GL_MAJOR_VERSION);
    const int firstMinor = Integer(GL_MINOR_VERSION);
    // The attribute lists use the same pairs as the options: 0x9126 with 1 for core and 2 for
    // compatibility, 0x2094 with 1 for debug and 2 for forward compatible. The last four columns
    // are what the driver must report.
    const struct
    {
        const char* what;
        ContextDescription options;
        int major, minor, profile, flags;
    } cases[] = {
        {"the defaults", ContextDescription(), firstMajor, firstMinor, GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0},
        {"a core profile", Options(3, 3, {0x9126, 1}), 3, 3, GL_CONTEXT_CORE_PROFILE_BIT, 0},
        {"a compatibility profile", Options(3, 2, {0x9126, 2}), 3, 2, GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0},
        {"a debug context", Options(4, 5, {0x2094, 1}), 4, 5, GL_CONTEXT_COMPATIBILITY_PROFILE_BIT,
         GL_CONTEXT_FLAG_DEBUG_BIT},
        {"a forward-compatible core profile", Options(4, 1, {0x2094, 2, 0x9126, 1}), 4, 1,
         GL_CONTEXT_CORE_PROFILE_BIT, GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT},
    };
    for (const auto& c : cases)
    {
        auto context = MakeCreatedGLContext(c.what, &c.options);
        // The driver may give a later version that is compatible with the one asked for.
        EXPECT_GE(Integer(GL_MAJOR_VERSION) * 10 + Integer(GL_MINOR_VERSION), c.major * 10 + c.minor) << c.what;
        // The profile has to match exactly, although the version may be later: a core request must
        // not end in a compatibility context.
        EXPECT_EQ(c.profile, Integer(GL_CONTEXT_PROFILE_MASK)) << c.what;
        // Masks out the other context flags, so that only the two that the options can ask for are
        // compared.
        EXPECT_EQ(c.flags, Integer(GL_CONTEXT_FLAGS) & (GL_CONTEXT_FLAG_DEBUG_BIT | GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT))
            << c.what;
        // A core profile has a vertex array bound for attribute-less draws.
        EXPECT_EQ(c.profile == GL_CONTEXT_CORE_PROFILE_BIT, Integer(GL_VERTEX_ARRAY_BINDING) != 0) << c.what;
        // The stored description keeps the attributes and the version of the first context.
        const ContextDescription& stored = AsEGL(context).GetContextDescription();
        EXPECT_EQ(c.options.m_vAttributes, stored.m_vAttributes) << c.what;
        EXPECT_EQ(firstMajor, stored.m_iMajorVersion) << c.what;
        EXPECT_EQ(firstMinor, stored.m_iMinorVersion) << c.what;
    }
}

TEST_P(ContextEGLTest, ADebugContextReportsProvokedErrorsThroughTheDebugLog)
{
    // Only the first context has the debug bit. The second sets the forward-compatible bit alone,
    // which shows that the callback depends on the debug bit and not on a flag pair being there.
    const std::string text = DebugTextOfAProvokedError(Options(-1, -1, {0x2094, 1}));
    // Position 0 means that the text starts with the callback's prefix, so nothing was logged
    // before it.
    EXPECT_EQ(0u, text.find("Debug Callback: OpenGL Error ")) << text;
    const std::string plain = DebugTextOfAProvokedError(Options(-1, -1, {0x2094, 2}));
    EXPECT_EQ(std::string::npos, plain.find("Debug Callback: ")) << plain;
}

// Each step depends on which context is current. A newly created context is current straight away,
// so the glIs queries after it are answered by the new context.
TEST_P(ContextEGLTest, ContextsShareObjectsAsTheirGroupsSayAndNamesAreDeletedWhereTheyLive)
{
    auto first = MakeCreatedGLContext("First");
    Ulvo::OpenGL::OwnedTexture texture = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D);
    ASSERT_TRUE(glIsTexture(texture));

    // Sharing with the first context makes its texture visible here. "Alone" names no partner, so
    // the same texture name is unknown there.
    auto second = MakeCreatedGLContext("Second", nullptr, first.get());
    EXPECT_EQ(AsEGL(first).GetPlatformName(), AsEGL(second).GetPlatformName());
    EXPECT_TRUE(AsEGL(second).IsCurrent());
    EXPECT_TRUE(glIsTexture(texture));
    auto alone = MakeCreatedGLContext("Alone");
    EXPECT_FALSE(glIsTexture(texture));

    // A name is deleted in its own context, and the caller's context stays current.
    Ulvo::OpenGL::OwnedFrameBuffer framebuffer;
    // Framebuffer objects are never shared between contexts, so this one can be deleted only where
    // it was made. It is created in "First" and released while "Alone" is current.
    first->Activate();
    GLuint name = 0;
    // glCreateFramebuffers makes a complete object at once, without a bind. That is why
    // glIsFramebuffer returning false later shows a deletion and not a name that was never bound.
    glCreateFramebuffers(1, &name);
    framebuffer.Reset(name);
    alone->Activate();
    framebuffer.Reset();
    EXPECT_TRUE(AsEGL(alone).IsCurrent());
    first->Activate();
    EXPECT_FALSE(glIsFramebuffer(name));
    // With nothing current, the deleting context is let go again.
    texture = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D);
    // MakeGLContext gives the object without creating its EGL context, so activating it leaves the
    // thread with nothing current.
    auto never = MakeGLContext("Never");
    never->Activate();
    EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentEGLContext());
    texture.Reset();
    EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentEGLContext());

    // A partner without an EGL context cannot be shared with. Creation fails with the partner's
    // name in the message, and the new context is left without a handle.
    auto sharing = MakeGLContext("Sharing", never.get());
    EXPECT_EQ("Failed to share context.\n EGL Error: the context \"Never\" was not made through EGL.",
              ThrownText([&] { sharing->Create(nullptr); }));
    EXPECT_EQ(nullptr, AsEGL(sharing).GetEGLContext());
}

// When no display of the choice can make the context, the message names each one and why; a
// context made before keeps working. An attribute without an EGL counterpart is refused first.
TEST_P(ContextEGLTest, AContextThatNoPlatformCanMakeIsRefusedNamingEachPlatformTried)
{
    // Runs once with the suite's platform and once with the automatic choice, so the message is
    // checked with one line and with several.
    for (const EGLPlatformChoice choice : {GetParam(), EGLPlatformChoice::Auto})
    {
        Ulvo::Platform::MakeContextsThroughEGL(choice);
        // Created with the default options first, so that the failing Create below meets an object
        // that already has a working context.
        auto context = MakeCreatedGLContext("TooNew");
        const auto tooNew = Options(9, 9, {0x9126, 1});
        std::string expected = "No EGL platform could make the OpenGL context \"TooNew\":";
        // One line for each display in the order tried, so the expected text follows the candidate
        // list and its length.
        for (const std::string& name : CandidateNames(choice))
            expected += "\n  " + name + ": OpenGL 9.9 core profile cannot be made (EGL_BAD_MATCH)";
        EXPECT_EQ(expected, ThrownText([&] { context->Create(&tooNew); }));
        // The refused Create must not have dropped the earlier context: it can still be made
        // current and still has the compatibility profile of the defaults.
        context->Activate();
        EXPECT_TRUE(AsEGL(context).IsCurrent());
        EXPECT_EQ(GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, Integer(GL_CONTEXT_PROFILE_MASK));
    }
    EXPECT_EQ(2u, CandidateNames(EGLPlatformChoice::Auto).size());

    auto context = MakeGLContext("Robust");
    const auto robust = Options(-1, -1, {0x8256, 0x8252});
    EXPECT_EQ("The OpenGL context \"Robust\" asks for the attribute 0x8256, which EGL has no counterpart of.",
              ThrownText([&] { context->Create(&robust); }));
    // The refusal comes before anything is made, so there is no handle, and the message names the
    // attribute instead of any platform.
    EXPECT_EQ(nullptr, AsEGL(context).GetEGLContext());
}

// The framebuffer a window gets from a context has the window's size and the formats of the
// context's options, as its pixel format would give a native window.
TEST_P(ContextEGLTest, AFramebufferWindowGetsTheFormatsOfTheContextsOptions)
{
    // The first three columns are the bits asked for, the other four what the attachments must
    // have. 32 colour bits give 8 red and 8 alpha, 24 give no alpha, and 16 give 5 red and no
    // alpha. A depth of 0 means no depth attachment, while -1 gives 24 bits.
    const struct
    {
        int colourBits, depthBits, stencilBits;
        GLint red, alpha, depth, stencil;
    } cases[] = {
        {32, 24, 8, 8, 8, 24, 8},
        {24, 24, 0, 8, 0, 24, 0},
        {16, 16, 0, 5, 0, 16, 0},
        {32, 32, 8, 8, 8, 32, 8},
        {32, 32, 0, 8, 8, 32, 0},
        {32, 0, 8, 8, 8, 0, 8},
        {32, 0, 0, 8, 8, 0, 0},
        {32, -1, 0, 8, 8, 24, 0},
    };
    for (const auto& c : cases)
    {
        const std::string what = std::to_string(c.colourBits) + "/" + std::to_string(c.depthBits) + "/" +
                                 std::to_string(c.stencilBits);
        ContextDescription options;
        options.m_iFrameBufferBits = c.colourBits;
        options.m_iDepthBufferBits = c.depthBits;
        options.m_iStencilBufferBits = c.stencilBits;
        auto context = MakeCreatedGLContext("Formats", &options);
        // The description says 24 x 8 but the second argument says 12 x 20. The picture below must
        // be 12 x 20, so the second argument is the one that counts.
        FramebufferRenderWindow window(Desc("Window", 24, 8), {{12, 20}});
        context->RegisterWindow(window);
        context->Activate(window);
        const GLuint framebuffer = Ulvo::OpenGL::WindowFramebuffer::FramebufferOf(window);
        // Name 0 is the default framebuffer, so the window must have one of its own before the
        // binding is compared.
        ASSERT_NE(0u, framebuffer) << what;
        EXPECT_EQ(static_cast<GLint>(framebuffer), Integer(GL_DRAW_FRAMEBUFFER_BINDING)) << what;
        EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER)) << what;
        // Asks for the kind of attachment first, because asking for the size of a missing one is
        // an OpenGL error and would fail the glGetError check below. A missing attachment counts
        // as 0 bits.
        const auto size = [&](GLenum attachment, GLenum property) {
            GLint type = GL_NONE;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                  &type);
            GLint value = 0;
            if (type != GL_NONE)
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, property, &value);
            return value;
        };
        EXPECT_EQ(c.red, size(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE)) << what;
        EXPECT_EQ(c.alpha, size(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE)) << what;
        EXPECT_EQ(c.depth, size(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE)) << what;
        EXPECT_EQ(c.stencil, size(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE)) << what;
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << what;

        // Cleared through the context, the whole window of the given size reads back (in a colour
        // that 16 bits hold exactly).
        glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const Ulvo::GFX::RenderWindowPicture picture = window.ReadPicture();
        EXPECT_EQ(12, picture.m_iWidth) << what;
        EXPECT_EQ(20, picture.m_iHeight) << what;
        EXPECT_TRUE(Filled(12, 20, {255, 0, 255}) == picture.m_Rgb) << what;
    }
}

TEST_P(ContextEGLTest, WindowsThatCannotBeDrawnAreRefusedWithTheirReasons)
{
    auto context = MakeCreatedGLContext("Main");
    // A side is bounded by the lowest of three limits of the driver. They are read from the
    // current context, so the expected message is right on any driver.
    const GLint largest =
        std::min({Integer(GL_MAX_TEXTURE_SIZE), Integer(GL_MAX_FRAMEBUFFER_WIDTH), Integer(GL_MAX_FRAMEBUFFER_HEIGHT)});
    // A zero side, a negative side and a side one pixel above the limit, which are the nearest
    // sizes outside the allowed range and one further below it.
    for (const auto& size : {Ulvo::VectorT<int, 2>{{0, 5}}, Ulvo::VectorT<int, 2>{{-3, 5}},
                             Ulvo::VectorT<int, 2>{{largest + 1, 1}}})
    {
        FramebufferRenderWindow window(Desc("Odd", 8, 8), size);
        EXPECT_EQ("The render window \"Odd\" cannot be drawn at " + std::to_string(size[0]) + " x " +
                      std::to_string(size[1]) + " pixels: each side takes from 1 to " + std::to_string(largest) +
                      " pixels, and the picture at most 715827882 pixels.",
                  ThrownText([&] { context->RegisterWindow(window); }));
        // A refused window is left without a target, as if it had never been registered.
        EXPECT_EQ(nullptr, window.GetTarget());
    }
    FramebufferRenderWindow unregistered(Desc("Unregistered", 8, 8));
    EXPECT_EQ("The render window \"Unregistered\" has no framebuffer: no context drew into it.",
              ThrownText([&] { unregistered.ReadPicture(); }));

    // Derives from the plain render window and so has no framebuffer to draw into. Registering and
    // activating refuse it separately, each with its own message.
    class NativeWindow : public Ulvo::GFX::RenderWindow
    {
    public:
        NativeWindow() : RenderWindow(Desc("Native", 8, 8)) {}
    } native;
    EXPECT_EQ("RegisterWindow failed to set PixelFormat! EGL Error: a context made through EGL draws only into "
              "framebuffer windows, and \"Native\" is a native window.",
              ThrownText([&] { context->RegisterWindow(native); }));
    EXPECT_EQ("Failed to activate context using RenderWindow! EGL Error: \"Native\" is no framebuffer window.",
              ThrownText([&] { context->Activate(native); }));

    // A window drawn by another context gets a framebuffer of that context.
    FramebufferRenderWindow shared(Desc("Shared", 4, 4));
    context->RegisterWindow(shared);
    auto second = MakeCreatedGLContext("Second");
    // The window was registered with the first context only. Activating it through the second,
    // which shares nothing with the first, has to replace its framebuffer, and the serial tells
    // which context owns the present one.
    second->Activate(shared);
    EXPECT_EQ(dynamic_cast<const Ulvo::OpenGL::Context&>(*second).GetSerial(),
              dynamic_cast<const Ulvo::OpenGL::WindowFramebuffer&>(*shared.GetTarget()).GetContextSerial());
    EXPECT_EQ(static_cast<GLint>(Ulvo::OpenGL::WindowFramebuffer::FramebufferOf(shared)),
              Integer(GL_DRAW_FRAMEBUFFER_BINDING));

    // A picture outlives no context: the context that drew it gone, reading says so.
    FramebufferRenderWindow window(Desc("Kept", 4, 4));
    {
        // The context lives only inside this block. Afterwards the window still has its target,
        // but the pixels went with the context, so the message differs from that of a window
        // nobody drew into.
        auto other = MakeCreatedGLContext("Other");
        other->RegisterWindow(window);
    }
    EXPECT_EQ("The picture of the render window \"Kept\" is gone with the context that drew it.",
              ThrownText([&] { window.ReadPicture(); }));
}

// Runs every test of the suite once on each platform, with the platform's name in the test name.
INSTANTIATE_TEST_SUITE_P(Platforms, ContextEGLTest,
                         ::testing::Values(EGLPlatformChoice::Device, EGLPlatformChoice::Surfaceless), PlatformName);

// A configuration read as the command reads it: its device and context bound by module name, its
// windows framebuffers made by the render-window manager's creator, painted by their handlers.
class FramebufferWindowEGLTest : public ::testing::TestWithParam<EGLPlatformChoice>
{
protected:
    // The host takes the platform here, before any configuration is loaded, since loading one
    // makes the context and the windows.
    FramebufferWindowEGLTest() : m_Host(GetParam()) {}

    // The name and the handler go into the XML as they are, so they must not contain quotes,
    // ampersands or angle brackets. Device 0 and the names "GLDevice" and "MainContext" have to
    // agree with what Load declares.
    static std::string Window(int id, const std::string& name, const std::string& handler, int width, int height)
    {
        return "<RenderWindow><ID value=\"" + std::to_string(id) + "\" /><RenderWindowDescription><AllowEmbedding value=\"0\" /><Size><x value=\"" +
               std::to_string(width) + "\" /><y value=\"" + std::to_string(height) +
               "\" /></Size><Position><x value=\"0\" /><y value=\"0\" /></Position><Name value=\"" + name +
               "\" /><IsFullScreen value=\"0\" /><Bpp value=\"32\" /></RenderWindowDescription><DeviceID value=\"0\" />"
               "<WindowHandler value=\"" +
               handler + "\" />" + Settings("GLDevice", "MainContext") + "</RenderWindow>";
    }

    // A device "GLDevice", a context "MainContext" with the default options, and the windows.
    void Load(const std::string& windows)
    {
        // Every option is written out, because reading a description refuses an element that is
        // missing. "MinoVersion" is the spelling the reader looks for.
        const std::string xml =
            "<root><Configuration><RenderDevice><ID value=\"0\" /><ModuleName value=\"GLRenderDevice\" />"
            "<ResourceName value=\"GLDevice\" /><Settings><InternalMap /></Settings></RenderDevice><BaseContext>"
            "<ID value=\"0\" /><ClassName value=\"Ulvo::OpenGL::Context\" /><ResourceName value=\"MainContext\" />"
            "<ModuleName value=\"GLRenderDevice\" /><ContextOptions><MajorVersion value=\"-1\" /><MinoVersion "
            "value=\"-1\" /><IsDoubleBuffered value=\"1\" /><FrameBufferBits value=\"32\" /><DepthBufferBits "
            "value=\"24\" /><StencilBufferBits value=\"8\" /><IsHardwareAccelerated value=\"1\" /><IsStereo "
            "value=\"0\" /><ContextAttributes /></ContextOptions></BaseContext>" +
            windows + "</Configuration></root>";
        TiXmlDocument document;
        document.Parse(xml.c_str());
        m_Host.Configuration().Load(document);
    }

    // The handler's filter in a new graph, fed by the source.
    void Feed(Ulvo::GFX::RenderWindow& window, const std::shared_ptr<Ulvo::DiveDedav::Filter>& source)
    {
        auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(m_Host.m_Core);
        // Replaces the graph of an earlier call. The new one needs its global scope before filters
        // can be added to it.
        m_Host.m_pBlueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(&registry, nullptr);
        m_Host.m_pBlueprint->CreateGlobalScope();
        // The source's ports must exist before Connect, which joins port 0 of the source to port 0
        // of the handler's filter.
        source->CreatePorts();
        m_Host.m_pBlueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), source);
        const std::shared_ptr<Ulvo::DiveDedav::Filter> shown = window.GetWindowHandler()->GetFilter();
        m_Host.m_pBlueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), shown);
        // A failed ASSERT leaves only this helper. The calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(m_Host.m_pBlueprint->Connect(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>(source.get(), 0),
                                                 Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>(shown.get(), 0)));
    }

    void Run()
    {
        // The graph is validated before it is executed, and a graph that does not validate is not
        // run at all.
        ASSERT_TRUE(m_Host.m_pBlueprint->Validate(nullptr));
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_Host.m_pBlueprint);
    }

    UlvoTest::HeadlessCore m_Host;
};

// The quadrant texture drawn over a window with nearest sampling, rows from the top: blue
// lower left, green lower right, yellow upper left, magenta upper right.
std::vector<std::uint8_t> QuadrantsOnTheCpu(int width, int height)
{
    // Indexed by row and then column, with row 0 at the bottom, as OpenGL stores textures.
    const Pixel texels[2][2] = {{{0, 0, 255}, {0, 255, 0}}, {{255, 255, 0}, {255, 0, 255}}};
    std::vector<std::uint8_t> rgb;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
        {
            // Pictures start with the top row while OpenGL counts from the bottom, so the row is
            // turned over: at a height of 22, row 0 is y = 21.
            const int y = height - 1 - row;
            // Samples at the pixel's centre in whole numbers, so nothing depends on rounding. At a
            // width of 30, x = 14 gives 29 * 2 / 60 = 0 and x = 15 gives 31 * 2 / 60 = 1, so the
            // colour changes exactly in the middle.
            const Pixel& texel = texels[(2 * y + 1) * 2 / (2 * height)][(2 * x + 1) * 2 / (2 * width)];
            rgb.insert(rgb.end(), {std::uint8_t(texel[0]), std::uint8_t(texel[1]), std::uint8_t(texel[2])});
        }
    return rgb;
}

TEST_P(FramebufferWindowEGLTest, TheDefaultHandlerDrawsTheDeliveredTextureIntoTheWindowsFramebuffer)
{
    // The first pass leaves the size to the configuration, 30 x 22, and the second overrides it
    // with 48 x 18, which must win.
    for (const auto& size : {std::optional<Ulvo::VectorT<int, 2>>(), std::optional<Ulvo::VectorT<int, 2>>({{48, 18}})})
    {
        // Has to be set before Load, which makes the windows.
        m_Host.m_Size = size;
        Load(Window(0, "Quadrants", "Ulvo::OpenGL::WindowHandlerDefault", 30, 22));
        const int width = size ? (*size)[0] : 30;
        const int height = size ? (*size)[1] : 22;
        FramebufferRenderWindow& window = m_Host.Window("Quadrants");
        ASSERT_NE(nullptr, window.GetTarget());
        // Before a graph delivers a texture the window is red.
        window.Redraw();
        EXPECT_TRUE(Filled(width, height, HandlerRed) == window.ReadPicture().m_Rgb);

        auto source = std::make_shared<TextureSource>(m_Host.m_Core, false);
        Feed(window, source);
        // The texture must be made in the configuration's own context, the one the window is drawn
        // with. Its name is stored in the source before the run, because the run delivers it to
        // the handler.
        m_Host.Configuration().GetContexts().front()->Activate();
        source->m_Texture.m_uiID = MakeQuadrantTexture();
        Run();
        window.Redraw();
        const Ulvo::GFX::RenderWindowPicture picture = window.ReadPicture();
        EXPECT_EQ(width, picture.m_iWidth);
        EXPECT_EQ(height, picture.m_iHeight);
        EXPECT_TRUE(QuadrantsOnTheCpu(width, height) == picture.m_Rgb);
        // The test made the texture and so deletes it, after the picture has been read.
        glDeleteTextures(1, &source->m_Texture.m_uiID);
        // Lets go of the graph with this pass's filters before the next pass loads a new
        // configuration.
        m_Host.m_pBlueprint.reset();
    }
}

TEST_P(FramebufferWindowEGLTest, TheColourHandlersFilterPaintsTheWindowWhenItRuns)
{
    // Both windows belong to one context but have sizes of their own, so a mix-up of their
    // framebuffers would show in the pictures.
    Load(Window(0, "Colour", "OpenGL.WindowHandlerColor", 16, 8) + Window(1, "Other", "OpenGL.WindowHandlerColor", 4, 4));
    FramebufferRenderWindow& window = m_Host.Window("Colour");
    auto source = std::make_shared<ColorSource>(m_Host.m_Core);
    // Stored in 8 bits this becomes 0.2 * 255 = 51, 0.6 * 255 = 153 and 255, the colour expected
    // below.
    source->m_Color = {{0.2f, 0.6f, 1.0f}};
    Feed(window, source);
    Run();
    // The filter's run refreshes and redraws the window: its picture is there without a paint.
    EXPECT_TRUE(Filled(16, 8, {51, 153, 255}) == window.ReadPicture().m_Rgb);
    // Another window of the context is drawn apart.
    FramebufferRenderWindow& other = m_Host.Window("Other");
    other.Redraw();
    // No graph feeds this window, so it is painted black. The first window is read again
    // afterwards to show that the redraw did not touch its picture.
    EXPECT_TRUE(Filled(4, 4, {0, 0, 0}) == other.ReadPicture().m_Rgb);
    EXPECT_TRUE(Filled(16, 8, {51, 153, 255}) == window.ReadPicture().m_Rgb);
}

// Repeats both handler tests on each platform, since the configuration path has to work on either
// one.
INSTANTIATE_TEST_SUITE_P(Platforms, FramebufferWindowEGLTest,
                         ::testing::Values(EGLPlatformChoice::Device, EGLPlatformChoice::Surfaceless), PlatformName);
} // namespace
