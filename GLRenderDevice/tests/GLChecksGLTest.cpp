// Tests of the GL checks on the real driver: pending errors, extensions, GLSL version,
// framebuffer status and program linking.
#include "GLRenderDevice/Device/GLChecks.h"

#include "DiveDedav/LoggerInterface.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "GLRenderDevice/Device/ExceptionOpenGL.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "support/CapturedDebugOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UlvoTest;

namespace
{
// Keeps the messages in the order they arrive, so a test can check how many were logged as well as
// their text.
class RecordingLogger : public Ulvo::LoggerInterface
{
public:
    void LogError(const std::string& message) override { m_Errors.push_back(message); }
    std::vector<std::string> m_Errors;
};

// Each test gets a context of its own, created before the body runs, because the checks and the
// direct GL calls need a current one.
class GLChecksTest : public ::testing::Test
{
protected:
    GLChecksTest() : m_Context(MakeCreatedGLContext("Checks")) {}
    // One test switches the debug log off and leaves it so. Switching it on here restores it for
    // later tests even when an assertion ended the body early.
    ~GLChecksTest() override { Ulvo::OpenGL::GetDebugLog().SetEnabled(true); }

    Ulvo::GFX::BaseContextPtr m_Context;
};
} // namespace

TEST_F(GLChecksTest, GetOpenGLErrorDrainsAndReportsEveryPendingError)
{
    CapturedDebugOutput output;
    // With no error pending the check succeeds and prints nothing. This also shows that the new
    // context starts without a leftover error.
    EXPECT_TRUE(Ulvo::OpenGL::GetOpenGLError("file.cpp", "Function", 12));
    EXPECT_TRUE(output.m_vPieces.empty());

    // Mesa keeps one error flag, so the second error is dropped by the driver; every
    // error the driver does hold is reported, two lines each.
    glEnable(0xFFFF); // GL_INVALID_ENUM
    glLineWidth(-1.0f); // GL_INVALID_VALUE
    EXPECT_FALSE(Ulvo::OpenGL::GetOpenGLError("file.cpp", "Function", 12));
    const std::string text = output.Text();
    const std::string first = "OpenGL-Error: invalid enumerant\nfile.cpp(12): function: Function\n";
    const std::string second = "OpenGL-Error: invalid value\nfile.cpp(12): function: Function\n";
    EXPECT_TRUE(text == first || text == first + second) << text;
    // Succeeds only because the call before took every pending error with it.
    EXPECT_TRUE(Ulvo::OpenGL::GetOpenGLError("file.cpp", "Function", 13));

    output.Clear();
    // Switching the log off silences the text alone: the pending error still makes the check
    // return false.
    Ulvo::OpenGL::GetDebugLog().SetEnabled(false);
    glEnable(0xFFFF);
    EXPECT_FALSE(Ulvo::OpenGL::GetOpenGLError("file.cpp", "Function", 14));
    EXPECT_TRUE(output.m_vPieces.empty());
}

// Errors pending before the work are not the work's; the work's errors fail it, and a failure
// repeated in the next runs is said once, until a run succeeds again.
TEST_F(GLChecksTest, AWorkCheckFailsTheWorkThatRaisedAnErrorAndSaysSoOnceInARow)
{
    CapturedDebugOutput output;
    Ulvo::OpenGL::GLWorkCheck check("Owner");
    glEnable(0xFFFF);
    // Begin takes the error raised above and reports it under "before Owner", so Succeeded finds
    // nothing to hold against the work.
    check.Begin();
    EXPECT_NE(std::string::npos, output.Text().find("function: before Owner")) << output.Text();
    EXPECT_TRUE(check.Succeeded());

    output.Clear();
    // Only the first of the three failing runs prints, one line for the GL error and one for the
    // owner. The other two stay silent, and the Begin between them does not reset that memory.
    for (int run = 0; run < 3; ++run)
    {
        check.Begin();
        glLineWidth(-1.0f);
        EXPECT_FALSE(check.Succeeded()) << run;
        // A silent run must still take its error off the driver, or it would turn up in the next
        // check as somebody else's.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << run;
    }
    EXPECT_EQ("OpenGL-Error: invalid value\nOwner: the output is not valid\n", output.Text());

    // A run without an error ends the row of failures, so the next failure prints both lines
    // again.
    check.Begin();
    EXPECT_TRUE(check.Succeeded());
    output.Clear();
    check.Begin();
    glLineWidth(-1.0f);
    EXPECT_FALSE(check.Succeeded());
    EXPECT_EQ("OpenGL-Error: invalid value\nOwner: the output is not valid\n", output.Text());
}

TEST_F(GLChecksTest, HasExtensionWantsTheWholeName)
{
    const std::string listed = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, 0));
    EXPECT_TRUE(Ulvo::OpenGL::HasExtension(listed));
    EXPECT_FALSE(Ulvo::OpenGL::HasExtension(listed.substr(0, listed.size() / 2)));
    // The empty name needs its own case, because a plain text search finds an empty string in
    // anything.
    EXPECT_FALSE(Ulvo::OpenGL::HasExtension(""));
}

TEST_F(GLChecksTest, GLSLVersionKeepsTheMinorDigitsAsWritten)
{
    const std::string text = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
    // No version has a negative part, so a value that GetGLSLVersion failed to write would show.
    int major = -1;
    int minor = -1;
    Ulvo::OpenGL::GetGLSLVersion(major, minor);
    EXPECT_EQ(std::stoi(text), major);
    // stoi stops at the first character that is no digit. A text starting with "4.50 " gives 4
    // from the whole and 50 from the part after the point, whatever the driver appends.
    EXPECT_EQ(std::stoi(text.substr(text.find('.') + 1)), minor);
    EXPECT_GE(minor, 10); // "4.50" gives 50, not 5
}

TEST_F(GLChecksTest, FrameBufferStatusLogsTheMessageOfAnIncompleteFramebuffer)
{
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    RecordingLogger logger;
    // The framebuffer is bound but has no attachment and no default size, which makes it
    // incomplete with exactly the status whose message is expected below.
    EXPECT_FALSE(Ulvo::OpenGL::CheckFrameBufferStatus(frameBuffer, &logger));
    ASSERT_EQ(1u, logger.m_Errors.size());
    EXPECT_EQ("OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT\nAt least one image must be attached to "
              "the drawbuffer or readbuffer.\nOr OpenGL 4.3: GL_FRAMEBUFFER_DEFAULT_WIDTH and "
              "GL_FRAMEBUFFER_DEFAULT_HEIGHT must be greater than zero.\n",
              logger.m_Errors[0]);
    // A logger is optional; without one the result is the same.
    EXPECT_FALSE(Ulvo::OpenGL::CheckFrameBufferStatus(frameBuffer, nullptr));

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Storage without pixel data is enough, as completeness depends on the format and size of the
    // attached level and not on its contents.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    RecordingLogger silent;
    EXPECT_TRUE(Ulvo::OpenGL::CheckFrameBufferStatus(frameBuffer, &silent));
    EXPECT_TRUE(silent.m_Errors.empty());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &texture);
}

TEST(GLChecks, FrameBufferMessagesCoverEveryStatus)
{
    // The messages are looked up from the status value alone, so this test needs no context. The
    // missing-attachment status is left to the test above, which gets it from a real framebuffer.
    // The last row is a value without a name: it is printed in hexadecimal with capital digits,
    // and its message has no line break at the end.
    const std::pair<GLenum, const char*> cases[] = {
        {GL_FRAMEBUFFER_UNDEFINED, "OpenGL Error: GL_FRAMEBUFFER_UNDEFINED\nYou are trying to access the default "
                                   "framebuffer, but it does not exist.\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT\nYour missed to "
                                               "bind an important attachment. Either for the drawbuffer or "
                                               "readbuffer.\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER\nAn attachment "
                                                "for the draw buffer is missing.\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER\nAn attachment "
                                                "for the read buffer is missing.\n"},
        {GL_FRAMEBUFFER_UNSUPPORTED, "OpenGL Error: GL_FRAMEBUFFER_UNSUPPORTED\nThe framebuffer format you set up "
                                     "is not supported.\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE\nOne of your "
                                                "images has different multisample settings.\n"},
        {GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS, "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS\nYou bound "
                                                  "a layered target, then all targets must be layered.\n"},
        {0x8abc, "OpenGL Error: Unknown Error: 0x8ABC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, Ulvo::OpenGL::GetFrameBufferStatusMessage(c.first));
}

TEST_F(GLChecksTest, CheckProgramReportsOnlyAFailedLink)
{
    RecordingLogger logger;
    // Zero names no program; the check answers false and logs nothing, as the empty logger below
    // confirms.
    EXPECT_FALSE(Ulvo::OpenGL::CheckProgram(0, &logger));
    // Never linked: no status, no log.
    const GLuint unlinked = glCreateProgram();
    EXPECT_FALSE(Ulvo::OpenGL::CheckProgram(unlinked, &logger));
    EXPECT_TRUE(logger.m_Errors.empty());

    // A fragment shader without main fails to link.
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    // The shader compiles, since a missing main is found only when the program is linked. That
    // makes the link, not the compilation, the step that fails.
    const char* source = "#version 330\nout vec4 color;\nvoid helper() { color = vec4(1.0); }\n";
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    const GLuint broken = glCreateProgram();
    glAttachShader(broken, shader);
    glLinkProgram(broken);
    EXPECT_FALSE(Ulvo::OpenGL::CheckProgram(broken, &logger));
    // The logger was still empty before this call, so the single message belongs to the failed
    // link. Its wording is the driver's, which is why only its presence is checked.
    ASSERT_EQ(1u, logger.m_Errors.size());
    EXPECT_FALSE(logger.m_Errors[0].empty());

    CapturedDebugOutput output;
    // Without a logger the link log goes to the debug output, closed by a line break as a piece of
    // its own.
    EXPECT_FALSE(Ulvo::OpenGL::CheckProgram(broken, nullptr));
    ASSERT_FALSE(output.m_vPieces.empty());
    EXPECT_EQ(L"\n", output.m_vPieces.back());

    const GLuint good = glCreateShader(GL_FRAGMENT_SHADER);
    const char* goodSource = "#version 330\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    glShaderSource(good, 1, &goodSource, nullptr);
    glCompileShader(good);
    const GLuint linked = glCreateProgram();
    glAttachShader(linked, good);
    // A fragment shader alone is enough here, because linking does not demand a vertex shader.
    glLinkProgram(linked);
    RecordingLogger quiet;
    EXPECT_TRUE(Ulvo::OpenGL::CheckProgram(linked, &quiet));
    EXPECT_TRUE(quiet.m_Errors.empty());
    // The programs go before the shaders: a shader deleted while still attached is only marked and
    // stays until its program lets go of it.
    for (GLuint program : {unlinked, broken, linked})
        glDeleteProgram(program);
    glDeleteShader(shader);
    glDeleteShader(good);
}

TEST(GLChecks, ExceptionOpenGLIsARendererExceptionWithItsMessage)
{
    const Ulvo::OpenGL::ExceptionOpenGL original("GL broke");
    // Copying and assigning must both carry the message along, since a thrown exception may be
    // copied on its way to the handler.
    Ulvo::OpenGL::ExceptionOpenGL copy(original);
    EXPECT_STREQ("GL broke", copy.what());
    copy = Ulvo::OpenGL::ExceptionOpenGL("other");
    EXPECT_STREQ("other", copy.what());
    // The derived type is caught as its base, so handlers written for ExceptionRenderer receive GL
    // failures too.
    EXPECT_THROW(throw Ulvo::OpenGL::ExceptionOpenGL("x"), Ulvo::ExceptionRenderer);
}
