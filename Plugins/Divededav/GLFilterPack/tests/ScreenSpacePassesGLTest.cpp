// What the six screen-space passes share, on the real driver: a blueprint save, load and run with
// the keys each stores; what a run does while an input carries nothing; the GL objects each
// makes, gone after "Reset" and after the filter's end; and what the two drawing passes leave
// when their target cannot be rendered to.
#include "Plugins/Divededav/GLFilterPack/tests/support/ScreenSpacePassTestSupport.h"
#include "support/ErrorText.h"

#include <array>
#include <functional>
#include <set>

namespace
{
using namespace GLFilterPackTest;

using ScreenSpacePassesGLTest = ScreenSpacePassGLTest;

// The port names are noted before the save and must come back in the same order. The inputs are
// fed only after the load, so the run has to work on the graph found in the loaded blueprint.
TEST_F(ScreenSpacePassesGLTest, EveryPassSurvivesABlueprintSaveLoadAndRunWithItsKeysInOrder)
{
    for (const PassCase& c : PassCases())
    {
        SCOPED_TRACE(c.type);
        m_pBlueprint = NewBlueprint();
        const PassGraph graph = Build(c);
        const std::vector<std::string> ports = PortNames(*graph.filter);

        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(c.keys, SavedKeys(document, c.type));
        const PassGraph loaded = Find(c);
        EXPECT_EQ(ports, PortNames(*loaded.filter));
        Feed(loaded, c);
        Run();
        EXPECT_TRUE(HandedOnTheTarget(loaded));
        // Handing on the target would not show that anything was written to it, so its content
        // must have changed too.
        EXPECT_FALSE(TargetUntouched(loaded));
    }
}

// Each spoiler runs after Feed and takes away or degrades one input of an otherwise complete
// graph, in a blueprint of its own. A pass with two inputs and a projection gets 1 + 2 + 2 = 5
// runs.
TEST_F(ScreenSpacePassesGLTest, WhileAnInputCarriesNothingOrTheMatrixIsDegenerateARunDoesNoWork)
{
    for (const PassCase& c : PassCases())
    {
        std::vector<std::pair<std::string, std::function<void(const PassGraph&)>>> spoilers = {
            {"Target Texture", [](const PassGraph& graph) { graph.target->m_pHandOn = nullptr; }}};
        // k is captured by value because the lambda is called after this loop has ended.
        for (size_t k = 0; k < c.inputs.size(); ++k)
            spoilers.push_back({c.inputs[k], [k](const PassGraph& graph) { graph.inputs[k]->m_pHandOn = nullptr; }});
        if (c.projection)
        {
            spoilers.push_back({"Projection Matrix", [](const PassGraph& graph) { graph.matrix->m_pHandOn = nullptr; }});
            // m10 = 1: the far plane divides by zero, the near plane is 0 / 0.
            spoilers.push_back(
                {"an identity matrix", [](const PassGraph& graph) { graph.matrix->m_Value = Ulvo::Matrix44f::Identity(); }});
        }
        for (const auto& spoiler : spoilers)
        {
            SCOPED_TRACE(std::string(c.type) + " with nothing at " + spoiler.first);
            m_pBlueprint = NewBlueprint();
            const PassGraph graph = Build(c);
            Feed(graph, c);
            spoiler.second(graph);
            Run();
            EXPECT_TRUE(TargetUntouched(graph));
            // One entry shows that the probe still ran, once, and it must have received null. The
            // assertion also guards the index below.
            ASSERT_EQ(1u, graph.probe->m_vSeen.size());
            EXPECT_EQ(nullptr, graph.probe->m_vSeen[0].m_pData);
        }
    }
}

TEST_F(ScreenSpacePassesGLTest, ResetAndTheFiltersEndLeaveNoneOfItsGLObjects)
{
    using IsName = std::function<GLboolean(GLuint)>;
    const std::vector<std::pair<const char*, IsName>> kinds = {
        {"program", [](GLuint name) { return glIsProgram(name); }},
        {"framebuffer", [](GLuint name) { return glIsFramebuffer(name); }},
        {"buffer", [](GLuint name) { return glIsBuffer(name); }},
        {"sampler", [](GLuint name) { return glIsSampler(name); }},
    };
    // The outer index follows kinds, so before[0] and made[0] hold programs.
    auto living = [&kinds]() {
        std::vector<std::set<GLuint>> names;
        for (const auto& kind : kinds)
            names.push_back(LivingNames(kind.second));
        return names;
    };

    for (const PassCase& c : PassCases())
    {
        SCOPED_TRACE(c.type);
        m_pBlueprint = NewBlueprint();
        // The baseline is taken before Build, so objects made while the filter is created count as
        // its own, as do those made during the first run.
        const std::vector<std::set<GLuint>> before = living();
        PassGraph graph = Build(c);
        Feed(graph, c);
        Run();
        ASSERT_TRUE(HandedOnTheTarget(graph));
        const std::vector<std::set<GLuint>> made = living();

        UlvoTest::RecordingInstrumenter pane;
        graph.filter->Instrument(pane);
        pane.Press("Reset");
        for (size_t kind = 0; kind < kinds.size(); ++kind)
            for (GLuint name : Added(before[kind], made[kind]))
                EXPECT_FALSE(kinds[kind].second(name)) << kinds[kind].first << " " << name << " after Reset";
        EXPECT_EQ(1u, Added(before[0], LivingNames(kinds[0].second)).size()) << "one new program";

        // The first run has already overwritten the target. Without this refill its old result
        // would satisfy the check below even if the second run did nothing.
        glClearTexImage(graph.target->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, std::vector<float>(4, 0.125f).data());
        Run();
        EXPECT_TRUE(HandedOnTheTarget(graph));
        EXPECT_FALSE(TargetUntouched(graph)) << "the run after Reset works";

        // The graph shares ownership of the filter, so both it and the blueprint have to go before
        // the filter can end. The comparison then covers the objects made after Reset as well.
        graph = PassGraph();
        m_pBlueprint = NewBlueprint();
        EXPECT_EQ(before, living());
    }
}
// The state is recorded just before the failing run and compared after the exception, for both
// drawing passes and both depth settings, four cases in all.
TEST_F(ScreenSpacePassesGLTest, ADrawingPassWhoseTargetCannotBeRenderedToThrowsAndLeavesTheStateAsItWas)
{
    struct State
    {
        GLint frameBuffer;
        GLboolean depthTest;
        GLboolean depthMask;
        std::array<GLint, 4> viewport;
        bool operator==(const State& other) const
        {
            return frameBuffer == other.frameBuffer && depthTest == other.depthTest && depthMask == other.depthMask &&
                   viewport == other.viewport;
        }
    };
    auto now = [] {
        State state{};
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &state.frameBuffer);
        state.depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthMask);
        glGetIntegerv(GL_VIEWPORT, state.viewport.data());
        return state;
    };
    for (const char* type : {"OpenGL.Texture.DepthToNormal", "OpenGL.FXAA"})
        for (const bool depthOn : {false, true})
        {
            SCOPED_TRACE(std::string(type) + (depthOn ? ", depth test and writes on" : ", depth test and writes off"));
            m_pBlueprint = NewBlueprint();
            const PassCase c = PassCaseOf(type);
            const PassGraph graph = Build(c);
            Feed(graph, c);
            // A depth format on a colour attachment leaves the framebuffer incomplete.
            graph.target->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, 16, 16));
            depthOn ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            glDepthMask(depthOn ? GL_TRUE : GL_FALSE);
            // This viewport differs from the 16 x 16 target, so a pass that left its own viewport
            // behind would be noticed.
            glViewport(1, 2, 3, 4);
            const State before = now();

            // The message is compared whole, so a change to the wording of the reported check,
            // even to the member name in it, must be repeated here.
            EXPECT_EQ("OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
                      UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
            const State after = now();
            EXPECT_TRUE(before == after) << "framebuffer " << after.frameBuffer << ", depth test "
                                         << int(after.depthTest) << ", depth mask " << int(after.depthMask)
                                         << ", viewport " << after.viewport[0] << " " << after.viewport[1] << " "
                                         << after.viewport[2] << " " << after.viewport[3];
            // The exception may end the run before the probe is reached, so an empty record is as
            // good as a null one.
            EXPECT_EQ(nullptr, graph.probe->m_vSeen.empty() ? nullptr : graph.probe->m_vSeen.back().m_pData);
        }
    // Depth testing and writes end switched on even when a pass failed to restore them.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}
} // namespace
