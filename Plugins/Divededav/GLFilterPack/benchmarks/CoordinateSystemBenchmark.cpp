// A graph run of "OpenGL.ShowCoordinateSystem" into 64 x 64 GL_RGBA8 and GL_DEPTH_COMPONENT24
// targets against a bare glDrawElements of the same 2160 indices with the filter's own program,
// buffers and framebuffer (uniforms, attach, attribute pointers, draw, detach), each iteration
// ending with glFinish on both sides (target: a ratio of at most 1.2). Both sides' pictures are
// compared texel by texel before anything is timed. Each side is timed alone and both in turn
// within one benchmark, whose median ratio of paired runs is what the target applies to.
// Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_CoordinateSystemBenchmark
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::Matrix44f;

constexpr int Size = 64;

// Borrows the test fixture's GL context and graph helpers outside a test run: the constructor
// calls SetUp, the destructor TearDown, and the empty TestBody makes the class concrete.
class Workloads : public GLFilterPackGLTest
{
public:
    Workloads()
    {
        SetUp();
        // The names alive before the filter exists. Subtracting them from those alive afterwards
        // yields the filter's own program and buffers, so both snapshots must come before Add.
        const std::set<GLuint> programs = LivingNames(glIsProgram);
        const std::set<GLuint> buffers = LivingNames(glIsBuffer);
        std::shared_ptr<Filter> filter = Add("OpenGL.ShowCoordinateSystem");
        m_Program = *Added(programs, LivingNames(glIsProgram)).begin();
        const std::set<GLuint> made = Added(buffers, LivingNames(glIsBuffer));
        // Exactly four names must be there, as the copy below fills the four elements of m_Buffers
        // without a bound of its own.
        if (made.size() != 4)
            throw std::runtime_error("the filter did not make four buffers");
        // A std::set iterates in ascending order, so this relies on names growing in the order of
        // creation. BareDraw then uses elements 0 to 2 as the attributes of the same number and
        // element 3 as the index buffer.
        std::copy(made.begin(), made.end(), m_Buffers); // made in the order positions, normals, colours, indices

        auto source = [&](const std::string& input) {
            auto s = Add<MatrixSource>("Test.Source.Matrix44f");
            Connect(*s, "Out", *filter, input);
            return s;
        };
        source("View-Matrix")->m_Value = m_View;
        source("Projection-Matrix")->m_Value = m_Projection;
        source("World-Matrix")->m_Value = m_World;
        for (const char* input : {"Target Color", "Target Depth"})
        {
            auto s = Add<TextureSource2D>("Test.Source.Texture2D");
            const bool depth = std::string(input) == "Target Depth";
            // Element 0 of each target pair is the colour texture and element 1 the depth texture;
            // Clear, BareDraw and DrewAlike count on that order.
            s->m_Value.m_uiID = Keep(MakeTexture2D(depth ? GL_DEPTH_COMPONENT24 : GL_RGBA8, Size, Size));
            (depth ? m_FilterTargets[1] : m_FilterTargets[0]) = s->m_Value.m_uiID;
            Connect(*s, "Out", *filter, input);
        }
        m_BareTargets[0] = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        m_BareTargets[1] = Keep(MakeTexture2D(GL_DEPTH_COMPONENT24, Size, Size));
        if (!m_pBlueprint->Validate(&m_Logger))
            throw std::runtime_error("the benchmark graph does not validate");
        // glIsFramebuffer is false for a name that was generated but never bound, so this snapshot
        // is taken before the first run and compared after it.
        const std::set<GLuint> frameBuffers = LivingNames(glIsFramebuffer);
        RunGraph(); // the filter's framebuffer exists once bound
        m_FrameBuffer = *Added(frameBuffers, LivingNames(glIsFramebuffer)).begin();

        // The world matrix applies first, then the view, then the projection. The world origin
        // moves to (0.1, 0, 0) and then to (0.1, 0, -3), which lies between the clipping distances
        // 0.5 and 10.
        const Matrix44f modelView = m_View * m_World;
        m_ModelView = modelView;
        m_Mvp = m_Projection * modelView;
        const Matrix44f inverse = Ulvo::InvertMatrix44(modelView);
        // The swapped indices transpose the inverse, giving the matrix that keeps normals
        // perpendicular under scaling. For the pure rotation used here it equals the rotation:
        // m_Normal(0, 1) = inverse(1, 0) = -0.6.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                m_Normal(row, column) = inverse(column, row);
    }
    ~Workloads() { TearDown(); }
    void TestBody() override {}

    void RunGraph() { m_Executer.ExecuteBlueprint(m_pBlueprint); }

    // Draws with the filter's program, buffers and framebuffer, but into its own textures, so the
    // two results can be compared. It clears nothing; main clears both target pairs once before
    // the comparison.
    void BareDraw()
    {
        glViewport(0, 0, Size, Size);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m_BareTargets[1], 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_BareTargets[0], 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glEnable(GL_DEPTH_TEST);
        // Uniform locations 0, 1 and 2 take the projected, the model-view and the normal matrix.
        // glProgramUniform names its program, so this works before glUseProgram. GL_FALSE means
        // the data is read column by column.
        glProgramUniformMatrix4fv(m_Program, 0, 1, GL_FALSE, m_Mvp.GetData());
        glProgramUniformMatrix4fv(m_Program, 1, 1, GL_FALSE, m_ModelView.GetData());
        glProgramUniformMatrix3fv(m_Program, 2, 1, GL_FALSE, m_Normal.GetData());
        glUseProgram(m_Program);
        for (GLuint attribute = 0; attribute < 3; ++attribute)
        {
            // glVertexAttribPointer records the buffer bound at the time of the call, so each bind
            // must precede it. Stride 0 means tightly packed triples of floats.
            glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[attribute]);
            glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(attribute);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[3]);
        // The null pointer is offset 0 into the bound index buffer; 2160 indices make 720
        // triangles.
        glDrawElements(GL_TRIANGLES, 2160, GL_UNSIGNED_INT, nullptr);
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glDisableVertexAttribArray(attribute);
        glUseProgram(0);
        // Detaches the bare textures from the shared framebuffer, so that they do not stay
        // attached when the filter runs next.
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    GLuint m_FilterTargets[2] = {};
    GLuint m_BareTargets[2] = {};

private:
    // These initialisers run before the constructor's body, which hands the same three matrices to
    // the graph and derives the bare draw's uniforms from them.
    const Matrix44f m_View = Translation(0, 0, -3);
    const Matrix44f m_Projection = Orthographic(-1.5f, 1.5f, -1.5f, 1.5f, 0.5f, 10.0f);
    const Matrix44f m_World = FromRows({{{0.8f, -0.6f, 0, 0.1f}, {0.6f, 0.8f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
    Matrix44f m_ModelView, m_Mvp;
    Ulvo::Matrix33f m_Normal;
    // The program, buffers and framebuffer belong to the filter. The names are borrowed and are
    // not deleted here.
    GLuint m_Program = 0;
    GLuint m_Buffers[4] = {};
    GLuint m_FrameBuffer = 0;
    DefaultScopeExecuter m_Executer;
};

// Lets the free benchmark functions reach the workloads; main sets it before anything uses it.
Workloads* g_pWorkloads = nullptr;

void Clear(const GLuint targets[2])
{
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Depth 1 is the farthest value, and DrewAlike takes a texel with a smaller depth as drawn.
    const float depth = 1.0f;
    glClearTexImage(targets[0], 0, GL_RGBA, GL_FLOAT, colour);
    glClearTexImage(targets[1], 0, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
}

// Both sides drew the same picture and depths, and the arrows cover a part of it.
bool DrewAlike()
{
    const std::vector<float> ours = ReadTexture2D(g_pWorkloads->m_FilterTargets[0]);
    const std::vector<float> bare = ReadTexture2D(g_pWorkloads->m_BareTargets[0]);
    const std::vector<float> ourDepths = ReadDepth2D(g_pWorkloads->m_FilterTargets[1]);
    const std::vector<float> bareDepths = ReadDepth2D(g_pWorkloads->m_BareTargets[1]);
    size_t drawn = 0;
    for (float d : ourDepths)
        drawn += d < 1.0f ? 1 : 0;
    // Exact equality is asked for, as both sides use the same program and formats. The count must
    // be above zero, or two untouched targets would pass as equal.
    const bool same = ours == bare && ourDepths == bareDepths && drawn > 0;
    std::printf("64 x 64: %zu texels drawn by the filter; colours %s, depths %s\n", drawn,
                ours == bare ? "equal" : "DIFFERENT", ourDepths == bareDepths ? "equal" : "DIFFERENT");
    return same;
}

void Timed(benchmark::State& state, void (Workloads::*work)())
{
    UlvoTest::TimeAlone(state, [work] { (g_pWorkloads->*work)(); }, [] { glFinish(); });
}

void Paired(benchmark::State& state)
{
    UlvoTest::TimePaired(
        state, [] { g_pWorkloads->RunGraph(); }, [] { g_pWorkloads->BareDraw(); }, [] { glFinish(); });
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Workloads workloads;
    g_pWorkloads = &workloads;

    // The constructor has already run the graph once to find its framebuffer, so both pairs are
    // reset to the same start before the compared runs.
    Clear(workloads.m_FilterTargets);
    Clear(workloads.m_BareTargets);
    workloads.RunGraph();
    workloads.BareDraw();
    glFinish();
    if (!DrewAlike())
    {
        std::printf("The targets differ: nothing timed.\n");
        return 1;
    }

    benchmark::RegisterBenchmark("CoordinateSystemFilter", Timed, &Workloads::RunGraph)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BareDrawElements", Timed, &Workloads::BareDraw)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PairedCoordinateSystem", Paired)->Unit(benchmark::kMicrosecond);

    UlvoTest::PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names are the registered benchmark names with "_median" added, so renaming a benchmark
    // means changing them here too.
    reporter.PrintRatio("CoordinateSystemFilter_median", "BareDrawElements_median",
                        "medians of the sides timed alone; the target applies to the paired ratio below");
    reporter.PrintPairedRatio("PairedCoordinateSystem_median", 1.2);
    benchmark::Shutdown();
    g_pWorkloads = nullptr;
    return 0;
}
