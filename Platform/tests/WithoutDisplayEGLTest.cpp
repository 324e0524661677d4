// The EGL layer makes working OpenGL contexts without DISPLAY and without any X server, on the
// device platform and on the surfaceless one.
#define GL_GLEXT_PROTOTYPES
#include "Platform/EGL.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Ulvo::Platform::EGLContextRequest;
using Ulvo::Platform::EGLDisplayCandidate;
using Ulvo::Platform::EGLPlatformChoice;

// A query that OpenGL refuses writes nothing, so -1 is returned for a name the context does not
// know.
GLint Integer(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Only the names are the same from run to run; the display handles are not, so lists are compared
// through this.
std::vector<std::string> Names(const std::vector<EGLDisplayCandidate>& candidates)
{
    std::vector<std::string> names;
    for (const EGLDisplayCandidate& candidate : candidates)
        names.push_back(candidate.name);
    return names;
}

// A context on each display of the choice, made current, draws into a framebuffer of its own.
void ExpectEveryDisplayDraws(EGLPlatformChoice choice)
{
    // The caller has compared the names of these candidates beforehand, so the loop is known to
    // have displays to try.
    for (const EGLDisplayCandidate& candidate : Ulvo::Platform::GetEGLDisplayCandidates(choice))
    {
        // A candidate can be listed without a display; its failure text then says why and is
        // printed here.
        ASSERT_NE(nullptr, candidate.display) << candidate.name << ": " << candidate.failure;
        std::string failure;
        // The null stands for no context to share objects with, and the default request leaves
        // version and profile to the layer.
        Ulvo::Platform::EGLContextHandle context =
            Ulvo::Platform::CreateEGLContext(candidate.display, nullptr, EGLContextRequest(), failure);
        ASSERT_NE(nullptr, context) << candidate.name << ": " << failure;
        ASSERT_TRUE(Ulvo::Platform::MakeEGLContextCurrent(candidate.display, context, failure)) << failure;
        EXPECT_EQ(context, Ulvo::Platform::GetCurrentEGLContext());
        EXPECT_NE(-1, Ulvo::Platform::GetEGLContextConfigId(candidate.display, context));

        // The context is made current without a surface, so there is no window's framebuffer to
        // draw into. A renderbuffer of 8 by 8 pixels serves as the colour target.
        GLuint framebuffer = 0, colour = 0;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 8, 8);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        // Chosen to survive 8-bit storage without rounding: 0.2 * 255 is exactly 51, so the pixel
        // read back must be 255, 0, 51, 255.
        glClearColor(1.0f, 0.0f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::array<GLubyte, 4> pixel{};
        // Any position within the 8 by 8 pixels would do after a clear. One RGBA pixel is four
        // bytes, the size of the array.
        glReadPixels(3, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        EXPECT_EQ((std::array<GLubyte, 4>{255, 0, 51, 255}), pixel) << candidate.name;
        // The objects are deleted while their context is still current, as these calls act on the
        // current one.
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &colour);

        // EGL itself keeps a destroyed context alive for as long as it is current, so the layer
        // must also release it. The check after this holds it to that, and the next display starts
        // with nothing current.
        Ulvo::Platform::DestroyEGLContext(candidate.display, context);
        EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentEGLContext());
    }
}
} // namespace

TEST(EGLChoice, TheProcessMakesItsContextsThroughGLXUntilItAsksForEGL)
{
    // The choice belongs to the whole process, so this holds only if nothing asked for EGL earlier
    // in the same run. The test does not undo its own choice.
    EXPECT_FALSE(Ulvo::Platform::GetEGLContextChoice());
    Ulvo::Platform::MakeContextsThroughEGL(EGLPlatformChoice::Surfaceless);
    EXPECT_EQ(EGLPlatformChoice::Surfaceless, Ulvo::Platform::GetEGLContextChoice());
}

TEST(EGLWithoutDisplay, EachChoiceTriesItsDisplaysInOrderAndEachDraws)
{
    // A precondition on how the test is run: with DISPLAY set, the rest would prove nothing about
    // working without it.
    ASSERT_EQ(nullptr, std::getenv("DISPLAY"));
    EXPECT_FALSE(Ulvo::Platform::HasDisplay());
    const std::vector<std::string> device = Names(Ulvo::Platform::GetEGLDisplayCandidates(EGLPlatformChoice::Device));
    // Mesa lists one device here, its software renderer.
    EXPECT_EQ((std::vector<std::string>{"device platform, device 0 (software)"}), device);
    EXPECT_EQ((std::vector<std::string>{"surfaceless platform"}),
              Names(Ulvo::Platform::GetEGLDisplayCandidates(EGLPlatformChoice::Surfaceless)));
    // Auto is the two other lists joined, the device platform first, so the surfaceless one is
    // what remains when no device works.
    EXPECT_EQ((std::vector<std::string>{"device platform, device 0 (software)", "surfaceless platform"}),
              Names(Ulvo::Platform::GetEGLDisplayCandidates(EGLPlatformChoice::Auto)));
    for (const EGLDisplayCandidate& candidate : Ulvo::Platform::GetEGLDisplayCandidates(EGLPlatformChoice::Auto))
        EXPECT_TRUE(Ulvo::Platform::IsSoftwareEGLDisplay(candidate.display)) << candidate.name;
    ExpectEveryDisplayDraws(EGLPlatformChoice::Auto);
}

TEST(EGLWithoutDisplay, ARequestGivesItsProfileAndFlagsOrIsRefusedWithTheEGLError)
{
    // Copied, not held by reference: the list is a temporary and is gone at the end of this
    // statement.
    const EGLDisplayCandidate surfaceless =
        Ulvo::Platform::GetEGLDisplayCandidates(EGLPlatformChoice::Surfaceless).front();
    std::string failure;
    EGLContextRequest request;
    request.majorVersion = 3;
    request.minorVersion = 3;
    // The checks below show the meaning: mask 1 yields the core profile and flag 1 a debug
    // context. The request's flag is not OpenGL's own bit, as GL_CONTEXT_FLAG_DEBUG_BIT is 2, so
    // the two must not be mixed up.
    request.profileMask = 1;
    request.flags = 1;
    Ulvo::Platform::EGLContextHandle core = Ulvo::Platform::CreateEGLContext(surfaceless.display, nullptr, request, failure);
    ASSERT_NE(nullptr, core) << failure;
    ASSERT_TRUE(Ulvo::Platform::MakeEGLContextCurrent(surfaceless.display, core, failure));
    EXPECT_EQ(GL_CONTEXT_CORE_PROFILE_BIT, Integer(GL_CONTEXT_PROFILE_MASK));
    EXPECT_TRUE(Integer(GL_CONTEXT_FLAGS) & GL_CONTEXT_FLAG_DEBUG_BIT);

    // A context that shares with it sees its objects.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the texture exists from its first binding on. Without
    // this line glIsTexture would be false in the sharing context as well.
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only the objects are shared. The profile comes from this context's own request, and the
    // default one gives the compatibility profile although its partner is a core context.
    Ulvo::Platform::EGLContextHandle sharing =
        Ulvo::Platform::CreateEGLContext(surfaceless.display, core, EGLContextRequest(), failure);
    ASSERT_NE(nullptr, sharing) << failure;
    ASSERT_TRUE(Ulvo::Platform::MakeEGLContextCurrent(surfaceless.display, sharing, failure));
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, Integer(GL_CONTEXT_PROFILE_MASK));

    // No OpenGL 9.9 exists, so creation must fail. The failure text is then the bare name of the
    // EGL error, with nothing added.
    request.majorVersion = 9;
    request.minorVersion = 9;
    EXPECT_EQ(nullptr, Ulvo::Platform::CreateEGLContext(surfaceless.display, nullptr, request, failure));
    EXPECT_EQ("EGL_BAD_MATCH", failure);

    Ulvo::Platform::DestroyEGLContext(surfaceless.display, sharing);
    Ulvo::Platform::DestroyEGLContext(surfaceless.display, core);
}

TEST(EGLWithoutDisplay, WhatWasCurrentIsMadeCurrentAgain)
{
    const EGLDisplayCandidate display = Ulvo::Platform::GetEGLDisplayCandidates(EGLPlatformChoice::Device).front();
    std::string failure;
    Ulvo::Platform::EGLContextHandle first =
        Ulvo::Platform::CreateEGLContext(display.display, nullptr, EGLContextRequest(), failure);
    Ulvo::Platform::EGLContextHandle second =
        Ulvo::Platform::CreateEGLContext(display.display, nullptr, EGLContextRequest(), failure);
    ASSERT_TRUE(first && second) << failure;

    // Taken while nothing is current, which relies on earlier tests having destroyed their
    // contexts. Going back to it later must release the current context.
    const Ulvo::Platform::CurrentGL none = Ulvo::Platform::GetCurrentGL();
    ASSERT_TRUE(Ulvo::Platform::MakeEGLContextCurrent(display.display, first, failure));
    const Ulvo::Platform::CurrentGL firstCurrent = Ulvo::Platform::GetCurrentGL();
    EXPECT_EQ(first, firstCurrent.eglContext);
    // The snapshot has a place for either kind of context; the GLX one stays null while an EGL
    // context is current.
    EXPECT_EQ(nullptr, firstCurrent.glxContext);
    // Another context takes over first, so that going back to the snapshot is a real change.
    ASSERT_TRUE(Ulvo::Platform::MakeEGLContextCurrent(display.display, second, failure));
    Ulvo::Platform::MakeCurrentAgain(firstCurrent);
    EXPECT_EQ(first, Ulvo::Platform::GetCurrentEGLContext());
    Ulvo::Platform::MakeCurrentAgain(none);
    EXPECT_EQ(nullptr, Ulvo::Platform::GetCurrentEGLContext());

    // Neither context is current any more and they share nothing, so the order of these two calls
    // does not matter.
    Ulvo::Platform::DestroyEGLContext(display.display, second);
    Ulvo::Platform::DestroyEGLContext(display.display, first);
}
