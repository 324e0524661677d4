// The OpenGL resources filter under Xvfb: the framebuffer, texture, sampler and program it makes,
// which it deletes on "Reset" and when it goes, its output that is never valid, and a sample shader
// that does not compile.
#include "Plugins/Divededav/TutorialFilterPack/tests/support/TutorialFilterPackTestSupport.h"

#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/ContentRootCopy.h"
#include "Platform/Utf8.h"
#include "support/ErrorText.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>
#include <filesystem>

namespace
{
using namespace TutorialTest;

// Checks the OpenGL objects behind one filter type by comparing snapshots of the living object
// names: the names added between two snapshots are the filter's own. Two tests inspect those
// objects and draw with them, two follow their lifetime and the empty output, and the last one
// breaks a shader and expects creation to throw. The first snapshot has to come before the filter
// is made, since the fixture's context is already there and may own objects too.
const char* const UsingOpenGLType = "Tutorial.FilterUsingOpenGL";

using FilterUsingOpenGLGLTest = TutorialGLTest;

// The one name of the set.
GLuint Only(const std::set<GLuint>& names)
{
    // A wrong count does not stop the test: an empty set then gives 0, which names no object, and
    // several names give the smallest, as the set is sorted.
    EXPECT_EQ(1u, names.size());
    return names.empty() ? 0 : *names.begin();
}
} // namespace

TEST_F(FilterUsingOpenGLGLTest, InitialisationMakesAFramebufferTheBackgroundTextureASamplerAndAProgram)
{
    const LiveObjects before = LiveObjects::Now();
    std::shared_ptr<Filter> filter = Add(UsingOpenGLType);
    EXPECT_EQ("MySuperFilter", filter->GetName());
    EXPECT_EQ((std::vector<std::string>{"OutputTexture"}), PortNames(*filter));
    const LiveObjects made = LiveObjects::Now();
    EXPECT_EQ(1u, Added(before.framebuffers, made.framebuffers).size());

    // The sample image: 16 x 16, red rising to the right, green upwards, blue falling to the right.
    const GLuint texture = Only(Added(before.textures, made.textures));
    GLint width = 0, height = 0, maxLevel = -1;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // A new texture starts with a maximum level of 1000, so 0 shows that the filter set it.
    // Without that limit a texture with level 0 alone is incomplete under a mipmapping filter such
    // as the one the sampler uses.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Fatal on purpose: ReadTexture sizes its buffer for 16 x 16 texels while GL writes the whole
    // level, so a larger texture would overrun it.
    ASSERT_EQ(16, width);
    ASSERT_EQ(16, height);
    EXPECT_EQ(0, maxLevel) << "no mipmaps";
    const std::vector<Rgba> texels = ReadTexture(texture, 16, 16);
    // Row 0 is the bottom one. Texel (3, 5), for example, is entry 83 and has to be red 56, green
    // 88, blue 200.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ((Rgba{std::uint8_t(16 * x + 8), std::uint8_t(16 * y + 8), std::uint8_t(248 - 16 * x), 255}),
                      texels[static_cast<std::size_t>(y * 16 + x)])
                << x << ", " << y;

    const GLuint sampler = Only(Added(before.samplers, made.samplers));
    // The first three values are also what a new sampler starts with; the minifying filter is the
    // one that shows the sampler was set up.
    const struct
    {
        GLenum parameter;
        GLint value;
    } parameters[] = {{GL_TEXTURE_WRAP_S, GL_REPEAT},
                      {GL_TEXTURE_WRAP_T, GL_REPEAT},
                      {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                      {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR}};
    for (const auto& parameter : parameters)
    {
        GLint value = 0;
        glGetSamplerParameteriv(sampler, parameter.parameter, &value);
        EXPECT_EQ(parameter.value, value) << std::hex << parameter.parameter;
    }
    GLfloat anisotropy = 0;
    glGetSamplerParameterfv(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    EXPECT_EQ(16.0f, anisotropy);

    const GLuint program = Only(Added(before.programs, made.programs));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(GL_TRUE, linked);
    // The drawing test relies on these numbers: it feeds attributes 0 and 1 and collects colour
    // number 2. A name the linker dropped would give -1.
    EXPECT_EQ(0, glGetAttribLocation(program, "Position"));
    EXPECT_EQ(1, glGetAttribLocation(program, "TexCoord"));
    EXPECT_EQ(2, glGetFragDataLocation(program, "o_FragData"));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// The program the filter builds, drawn as a full-screen strip with its texture into a 16 x 16 target
// at the colour number it binds "o_FragData" to, through a sampler of nearest texels: each pixel
// centre falls on a texel centre, so the target holds the sample image's texels, each in its own
// channels.
TEST_F(FilterUsingOpenGLGLTest, ItsProgramDrawsTheTextureTexelForTexel)
{
    const LiveObjects before = LiveObjects::Now();
    std::shared_ptr<Filter> filter = Add(UsingOpenGLType);
    const LiveObjects made = LiveObjects::Now();
    const GLuint texture = Only(Added(before.textures, made.textures));
    const GLuint program = Only(Added(before.programs, made.programs));

    // Made after the second snapshot, so it does not count among the filter's textures and Only
    // still finds a single one.
    const GLuint target = MakeTexture(16, 16);
    GLuint frameBuffer = 0, vertexArray = 0, sampler = 0, buffers[2] = {};
    // A bound sampler overrides the texture's own filtering, so the exact comparison below does
    // not depend on how the filter left it.
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, target, 0);
    // The index in this array is the fragment output's colour number: outputs 0 and 1 are
    // discarded and output 2 lands in attachment 2, where the target hangs.
    const GLenum drawBuffers[3] = {GL_NONE, GL_NONE, GL_COLOR_ATTACHMENT2};
    glDrawBuffers(3, drawBuffers);
    ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));

    // "Position" (location 0) at the corners, "TexCoord" (location 1) from 0 to 1 across them.
    const float positions[16] = {-1, -1, 0, 1, 1, -1, 0, 1, -1, 1, 0, 1, 1, 1, 0, 1};
    // Corners run bottom left, bottom right, top left, top right, so the strip's two triangles
    // cover the viewport. Pixel 3 of a row has its centre at 3.5 / 16 = 0.21875, the centre of
    // texel 3.
    const float coordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
    // The attribute remembers the buffer bound at this call, so each buffer is bound before its
    // own pointer is set.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(coordinates), coordinates, GL_STATIC_DRAW);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, sampler);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "Texture"), 0);
    glViewport(0, 0, 16, 16);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    glUseProgram(0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    const std::vector<Rgba> drawn = ReadTexture(target, 16, 16);
    // The filter still owns its texture and program, so just the test's own objects are deleted,
    // and the target not before it has been read.
    glDeleteBuffers(2, buffers);
    glDeleteSamplers(1, &sampler);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteTextures(1, &target);

    // The sample image: red rising to the right, green upwards, blue falling to the right.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ((Rgba{std::uint8_t(16 * x + 8), std::uint8_t(16 * y + 8), std::uint8_t(248 - 16 * x), 255}),
                      drawn[static_cast<std::size_t>(y * 16 + x)])
                << x << ", " << y;
}

TEST_F(FilterUsingOpenGLGLTest, ResetAndDestructionDeleteEveryObjectItMade)
{
    const LiveObjects before = LiveObjects::Now();
    std::shared_ptr<Filter> filter = Add(UsingOpenGLType);
    const LiveObjects made = LiveObjects::Now();

    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset"}), pane.Labels());
    pane.Press("Reset");
    const LiveObjects reset = LiveObjects::Now();
    // Compares by name, so the objects "Reset" makes must carry other names than the ones they
    // replace.
    const auto expectGone = [](const std::set<GLuint>& old, const std::set<GLuint>& now, const char* kind) {
        for (GLuint name : old)
            EXPECT_FALSE(now.count(name)) << kind << " " << name << " outlived \"Reset\"";
    };
    expectGone(Added(before.framebuffers, made.framebuffers), reset.framebuffers, "framebuffer");
    expectGone(Added(before.textures, made.textures), reset.textures, "texture");
    expectGone(Added(before.samplers, made.samplers), reset.samplers, "sampler");
    expectGone(Added(before.programs, made.programs), reset.programs, "program");
    // "Reset" initialises again: one object of each kind.
    EXPECT_EQ(1u, Added(before.framebuffers, reset.framebuffers).size());
    // Counted against the snapshot from before the filter, so an old object left alive beside its
    // successor would give 2.
    EXPECT_EQ(1u, Added(before.textures, reset.textures).size());
    EXPECT_EQ(1u, Added(before.samplers, reset.samplers).size());
    EXPECT_EQ(1u, Added(before.programs, reset.programs).size());

    // A second initialisation replaces them as well.
    filter->Initialize();
    const LiveObjects again = LiveObjects::Now();
    // Sizes are compared, not names: the replacements may be named differently, but a leaked
    // predecessor would raise the count.
    EXPECT_EQ(reset.textures.size(), again.textures.size());
    EXPECT_EQ(reset.programs.size(), again.programs.size());

    // The graph and the local pointer both have to let go before the last snapshot, which is taken
    // while the context is still current. The comparison there covers buffers as well as the four
    // kinds above.
    m_pBlueprint = NewBlueprint();
    filter.reset();
    EXPECT_TRUE(before == LiveObjects::Now());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(FilterUsingOpenGLGLTest, ItsOutputIsNeverValid)
{
    std::shared_ptr<Filter> filter = Add(UsingOpenGLType);
    auto probe = Add<TextureProbe>("Test.Probe.Texture2D");
    Connect(*filter, "OutputTexture", *probe, "In");
    for (int run = 0; run < 3; ++run)
        Run();
    // Fatal because entries 1 and 2 are indexed below; the probe has to record one entry per run.
    ASSERT_EQ(3u, probe->m_vSeen.size());
    for (const TextureProbe::Seen& seen : probe->m_vSeen)
        EXPECT_EQ(nullptr, seen.m_pData);
    // Valid flags mean something from the second run on (connecting flags an input valid).
    EXPECT_FALSE(probe->m_vSeen[1].m_bValid);
    EXPECT_FALSE(probe->m_vSeen[2].m_bValid);
}

// The sample fragment shader gets a line that does not compile in a content root of its own.
using FilterUsingOpenGLBrokenShaderGLTest = FilterUsingOpenGLGLTest;

TEST_F(FilterUsingOpenGLBrokenShaderGLTest, ASampleShaderThatDoesNotCompileMakesInitialisationThrowTheDriversText)
{
    namespace fs = std::filesystem;
    // Has to exist before the filter is created, since the shader is read from this root. Every
    // other file is copied with its text unchanged.
    const GLFilterPackTest::ContentRootCopy content(
        "broken-sample-shader-content",
        [](const fs::path& path, const std::string& text) {
            return path.filename() == "SampleFragmentShader.frag"
                       ? GLFilterPackTest::WithLineAfterVersion(text, "float broken = undeclaredInSampleShader;")
                       : text;
        },
        "Content");
    const std::filesystem::path shader =
        Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(L"Content/Shader/SampleFragmentShader.frag"));
    const std::string source = GLFilterPackTest::ReadText(shader);
    const std::size_t at = source.find("undeclaredInSampleShader");
    ASSERT_NE(std::string::npos, at) << shader << " is not the broken copy";
    const long line = std::count(source.begin(), source.begin() + static_cast<long>(at), '\n') + 1;
    const LiveObjects before = LiveObjects::Now();
    // Flags of 0 leave initialisation on, so the shader is compiled inside CreateFilter and the
    // exception comes out of this call.
    const std::string text = UlvoTest::ErrorText<std::runtime_error>([&] { Registry().CreateFilter(UsingOpenGLType, 0); });
    EXPECT_NE(std::string::npos, text.find("undeclaredInSampleShader")) << text;
    EXPECT_NE(std::string::npos, text.find("error")) << text;
    // The message has to lead to the source: the shader's full path, a colon, the line computed
    // above and an opening bracket.
    EXPECT_NE(std::string::npos, text.find(shader.string() + ":" + std::to_string(line) + "(")) << text;
    EXPECT_TRUE(before == LiveObjects::Now()) << "what was made before the failure goes with the filter";
}
