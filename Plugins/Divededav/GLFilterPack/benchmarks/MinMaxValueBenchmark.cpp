// A graph run of "OpenGL.Texture3D.MinMaxValue" measuring a 64 x 64 x 64 GL_RGBA32F texture against
// the tightest hand-written measurement of the same texture (read level 0 back with
// glGetTextureImage, one SSE pass keeping each channel's minimum and maximum); target: a ratio of
// at most 1.3.
// Both results are compared with the values put into the texture before anything is timed. Each
// side is timed alone and both in turn within one benchmark, whose median ratio of paired runs is
// what the target applies to. Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_MinMaxValueBenchmark
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Vector4Probe = ProbeFilterT<Ulvo::Vector4f>;

constexpr int Size = 64;

// Component c of texel i: spread so that each channel has its own range.
float Put(size_t i, int c)
{
    return float((i * 7919u + size_t(c) * 104729u) % 100003u) * 0.5f - float(c) * 1000.0f;
}

struct Range
{
    std::array<float, 4> minimum;
    std::array<float, 4> maximum;
};

// The graph of a 3D texture source feeding the measurement, built in the tests' fixture (set up
// here by hand, outside a test run), and the texture both sides measure.
class Workloads : public GLFilterPackGLTest
{
public:
    Workloads()
    {
        SetUp();
        std::vector<float> texels(size_t(Size) * Size * Size * 4);
        for (size_t i = 0; i < texels.size() / 4; ++i)
            for (int c = 0; c < 4; ++c)
                texels[i * 4 + size_t(c)] = Put(i, c);
        m_Texture = Keep(MakeTexture3D(GL_RGBA32F, Size, Size, Size));
        glTextureSubImage3D(m_Texture, 0, 0, 0, 0, Size, Size, Size, GL_RGBA, GL_FLOAT, texels.data());
        for (int c = 0; c < 4; ++c)
        {
            m_Expected.minimum[size_t(c)] = m_Expected.maximum[size_t(c)] = texels[size_t(c)];
            for (size_t i = 0; i < texels.size() / 4; ++i)
            {
                m_Expected.minimum[size_t(c)] = std::min(m_Expected.minimum[size_t(c)], texels[i * 4 + size_t(c)]);
                m_Expected.maximum[size_t(c)] = std::max(m_Expected.maximum[size_t(c)], texels[i * 4 + size_t(c)]);
            }
        }
        Registry().RegisterFilter("Test.Probe.Vector4f", FactoryOf<Vector4Probe>());
        std::shared_ptr<Filter> filter = Add("OpenGL.Texture3D.MinMaxValue");
        std::shared_ptr<TextureSource3D> source = Add<TextureSource3D>("Test.Source.Texture3D");
        source->m_Value.m_uiID = m_Texture;
        m_pMin = Add<Vector4Probe>("Test.Probe.Vector4f");
        m_pMax = Add<Vector4Probe>("Test.Probe.Vector4f");
        Connect(*source, "Out", *filter, "Texture");
        Connect(*filter, "Min", *m_pMin, "In");
        Connect(*filter, "Max", *m_pMax, "In");
        if (!m_pBlueprint->Validate(&m_Logger))
            throw std::runtime_error("the benchmark graph does not validate");
        m_Buffer.resize(texels.size());
    }
    ~Workloads() { TearDown(); }
    void TestBody() override {}

    void RunGraph()
    {
        m_pMin->m_vSeen.clear();
        m_pMax->m_vSeen.clear();
        m_Executer.ExecuteBlueprint(m_pBlueprint);
    }
    Range GraphResult() const
    {
        Range range;
        for (int c = 0; c < 4; ++c)
        {
            range.minimum[size_t(c)] = m_pMin->m_vSeen.back().m_Value[c];
            range.maximum[size_t(c)] = m_pMax->m_vSeen.back().m_Value[c];
        }
        return range;
    }

    // The tightest hand-written measurement: level 0 read back into a buffer kept from run to
    // run, then one pass in which a texel is one SSE register, over four texels at a time with
    // separate minimum and maximum registers, so that no comparison waits for the one before.
    void ByHand()
    {
        glGetTextureImage(m_Texture, 0, GL_RGBA, GL_FLOAT, GLsizei(m_Buffer.size() * sizeof(float)), m_Buffer.data());
        const float* texel = m_Buffer.data();
        const size_t texels = m_Buffer.size() / 4;
        __m128 minimum[4], maximum[4];
        for (int k = 0; k < 4; ++k)
            minimum[k] = maximum[k] = _mm_loadu_ps(texel);
        size_t i = 0;
        for (; i + 4 <= texels; i += 4)
            for (int k = 0; k < 4; ++k)
            {
                const __m128 value = _mm_loadu_ps(texel + (i + size_t(k)) * 4);
                minimum[k] = _mm_min_ps(minimum[k], value);
                maximum[k] = _mm_max_ps(maximum[k], value);
            }
        for (; i < texels; ++i)
        {
            const __m128 value = _mm_loadu_ps(texel + i * 4);
            minimum[0] = _mm_min_ps(minimum[0], value);
            maximum[0] = _mm_max_ps(maximum[0], value);
        }
        const __m128 low = _mm_min_ps(_mm_min_ps(minimum[0], minimum[1]), _mm_min_ps(minimum[2], minimum[3]));
        const __m128 high = _mm_max_ps(_mm_max_ps(maximum[0], maximum[1]), _mm_max_ps(maximum[2], maximum[3]));
        _mm_storeu_ps(m_ByHand.minimum.data(), low);
        _mm_storeu_ps(m_ByHand.maximum.data(), high);
    }

    Range m_Expected{};
    Range m_ByHand{};

private:
    GLuint m_Texture = 0;
    std::shared_ptr<Vector4Probe> m_pMin;
    std::shared_ptr<Vector4Probe> m_pMax;
    std::vector<float> m_Buffer;
    DefaultScopeExecuter m_Executer;
};

Workloads* g_pWorkloads = nullptr;

void Print(const char* side, const Range& range)
{
    std::printf("%s: minimum (%g, %g, %g, %g), maximum (%g, %g, %g, %g)\n", side, double(range.minimum[0]),
                double(range.minimum[1]), double(range.minimum[2]), double(range.minimum[3]), double(range.maximum[0]),
                double(range.maximum[1]), double(range.maximum[2]), double(range.maximum[3]));
}

bool MeasuredAlike()
{
    const Range graph = g_pWorkloads->GraphResult();
    Print("expected", g_pWorkloads->m_Expected);
    Print("filter  ", graph);
    Print("by hand ", g_pWorkloads->m_ByHand);
    const auto same = [](const Range& a, const Range& b) { return a.minimum == b.minimum && a.maximum == b.maximum; };
    std::printf("64 x 64 x 64 texels of GL_RGBA32F\n");
    return same(graph, g_pWorkloads->m_Expected) && same(g_pWorkloads->m_ByHand, g_pWorkloads->m_Expected);
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    Workloads workloads;
    g_pWorkloads = &workloads;

    workloads.RunGraph();
    workloads.ByHand();
    if (!MeasuredAlike())
    {
        std::printf("The measurements differ: nothing timed.\n");
        return 1;
    }

    UlvoTest::RunPairedBenchmarks(
        "MinMaxValueFilter", [] { g_pWorkloads->RunGraph(); }, "MinMaxValueByHand", [] { g_pWorkloads->ByHand(); },
        "PairedMinMaxValue", 1.3, [] { glFinish(); });
    benchmark::Shutdown();
    g_pWorkloads = nullptr;
    return 0;
}
