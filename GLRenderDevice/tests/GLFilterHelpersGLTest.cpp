// The helpers the GL filters share, on the real driver: target images, program building,
// dispatch geometry, the full-screen quad, the drawing-run guard and releasing resources when a
// filter goes.
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/FilterKit/MeshConversion.h"
#include "GLRenderDevice/FilterKit/OwnedHolder.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/HookedProgram.h"
#include "GLRenderDevice/tests/AnnotatedShaders.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"

#include "DiveDedav/DefaultScopeExecuter.h"
#include "Engine/DeviceConfiguration.h"
#include "Platform/Utf8.h"
#include "support/ErrorText.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::OpenGL;
using UlvoTest::ErrorText;

// Stores Value into every texel of image unit 3 that an invocation of a 16 by 16 group reaches.
const std::string StoreShader = "#version 430 core\n"
                                "layout(local_size_x = 16, local_size_y = 16) in;\n"
                                "layout(binding = 3) writeonly uniform image2D Target;\n"
                                "uniform vec4 Value;\n"
                                "void main() { imageStore(Target, ivec2(gl_GlobalInvocationID.xy), Value); }\n";

// The storage is immutable with a single level, so internalFormat has to be a sized format, and
// the texels are undefined until something clears or stores them. The active unit's 2D binding
// ends at 0, and the caller deletes the name.
GLuint MakeTexture(GLenum internalFormat, int width, int height)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Level 0 comes back row by row with four floats a texel, whatever the format: channel c of texel
// (x, y) is at (y * width + x) * 4 + c. The active unit's 2D binding is 0 afterwards, so a test
// that checks a binding has to do so before reading.
std::vector<float> ReadRGBA(GLuint texture, int width, int height)
{
    std::vector<float> texels(static_cast<size_t>(width * height * 4));
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// Each test gets its own store program, built once the base fixture is set up and deleted before
// the base is torn down, because both steps need GL. The error check at the end makes a test fail
// for a GL error that none of its own expectations look at.
class GLFilterHelpersGLTest : public UlvoTest::GLTestFixture
{
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        m_uiProgram = BuildProgramFromMemory({{GL_COMPUTE_SHADER, StoreShader}});
    }
    void TearDown() override
    {
        // If the build in SetUp threw, the name is still 0, which glDeleteProgram ignores.
        glDeleteProgram(m_uiProgram);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        GLTestFixture::TearDown();
    }

    // Fills the image bound to unit 3, so BindTargetImage has to come first. The size is in texels
    // and DispatchTiles turns it into groups of 16 by 16, which can reach past the size given. The
    // program is still in use on return.
    void Store(float r, float g, float b, float a, int width, int height)
    {
        // glUniform4f writes to the program in use, so this has to precede it.
        glUseProgram(m_uiProgram);
        glUniform4f(glGetUniformLocation(m_uiProgram, "Value"), r, g, b, a);
        DispatchTiles(width, height);
    }

    GLuint m_uiProgram = 0;
};

TEST_F(GLFilterHelpersGLTest, ATargetIsBoundInItsOwnFormatWhenImagesTakeItAndAsRGBA8Otherwise)
{
    // What a texel of each format holds after storing (0.25, 0.5, 2.0, -1.0): unsigned
    // normalised formats clamp to [0, 1], float formats keep the values, missing channels read
    // as 0 (alpha as 1).
    const struct
    {
        GLenum format;
        // Equal to format exactly for the formats that images take; the check of IsImageFormat
        // below relies on that.
        GLenum bound;
        // False for GL_RGB8, where the binding is made as RGBA8 although the texture has another
        // format, so the test checks the binding and stores nothing.
        bool writable;
        float expected[4];
        // 0.25 * 255 is 63.75 and becomes 64, but 0.5 * 255 is 127.5 and may become 127 or 128, so
        // the normalised format is allowed one step of 1/255. The float formats hold these values
        // exactly and get no slack.
        float tolerance;
    } cases[] = {
        {GL_RGBA8, GL_RGBA8, true, {64.0f / 255.0f, 128.0f / 255.0f, 1.0f, 0.0f}, 1.0f / 255.0f},
        {GL_RGBA16F, GL_RGBA16F, true, {0.25f, 0.5f, 2.0f, -1.0f}, 0.0f},
        {GL_RGBA32F, GL_RGBA32F, true, {0.25f, 0.5f, 2.0f, -1.0f}, 0.0f},
        {GL_R32F, GL_R32F, true, {0.25f, 0.0f, 0.0f, 1.0f}, 0.0f},
        {GL_RGB8, GL_RGBA8, false, {}, 0.0f},
    };
    const int size = 16;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        const GLuint target = MakeTexture(c.format, size, size);
        // A second texture sits on the active unit as a marker: if BindTargetImage bound the
        // target there to ask for its format, and did not put the binding back, the query below
        // would find another name.
        const GLuint other = MakeTexture(GL_RGBA8, 1, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, other);

        BindTargetImage(3, target);

        GLint name = 0;
        GLint format = 0;
        glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 3, &name);
        glGetIntegeri_v(GL_IMAGE_BINDING_FORMAT, 3, &format);
        EXPECT_EQ(static_cast<GLint>(target), name);
        EXPECT_EQ(static_cast<GLint>(c.bound), format);
        EXPECT_EQ(c.bound == c.format, IsImageFormat(c.format));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLint>(other), bound) << "the active unit's binding stays";
        glBindTexture(GL_TEXTURE_2D, 0);

        if (c.writable)
        {
            Store(0.25f, 0.5f, 2.0f, -1.0f, size, size);
            const std::vector<float> texels = ReadRGBA(target, size, size);
            // The first and the last texel, 0 and 255, are opposite corners of the one 16 by 16
            // group that covers the image; the last one's channels are at 1020 to 1023.
            for (int texel : {0, size * size - 1})
                for (int channel = 0; channel < 4; ++channel)
                    EXPECT_NEAR(c.expected[channel], texels[static_cast<size_t>(texel * 4 + channel)], c.tolerance)
                        << "texel " << texel << " channel " << channel;
        }
        glDeleteTextures(1, &target);
        glDeleteTextures(1, &other);
    }
}

// The last case rules out adding 15 before dividing: 0xFFFFFFFF + 15 wraps round to 14 and would
// give 0 tiles instead of 0x10000000. The cases around 16 and 32 pin the rounding at a full tile
// and one texel past it.
TEST_F(GLFilterHelpersGLTest, TileCountsRoundUpOnTheUnsignedValue)
{
    const struct
    {
        GLuint texels;
        GLuint tiles;
    } cases[] = {{0u, 0u}, {1u, 1u}, {15u, 1u}, {16u, 1u}, {17u, 2u}, {32u, 2u}, {33u, 3u}, {0xFFFFFFFFu, 0x10000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(c.tiles, TileCount(c.texels)) << c.texels;
}

// The dispatch leaves its program in use for the run's state scope to put back.
TEST_F(GLFilterHelpersGLTest, ADispatchCoversWholeTilesOverTheSizeAndTheRunsScopePutsTheProgramBack)
{
    // A width of 17 needs two groups and so covers 32 texels. A size of 0 covers nothing, and
    // neither may -5, which would be an enormous count if it were simply converted to unsigned.
    const struct
    {
        int width, height;
        int coveredWidth, coveredHeight;
    } cases[] = {{16, 16, 16, 16}, {17, 16, 32, 16}, {1, 17, 16, 32}, {0, 24, 0, 0}, {-5, 24, 0, 0}};
    // The largest coverage is 32, so at least 8 texels in each direction must stay 0, and a group
    // too many would show.
    const int width = 40;
    const int height = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const GLuint target = MakeTexture(GL_R32F, width, height);
        const float zero = 0.0f;
        // New storage has undefined contents, so without the clear the texels outside the covered
        // area could not be expected to be 0.
        glClearTexImage(target, 0, GL_RED, GL_FLOAT, &zero);
        BindTargetImage(3, target);
        // No program has the name -1, so a query that writes nothing cannot pass for a result.
        GLint program = -1;
        {
            // The inner braces end the scope before the second query. Inside them the store
            // program is still current; after them the value found on entry, 0, must be back.
            GLStateScope run(GLState::Program);
            Store(1.0f, 0.0f, 0.0f, 1.0f, c.width, c.height);
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            EXPECT_EQ(GLint(m_uiProgram), program);
        }
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(0, program);
        const std::vector<float> texels = ReadRGBA(target, width, height);
        // Mismatches are counted so that a failure reports one number and not up to 1600 messages.
        // Exact comparison is fine because 0 and 1 are stored exactly in a float texture.
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float expected = x < c.coveredWidth && y < c.coveredHeight ? 1.0f : 0.0f;
                wrong += texels[static_cast<size_t>((y * width + x) * 4)] != expected;
            }
        EXPECT_EQ(0, wrong);
        glDeleteTextures(1, &target);
    }
}

TEST_F(GLFilterHelpersGLTest, ACompileFailureThrowsTheCompilersTextNamingFileAndLine)
{
    UlvoTest::ShaderTestFiles files;
    const std::wstring path = files.Write("Content/Shader/Broken/Broken.comp",
                                          "#version 430 core\n"
                                          "layout(local_size_x = 16, local_size_y = 16) in;\n"
                                          "void main() { undeclared = 1; }\n");
    const std::string text =
        ErrorText<std::runtime_error>([&] { BuildProgramFromFiles({{GL_COMPUTE_SHADER, path}}); });
    // A find result of 0 means that the message begins with this text, not just that it contains
    // it. The 3 is the line within the written file, where the undeclared name stands.
    EXPECT_EQ(0u, text.find("Failed to compile shader " + Ulvo::Platform::PathFromWide(path).string() + ":3("))
        << text;
    EXPECT_NE(std::string::npos, text.find("undeclared")) << text;

    // A source from memory has no path, so a fixed label takes its place; the line still counts
    // from the source's first line, here 2.
    const std::string memoryText = ErrorText<std::runtime_error>(
        [] { BuildProgramFromMemory({{GL_COMPUTE_SHADER, "#version 430 core\nvoid main() { x; }\n"}}); });
    EXPECT_EQ(0u, memoryText.find("Failed to compile shader <From Memory>:2(")) << memoryText;

    // Two shaders that fail: each message starts a line of its own, with no empty line between.
    const std::string twoText = ErrorText<std::runtime_error>([] {
        // The errors are on different lines, 2 in the vertex shader and 3 in the fragment shader
        // thanks to its empty line, so the two messages can be told apart. It also shows that the
        // first failure does not stop the second shader from being compiled.
        BuildProgramFromMemory({{GL_VERTEX_SHADER, "#version 430 core\nvoid main() { a; }\n"},
                                {GL_FRAGMENT_SHADER, "#version 430 core\n\nvoid main() { b; }\n"}});
    });
    EXPECT_EQ(0u, twoText.find("Failed to compile shader <From Memory>:2(")) << twoText;
    // The search text starts with the line break, so the index is that of the break before the
    // second message, and the character ahead of it belongs to the first.
    const size_t second = twoText.find("\nFailed to compile shader <From Memory>:3(");
    // This has to stop the test: npos as an index below would read outside the string.
    ASSERT_NE(std::string::npos, second) << twoText;
    EXPECT_NE('\n', twoText[second - 1]) << twoText;
}

TEST_F(GLFilterHelpersGLTest, ALinkFailureThrowsTheDriversLog)
{
    // Each compiles; the vertex output and the fragment input disagree in type.
    const std::string text = ErrorText<std::runtime_error>([] {
        // The output v is a vec4 and the input v a vec3, a mismatch that can only be found once
        // both stages are linked.
        BuildProgramFromMemory({{GL_VERTEX_SHADER, "#version 430 core\nout vec4 v;\nvoid main() { v = vec4(1.0); "
                                                   "gl_Position = v; }\n"},
                                {GL_FRAGMENT_SHADER, "#version 430 core\nin vec3 v;\nout vec4 c;\n"
                                                     "void main() { c = vec4(v, 1.0); }\n"}});
    });
    EXPECT_EQ(0u, text.find("Failed to link program ")) << text;
    // The prefix alone would tell a maintainer nothing; the text must be longer, so something from
    // the link follows it.
    EXPECT_GT(text.size(), std::string("Failed to link program ").size()) << text;
}

TEST_F(GLFilterHelpersGLTest, AMissingFileThrowsAndShaderPathsLeadIntoTheStagedContent)
{
    // Just std::exception is required, so the type thrown for a missing file may change without
    // breaking this test.
    EXPECT_THROW(BuildProgramFromFiles({{GL_COMPUTE_SHADER, ShaderPath(L"Content/Shader/Missing/Missing.comp")}}),
                 std::exception);
    EXPECT_TRUE(std::filesystem::exists(
        Ulvo::Platform::PathFromWide(ShaderPath(L"Content/Samples/CheckerboardBlueprint.xml"))));
}

// Each port of the filter with, for an input, whether it is optional (a hook set aside makes its
// input optional); the flag means nothing on an output.
std::vector<std::pair<std::string, bool>> PortsOf(const Ulvo::DiveDedav::Filter& filter)
{
    // The pairs keep the order of the filter's port handles, so comparing two lists checks the
    // order as well as names and flags. A source port gets false without IsOptional being asked.
    std::vector<std::pair<std::string, bool>> ports;
    for (const auto& handle : filter.GetPortHandles())
        ports.emplace_back(handle->GetName(), !handle->IsSourcePort() && handle->IsOptional());
    return ports;
}

TEST_F(GLFilterHelpersGLTest, AHookedProgramHooksItsFilesPortsAndAFailedBuildLeavesThemAsTheyWere)
{
    Ulvo::Core core;
    UlvoTest::HookedTestFilter filter(core, "Hooked");
    GLSLShaderPortHooker hooker(filter);
    UlvoTest::ShaderTestFiles files;
    const std::wstring vertex = files.Write("Draw/Draw.vert", "#version 430 core\n"
                                                              "#pragma ULVO_PORT_ATTRIBUTE(p, \"Positions\");\n"
                                                              "in vec3 p;\n"
                                                              "void main() { gl_Position = vec4(p, 1.0); }\n");
    const std::wstring fragment = files.Write("Draw/Draw.frag", "#version 430 core\n"
                                                                "uniform float gain;\n"
                                                                "#pragma ULVO_PORT_UNIFORM(gain, \"Gain\");\n"
                                                                "#pragma ULVO_PORT_SURFACE(c, \"Target\", \"Out\");\n"
                                                                "out vec4 c;\n"
                                                                "void main() { c = vec4(gain); }\n");
    const std::wstring broken = files.Write("Broken/Broken.frag", "#version 430 core\n"
                                                                  "out vec4 c;\n"
                                                                  "void main() { c = missing; }\n");
    // The vertex file's port comes first and the fragment file's follow. The surface annotation
    // accounts for two of them, the input Target and the output Out.
    const std::vector<std::pair<std::string, bool>> hooked = {
        {"Positions", false}, {"Gain", false}, {"Target", false}, {"Out", false}};
    // Setting hooks aside keeps the ports and their order; just the inputs turn optional. Out is
    // an output, so its flag stays false in both lists.
    const std::vector<std::pair<std::string, bool>> setAside = {
        {"Positions", true}, {"Gain", true}, {"Target", true}, {"Out", false}};

    HookedProgram program = BuildHookedProgram(hooker, {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}});
    EXPECT_TRUE(glIsProgram(program));
    EXPECT_EQ(hooked, PortsOf(filter));

    // The vertex shader is good and carries an annotation, so a build that hooked ports before all
    // its shaders had compiled could disturb the ones in place. The list must be the same as
    // before the failure.
    const std::string text = ErrorText<std::runtime_error>(
        [&] { BuildHookedProgram(hooker, {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, broken}}); });
    EXPECT_EQ(0u, text.find("Failed to compile shader " + Ulvo::Platform::PathFromWide(broken).string() + ":3("))
        << text;
    EXPECT_EQ(hooked, PortsOf(filter));

    // The name is copied first because the holder gives 0 after Reset, and glIsProgram needs the
    // old number.
    const GLuint deleted = program;
    program.Reset();
    EXPECT_EQ(0u, program.Get());
    EXPECT_FALSE(glIsProgram(deleted));
    EXPECT_EQ(setAside, PortsOf(filter));
    // A holder that has already let go must accept another Reset without touching the ports.
    program.Reset();

    // A new build takes the set-aside hooks over: the same ports, active again.
    program = BuildHookedProgram(hooker, {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}});
    EXPECT_EQ(hooked, PortsOf(filter));
}

// A hooked program sets its own hooks aside however it goes, and only its own: replaced by a new
// build (whose hooks stay active), moved from, or destroyed with its holder. Built from memory,
// each source's annotations are hooked.
TEST_F(GLFilterHelpersGLTest, AHookedProgramSetsItsOwnHooksAsideWhenReplacedMovedOrDestroyed)
{
    Ulvo::Core core;
    UlvoTest::HookedTestFilter filter(core, "Hooked");
    GLSLShaderPortHooker hooker(filter);
    // The same sources are built twice below, so both programs ask for ports of the same names and
    // the second has to take them over from the first.
    const std::vector<ShaderText> sources = {
        {GL_VERTEX_SHADER, "#version 430 core\n"
                           "#pragma ULVO_PORT_ATTRIBUTE(p, \"Positions\");\n"
                           "in vec3 p;\n"
                           "void main() { gl_Position = vec4(p, 1.0); }\n"},
        {GL_FRAGMENT_SHADER, "#version 430 core\n"
                             "uniform float gain;\n"
                             "#pragma ULVO_PORT_UNIFORM(gain, \"Gain\");\n"
                             "out vec4 c;\n"
                             "void main() { c = vec4(gain); }\n"}};
    const std::vector<std::pair<std::string, bool>> hooked = {{"Positions", false}, {"Gain", false}};
    const std::vector<std::pair<std::string, bool>> setAside = {{"Positions", true}, {"Gain", true}};

    HookedProgram first = BuildHookedProgramFromMemory(hooker, sources);
    const GLuint firstName = first;
    ASSERT_EQ(hooked, PortsOf(filter));

    // The right side is complete before the assignment lets go of the old program, so by then the
    // new program already holds the hooks. If letting go set aside whatever is on the ports, and
    // not just the old program's hooks, both inputs would turn optional here.
    first = BuildHookedProgramFromMemory(hooker, sources);
    EXPECT_FALSE(glIsProgram(firstName)) << "the replaced program is deleted";
    EXPECT_TRUE(glIsProgram(first));
    EXPECT_EQ(hooked, PortsOf(filter)) << "the new program's hooks stay active";

    HookedProgram moved = std::move(first);
    EXPECT_EQ(0u, first.Get());
    // The hooks went along with the move. If the moved-from holder still referred to them, this
    // call would set aside hooks that the new holder is using.
    first.Reset();
    EXPECT_EQ(hooked, PortsOf(filter)) << "the moved-from holder has no hooks to set aside";

    const GLuint movedName = moved;
    {
        // The inner braces destroy the holder without any Reset, so deleting the program and
        // setting its hooks aside is left to the destructor.
        const HookedProgram gone = std::move(moved);
    }
    EXPECT_FALSE(glIsProgram(movedName));
    EXPECT_EQ(setAside, PortsOf(filter)) << "destroyed with its holder";
}

TEST_F(GLFilterHelpersGLTest, AnIncompleteFrameBufferThrowsTheCheckTextOrTheOneGiven)
{
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    // A generated name becomes a framebuffer object when it is first bound. With nothing attached
    // it is incomplete, which gives both failing calls their reason to throw.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
              ErrorText<std::runtime_error>([&] { RequireCompleteFrameBuffer(frameBuffer); }));
    // The second argument replaces the whole text of the exception, so a caller can keep its own
    // wording.
    EXPECT_EQ("CheckFrameBufferStatus( m_uiFBO, nullptr )", ErrorText<std::runtime_error>([&] {
                  RequireCompleteFrameBuffer(frameBuffer, "CheckFrameBufferStatus( m_uiFBO, nullptr )");
              }));
    const GLuint texture = MakeTexture(GL_RGBA8, 4, 4);
    // One colour attachment with storage is enough to make the same framebuffer complete, so the
    // call that threw twice must now pass.
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
    EXPECT_NO_THROW(RequireCompleteFrameBuffer(frameBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &texture);
}

TEST_F(GLFilterHelpersGLTest, TheFullScreenQuadCoversTheWholeTargetAndItsBufferLeavesTheBindingAsFound)
{
    GLuint found = 0;
    glGenBuffers(1, &found);
    // A buffer other than 0 is bound beforehand, because a helper that simply unbinds when it is
    // done would otherwise look as if it restored the binding.
    glBindBuffer(GL_ARRAY_BUFFER, found);
    const GLuint quad = MakeFullScreenQuadBuffer();
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(found), bound);
    float corners[8] = {};
    glGetNamedBufferSubData(quad, 0, sizeof(corners), corners);
    // Four corners as x, y pairs: top left, bottom left, top right, bottom right. Taken as a strip
    // they make two triangles that share the diagonal from (-1, -1) to (1, 1) and fill clip space.
    EXPECT_EQ((std::vector<float>{-1, 1, -1, -1, 1, 1, 1, -1}), std::vector<float>(corners, corners + 8));

    // Every texel of an uneven target gets the fragment colour, and no fragment is drawn twice.
    const int width = 16, height = 13;
    // A float target does not clamp, so a texel drawn twice under additive blending would hold
    // (0.5, 1.0, 1.5, 2.0) and not (0.25, 0.5, 0.75, 1.0). In a normalised format a sum above 1
    // would be cut off.
    const GLuint target = MakeTexture(GL_RGBA32F, width, height);
    GLuint frameBuffer = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Blending adds to what is there, so the target has to start from 0 for the sums to mean
    // anything.
    glClearBufferfv(GL_COLOR, 0, clear);
    // Clip space is mapped to the viewport, so the quad covers the whole target only if the
    // viewport has the target's size.
    glViewport(0, 0, width, height);
    const GLuint program = BuildProgramFromMemory(
        {{GL_VERTEX_SHADER, "#version 430 core\nlayout(location = 0) in vec2 Corner;\n"
                            "void main() { gl_Position = vec4(Corner, 0.0, 1.0); }\n"},
         {GL_FRAGMENT_SHADER, "#version 430 core\nout vec4 Colour;\n"
                              "void main() { Colour = vec4(0.25, 0.5, 0.75, 1.0); }\n"}});
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    DrawFullScreenQuad(quad);
    glDisable(GL_BLEND);
    // One and zero are GL's initial blend factors, put back along with the disabled blending.
    glBlendFunc(GL_ONE, GL_ZERO);
    // The draw leaves attribute 0 enabled and the quad's buffer bound. Tidying that up is the
    // caller's part, as the lines after the checks do.
    GLint enabled = 0;
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(GL_TRUE, enabled);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(quad), bound);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const std::vector<float> texels = ReadRGBA(target, width, height);
    for (size_t k = 0; k < texels.size(); k += 4)
        ASSERT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}),
                  std::vector<float>(texels.begin() + long(k), texels.begin() + long(k) + 4))
            << "texel " << k / 4;
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &target);
    glDeleteBuffers(1, &quad);
    glDeleteBuffers(1, &found);
}

// A drawing run that changes depth state and viewport and attaches two textures.
void ChangeEverything(GLuint frameBuffer, GLuint colour, GLuint depth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, colour, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depth, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    // All of these values differ from those the test sets before a run, so each query tells
    // plainly whether the state was put back or handed on.
    glViewport(1, 2, 3, 4);
}

// A filter that declares the state of a drawing run, handing the depth state and the viewport
// on, and whose run changes all of it; with m_bFail its framebuffer is incomplete.
class DeclaredRun : public BaseFilter
{
public:
    explicit DeclaredRun(Ulvo::Core& core) : BaseFilter(core, "Test.DeclaredRun", "Run")
    {
        // The first argument is the state that the run's scope covers, the second the part that a
        // run which ends normally passes on. Without the second, the depth function would be put
        // back to GL_GREATER after the good run too.
        DeclareState(DrawingRunState, GLState::Depth | GLState::Viewport);
    }
    void CreatePorts() override {}
    void InitResources(Device&, Context&) override
    {
        m_FrameBuffer = OwnedFrameBuffer::Make();
        m_Colour = OwnedTexture::Make(GL_TEXTURE_2D);
        glTextureStorage2D(m_Colour, 1, GL_RGBA8, 8, 8);
        m_Depth = OwnedTexture::Make(GL_TEXTURE_2D);
        glTextureStorage2D(m_Depth, 1, GL_DEPTH_COMPONENT24, 8, 8);
    }
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        // Registered before anything is attached, so that a throw from any later line finds the
        // framebuffer known. Outside a run RunState throws right here, before a GL call has
        // changed anything.
        RunState().DetachOnThrow(m_FrameBuffer);
        ChangeEverything(m_FrameBuffer, m_Colour, m_Depth);
        if (m_bFail) // a depth format cannot be a colour target: incomplete
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_Depth, 0);
        // By now the framebuffer is bound and its textures are attached, so a throw here leaves
        // the most to undo.
        RequireCompleteFrameBuffer(m_FrameBuffer);
    }

    bool m_bFail = false;
    OwnedFrameBuffer m_FrameBuffer;
    OwnedTexture m_Colour;
    OwnedTexture m_Depth;
};

// A core whose configuration holds one GL device and one created context, as a filter's run needs.
void AddDeviceAndContext(Ulvo::Core& core)
{
    // The configuration belongs to this core, and it holds the device and the context until it is
    // cleared or the core's instances are released. A test that calls this therefore ends with
    // ReleaseInstances, after its filters have gone.
    auto& configuration = Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
    configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(),
                            Ulvo::GFX::RenderDevicePtr(new Device(core, "Device", Ulvo::Dictionary()),
                                                       [](Ulvo::GFX::RenderDevice* d) { delete d; }));
    configuration.AddContext("GLRenderDevice", nullptr, UlvoTest::MakeCreatedGLContext("Context"));
}

// The base runs ExecuteGL in the scope the filter declares: a run that throws leaves no texture
// attached and everything as found; one that ends hands on what the filter leaves and puts the
// rest back; outside a run there is no run state.
TEST(GLFilterRunStateGLTest, ARunPutsBackWhatItsFilterDeclaresKeepsWhatItLeavesAndDetachesWhenItThrows)
{
    Ulvo::Core core;
    AddDeviceAndContext(core);
    {
        DeclaredRun run(core);
        run.Initialize();
        // A framebuffer of the test's own is bound before the run, since with 0 bound a run that
        // just unbinds could not be told from one that restores.
        OwnedFrameBuffer found = OwnedFrameBuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, found);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_TRUE);
        glViewport(0, 0, 64, 64);
        Ulvo::DiveDedav::DefaultScopeExecuter executer;

        run.m_bFail = true;
        EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
                  ErrorText<std::runtime_error>([&] { run.Execute(executer); }));
        GLint value = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(GLint(found.Get()), value);
        // These are the three points that the failing run used: the depth texture as a colour
        // target, the colour texture and the depth texture. The named query leaves the framebuffer
        // binding alone, so the checks do not disturb what they check.
        for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT2, GL_DEPTH_ATTACHMENT})
        {
            glGetNamedFramebufferAttachmentParameteriv(run.m_FrameBuffer, attachment,
                                                       GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &value);
            EXPECT_EQ(0, value) << attachment;
        }
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        glGetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(GL_GREATER, value);
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        EXPECT_EQ(GL_TRUE, mask);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ((std::vector<GLint>{0, 0, 64, 64}), std::vector<GLint>(viewport, viewport + 4));

        // A run that ends hands the depth state and the viewport on; the framebuffer comes back
        // and the targets stay attached.
        run.m_bFail = false;
        run.Execute(executer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(GLint(found.Get()), value);
        glGetIntegerv(GL_DEPTH_FUNC, &value);
        EXPECT_EQ(GL_LEQUAL, value);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ((std::vector<GLint>{1, 2, 3, 4}), std::vector<GLint>(viewport, viewport + 4));
        // The same query that gave 0 after the failing run must now give the colour texture:
        // detaching is tied to the throw, not to the end of a run.
        glGetNamedFramebufferAttachmentParameteriv(run.m_FrameBuffer, GL_COLOR_ATTACHMENT2,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &value);
        EXPECT_EQ(GLint(run.m_Colour.Get()), value);

        // Calling ExecuteGL directly skips Execute, which sets up the run, so RunState has nothing
        // to return. The exception is a logic_error, unlike the runtime_error of an incomplete
        // framebuffer.
        EXPECT_EQ("RunState: no run in progress", ErrorText<std::logic_error>([&] { run.ExecuteGL(executer); }));
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
    // The inner block has already destroyed the filter and the framebuffer, so their GL objects go
    // while their context still exists. Releasing the instances first would leave them without
    // one.
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}

// Makes a texture in InitResources and keeps it by owned name, with no destructor of its own.
class TextureOwner : public BaseFilter
{
public:
    explicit TextureOwner(Ulvo::Core& core) : BaseFilter(core, "Test.TextureOwner", "Owner") {}
    void CreatePorts() override {}
    void InitResources(Device&, Context&) override { m_Texture = OwnedTexture::Make(GL_TEXTURE_2D); }
    void ReleaseResources(Device&, Context&) override { m_Texture.Reset(); }
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override {}
    // As a member it deletes its texture in its own destructor, which is why the class needs none.
    OwnedTexture m_Texture;
};

TEST(GLFilterReleaseGLTest, AFilterDeletesItsObjectsWhenItGoesAndNothingWithoutItsContext)
{
    Ulvo::Core core;
    AddDeviceAndContext(core);

    GLuint texture = 0;
    {
        TextureOwner owner(core);
        owner.Initialize();
        // A copy of the number, since the owner and its holder are gone when the test asks whether
        // the texture still exists.
        texture = owner.m_Texture;
        ASSERT_TRUE(glIsTexture(texture));
    }
    EXPECT_FALSE(glIsTexture(texture));

    {
        // Here the order is reversed: the context goes while the filter still holds a name, and
        // the filter is destroyed at the closing brace. There is nothing to compare afterwards;
        // the destructor just has to get through without a context.
        TextureOwner owner(core);
        owner.Initialize();
        // the context goes, and its objects with it
        Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core).Clear();
    }
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}

// The fields GroupObjectConversion fills.
struct ConvertedGroup
{
    // GroupObjectConversion is a template that uses these members by name, so renaming one breaks
    // the build of the conversion for this type.
    std::string m_Name;
    std::vector<Triangle> m_Triangles;
    std::vector<int> m_MaterialIndices;
    Ulvo::Vector3f m_BoundingBoxMin;
    Ulvo::Vector3f m_BoundingBoxMax;
    BufferObject m_IndexBuffer;
    BufferObject m_MaterialIndexBuffer;
};

TEST_F(GLFilterHelpersGLTest, AMeshConversionDeletesTheBuffersItReplacesReleasesAndHoldsWhenItGoes)
{
    Ulvo::GFX::Mesh mesh;
    mesh.vPositions = {Ulvo::Vector3f{{0, 0, 0}}, Ulvo::Vector3f{{1, 0, 0}}, Ulvo::Vector3f{{0, 1, 0}}};
    mesh.vNormals = {Ulvo::Vector3f{{0, 0, 1}}, Ulvo::Vector3f{{0, 0, 1}}, Ulvo::Vector3f{{0, 0, 1}}};
    Ulvo::GFX::MeshGroup group;
    group.strName = "triangle";
    group.vFaces.resize(1);
    group.vFaces[0].vIndices = {0, 1, 2};
    // Using the same group twice gives two converted objects, so the expected number of buffers is
    // 2 + 2 * 2 = 6.
    mesh.vGroups = {group, group};
    Ulvo::Core core;

    // The two vertex buffers and two buffers per group.
    const auto namesOf = [](const GroupObjectConversion<ConvertedGroup>& conversion) {
        std::vector<GLuint> names{conversion.m_PositionBuffer.m_uiID, conversion.m_NormalBuffer.m_uiID};
        for (const ConvertedGroup* object : conversion.m_Objects)
            names.insert(names.end(), {object->m_IndexBuffer.m_uiID, object->m_MaterialIndexBuffer.m_uiID});
        return names;
    };
    // Counts the numbers that are buffer objects at the moment of the call, so a list taken
    // earlier can be checked again after its buffers should have gone.
    const auto living = [](const std::vector<GLuint>& names) {
        return std::count_if(names.begin(), names.end(), [](GLuint name) { return glIsBuffer(name) == GL_TRUE; });
    };

    std::vector<GLuint> replaced, released, last;
    {
        GroupObjectConversion<ConvertedGroup> conversion(true, GL_ELEMENT_ARRAY_BUFFER);
        conversion.Convert(mesh, core);
        replaced = namesOf(conversion);
        ASSERT_EQ(6, living(replaced));
        // Converting again without a Release must delete the first six buffers. The check goes by
        // number, so it also fails if a new buffer has been given one of the old numbers.
        conversion.Convert(mesh, core);
        EXPECT_EQ(0, living(replaced));
        released = namesOf(conversion);
        conversion.Release();
        EXPECT_EQ(0, living(released));
        EXPECT_EQ(0u, conversion.m_PositionBuffer.m_uiID);
        // A released conversion can be used again. These last six buffers are left for the
        // destructor, and their names are copied out before the block ends.
        conversion.Convert(mesh, core);
        last = namesOf(conversion);
        ASSERT_EQ(6, living(last));
    }
    EXPECT_EQ(0, living(last)) << "the conversion's buffers go with it";
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

TEST_F(GLFilterHelpersGLTest, AnOwnedHolderShowsItsNameAndDeletesWhatItReplacesLetsGoOfAndHoldsWhenItGoes)
{
    GLuint first = 0, second = 0;
    {
        OwnedHolder<TextureObject2D> texture;
        // The holder takes over the owned name and copies the number into the wrapped object, so
        // code that expects a TextureObject2D sees the same texture. Both have to change together
        // in each step that follows.
        texture.Reset(OwnedTexture::Make(GL_TEXTURE_2D));
        first = texture.Get();
        EXPECT_EQ(first, texture.Holder().m_uiID);
        // Release gives up the name without deleting the texture, and Reset takes the bare number
        // over. From here on the holder alone is responsible for deleting it.
        texture.Reset(OwnedTexture::Make(GL_TEXTURE_2D).Release());
        second = texture.Get();
        EXPECT_FALSE(glIsTexture(first)) << "replaced";
        EXPECT_EQ(second, texture.Holder().m_uiID);

        // After the move both the owned name and the wrapped number of the source have to be
        // clear; a number left behind would point at a texture that another holder will delete.
        OwnedHolder<TextureObject2D> moved(std::move(texture));
        EXPECT_EQ(0u, texture.Holder().m_uiID) << "the moved-from holder shows nothing";
        EXPECT_EQ(second, moved.Holder().m_uiID);
        EXPECT_TRUE(glIsTexture(second));

        // A plain GLuint does not say what kind of object it names, so the kind is given as the
        // second template argument.
        OwnedHolder<GLuint, GLObjectKind::Sampler> sampler;
        sampler.Reset(OwnedSampler::Make());
        EXPECT_EQ(sampler.Get(), sampler.Holder());
        EXPECT_TRUE(glIsSampler(sampler.Holder()));
        sampler.Reset();
        EXPECT_EQ(0u, sampler.Holder());
    }
    EXPECT_FALSE(glIsTexture(second)) << "gone with its holder";
}

} // namespace
