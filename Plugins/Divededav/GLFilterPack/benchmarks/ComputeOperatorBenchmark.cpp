// The compute operators against hand-written GL doing the same work on 256 by 256 RGBA8 targets:
// a graph run of "OpenGL.NegativeImage" against a bare dispatch of the same shader with the same
// bindings (target: a ratio of at most 1.15), and ten chained "OpenGL.Texture.Add" runs against a
// loop that dispatches ten programs of the same shader (at most 1.1). Each iteration ends with
// glFinish on both sides; both sides' outputs are compared before anything is timed. Each side is
// timed alone (in short repetitions in random order, compared by their medians) and both in turn
// within one benchmark, whose median ratio of paired runs is what the targets apply to: on a busy
// machine a load that comes and goes then falls on both sides alike. Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_ComputeOperatorBenchmark
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
using namespace GLFilterPackTest;

constexpr int Size = 256;
constexpr int ChainLength = 10;

std::vector<float> Pattern(int seed)
{
    std::vector<float> texels(static_cast<size_t>(Size * Size * 4));
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<float>((i * 37 + static_cast<size_t>(seed) * 101) % 128) / 255.0f;
    return texels;
}

Ulvo::OpenGL::OwnedProgram BuildShader(const wchar_t* name)
{
    return Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildProgramFromFiles(
        {{GL_COMPUTE_SHADER,
          Ulvo::OpenGL::ShaderPath(std::wstring(L"Content/Shader/") + name + L"/" + name + L".comp")}}));
}

// The two graphs with their textures, built in the tests' fixture (set up here by hand, outside a
// test run), and the hand-written side's programs and targets.
class Workloads : public GLFilterPackGLTest
{
public:
    Workloads()
    {
        SetUp();
        m_X = Keep(MakeTexture2D(GL_RGBA8, Size, Size, Pattern(1)));
        m_Y = Keep(MakeTexture2D(GL_RGBA8, Size, Size, Pattern(2)));

        m_pNegativeGraph = m_pBlueprint;
        auto target = Add<TextureSource2D>("Test.Source.Texture2D");
        auto color = Add<TextureSource2D>("Test.Source.Texture2D");
        auto negative = Add("OpenGL.NegativeImage");
        Connect(*target, "Out", *negative, "Target Texture");
        Connect(*color, "Out", *negative, "Color In");
        target->m_Value.m_uiID = m_NegativeTarget = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        color->m_Value.m_uiID = m_X;
        m_BareNegativeTarget = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        m_NegativeProgram = BuildShader(L"NegativeImage");
        m_NegativeColorLocation = glGetUniformLocation(m_NegativeProgram, "InColor");

        m_pAddGraph = m_pBlueprint = NewBlueprint();
        auto addTarget = Add<TextureSource2D>("Test.Source.Texture2D");
        auto x = Add<TextureSource2D>("Test.Source.Texture2D");
        auto y = Add<TextureSource2D>("Test.Source.Texture2D");
        std::shared_ptr<Filter> previous = addTarget;
        const char* output = "Out";
        for (int i = 0; i < ChainLength; ++i)
        {
            auto add = Add("OpenGL.Texture.Add");
            Connect(*previous, output, *add, "Target Texture");
            Connect(*x, "Out", *add, "Texture A");
            Connect(*y, "Out", *add, "Texture B");
            previous = add;
            output = "Sum";
        }
        addTarget->m_Value.m_uiID = m_AddTarget = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        x->m_Value.m_uiID = m_X;
        y->m_Value.m_uiID = m_Y;
        m_HandAddTarget = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
        for (AddProgram& add : m_AddPrograms)
        {
            add.program = BuildShader(L"TextureAdd");
            add.locationA = glGetUniformLocation(add.program, "TextureA");
            add.locationB = glGetUniformLocation(add.program, "TextureB");
        }

        if (!m_pNegativeGraph->Validate(&m_Logger) || !m_pAddGraph->Validate(&m_Logger))
            throw std::runtime_error("a benchmark graph does not validate");
    }
    ~Workloads()
    {
        m_pNegativeGraph.reset();
        m_pAddGraph.reset();
        TearDown();
    }
    void TestBody() override {}

    void RunNegativeGraph() { m_Executer.ExecuteBlueprint(m_pNegativeGraph); }
    void RunAddGraph() { m_Executer.ExecuteBlueprint(m_pAddGraph); }

    // What the filter does with its program: the operand on unit 0 with no sampler object, the
    // target on the image unit after it, one dispatch of 16 by 16 tiles, then the barrier. The
    // uniform locations are looked up once, as the filters do when they link.
    void BareNegative()
    {
        glUseProgram(m_NegativeProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_X);
        glProgramUniform1i(m_NegativeProgram, m_NegativeColorLocation, 0);
        glBindSampler(0, 0);
        glBindImageTexture(1, m_BareNegativeTarget, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
        Dispatch();
    }

    void HandAddLoop()
    {
        for (const AddProgram& add : m_AddPrograms)
        {
            glUseProgram(add.program);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_X);
            glProgramUniform1i(add.program, add.locationA, 0);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, m_Y);
            glProgramUniform1i(add.program, add.locationB, 1);
            glBindSamplers(0, 2, nullptr);
            glActiveTexture(GL_TEXTURE2);
            glBindImageTexture(2, m_HandAddTarget, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
            Dispatch();
        }
    }

    GLuint m_NegativeTarget = 0;
    GLuint m_BareNegativeTarget = 0;
    GLuint m_AddTarget = 0;
    GLuint m_HandAddTarget = 0;

private:
    static void Dispatch()
    {
        glDispatchCompute(Size / 16, Size / 16, 1);
        glUseProgram(0);
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    }

    GLuint m_X = 0;
    GLuint m_Y = 0;
    Ulvo::OpenGL::OwnedProgram m_NegativeProgram;
    GLint m_NegativeColorLocation = -1;
    struct AddProgram
    {
        Ulvo::OpenGL::OwnedProgram program;
        GLint locationA = -1;
        GLint locationB = -1;
    };
    AddProgram m_AddPrograms[ChainLength];
    std::shared_ptr<Blueprint> m_pNegativeGraph;
    std::shared_ptr<Blueprint> m_pAddGraph;
    DefaultScopeExecuter m_Executer;
};

Workloads* g_pWorkloads = nullptr;

// The same texels on both sides; prints what each produced.
bool SameOutput(const char* what, GLuint ours, GLuint theirs)
{
    const std::vector<float> a = ReadTexture2D(ours), b = ReadTexture2D(theirs);
    double sumA = 0.0, sumB = 0.0;
    for (float v : a)
        sumA += v;
    for (float v : b)
        sumB += v;
    std::printf("%s: filters %zu values, sum %.4f, first texel (%.4f %.4f %.4f %.4f); hand-written %zu values, "
                "sum %.4f, first texel (%.4f %.4f %.4f %.4f)\n",
                what, a.size(), sumA, a[0], a[1], a[2], a[3], b.size(), sumB, b[0], b[1], b[2], b[3]);
    return a == b;
}

// One side's work, finished on the GPU every iteration.
void Timed(benchmark::State& state, void (Workloads::*work)())
{
    UlvoTest::TimeAlone(
        state, [work] { (g_pWorkloads->*work)(); }, [] { glFinish(); });
}

// Both sides in turn, each finished on the GPU.
void Paired(benchmark::State& state, void (Workloads::*ours)(), void (Workloads::*theirs)())
{
    UlvoTest::TimePaired(
        state, [ours] { (g_pWorkloads->*ours)(); }, [theirs] { (g_pWorkloads->*theirs)(); }, [] { glFinish(); });
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Workloads workloads;
    g_pWorkloads = &workloads;

    workloads.RunNegativeGraph();
    workloads.BareNegative();
    workloads.RunAddGraph();
    workloads.HandAddLoop();
    glFinish();
    const bool negativeSame = SameOutput("NegativeImage", workloads.m_NegativeTarget, workloads.m_BareNegativeTarget);
    const bool addSame = SameOutput("Ten TextureAdd", workloads.m_AddTarget, workloads.m_HandAddTarget);
    if (!negativeSame || !addSame)
    {
        std::printf("The outputs differ: nothing timed.\n");
        return 1;
    }

    const std::pair<const char*, void (Workloads::*)()> sides[] = {
        {"NegativeImageFilter", &Workloads::RunNegativeGraph},
        {"NegativeImageBare", &Workloads::BareNegative},
        {"TenChainedAddFilters", &Workloads::RunAddGraph},
        {"TenAddsByHand", &Workloads::HandAddLoop},
    };
    for (const auto& [name, work] : sides)
        benchmark::RegisterBenchmark(name, Timed, work)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PairedNegativeImage", Paired, &Workloads::RunNegativeGraph, &Workloads::BareNegative)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PairedTenAdds", Paired, &Workloads::RunAddGraph, &Workloads::HandAddLoop)
        ->Unit(benchmark::kMicrosecond);

    UlvoTest::PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string meaning = "medians of the sides timed alone; the targets apply to the paired ratios below";
    reporter.PrintRatio("NegativeImageFilter_median", "NegativeImageBare_median", meaning);
    reporter.PrintRatio("TenChainedAddFilters_median", "TenAddsByHand_median", meaning);
    reporter.PrintPairedRatio("PairedNegativeImage_median", 1.15);
    reporter.PrintPairedRatio("PairedTenAdds_median", 1.1);
    benchmark::Shutdown();
    g_pWorkloads = nullptr;
    return 0;
}
