// A graph run of "OpenGL.Texture.MultiClear" clearing three 64 x 64 GL_RGBA8 targets and one
// GL_DEPTH_COMPONENT24 target against the same clear written by hand on a bare framebuffer (attach
// the four textures, set the draw buffers and clear values, one glClear, detach), both waiting for
// the driver with glFinish, after checking that both leave the same texels, those the clear values
// give; prints what each side produced and the ratio. Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_MultiClearBenchmark
#include "DiveDedav/DefaultScopeExecuter.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "tests/support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace
{
using namespace GLFilterPackTest;

constexpr int Size = 64;
const GLenum Formats[4] = {GL_RGBA8, GL_RGBA8, GL_RGBA8, GL_DEPTH_COMPONENT24};
// The clear values of both sides (the filter's defaults).
const std::array<float, 4> ClearColour = {0.0f, 0.0f, 0.0f, 1.0f};
const float ClearDepth = 1.0f;

// Four textures of the benchmark's formats.
std::array<GLuint, 4> MakeTargets()
{
    std::array<GLuint, 4> targets{};
    for (size_t i = 0; i < targets.size(); ++i)
        targets[i] = MakeTexture2D(Formats[i], Size, Size);
    return targets;
}

// Fills the targets with values no clear gives, so that a check sees each clear.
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

// The staged plug-in in a core with a device and a current context, and a graph of four texture
// sources feeding the clear's targets.
class Bench
{
public:
    Bench()
    {
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Core);
        AddDeviceAndContext(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);
        FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core);
        registry.RegisterFilter("Test.Source.Texture2D", FactoryOf<TextureSource2D>());
        m_pBlueprint = std::make_shared<Blueprint>(&registry, nullptr);
        m_pBlueprint->CreateGlobalScope();
        m_pFilter = m_pBlueprint->CreateFilter("OpenGL.Texture.MultiClear", m_pBlueprint->GetGlobalScope());
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Set("Number of Targets", 4u);
        m_Targets = MakeTargets();
        for (size_t i = 0; i < m_Targets.size(); ++i)
        {
            auto source = std::dynamic_pointer_cast<TextureSource2D>(
                m_pBlueprint->CreateFilter("Test.Source.Texture2D", m_pBlueprint->GetGlobalScope()));
            source->m_Value.m_uiID = m_Targets[i];
            m_pBlueprint->Connect(FindPort(*source, "Out"), FindPort(*m_pFilter, "Target " + std::to_string(i)));
        }
        if (!m_pBlueprint->Validate(nullptr))
            throw std::runtime_error("the benchmark graph does not validate");
    }
    ~Bench()
    {
        m_pFilter.reset();
        m_pBlueprint.reset();
        for (GLuint target : m_Targets)
            glDeleteTextures(1, &target);
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    void Run()
    {
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }
    const std::array<GLuint, 4>& Targets() const { return m_Targets; }

private:
    Ulvo::Core m_Core;
    StagedPlugin m_Plugin;
    std::shared_ptr<Blueprint> m_pBlueprint;
    std::shared_ptr<Filter> m_pFilter;
    std::array<GLuint, 4> m_Targets{};
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

// The same clear by hand on a framebuffer of its own, into textures of its own.
struct BareClear
{
    BareClear() : targets(MakeTargets()) { glGenFramebuffers(1, &frameBuffer); }
    void Run()
    {
        static const GLenum drawBuffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        for (GLenum i = 0; i < 3; ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, targets[i], 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, targets[3], 0);
        glDrawBuffers(3, drawBuffers);
        glClearColor(ClearColour[0], ClearColour[1], ClearColour[2], ClearColour[3]);
        glClearDepth(ClearDepth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (GLenum i = 0; i < 3; ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::array<GLuint, 4> targets;
    GLuint frameBuffer = 0;
};

BareClear& GetBareClear()
{
    static BareClear clear;
    return clear;
}

// Both once after spoiling their targets: every texel of each side must be what the clear values
// give. Prints what each produced.
bool SameTexels()
{
    Bench& bench = GetBench();
    Spoil(bench.Targets());
    Spoil(GetBareClear().targets);
    bench.Run();
    GetBareClear().Run();
    bool same = true;
    for (size_t i = 0; i < 4; ++i)
    {
        const bool depth = Formats[i] == GL_DEPTH_COMPONENT24;
        const std::vector<float> ours = depth ? ReadDepth2D(bench.Targets()[i]) : ReadTexture2D(bench.Targets()[i]);
        const std::vector<float> bare =
            depth ? ReadDepth2D(GetBareClear().targets[i]) : ReadTexture2D(GetBareClear().targets[i]);
        std::vector<float> expected;
        for (int t = 0; t < Size * Size; ++t)
            if (depth)
                expected.push_back(ClearDepth);
            else
                expected.insert(expected.end(), ClearColour.begin(), ClearColour.end());
        const bool equal = ours == expected && bare == expected;
        std::printf("target %zu (%s): filter texel 0 = %g, bare texel 0 = %g, %zu values%s\n", i,
                    depth ? "GL_DEPTH_COMPONENT24" : "GL_RGBA8", ours.empty() ? -1.0 : double(ours[depth ? 0 : 3]),
                    bare.empty() ? -1.0 : double(bare[depth ? 0 : 3]), ours.size(), equal ? "" : "  DIFFERENT");
        same = same && equal;
    }
    std::printf("64 x 64 texels: three GL_RGBA8 targets to (0, 0, 0, 1), one depth target to 1.0\n");
    return same;
}

void FilterClear(benchmark::State& state)
{
    Bench& bench = GetBench();
    for (auto _ : state)
    {
        bench.Run();
        glFinish();
    }
}

void BareFramebufferClear(benchmark::State& state)
{
    GetBench(); // the same context current
    BareClear& clear = GetBareClear();
    for (auto _ : state)
    {
        clear.Run();
        glFinish();
    }
}

BENCHMARK(FilterClear)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BareFramebufferClear)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
} // namespace

int main(int argc, char** argv)
{
    // Freed memory stays with the allocator, so that neither side pays for fresh pages.
    mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    benchmark::Initialize(&argc, argv);
    if (!SameTexels())
    {
        std::printf("The filter's targets differ from the bare clear's: nothing timed.\n");
        return 1;
    }
    UlvoTest::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("FilterClear/min_time:1.000", "BareFramebufferClear/min_time:1.000");
    std::printf("target: at most 1.3 against the bare framebuffer clear\n");
    benchmark::Shutdown();
    return 0;
}
