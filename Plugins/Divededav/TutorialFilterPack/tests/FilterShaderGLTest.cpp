// The shader filter under Xvfb: the ports its shader annotations give, the scene it draws against a
// CPU evaluation of the same ray-march, the texture it hands on, a target it cannot draw into, the
// GL state it leaves, a blueprint round trip, and the GL objects it deletes.
#include "Plugins/Divededav/TutorialFilterPack/tests/support/RayMarchedScene.h"
#include "Plugins/Divededav/TutorialFilterPack/tests/support/TutorialFilterPackTestSupport.h"

#include "support/ErrorText.h"
#include "support/PngFile.h"
#include "support/RecordingInstrumenter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace
{
using namespace TutorialTest;

// Renders the shader filter into a small square texture and reads the pixels back, to compare them
// with a CPU evaluation or with an earlier picture. Build wires three sources and a probe around
// the filter and records the size and target that ExpectScene and SavePicture read from, so the
// order is Build, Run, then a check. The time has to be given twice, to the time source and to
// ExpectScene. Other tests look at the GL state around a run and at the sets of living GL objects
// before and after.
const char* const Type = "Tutorial.FilterShader";


class FilterShaderGLTest : public TutorialGLTest
{
protected:
    void SetUp() override
    {
        TutorialGLTest::SetUp();
        // Gives every test a small graph to start with; a test that needs another size calls Build
        // again, which replaces both graph and texture.
        Build(16);
    }

    void TearDown() override
    {
        // Lets go of the fixture's share of the filter before the base class tears down, so this
        // pointer does not keep the filter's GL objects alive beyond that.
        m_pFilter.reset();
        glDeleteTextures(1, &m_uiTarget);
        TutorialGLTest::TearDown();
    }

    // A fresh graph: target, resolution and time sources into the filter, a probe on its output.
    void Build(int size)
    {
        m_pBlueprint = NewBlueprint();
        // Frees the target of an earlier Build. On the first call the name is 0, which GL ignores.
        glDeleteTextures(1, &m_uiTarget);
        m_iSize = size;
        // Filled with a colour whose alpha is 0, while drawn pixels have alpha 255, so a pixel
        // left untouched can be told from a drawn one.
        m_uiTarget = MakeTexture(size, size, {255, 0, 255, 0});
        glViewport(0, 0, size, size); // the filter draws into the viewport it finds
        m_pTarget = Add<TextureSource>("Test.Source.Texture2D");
        m_pTarget->m_Value.m_uiID = m_uiTarget;
        m_pResolution = Add<Vector3Source>("Test.Source.Vector3f");
        m_pResolution->m_Value = {{static_cast<float>(size), static_cast<float>(size), 0}};
        m_pTime = Add<FloatSource>("Test.Source.Float");
        m_pFilter = Add(Type);
        m_pProbe = Add<TextureProbe>("Test.Probe.Texture2D");
        Connect(*m_pTarget, "Out", *m_pFilter, "Texture Target");
        // "Resolution" and "Time" are added from the shader's annotations, so they have to exist
        // by the time Add returns, or there is nothing to connect to.
        Connect(*m_pResolution, "Out", *m_pFilter, "Resolution");
        Connect(*m_pTime, "Out", *m_pFilter, "Time");
        Connect(*m_pFilter, "OutputTexture", *m_pProbe, "In");
    }

    // Compares the target with the CPU scene at every pixel whose colour hardly changes within a
    // tenth of a pixel around its centre (object edges and steep shading, where the GPU's own
    // rounding may tip the march, are left out); returns how many pixels were compared, and how
    // many of those show an object.
    std::pair<int, int> ExpectScene(float time)
    {
        const Scene::RayMarch scene(time);
        const std::vector<Rgba> texels = ReadTexture(m_uiTarget, m_iSize, m_iSize);
        const float size = static_cast<float>(m_iSize);
        int compared = 0, objects = 0;
        for (int y = 0; y < m_iSize; ++y)
            for (int x = 0; x < m_iSize; ++x)
            {
                Scene::Evaluation centre;
                // Fills the centre evaluation as well as judging it; a pixel judged unsteady is
                // neither compared nor counted.
                if (!scene.SteadyAt(x, y, size, size, centre))
                    continue;
                ++compared;
                objects += centre.hit;
                // Texels are stored row by row: at size 16, x = 3 and y = 2 give index 35.
                const Rgba& texel = texels[static_cast<std::size_t>(y * m_iSize + x)];
                const float expected[3] = {centre.colour.x, centre.colour.y, centre.colour.z};
                // Allows 3 steps of 255 in each colour channel for rounding differences between
                // CPU and GPU, while alpha below must match exactly.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(ToByte(expected[c]), texel[static_cast<std::size_t>(c)], 3)
                        << "pixel " << x << ", " << y << " channel " << c;
                EXPECT_EQ(255, texel[3]) << "pixel " << x << ", " << y;
            }
        std::cout << compared << " of " << m_iSize * m_iSize << " pixels compared, " << objects
                  << " of them on objects\n";
        return {compared, objects};
    }

    // The target as a PNG beside the test programs, for a person to look at.
    void SavePicture(const std::string& name)
    {
        const std::vector<Rgba> texels = ReadTexture(m_uiTarget, m_iSize, m_iSize);
        std::vector<std::uint8_t> rows;
        // GL delivers the bottom row first and a PNG starts at the top, so the rows are copied
        // from the last to the first.
        for (int y = m_iSize - 1; y >= 0; --y)
            for (int x = 0; x < m_iSize; ++x)
            {
                const Rgba& texel = texels[static_cast<std::size_t>(y * m_iSize + x)];
                rows.insert(rows.end(), texel.begin(), texel.end());
            }
        EXPECT_TRUE(UlvoTest::WritePng(name, m_iSize, m_iSize, rows));
    }

    int m_iSize = 0;
    GLuint m_uiTarget = 0;
    std::shared_ptr<TextureSource> m_pTarget;
    std::shared_ptr<Vector3Source> m_pResolution;
    std::shared_ptr<FloatSource> m_pTime;
    // Held beside the blueprint's own reference, so replacing the blueprint alone does not destroy
    // the filter.
    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<TextureProbe> m_pProbe;
};
} // namespace

TEST_F(FilterShaderGLTest, AfterInitialisationTheShaderAnnotationsHaveAddedResolutionAndTime)
{
    // The order matters: the two fixed ports come first and those from the shader follow.
    EXPECT_EQ((std::vector<std::string>{"Texture Target", "OutputTexture", "Resolution", "Time"}),
              PortNames(*m_pFilter));
    const struct
    {
        const char* name;
        bool source;
        const char* className;
    } ports[] = {{"Texture Target", false, "Ulvo::OpenGL::TexturePort2D"},
                 {"OutputTexture", true, "Ulvo::OpenGL::TexturePort2D"},
                 {"Resolution", false, "Ulvo::Vector3fPort"},
                 {"Time", false, "Ulvo::FloatPort"}};
    for (const auto& port : ports)
    {
        const PortHandle<Port> handle = FindPort(*m_pFilter, port.name);
        EXPECT_EQ(port.source, handle->IsSourcePort()) << port.name;
        EXPECT_EQ(port.className, handle->GetNameOfClass()) << port.name;
    }
    EXPECT_FALSE(FindPort(*m_pFilter, "Texture Target")->IsOptional());
}

TEST_F(FilterShaderGLTest, DrawsTheRayMarchedSceneIntoTheTargetAndHandsTheSameTextureOn)
{
    for (int size : {16, 64})
    {
        SCOPED_TRACE(size);
        // Also brings a new probe, so exactly one record is expected for each size.
        Build(size);
        Run();
        ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
        EXPECT_EQ(&m_pTarget->m_Value, m_pProbe->m_vSeen.front().m_pData) << "the very texture object that came in";
        EXPECT_TRUE(m_pProbe->m_vSeen.front().m_bValid);
        SavePicture("TutorialFilterShader" + std::to_string(size) + ".png");
        const std::pair<int, int> compared = ExpectScene(0.0f);
        // A good part of the picture is compared, objects as well as the background beyond them.
        EXPECT_GE(compared.first, size * size / 4);
        EXPECT_GE(compared.second, size * size / 16);
        EXPECT_GE(compared.first - compared.second, size * size / 16);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    }
}

TEST_F(FilterShaderGLTest, TimeMovesTheScene)
{
    m_pTime->m_Value = 0.75f;
    Run();
    // The CPU scene is evaluated at the same time as the source delivers; with different times the
    // pictures would not match.
    const std::pair<int, int> compared = ExpectScene(0.75f);
    EXPECT_GE(compared.first, 16 * 16 / 4);
}

TEST_F(FilterShaderGLTest, AnUnattachableTargetThrowsTheFramebufferCheckAndPublishesNothing)
{
    // A texture name without storage cannot be attached.
    GLuint empty = 0;
    glGenTextures(1, &empty);
    // Generating only reserves a name; the first binding makes it a 2D texture, still without any
    // image.
    glBindTexture(GL_TEXTURE_2D, empty);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_pTarget->m_Value.m_uiID = empty;
    // Switched on beforehand, so the check after the throw shows whether the filter restores it on
    // the failing path too.
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
              UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
    EXPECT_TRUE(m_pProbe->m_vSeen.empty()) << "the run stopped at the filter";
    EXPECT_EQ(nullptr, DataAt<Ulvo::OpenGL::TextureObject2D>(*m_pFilter, "OutputTexture"));
    // Starts at -1, so a query that writes nothing is not mistaken for the expected 0.
    GLint framebuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(0, framebuffer);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDeleteTextures(1, &empty);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Valid flags mean something from the second run on (connecting flags an input valid).
TEST_F(FilterShaderGLTest, WithoutATargetTextureNothingIsDrawnOrHandedOn)
{
    m_pTarget->m_pHandOn = nullptr;
    Run();
    Run();
    ASSERT_EQ(2u, m_pProbe->m_vSeen.size());
    EXPECT_EQ(nullptr, m_pProbe->m_vSeen.back().m_pData);
    EXPECT_FALSE(m_pProbe->m_vSeen.back().m_bValid);
    // Every texel must still have the colour Build filled in, which shows that neither a clear nor
    // a draw touched the target.
    for (const Rgba& texel : ReadTexture(m_uiTarget, m_iSize, m_iSize))
        ASSERT_EQ((Rgba{255, 0, 255, 0}), texel);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(FilterShaderGLTest, LeavesDepthTestAttributeZeroAndTheArrayBufferAsItFoundThem)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Gives the buffer some storage; its contents do not matter, as only the binding is checked.
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Covers the depth test on and off with attribute 0 both disabled and enabled. The buffer's
    // name is not 0, so a filter that simply unbinds at the end would fail the last two cases.
    const struct
    {
        bool depthTest;
        bool attributeEnabled;
        GLuint arrayBuffer;
    } states[] = {{false, false, 0}, {true, false, 0}, {true, true, buffer}, {false, true, buffer}};
    for (const auto& state : states)
    {
        SCOPED_TRACE(std::to_string(state.depthTest) + std::to_string(state.attributeEnabled) +
                     std::to_string(state.arrayBuffer));
        // The whole state is set before each run, so no case depends on what the one before left
        // behind.
        state.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glBindBuffer(GL_ARRAY_BUFFER, state.arrayBuffer);
        state.attributeEnabled ? glEnableVertexAttribArray(0) : glDisableVertexAttribArray(0);
        Run();
        EXPECT_EQ(state.depthTest, static_cast<bool>(glIsEnabled(GL_DEPTH_TEST)));
        GLint enabled = -1, bound = -1, framebuffer = -1, program = -1;
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        EXPECT_EQ(state.attributeEnabled, enabled != 0);
        EXPECT_EQ(static_cast<GLint>(state.arrayBuffer), bound);
        EXPECT_EQ(0, framebuffer);
        EXPECT_EQ(0, program);
    }
    // The last case leaves the attribute enabled and the buffer bound, so both are undone before
    // the buffer is deleted.
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(FilterShaderGLTest, SaveLoadAndRunGivesTheSamePixels)
{
    m_pTime->m_Value = 0.5f;
    Run();
    // Read before loading, while m_pFilter and m_uiTarget still belong to the graph that drew it.
    const std::vector<Rgba> first = ReadTexture(m_uiTarget, m_iSize, m_iSize);

    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hTextureTarget",
                                        "hTextureOut"}),
              SavedKeys(document, Type));
    // From here on the member refers to the loaded filter, and the sources and probe are reached
    // through its connections, because the other members still point into the old graph.
    m_pFilter = FilterOfType(Type);
    EXPECT_EQ((std::vector<std::string>{"Texture Target", "OutputTexture", "Resolution", "Time"}),
              PortNames(*m_pFilter));
    Neighbour<FloatSource>(*m_pFilter, "Time")->m_Value = 0.5f;
    Neighbour<Vector3Source>(*m_pFilter, "Resolution")->m_Value = {{16, 16, 0}};
    // A second texture, so a match cannot come from pixels the first run left in the old target.
    const GLuint again = MakeTexture(m_iSize, m_iSize);
    Neighbour<TextureSource>(*m_pFilter, "Texture Target")->m_Value.m_uiID = again;
    Run();
    // Compared without tolerance: the same shader with the same inputs draws both pictures.
    EXPECT_EQ(first, ReadTexture(again, m_iSize, m_iSize));
    const auto probe = Neighbour<TextureProbe>(*m_pFilter, "OutputTexture");
    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_TRUE(probe->m_vSeen.front().m_bValid);
    EXPECT_EQ(again, probe->m_vSeen.front().m_Value.m_uiID);
    glDeleteTextures(1, &again);
}

TEST_F(FilterShaderGLTest, DeletesItsProgramBufferAndFramebufferOnResetAndWhenItGoes)
{
    // SetUp has already built a filter, so both references to it are dropped before the baseline
    // is counted; otherwise its objects would be part of it.
    m_pBlueprint = NewBlueprint();
    m_pFilter.reset();
    const LiveObjects before = LiveObjects::Now();
    Build(16);
    Run(); // the framebuffer exists from its first binding on
    const LiveObjects made = LiveObjects::Now();
    EXPECT_EQ(1u, Added(before.programs, made.programs).size());
    EXPECT_EQ(1u, Added(before.buffers, made.buffers).size());
    EXPECT_EQ(1u, Added(before.framebuffers, made.framebuffers).size());

    // A second initialisation replaces them.
    m_pFilter->Initialize();
    Run();
    const LiveObjects replaced = LiveObjects::Now();
    EXPECT_EQ(made.programs.size(), replaced.programs.size());
    EXPECT_EQ(made.buffers.size(), replaced.buffers.size());
    EXPECT_EQ(made.framebuffers.size(), replaced.framebuffers.size());

    // "Reset" deletes them and initialises again; the ports stay.
    UlvoTest::RecordingInstrumenter pane;
    m_pFilter->Instrument(pane);
    pane.Press("Reset");
    Run();
    const LiveObjects reset = LiveObjects::Now();
    EXPECT_EQ(made.programs.size(), reset.programs.size());
    EXPECT_EQ(made.buffers.size(), reset.buffers.size());
    EXPECT_EQ(made.framebuffers.size(), reset.framebuffers.size());
    // Equal counts would also hold if "Reset" did nothing, so the program names from before it are
    // looked up as well.
    for (GLuint name : Added(before.programs, replaced.programs))
        EXPECT_FALSE(reset.programs.count(name)) << "the program before \"Reset\" is gone";
    EXPECT_EQ((std::vector<std::string>{"Texture Target", "OutputTexture", "Resolution", "Time"}),
              PortNames(*m_pFilter));
    EXPECT_TRUE(m_pProbe->m_vSeen.back().m_bValid) << "a run after \"Reset\" draws again";

    // Both references have to go again before the filter is destroyed; then the sets of names must
    // equal the baseline, not just their sizes.
    m_pBlueprint = NewBlueprint();
    m_pFilter.reset();
    const LiveObjects after = LiveObjects::Now();
    EXPECT_EQ(before.programs, after.programs);
    EXPECT_EQ(before.buffers, after.buffers);
    EXPECT_EQ(before.framebuffers, after.framebuffers);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
