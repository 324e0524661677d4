// A graph run of "OpenGL.Texture.MultiClear" clearing three 64 x 64 GL_RGBA8 targets and one
// GL_DEPTH_COMPONENT24 target against the same clear written by hand on a bare framebuffer (attach
// the four textures, set the draw buffers and clear values, one glClear, detach), each iteration
// ending with glFinish on both sides (target: a ratio of at most 1.3). Both sides' targets are
// checked against the clear values before anything is timed. Each side is timed alone and both in
// turn within one benchmark, whose median ratio of paired runs is what the target applies to.
// Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_MultiClearBenchmark
#include "GLRenderDevice/Device/GLName.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace
{
using namespace GLFilterPackTest;

constexpr int Size = 64;
const GLenum Formats[4] = {GL_RGBA8, GL_RGBA8, GL_RGBA8, GL_DEPTH_COMPONENT24};
// The clear values of both sides (the filter's defaults).
const std::array<float, 4> ClearColour = {0.0f, 0.0f, 0.0f, 1.0f};
const float ClearDepth = 1.0f;

// The graph of four texture sources feeding the clear's targets, built in the tests' fixture (set
// up here by hand, outside a test run), and the hand-written side's framebuffer and targets.
class Workloads : public GLFilterPackGLTest
{
public:
    Workloads()
    {
        SetUp();
        std::shared_ptr<Filter> clear = Add("OpenGL.Texture.MultiClear");
        UlvoTest::RecordingInstrumenter pane;
        clear->Instrument(pane);
        pane.Set("Number of Targets", 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            auto source = Add<TextureSource2D>("Test.Source.Texture2D");
            source->m_Value.m_uiID = m_FilterTargets[i] = Keep(MakeTexture2D(Formats[i], Size, Size));
            Connect(*source, "Out", *clear, "Target " + std::to_string(i));
            m_BareTargets[i] = Keep(MakeTexture2D(Formats[i], Size, Size));
        }
        m_BareFrameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
        if (!m_pBlueprint->Validate(&m_Logger))
            throw std::runtime_error("the benchmark graph does not validate");
    }
    ~Workloads() { TearDown(); }
    void TestBody() override {}

    void RunGraph() { m_Executer.ExecuteBlueprint(m_pBlueprint); }

    void BareClear()
    {
        static const GLenum drawBuffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        glBindFramebuffer(GL_FRAMEBUFFER, m_BareFrameBuffer);
        for (GLenum i = 0; i < 3; ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, m_BareTargets[i], 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m_BareTargets[3], 0);
        glDrawBuffers(3, drawBuffers);
        glClearColor(ClearColour[0], ClearColour[1], ClearColour[2], ClearColour[3]);
        glClearDepth(ClearDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (GLenum i = 0; i < 3; ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    std::array<GLuint, 4> m_FilterTargets{};
    std::array<GLuint, 4> m_BareTargets{};

private:
    Ulvo::OpenGL::OwnedFrameBuffer m_BareFrameBuffer;
    DefaultScopeExecuter m_Executer;
};

Workloads* g_pWorkloads = nullptr;

// Fills the targets with values no clear gives, so that the check sees each clear.
void Spoil(const std::array<GLuint, 4>& targets)
{
    const float colour[4] = {0.5f, 0.25f, 0.75f, 0.5f};
    const float depth = 0.5f;
    for (size_t i = 0; i < targets.size(); ++i)
        if (Formats[i] == GL_DEPTH_COMPONENT24)
            glClearTexImage(targets[i], 0, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        else
            glClearTexImage(targets[i], 0, GL_RGBA, GL_FLOAT, colour);
}

// Every texel of both sides' targets is what the clear values give; prints what each produced.
bool ClearedAlike()
{
    bool same = true;
    for (size_t i = 0; i < 4; ++i)
    {
        const bool depth = Formats[i] == GL_DEPTH_COMPONENT24;
        auto read = [depth](GLuint texture) { return depth ? ReadDepth2D(texture) : ReadTexture2D(texture); };
        const std::vector<float> ours = read(g_pWorkloads->m_FilterTargets[i]);
        const std::vector<float> bare = read(g_pWorkloads->m_BareTargets[i]);
        std::vector<float> expected;
        for (int t = 0; t < Size * Size; ++t)
            if (depth)
                expected.push_back(ClearDepth);
            else
                expected.insert(expected.end(), ClearColour.begin(), ClearColour.end());
        const bool equal = ours == expected && bare == expected;
        std::printf("target %zu, %s: filter %zu values, first texel's last value %g; bare %zu values, %g%s\n", i,
                    depth ? "GL_DEPTH_COMPONENT24" : "GL_RGBA8", ours.size(), double(ours[depth ? 0 : 3]), bare.size(),
                    double(bare[depth ? 0 : 3]), equal ? "" : "  DIFFERENT");
        same = same && equal;
    }
    std::printf("64 x 64 texels: three GL_RGBA8 targets to (0, 0, 0, 1), one depth target to 1.0\n");
    return same;
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Workloads workloads;
    g_pWorkloads = &workloads;

    Spoil(workloads.m_FilterTargets);
    Spoil(workloads.m_BareTargets);
    workloads.RunGraph();
    workloads.BareClear();
    glFinish();
    if (!ClearedAlike())
    {
        std::printf("The targets differ: nothing timed.\n");
        return 1;
    }

    UlvoTest::RunPairedBenchmarks(
        "MultiClearFilter", [] { g_pWorkloads->RunGraph(); }, "BareFramebufferClear", [] { g_pWorkloads->BareClear(); },
        "PairedMultiClear", 1.3, [] { glFinish(); });
    benchmark::Shutdown();
    g_pWorkloads = nullptr;
    return 0;
}
