// The stochastic rasterizer's control flow under a real context: when it renders and when it
// copies, the history and the two captured frames, the depth formats it takes, what it saves,
// the GL state it leaves, and the GL objects it deletes.
//
// A run that renders a static scene (no mesh, depths at 1) between a frame A showing image X and a
// frame B showing Y writes (X + Y) / 2: every sample at time t mixes X and Y with weight t, and
// the 16 times average to 1/2. A run that copies writes the current "Color". So the tests tell the
// two apart from the image alone, computed on the CPU.
#include "Plugins/Divededav/StochasticShading/tests/support/StochasticShadingTestSupport.h"

#include "support/ErrorText.h"
#include "support/GLStateCheck.h"

#include <tinyxml.h>

namespace
{
using namespace StochasticShadingTest;

constexpr long Tolerance = 2; // steps of 1/255

class StochasticShadingFilterGLTest : public StochasticShadingGLTest
{
protected:
    // Runs the graph once with the image as "Color" (and a depth image at 1) and returns what
    // "Color Target" then holds.
    Pixels RunWith(Graph& graph, const Pixels& image, int width = Size, int height = Size)
    {
        const Frame frame = UploadFrame(image, GL_DEPTH_COMPONENT32F, width, height);
        graph.Feed(frame, MakeTarget(width, height));
        Run();
        return ReadTexture2D(graph.target->m_Value.m_uiID);
    }

    UlvoTest::RecordingInstrumenter& Pane(Graph& graph)
    {
        m_pPane = PaneOf(*graph.filter);
        return *m_pPane;
    }

    std::unique_ptr<UlvoTest::RecordingInstrumenter> m_pPane;
};

TEST_F(StochasticShadingFilterGLTest, ThePaneOffersItsParametersInOrderBoundToTheFilter)
{
    const std::shared_ptr<Filter> filter = MakeGraph().filter;
    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    const std::vector<UlvoTest::InstrumentRow> rows(pane.Rows().begin(), pane.Rows().end());
    ASSERT_EQ(9u, rows.size());
    EXPECT_EQ("Main Device", rows[0].m_sLabel);
    EXPECT_EQ("Main Context", rows[1].m_sLabel);
    EXPECT_EQ("Reset", rows[2].m_sLabel);
    EXPECT_EQ("AddInfoText", rows[3].m_sKind);
    EXPECT_EQ("This is a WIP implementation of Stochastic Rasterization.", rows[3].m_sText);
    const std::vector<std::pair<std::string, std::string>> controls = {
        {"AddBool", "Bypass"}, {"AddBool", "Still Frame Mode"}, {"AddCallback", "Set Frame 1"}, {"AddCallback", "Set Frame 2"}, {"AddOption", "Render Mode"}};
    for (size_t i = 0; i < controls.size(); ++i)
    {
        EXPECT_EQ(controls[i].first, rows[4 + i].m_sKind);
        EXPECT_EQ(controls[i].second, rows[4 + i].m_sLabel);
    }
    EXPECT_FALSE(pane.Bound<bool>("Bypass"));
    EXPECT_FALSE(pane.Bound<bool>("Still Frame Mode"));
    const UlvoTest::InstrumentRow& mode = pane.Row("Render Mode");
    EXPECT_EQ((std::vector<std::string>{"Point Based", "Point Based with Mask", "Point Based CS", "Image Based",
                                        "Convex Hull Based"}),
              mode.m_Options);
    EXPECT_EQ(0, mode.m_iSelected);

    // The option callback stores the index: a pane built afterwards shows it.
    pane.Choose("Render Mode", 3);
    UlvoTest::RecordingInstrumenter again;
    filter->Instrument(again);
    EXPECT_EQ(3, again.Row("Render Mode").m_iSelected);
}
TEST_F(StochasticShadingFilterGLTest, TheFirstRunCopiesAndCapturesTheHistoryTheSecondRenders)
{
    Graph graph = MakeGraph();
    const Pixels x = Pattern(Size, Size, 1);
    const Pixels y = Pattern(Size, Size, 2);
    EXPECT_TRUE(ImagesNear(x, RunWith(graph, x), 0)) << "the first run copies";
    ASSERT_EQ(1u, graph.probe->m_vSeen.size());
    EXPECT_EQ(graph.target->m_Value.m_uiID, graph.probe->m_vSeen[0].m_Value.m_uiID) << "Color Out is Color Target";
    EXPECT_TRUE(graph.probe->m_vSeen[0].m_bValid);

    EXPECT_TRUE(ImagesNear(Average(x, y), RunWith(graph, y), Tolerance)) << "between X and Y";
    const Pixels z = Pattern(Size, Size, 3);
    EXPECT_TRUE(ImagesNear(Average(y, z), RunWith(graph, z), Tolerance)) << "the history moved on to Y";
    EXPECT_TRUE(graph.probe->m_vSeen.back().m_bValid);
}

TEST_F(StochasticShadingFilterGLTest, BypassCopiesColorBitForBitAndStillCapturesTheHistory)
{
    Graph graph = MakeGraph();
    UlvoTest::RecordingInstrumenter& pane = Pane(graph);
    pane.Set<bool>("Bypass", true);
    const Pixels x = Pattern(Size, Size, 1);
    const Pixels y = Pattern(Size, Size, 2);
    EXPECT_TRUE(ImagesNear(x, RunWith(graph, x), 0));
    EXPECT_TRUE(ImagesNear(y, RunWith(graph, y), 0)) << "bypassed although there is a history";

    pane.Set<bool>("Bypass", false);
    const Pixels z = Pattern(Size, Size, 3);
    EXPECT_TRUE(ImagesNear(Average(y, z), RunWith(graph, z), Tolerance)) << "renders at once from the history";
}

TEST_F(StochasticShadingFilterGLTest, ASizeChangeCopiesOnceThenRendersAgain)
{
    Graph graph = MakeGraph();
    RunWith(graph, Pattern(Size, Size, 1));
    const int small = 16;
    const Pixels x = Pattern(small, small, 4);
    const Pixels y = Pattern(small, small, 5);
    EXPECT_TRUE(ImagesNear(x, RunWith(graph, x, small, small), 0, small)) << "the history is forgotten";
    EXPECT_TRUE(ImagesNear(Average(x, y), RunWith(graph, y, small, small), Tolerance, small));
}

TEST_F(StochasticShadingFilterGLTest, StillFrameModeCopiesUntilBothFramesAreCapturedAndKeepsTheHistory)
{
    Graph graph = MakeGraph();
    UlvoTest::RecordingInstrumenter& pane = Pane(graph);
    const Pixels h = Pattern(Size, Size, 6);
    RunWith(graph, h); // the history holds H

    pane.Set<bool>("Still Frame Mode", true);
    const Pixels x = Pattern(Size, Size, 1);
    const Pixels y = Pattern(Size, Size, 2);
    const Pixels z = Pattern(Size, Size, 3);
    EXPECT_TRUE(ImagesNear(z, RunWith(graph, z), 0)) << "no frame captured";
    pane.Press("Set Frame 1");
    EXPECT_TRUE(ImagesNear(x, RunWith(graph, x), 0)) << "frame 1 only";
    EXPECT_TRUE(ImagesNear(z, RunWith(graph, z), 0)) << "frame 1 only";
    pane.Press("Set Frame 2");
    EXPECT_TRUE(ImagesNear(Average(x, y), RunWith(graph, y), Tolerance)) << "renders in the run that captures 2";
    EXPECT_TRUE(ImagesNear(Average(x, y), RunWith(graph, z), Tolerance)) << "the frames are held";

    pane.Set<bool>("Still Frame Mode", false);
    EXPECT_TRUE(ImagesNear(Average(h, z), RunWith(graph, z), Tolerance)) << "the history still holds H";
}

TEST_F(StochasticShadingFilterGLTest, BothRequestsInOneRunCaptureFrameOneOnly)
{
    Graph graph = MakeGraph();
    UlvoTest::RecordingInstrumenter& pane = Pane(graph);
    pane.Set<bool>("Still Frame Mode", true);
    const Pixels x = Pattern(Size, Size, 1);
    const Pixels y = Pattern(Size, Size, 2);
    const Pixels z = Pattern(Size, Size, 3);
    pane.Press("Set Frame 1");
    pane.Press("Set Frame 2");
    EXPECT_TRUE(ImagesNear(x, RunWith(graph, x), 0));
    EXPECT_TRUE(ImagesNear(z, RunWith(graph, z), 0)) << "the request for frame 2 went";
    pane.Press("Set Frame 2");
    EXPECT_TRUE(ImagesNear(Average(x, y), RunWith(graph, y), Tolerance));
}

TEST_F(StochasticShadingFilterGLTest, ASizeChangeForgetsBothCapturedFrames)
{
    Graph graph = MakeGraph();
    UlvoTest::RecordingInstrumenter& pane = Pane(graph);
    pane.Set<bool>("Still Frame Mode", true);
    pane.Press("Set Frame 1");
    RunWith(graph, Pattern(Size, Size, 1));
    pane.Press("Set Frame 2");
    RunWith(graph, Pattern(Size, Size, 2));

    const int small = 16;
    const Pixels x = Pattern(small, small, 4);
    const Pixels y = Pattern(small, small, 5);
    EXPECT_TRUE(ImagesNear(x, RunWith(graph, x, small, small), 0, small)) << "both frames forgotten";
    pane.Press("Set Frame 1");
    EXPECT_TRUE(ImagesNear(x, RunWith(graph, x, small, small), 0, small)) << "frame 2 still missing";
    pane.Press("Set Frame 2");
    EXPECT_TRUE(ImagesNear(Average(x, y), RunWith(graph, y, small, small), Tolerance, small));
}

// The history and frame depths take the format of "Depth": with any other format the blit of
// colour and depth fails and neither the history nor a frame is ever updated.
TEST_F(StochasticShadingFilterGLTest, EveryDepthFormatUpdatesTheHistoryAndTheCapturedFrames)
{
    for (GLenum format : {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT32F, GL_DEPTH24_STENCIL8,
                          GL_DEPTH32F_STENCIL8})
    {
        SCOPED_TRACE(format);
        m_pBlueprint = NewBlueprint();
        Graph graph = MakeGraph();
        const Pixels x = Pattern(Size, Size, 1);
        const Pixels y = Pattern(Size, Size, 2);
        const Pixels z = Pattern(Size, Size, 3);
        const auto run = [&](const Pixels& image) {
            graph.Feed(UploadFrame(image, format), MakeTarget());
            Run();
            EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
            return ReadTexture2D(graph.target->m_Value.m_uiID);
        };
        run(x);
        EXPECT_TRUE(ImagesNear(Average(x, y), run(y), Tolerance)) << "the history";

        UlvoTest::RecordingInstrumenter& pane = Pane(graph);
        pane.Set<bool>("Still Frame Mode", true);
        pane.Press("Set Frame 1");
        run(z);
        pane.Press("Set Frame 2");
        EXPECT_TRUE(ImagesNear(Average(z, x), run(x), Tolerance)) << "the captured frames";
    }
}

TEST_F(StochasticShadingFilterGLTest, ADepthFormatChangeRemakesTheTargetsAndForgetsTheHistory)
{
    Graph graph = MakeGraph();
    const Pixels x = Pattern(Size, Size, 1);
    const Pixels y = Pattern(Size, Size, 2);
    graph.Feed(UploadFrame(x, GL_DEPTH_COMPONENT32F), MakeTarget());
    Run();
    graph.Feed(UploadFrame(y, GL_DEPTH_COMPONENT24), MakeTarget());
    Run();
    EXPECT_TRUE(ImagesNear(y, ReadTexture2D(graph.target->m_Value.m_uiID), 0)) << "copied";
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(StochasticShadingFilterGLTest, ARunWithoutDataOnAnInputDoesNothing)
{
    Graph graph = MakeGraph();
    const Pixels x = Pattern(Size, Size, 1);
    RunWith(graph, x);
    const std::vector<std::shared_ptr<Filter>> sources = {graph.view, graph.projection, graph.indices, graph.positions,
                                                          graph.color, graph.depth, graph.target};
    const char* const names[] = {"View-Matrix", "Projection-Matrix", "IndexBuffer", "Positions",
                                 "Color", "Depth", "Color Target"};
    for (size_t i = 0; i < sources.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const Frame frame = UploadFrame(Pattern(Size, Size, 2));
        graph.Feed(frame, MakeTarget());
        const RunState before = RunState::Now();
        auto* matrix = dynamic_cast<MatrixSource*>(sources[i].get());
        auto* buffer = dynamic_cast<BufferSource*>(sources[i].get());
        auto* texture = dynamic_cast<TextureSource2D*>(sources[i].get());
        if (matrix)
            matrix->m_pHandOn = nullptr;
        if (buffer)
            buffer->m_pHandOn = nullptr;
        if (texture)
            texture->m_pHandOn = nullptr;
        const size_t seen = graph.probe->m_vSeen.size();
        Run();
        EXPECT_EQ(before, RunState::Now());
        EXPECT_TRUE(ImagesNear(Pattern(Size, Size, 99), ReadTexture2D(graph.target->m_Value.m_uiID), 0))
            << "the target is untouched";
        ASSERT_EQ(seen + 1, graph.probe->m_vSeen.size());
        EXPECT_FALSE(graph.probe->m_vSeen.back().m_bValid);
        if (matrix)
            matrix->m_pHandOn = &matrix->m_Value;
        if (buffer)
            buffer->m_pHandOn = &buffer->m_Value;
        if (texture)
            texture->m_pHandOn = &texture->m_Value;
    }
    // Back with data, the history kept from the first run: it renders between X and the new image.
    const Pixels y = Pattern(Size, Size, 3);
    EXPECT_TRUE(ImagesNear(Average(x, y), RunWith(graph, y), Tolerance));
}

TEST_F(StochasticShadingFilterGLTest, IncompleteFramebuffersThrowTheirTexts)
{
    Graph graph = MakeGraph();
    const Frame frame = UploadFrame(Pattern(Size, Size, 1));
    // A depth texture cannot be a colour attachment.
    graph.Feed(frame, Keep(MakeDepthTexture(GL_DEPTH_COMPONENT24)));
    const RunState before = RunState::Now();
    EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer2, nullptr )",
              UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
    graph.Feed({Keep(MakeDepthTexture(GL_DEPTH_COMPONENT24)), frame.depth}, MakeTarget());
    EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer1, nullptr )",
              UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
    EXPECT_EQ(before, RunState::Now()) << "a failed run leaves the state as found";
    glGetError(); // the failed checks may leave errors of their own
}

// A run that fails after the mesh is bound and before its draw ends (B's depth, an RGBA8 texture,
// cannot be a depth attachment) leaves the filter's vertex array without attributes and element
// buffer, so that no later attribute-less draw reads the mesh, and the state as found.
TEST_F(StochasticShadingFilterGLTest, AFailedMeshDrawLeavesTheVertexArrayEmpty)
{
    const std::set<GLuint> vertexArraysBefore = LivingNames(glIsVertexArray);
    Graph graph = MakeGraph({{-0.5f, -0.5f, 0.25f, 0.5f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}}});
    RunWith(graph, Pattern(Size, Size, 1)); // copies; the history follows
    // Without depth bits it reads as the history's 32-bit float format: no new targets, a render.
    graph.Feed({UploadFrame(Pattern(Size, Size, 2)).color, Keep(MakeTexture2D(GL_RGBA8, Size, Size))}, MakeTarget());
    const RunState before = RunState::Now();
    EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer1, nullptr )",
              UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
    EXPECT_EQ(before, RunState::Now());
    glGetError(); // the failed check may leave an error of its own

    const std::set<GLuint> made = Added(vertexArraysBefore, LivingNames(glIsVertexArray));
    ASSERT_EQ(1u, made.size()) << "the mesh was bound";
    GLint enabled = 1;
    GLint elements = -1;
    glGetVertexArrayIndexediv(*made.begin(), 0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexArrayiv(*made.begin(), GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
    EXPECT_EQ(0, enabled);
    EXPECT_EQ(0, elements);
}

TEST_F(StochasticShadingFilterGLTest, SavesItsHandlesAndSettingsAndLoadsAnyModeOutsideTheTableAsTheLast)
{
    Graph graph = MakeGraph();
    UlvoTest::RecordingInstrumenter& pane = Pane(graph);
    pane.Set<bool>("Bypass", true);
    pane.Set<bool>("Still Frame Mode", true);
    pane.Choose("Render Mode", 1);

    TiXmlDocument document;
    SaveAndLoad(document);
    const std::vector<std::string> keys = SavedKeys(document, FilterType);
    const std::vector<std::string> own(keys.end() - 11, keys.end());
    EXPECT_EQ((std::vector<std::string>{"hMatViewIn", "hMatProjIn", "hIndicesIn", "hPositionsIn", "hColorIn", "hDepthIn",
                                        "hColorTargetIn", "hColorOut", "bBypass", "bStillFrameMode", "iRenderMode"}),
              own);
    std::shared_ptr<Filter> loaded = FilterOfType(FilterType);
    auto loadedPane = PaneOf(*loaded);
    EXPECT_TRUE(loadedPane->Bound<bool>("Bypass"));
    EXPECT_TRUE(loadedPane->Bound<bool>("Still Frame Mode"));
    EXPECT_EQ(1, loadedPane->Row("Render Mode").m_iSelected);
    EXPECT_TRUE(Neighbour(*loaded, "Color Target"));
    EXPECT_TRUE(Neighbour(*loaded, "Color Out"));

    for (const char* stored : {"9", "5", "-1", "4"})
    {
        SCOPED_TRACE(stored);
        TiXmlDocument edited;
        SaveAndLoad(edited, [&](TiXmlDocument& file) {
            SavedUserData(file, FilterType).FirstChildElement("iRenderMode")->SetAttribute("value", stored);
        });
        auto shown = PaneOf(*FilterOfType(FilterType));
        EXPECT_EQ(4, shown->Row("Render Mode").m_iSelected);
        TiXmlDocument again;
        SaveAndLoad(again);
        EXPECT_STREQ("4", SavedUserData(again, FilterType).FirstChildElement("iRenderMode")->Attribute("value"));
    }
}

// Depth test, depth function, depth mask, clear colour and the other state a run changes are as
// found after a run of every mode, rendering or copying, and after a run that throws; in every mode
// a run changes nothing outside what the filter's declaration leaves.
TEST_F(StochasticShadingFilterGLTest, EveryModeLeavesTheStateItFound)
{
    const std::vector<Quad> quads = {{-0.5f, -0.5f, 0.25f, 0.5f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}}};
    const GLuint bound = Keep(MakeTexture2D(GL_RGBA8, 2, 2));
    const GLuint boundMultisample = Keep(MakeMultisampleTexture(GL_RGBA8, 2, 2, 2));
    for (int mode : {0, 1, 2, 3, 4})
    {
        SCOPED_TRACE(mode);
        m_pBlueprint = NewBlueprint();
        Graph graph = MakeGraph(quads);
        Pane(graph).Choose("Render Mode", mode);
        const Frame frame = DrawFrame(quads, {0.0f, 0.0f, 1.0f, 1.0f});
        for (int run = 0; run < 3; ++run) // a copy, then two renders
        {
            graph.Feed(frame, MakeTarget());
            RunState::SetUnusual(bound, boundMultisample);
            if (run == 2) // the switches the other way round
            {
                glDisable(GL_DEPTH_TEST);
                glEnable(GL_MULTISAMPLE);
                glDisable(GL_SAMPLE_SHADING);
            }
            const RunState before = RunState::Now();
            Run();
            EXPECT_EQ(before, RunState::Now()) << "run " << run;
            EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        }
        // The whole state a state scope knows, every unit and attribute array included, outside what
        // the filter's declaration leaves.
        graph.Feed(frame, MakeTarget());
        const auto& filter = dynamic_cast<const Ulvo::OpenGL::BaseFilter&>(*graph.filter);
        EXPECT_EQ("", UlvoTest::StateChangedBy([&] { Run(); }, filter.GetDeclaredState()));
    }
}

// After a size change, "Reset" and destruction none of the filter's old objects exists.
TEST_F(StochasticShadingFilterGLTest, DeletesEveryObjectItMadeWhenItReplacesItOnResetAndWhenItGoes)
{
    const std::set<GLuint> texturesBefore = LivingNames(glIsTexture);
    const std::set<GLuint> programsBefore = LivingNames(glIsProgram);
    const std::set<GLuint> buffersBefore = LivingNames(glIsBuffer);
    const std::set<GLuint> vertexArraysBefore = LivingNames(glIsVertexArray);
    const std::set<GLuint> frameBuffersBefore = LivingNames(glIsFramebuffer);
    // The filter's targets: the textures made since the start that the test did not make.
    const auto targets = [&] {
        std::set<GLuint> made = Added(texturesBefore, LivingNames(glIsTexture));
        for (GLuint kept : Kept())
            made.erase(kept);
        return made;
    };

    Graph graph = MakeGraph({{-0.5f, -0.5f, 0.25f, 0.5f, 0.0f, {1.0f, 0.0f, 0.0f, 1.0f}}});
    const std::set<GLuint> programsMade = Added(programsBefore, LivingNames(glIsProgram));
    EXPECT_EQ(11u, programsMade.size());

    RunWith(graph, Pattern(Size, Size, 1));
    RunWith(graph, Pattern(Size, Size, 2));
    EXPECT_EQ(2u, Added(vertexArraysBefore, LivingNames(glIsVertexArray)).size())
        << "the filter's own and the empty one of the point draws, each an object once bound";
    const std::set<GLuint> firstTargets = targets();
    EXPECT_EQ(14u, firstTargets.size()) << "three colour and depth pairs, two motion textures, the mask, the "
                                           "accumulation colour and depth, the sample counter, the multisample "
                                           "colour and depth";
    EXPECT_EQ(2u, MultisampleTextures(firstTargets).size());
    EXPECT_EQ(2u, NewTexturesOfFormat(texturesBefore, GL_RGB32F).size());
    EXPECT_EQ(2u, Added(frameBuffersBefore, LivingNames(glIsFramebuffer)).size() -
                      static_cast<size_t>(TestFrameBuffers()));

    const int small = 16;
    RunWith(graph, Pattern(small, small, 3), small, small);
    const std::set<GLuint> secondTargets = targets();
    EXPECT_EQ(14u, secondTargets.size());
    EXPECT_EQ(2u, MultisampleTextures(secondTargets).size());
    for (GLuint name : firstTargets)
        EXPECT_FALSE(glIsTexture(name) && secondTargets.count(name) == 0) << "a target of the first size, " << name;
    for (GLuint name : NewTexturesOfFormat(texturesBefore, GL_RGB32F))
    {
        GLint width = 0;
        glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(small, width);
    }

    Pane(graph).Press("Reset");
    EXPECT_TRUE(targets().empty()) << "targets after Reset";
    for (GLuint name : programsMade)
        EXPECT_FALSE(glIsProgram(name)) << "a program made before Reset";
    EXPECT_EQ(11u, Added(programsBefore, LivingNames(glIsProgram)).size());
    RunWith(graph, Pattern(small, small, 4), small, small);
    EXPECT_TRUE(graph.probe->m_vSeen.back().m_bValid) << "runs again after Reset";
    EXPECT_EQ(14u, targets().size());

    m_pPane.reset();
    graph = Graph();
    m_pBlueprint.reset();
    EXPECT_TRUE(targets().empty());
    EXPECT_EQ(programsBefore, LivingNames(glIsProgram));
    EXPECT_EQ(vertexArraysBefore, LivingNames(glIsVertexArray));
    EXPECT_EQ(static_cast<size_t>(TestFrameBuffers()), Added(frameBuffersBefore, LivingNames(glIsFramebuffer)).size());
    std::set<GLuint> buffers = Added(buffersBefore, LivingNames(glIsBuffer));
    for (GLuint kept : KeptBuffers())
        buffers.erase(kept);
    EXPECT_TRUE(buffers.empty()) << "the quad buffer";
}
} // namespace
