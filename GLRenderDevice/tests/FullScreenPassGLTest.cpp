// The full-screen pass base on the real driver: a pass with a hooked uniform, a hooked sampler and
// a surface draws into its target after the surface, over the viewport its steps say, with each
// hooked texture read by its own parameters; the state it hands on; what makes a run do nothing;
// and a target that cannot be drawn into.
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"

#include "DiveDedav/DefaultScopeExecuter.h"
#include "Platform/Utf8.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace Ulvo::OpenGL;

constexpr int PassTargetSize = 8;
// The viewport a run finds, smaller than the target.
constexpr std::array<GLint, 4> FoundViewport = {0, 0, 4, 4};
using PassTexel = std::array<int, 4>;
const PassTexel PassCleared = {0, 0, 255, 255};
const PassTexel PassDrawn = {51, 200, 153, 255}; // ("Level" 0.2, the source's first green, 0.6, 1)
const PassTexel PassExtra = {0, 255, 0, 255};

// The corners from attribute 0 (the base's quad) or from the vertex index (a strip without
// attributes); the surface "Extra" at output 0, the result for the target at output 1.
const char* const QuadVertex = "#version 430 core\n"
                               "layout(location = 0) in vec2 Corner;\n"
                               "void main() { gl_Position = vec4(Corner, 0.0, 1.0); }\n";
const char* const PassFragment = "#version 430 core\n"
                                 "uniform float Level;\n"
                                 "uniform sampler2D Source;\n"
                                 "#pragma ULVO_PORT_UNIFORM(Level, \"Level\");\n"
                                 "#pragma ULVO_PORT_UNIFORM(Source, \"Source\");\n"
                                 "#pragma ULVO_PORT_SURFACE(Extra, \"Extra Target\", \"Extra\");\n"
                                 "layout(location = 0) out vec4 Extra;\n"
                                 "layout(location = 1) out vec4 Result;\n"
                                 "void main()\n"
                                 "{\n"
                                 "    Extra = vec4(0.0, 1.0, 0.0, 1.0);\n"
                                 "    Result = vec4(Level, texture(Source, vec2(0.4, 0.5)).g, 0.6, 1.0);\n"
                                 "}\n";

class PassUnderTest : public FullScreenPassFilter
{
public:
    PassUnderTest(Ulvo::Core& core, const wchar_t* vertex, FullScreenPassSteps steps)
        : FullScreenPassFilter(core, "Test.Pass", vertex, L"Pass/Pass.frag", steps)
    {
    }
    GLuint FrameBuffer() const { return m_GL.frameBuffer; }

    bool m_bPrepare = true;
    int m_iPrepared = 0;

protected:
    bool Prepare(const TextureObject2D&) override
    {
        ++m_iPrepared;
        return m_bPrepare;
    }
};

GLuint MakePassTexture(GLenum internalFormat, int size, const PassTexel& texel)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, internalFormat, size, size);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (internalFormat == GL_RGBA8)
    {
        const std::array<GLubyte, 4> bytes = {GLubyte(texel[0]), GLubyte(texel[1]), GLubyte(texel[2]),
                                              GLubyte(texel[3])};
        glClearTexImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }
    return texture;
}

// Two texels, green 200 and 100, read at 0.4 of the way across: 200 with the texture's own nearest
// filter, 0.7 of the first and 0.3 of the second (170) through a linear one.
GLuint MakePassSource()
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, 2, 1);
    const GLubyte texels[8] = {0, 200, 0, 255, 0, 100, 0, 255};
    glTextureSubImage2D(texture, 0, 0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return texture;
}

std::vector<PassTexel> PassTexels(GLuint texture)
{
    std::vector<GLubyte> bytes(PassTargetSize * PassTargetSize * 4);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(bytes.size()), bytes.data());
    std::vector<PassTexel> texels;
    for (size_t i = 0; i < bytes.size(); i += 4)
        texels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    return texels;
}

// What a run leaves: whether the depth test and depth writes are on, the viewport, the framebuffer
// bound, the program in use and the names on the pass framebuffer's first two colour attachments.
using PassState = std::tuple<bool, bool, std::array<GLint, 4>, GLint, GLint, std::array<GLint, 2>>;

PassState PassStateLeft(GLuint passFrameBuffer)
{
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    GLint frameBuffer = -1, program = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    std::array<GLint, 2> attached{-1, -1};
    for (GLenum i = 0; i < attached.size(); ++i)
        glGetNamedFramebufferAttachmentParameteriv(passFrameBuffer, GL_COLOR_ATTACHMENT0 + i,
                                                   GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached[i]);
    return {glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depthWrites == GL_TRUE, viewport, frameBuffer, program, attached};
}

template <typename PortType>
PortType& PassPort(Ulvo::DiveDedav::Filter& filter, const std::string& name)
{
    for (const auto& handle : filter.GetPortHandles())
        if ((*handle).GetName() == name)
            return dynamic_cast<PortType&>(*handle);
    throw std::logic_error("no port " + name);
}

class FullScreenPassGLTest : public ::testing::Test
{
protected:
    FullScreenPassGLTest()
    {
        UlvoTest::AddDeviceAndContext(m_Core);
        m_Files.Write("Pass/Quad.vert", QuadVertex);
        m_Files.Write("Pass/Strip.vert", UlvoTest::StripVertexShader());
        m_Files.Write("Pass/Pass.frag", PassFragment);
        m_sPreviousRoot = SetContentRoot(Ulvo::Platform::WideFromPath(m_Files.Root()));
        m_Source.m_uiID = MakePassSource();
        m_Extra.m_uiID = MakePassTexture(GL_RGBA8, PassTargetSize, PassCleared);
        // A sampler left on unit 0 by an earlier filter, whose linear filter would read the source
        // as 170.
        glGenSamplers(1, &m_uiForeignSampler);
        glSamplerParameteri(m_uiForeignSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_uiForeignSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    ~FullScreenPassGLTest() override
    {
        glDeleteSamplers(1, &m_uiForeignSampler);
        glDeleteTextures(1, &m_Source.m_uiID);
        glDeleteTextures(1, &m_Extra.m_uiID);
        glDeleteTextures(1, &m_Target.m_uiID);
        SetContentRoot(m_sPreviousRoot);
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    // The pass made and initialised, with every input fed but "Level" when it is left out.
    std::unique_ptr<PassUnderTest> MakePass(const wchar_t* vertex, FullScreenPassSteps steps, bool withLevel = true)
    {
        auto pass = std::make_unique<PassUnderTest>(m_Core, vertex, steps);
        pass->CreatePorts();
        pass->Initialize();
        PassPort<TexturePort2D>(*pass, "Target Texture").SetData(&m_Target, true);
        PassPort<TexturePort2D>(*pass, "Source").SetData(&m_Source, true);
        PassPort<TexturePort2D>(*pass, "Extra Target").SetData(&m_Extra, true);
        if (withLevel)
            PassPort<Ulvo::FloatPort>(*pass, "Level").SetData(&m_fLevel, true);
        return pass;
    }

    // The state a run finds: the depth test and writes on or off, the small viewport, the foreign
    // sampler.
    void SetFoundState(bool depth)
    {
        if (depth)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDepthMask(depth ? GL_TRUE : GL_FALSE);
        glViewport(FoundViewport[0], FoundViewport[1], FoundViewport[2], FoundViewport[3]);
        glBindSampler(0, m_uiForeignSampler);
    }

    void Run(PassUnderTest& pass, bool depth = false)
    {
        SetFoundState(depth);
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        pass.Execute(executer);
    }

    static bool HandsOn(PassUnderTest& pass, const char* output, const TextureObject2D& holder)
    {
        const TexturePort2D& port = PassPort<TexturePort2D>(pass, output);
        return port.GetData() == &holder && port.IsValid();
    }

    Ulvo::Core m_Core;
    UlvoTest::ShaderTestFiles m_Files;
    std::wstring m_sPreviousRoot;
    TextureObject2D m_Source, m_Extra, m_Target;
    GLuint m_uiForeignSampler = 0;
    float m_fLevel = 0.2f;
};

TEST_F(FullScreenPassGLTest, APassDrawsItsTargetAfterItsSurfacesOverTheViewportItsStepsSay)
{
    const struct
    {
        const char* name;
        const wchar_t* vertex;
        FullScreenPassSteps steps;
        int drawn; // the side of the square from (0, 0) that is drawn
    } cases[] = {
        {"the base's quad over the target", L"Pass/Quad.vert", {PassStep::Quad | PassStep::ViewportOfTarget}, PassTargetSize},
        {"a strip without attributes over the found viewport, the target left on", L"Pass/Strip.vert", {PassStep::DepthWritesOff | PassStep::TargetStaysAttached}, FoundViewport[2]},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        glDeleteTextures(1, &m_Target.m_uiID);
        m_Target.m_uiID = MakePassTexture(GL_RGBA8, PassTargetSize, PassCleared);
        std::unique_ptr<PassUnderTest> pass = MakePass(c.vertex, c.steps);
        Run(*pass);

        const std::vector<PassTexel> target = PassTexels(m_Target.m_uiID);
        const std::vector<PassTexel> extra = PassTexels(m_Extra.m_uiID);
        int wrong = 0;
        for (int y = 0; y < PassTargetSize; ++y)
            for (int x = 0; x < PassTargetSize; ++x)
            {
                const bool drawn = x < c.drawn && y < c.drawn;
                const size_t at = size_t(y * PassTargetSize + x);
                const PassTexel& expected = drawn ? PassDrawn : PassCleared;
                if (target[at] != expected && ++wrong <= 3)
                    ADD_FAILURE() << "target texel " << x << ", " << y << ": " << ::testing::PrintToString(target[at])
                                  << ", expected " << ::testing::PrintToString(expected);
                if (drawn && extra[at] != PassExtra && ++wrong <= 3)
                    ADD_FAILURE() << "surface texel " << x << ", " << y << ": " << ::testing::PrintToString(extra[at]);
            }
        EXPECT_EQ(0, wrong);
        EXPECT_TRUE(HandsOn(*pass, "Out", m_Target));
        EXPECT_TRUE(HandsOn(*pass, "Extra", m_Extra));

        // Handed on: the depth test on, depth writes on after the steps turned them off, the
        // viewport of the draw; put back: nothing else the run touched is bound or attached, but
        // the target where the steps leave it on.
        const GLint left = c.steps.Has(PassStep::TargetStaysAttached) ? GLint(m_Target.m_uiID) : 0;
        EXPECT_EQ(PassState(true, c.steps.Has(PassStep::DepthWritesOff), {0, 0, c.drawn, c.drawn}, 0, 0, {0, left}),
                  PassStateLeft(pass->FrameBuffer()));
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

// A required input without data (one that the shader declares, too) and a Prepare that finds
// nothing to do leave the target and the outputs alone; only the second asks Prepare.
TEST_F(FullScreenPassGLTest, APassDoesNothingWithoutItsInputsOrWhenPrepareSaysSo)
{
    m_Target.m_uiID = MakePassTexture(GL_RGBA8, PassTargetSize, PassCleared);
    const std::vector<PassTexel> cleared = PassTexels(m_Target.m_uiID);
    for (const bool withLevel : {false, true})
    {
        SCOPED_TRACE(withLevel ? "Prepare says no" : "no \"Level\"");
        std::unique_ptr<PassUnderTest> pass = MakePass(L"Pass/Quad.vert", {PassStep::Quad | PassStep::ViewportOfTarget}, withLevel);
        pass->m_bPrepare = false;
        Run(*pass);
        EXPECT_EQ(withLevel ? 1 : 0, pass->m_iPrepared);
        EXPECT_EQ(cleared, PassTexels(m_Target.m_uiID));
        EXPECT_EQ(nullptr, PassPort<TexturePort2D>(*pass, "Out").GetData());
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << "no state changed";
    }
}

// A target that cannot be a colour attachment throws the framebuffer check's text and leaves no
// texture attached, framebuffer 0 bound and the depth state and viewport as found.
TEST_F(FullScreenPassGLTest, ATargetThatCannotBeDrawnIntoThrowsAndLeavesTheStateAsFound)
{
    m_Target.m_uiID = MakePassTexture(GL_DEPTH_COMPONENT24, PassTargetSize, PassCleared);
    std::unique_ptr<PassUnderTest> pass = MakePass(L"Pass/Quad.vert", {PassStep::Quad | PassStep::ViewportOfTarget | PassStep::DepthWritesOff});
    EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
              UlvoTest::ErrorText<std::runtime_error>([&] { Run(*pass, true); }));

    EXPECT_EQ(PassState(true, true, FoundViewport, 0, 0, {0, 0}), PassStateLeft(pass->FrameBuffer()));
    EXPECT_EQ(nullptr, PassPort<TexturePort2D>(*pass, "Out").GetData());
}
} // namespace
