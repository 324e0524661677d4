// Tests of the shader compiler on the real driver: reports, locations, includes, ownership.
#include "GLRenderDevice/Shaders/ShaderCompiler.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/LoggerInterface.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"
#include "support/CapturedDebugOutput.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Ulvo::OpenGL::ShaderCompiler;

using UlvoTest::CapturedDebugOutput;

namespace
{
// Keeps the messages in the order they arrive, so a test can check both how many reports were made
// and what they say.
class RecordingLogger : public Ulvo::LoggerInterface
{
public:
    void LogError(const std::string& message) override { m_vErrors.push_back(message); }
    std::vector<std::string> m_vErrors;
};

const char* const GoodFragment = "#version 330\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
// The undeclared name sits on the third line, counted from 1, which is the line number the memory
// tests look for in the report.
const char* const BadFragment = "#version 330\nout vec4 color;\nvoid main() { color = missing; }\n";

// A fragment shader whose error sits on line 4 (counted from 1) of its included library.
struct IncludedErrorFiles
{
    IncludedErrorFiles()
    {
        main = files.Write("main.frag", "#version 330\n"
                                        "#include \"lib.glsl\"\n"
                                        "out vec4 color;\n"
                                        "void main() { color = shade(); }\n");
        // The leading comment line counts too: comment 1, signature 2, brace 3, faulty return 4.
        // Adding or removing a line above the return means changing the number in location.
        files.Write("lib.glsl", "// shading helpers\n"
                                "vec4 shade()\n"
                                "{\n"
                                "    return undeclaredThing;\n"
                                "}\n");
        location = files.Root().string() + "/lib.glsl:4(";
    }
    UlvoTest::ShaderTestFiles files;
    std::wstring main;
    std::string location;
};

class ShaderCompilerGLTest : public UlvoTest::GLTestFixture
{
protected:
    // Deletes the shaders before the base teardown runs, because glDeleteShader needs the GL
    // context to be current. Ids of 0 do no harm here, since GL ignores them.
    void TearDown() override
    {
        for (GLuint shader : m_vCreated)
            glDeleteShader(shader);
        GLTestFixture::TearDown();
    }
    // Registers a shader for deletion and hands back the same id, so it can wrap a create call in
    // place. Cleanup then happens in TearDown even when an ASSERT leaves the test early.
    GLuint Keep(GLuint shader)
    {
        m_vCreated.push_back(shader);
        return shader;
    }

    std::vector<GLuint> m_vCreated;
};
} // namespace

TEST_F(ShaderCompilerGLTest, ErrorInIncludedFileNamesThatFileAndLine)
{
    IncludedErrorFiles files;
    RecordingLogger logger;
    ShaderCompiler compiler(&logger);
    // Creating the shader does not report the compile error; the failure shows up only in Check.
    Keep(compiler.Create(GL_FRAGMENT_SHADER, files.main, L""));
    EXPECT_FALSE(compiler.Check());
    // Must be an ASSERT, since the next line reads element 0.
    ASSERT_EQ(logger.m_vErrors.size(), 1u);
    const std::string& message = logger.m_vErrors[0];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("Failed to compile shader ", 0), 0u) << message;
    EXPECT_NE(message.find(files.location), std::string::npos) << message;

    // A second Check has nothing left to judge: it succeeds and adds no message, so a failure is
    // reported only once.
    EXPECT_TRUE(compiler.Check());
    EXPECT_EQ(logger.m_vErrors.size(), 1u);
}

TEST_F(ShaderCompilerGLTest, WithoutLoggerTheReportReachesTheDebugChannel)
{
    IncludedErrorFiles files;
    CapturedDebugOutput output;
    // With no logger passed in, the same report text is expected in the captured debug output.
    ShaderCompiler compiler;
    Keep(compiler.Create(GL_FRAGMENT_SHADER, files.main, L""));
    EXPECT_FALSE(compiler.Check());
    const std::string text = output.Text();
    EXPECT_EQ(text.rfind("Failed to compile shader ", 0), 0u) << text;
    EXPECT_NE(text.find(files.location), std::string::npos) << text;
    ASSERT_FALSE(output.m_vPieces.empty());
    // The line break is expected as a piece of its own after the message, not as part of it.
    EXPECT_EQ(output.m_vPieces.back(), L"\n");
}

TEST_F(ShaderCompilerGLTest, DisabledDebugLogSendsNothing)
{
    CapturedDebugOutput output;
    Ulvo::OpenGL::GetDebugLog().SetEnabled(false);
    ShaderCompiler compiler;
    Keep(compiler.CreateFromMemory(GL_FRAGMENT_SHADER, BadFragment, L""));
    // The result is held in a variable so that the shared debug log is switched on again before
    // anything is judged. Later tests that read the debug output depend on it being enabled.
    const bool compiled = compiler.Check();
    Ulvo::OpenGL::GetDebugLog().SetEnabled(true);
    EXPECT_FALSE(compiled);
    EXPECT_TRUE(output.m_vPieces.empty());
}

TEST_F(ShaderCompilerGLTest, OnlyTheFailingShaderIsReportedOnce)
{
    RecordingLogger logger;
    ShaderCompiler compiler(&logger);
    Keep(compiler.CreateFromMemory(GL_FRAGMENT_SHADER, GoodFragment, L""));
    Keep(compiler.CreateFromMemory(GL_FRAGMENT_SHADER, BadFragment, L""));
    // One Check covers both pending shaders: a single bad one makes it false, and the good one
    // adds no message.
    EXPECT_FALSE(compiler.Check());
    ASSERT_EQ(logger.m_vErrors.size(), 1u);
    // Line 3 of the compiled text is line 2 of the memory source, written counted from 1.
    EXPECT_NE(logger.m_vErrors[0].find("<From Memory>:3("), std::string::npos) << logger.m_vErrors[0];
    EXPECT_TRUE(compiler.Check());
    EXPECT_EQ(logger.m_vErrors.size(), 1u);
}

TEST_F(ShaderCompilerGLTest, CoreProfileVersionCompilesInTheDefaultContext)
{
    RecordingLogger logger;
    ShaderCompiler compiler(&logger);
    Keep(compiler.CreateFromMemory(GL_FRAGMENT_SHADER,
                                   "#version 420 core\nout vec4 color;\nvoid main() { color = vec4(0.5); }\n", L""));
    EXPECT_TRUE(compiler.Check());
    // The streamed element 0 is evaluated only when the expectation fails, which means the list is
    // not empty.
    EXPECT_TRUE(logger.m_vErrors.empty()) << logger.m_vErrors[0];
}

TEST_F(ShaderCompilerGLTest, FromMemoryReadsIncludesRelativeToTheWorkingDirectory)
{
    UlvoTest::ShaderTestFiles files;
    files.Write("common.glsl", "vec4 tint() { return vec4(0.25); }\n");
    files.Write("broken.glsl", "\nvec4 broken() { return nothing; }\n");
    // Source from memory has no directory of its own, so the working directory must be set before
    // the create calls that resolve the includes. Being declared after files, this object is also
    // destroyed before it.
    UlvoTest::ScopedWorkingDirectory workingDirectory(files.Root());
    RecordingLogger logger;
    ShaderCompiler compiler(&logger);
    Keep(compiler.CreateFromMemory(GL_FRAGMENT_SHADER,
                                   "#version 330\n#include \"common.glsl\"\nout vec4 color;\n"
                                   "void main() { color = tint(); }\n",
                                   L""));
    // Check could fail without logging anything, so the message guards against reading element 0
    // of an empty list.
    EXPECT_TRUE(compiler.Check()) << (logger.m_vErrors.empty() ? "" : logger.m_vErrors[0]);

    Keep(compiler.CreateFromMemory(GL_FRAGMENT_SHADER,
                                   "#version 330\n#include \"broken.glsl\"\nout vec4 color;\n"
                                   "void main() { color = broken(); }\n",
                                   L""));
    EXPECT_FALSE(compiler.Check());
    // The count is 1 for the whole test because the first shader compiled without a report.
    ASSERT_EQ(logger.m_vErrors.size(), 1u);
    EXPECT_NE(logger.m_vErrors[0].find("broken.glsl:2("), std::string::npos) << logger.m_vErrors[0];
}

TEST_F(ShaderCompilerGLTest, FileErrorsRaiseBeforeAnyShaderExists)
{
    UlvoTest::ShaderTestFiles files;
    const std::wstring withMissingInclude = files.Write("main.frag", "#include \"absent.glsl\"\n");
    ShaderCompiler compiler;
    // Covers a missing main file; the next line covers a main file that exists but includes a
    // missing one. Both raise the same exception type from Create itself, so there is no id to
    // pass to Keep.
    EXPECT_THROW(compiler.Create(GL_FRAGMENT_SHADER, files.Path("absent.frag"), L""), Ulvo::ExceptionFileMissing);
    EXPECT_THROW(compiler.Create(GL_FRAGMENT_SHADER, withMissingInclude, L""), Ulvo::ExceptionFileMissing);
    // Succeeds because neither failed call left a shader waiting to be checked.
    EXPECT_TRUE(compiler.Check());
}

TEST_F(ShaderCompilerGLTest, EachCreateMakesItsOwnShaderThatOutlivesTheCompiler)
{
    GLuint first = 0;
    GLuint second = 0;
    {
        // The inner scope destroys the compiler before the ids are examined, which shows that the
        // caller owns the shaders and has to delete them.
        ShaderCompiler compiler;
        first = Keep(compiler.CreateFromMemory(GL_VERTEX_SHADER, "#version 330\nvoid main() { gl_Position = vec4(0.0); }\n", L""));
        second = Keep(compiler.CreateFromMemory(GL_VERTEX_SHADER, "#version 330\nvoid main() { gl_Position = vec4(0.0); }\n", L""));
        EXPECT_TRUE(compiler.Check());
    }
    // Both sources are identical, so differing ids show that a shader is not reused for equal
    // text.
    EXPECT_NE(first, second);
    // glIsShader is true only for an existing shader object. These are attached to no program, so
    // a delete by the compiler would have removed them at once and given GL_FALSE.
    EXPECT_EQ(glIsShader(first), GL_TRUE);
    EXPECT_EQ(glIsShader(second), GL_TRUE);
}
