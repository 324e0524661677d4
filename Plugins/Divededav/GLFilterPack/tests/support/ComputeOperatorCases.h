// The compute texture operators as test cases: each filter with the inputs its shader or its own
// code declares, the value it must write computed on the CPU, and graphs that feed it 17 by 16
// gradients (17 forces a second work group) and read its target back.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/CpuSampling.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
constexpr int GradientWidth = 17;
constexpr int GradientHeight = 16;

// Operand k's texel at (x, y). RGBA8 gets even bytes, so that no result of the cases lands
// halfway between two bytes (2.5 times an even byte is a whole byte); RGBA32F gets multiples of
// 1/64 in [0, 2), which float arithmetic keeps exact and which a float target keeps above 1.
inline Texel Gradient(int k, int x, int y, GLenum format)
{
    Texel texel{};
    for (int c = 0; c < 4; ++c)
    {
        const int step = (x * 11 + y * 5 + c * 37 + k * 53) % 128;
        texel[static_cast<size_t>(c)] = format == GL_RGBA8 ? 2.0f * static_cast<float>(step) / 255.0f
                                                           : static_cast<float>(step) / 64.0f;
    }
    return texel;
}

// A normal map of one normal, stored as n * 0.5 + 0.5.
inline Texel ConstantNormal(int, int, int, GLenum)
{
    const float length = std::sqrt(0.3f * 0.3f + 0.2f * 0.2f + 0.9f * 0.9f);
    return {0.3f / length * 0.5f + 0.5f, -0.2f / length * 0.5f + 0.5f, 0.9f / length * 0.5f + 0.5f, 1.0f};
}

// One operator and the value it must write at a texel, given the operands' texels there.
struct OperatorCase
{
    std::string name;
    const char* filterType;
    const char* output;
    std::vector<const char*> operands; // texture inputs, fed with operand 0, 1, ...
    std::function<Texel(const std::vector<Texel>&)> expected;
    const char* floatInput = nullptr; // connected to a float source of floatValue when given
    float floatValue = 0.0f;
    int byteTolerance = 0; // on RGBA8 targets, in steps of 1/255
    float floatTolerance = 0.0f; // on RGBA32F targets
    // Choices in the filter's parameter pane, made before the first run.
    std::function<void(UlvoTest::RecordingInstrumenter&)> choose = nullptr;
    std::function<Texel(int, int, int, GLenum)> operand = Gradient;
};

inline Texel Map(const Texel& a, const std::function<float(float)>& f)
{
    return {f(a[0]), f(a[1]), f(a[2]), f(a[3])};
}
inline Texel Zip(const Texel& a, const Texel& b, const std::function<float(float, float)>& f)
{
    return {f(a[0], b[0]), f(a[1], b[1]), f(a[2], b[2]), f(a[3], b[3])};
}

inline OperatorCase GreyscaleCase(int channel, bool copyToW)
{
    OperatorCase c{"Greyscale " + std::string(1, "RGBA"[channel]) + (copyToW ? " to w" : ""),
                   "OpenGL.Texture.ChannelSelectionToGreyscale",
                   "Output",
                   {"Color In"},
                   [channel, copyToW](const std::vector<Texel>& t) {
                       const float v = t[0][static_cast<size_t>(channel)];
                       return Texel{v, v, v, copyToW ? v : 1.0f};
                   }};
    c.choose = [channel, copyToW](UlvoTest::RecordingInstrumenter& pane) {
        pane.Choose("Channel", channel);
        pane.Set<bool>("Copy to w-component", copyToW);
    };
    return c;
}

// Every operator's cases; a filter's first case leaves the filter's own float input unconnected.
inline std::vector<OperatorCase> OperatorCases()
{
    const auto sum = [](const std::vector<Texel>& t) {
        return Zip(t[0], t[1], [](float a, float b) { return a + b; });
    };
    const auto absDifference = [](float amplifier) {
        return [amplifier](const std::vector<Texel>& t) {
            return Zip(t[0], t[1], [amplifier](float a, float b) { return std::fabs(a - b) * amplifier; });
        };
    };
    const auto gamma = [](float g) {
        return [g](const std::vector<Texel>& t) {
            Texel out = Map(t[0], [g](float v) { return std::pow(std::max(v, 0.0f), 1.0f / g); });
            out[3] = t[0][3];
            return out;
        };
    };
    const auto scaled = [](float factor) {
        return [factor](const std::vector<Texel>& t) { return Map(t[0], [factor](float v) { return v * factor; }); };
    };

    std::vector<OperatorCase> cases = {
        {"Add", "OpenGL.Texture.Add", "Sum", {"Texture A", "Texture B"}, sum},
        {"Blend 0.25", "OpenGL.Texture.Blend", "Blended Image", {"Texture A", "Texture B"}, [](const std::vector<Texel>& t) {
             return Zip(t[0], t[1], [](float a, float b) { return a * (1.0f - 0.25f) + b * 0.25f; });
         },
         "Blend Factor",
         0.25f,
         1,
         1e-6f},
        {"AbsDifference, amplifier unconnected", "OpenGL.Texture.AbsDifference", "Abs Difference", {"Texture A", "Texture B"}, absDifference(1.0f)},
        {"AbsDifference, amplifier 2", "OpenGL.Texture.AbsDifference", "Abs Difference", {"Texture A", "Texture B"}, absDifference(2.0f), "Amplifier", 2.0f},
        {"RedCyan", "OpenGL.MakeRedCyan", "Red/Cyan", {"Left Image", "Right Image"}, [](const std::vector<Texel>& t) { return Texel{t[0][0], t[1][1], t[1][2], 1.0f}; }},
        {"LogLuminance", "OpenGL.LogLuminance", "Negative Image", {"Color In"}, [](const std::vector<Texel>& t) {
             const float luminance = 0.2126f * t[0][0] + 0.7152f * t[0][1] + 0.0722f * t[0][2];
             const float l = std::log(0.0001f + std::max(luminance, 0.0f));
             return Texel{l, l, l, 1.0f};
         },
         nullptr,
         0.0f,
         1,
         1e-5f},
        {"Gamma, unconnected", "OpenGL.GammaCorrection", "Corrected", {"Color In"}, gamma(2.2f), nullptr, 0.0f, 1, 1e-5f},
        {"Gamma 1.8", "OpenGL.GammaCorrection", "Corrected", {"Color In"}, gamma(1.8f), "Gamma Value", 1.8f, 1, 1e-5f},
        {"LeanMap of a constant normal map", "OpenGL.Texture.LeanMap", "LeanMap", {"Texture In"}, [](const std::vector<Texel>& t) {
             const float nx = t[0][0] * 2.0f - 1.0f, ny = t[0][1] * 2.0f - 1.0f, nz = t[0][2] * 2.0f - 1.0f;
             const float bx = nx / std::max(nz, 0.001f), by = ny / std::max(nz, 0.001f);
             return Texel{bx, by, bx * bx, by * by};
         },
         nullptr,
         0.0f,
         1,
         1e-5f,
         nullptr,
         ConstantNormal},
        {"Negative", "OpenGL.NegativeImage", "Negative Image", {"Color In"}, [](const std::vector<Texel>& t) { return Texel{1.0f - t[0][0], 1.0f - t[0][1], 1.0f - t[0][2], t[0][3]}; }},
        {"Multiply", "OpenGL.Texture.Multiply", "Sum", {"Texture A", "Texture B"}, [](const std::vector<Texel>& t) { return Zip(t[0], t[1], [](float a, float b) { return a * b; }); }},
        {"ScalarMultiply, factor unconnected", "OpenGL.Texture.ScalarMultiply", "Product", {"Color In"}, scaled(1.0f)},
        {"ScalarMultiply 2.5", "OpenGL.Texture.ScalarMultiply", "Product", {"Color In"}, scaled(2.5f), "Factor", 2.5f},
    };
    for (int channel = 0; channel < 4; ++channel)
        for (bool copyToW : {false, true})
            cases.push_back(GreyscaleCase(channel, copyToW));
    return cases;
}

// A filter that reads "Texture In" through a sampler, for tests that feed and check it themselves.
inline OperatorCase SampledCase(const char* filterType, const char* output)
{
    return {filterType, filterType, output, {"Texture In"}, nullptr};
}

inline OperatorCase CaseNamed(const std::string& name)
{
    for (const OperatorCase& c : OperatorCases())
        if (c.name == name)
            return c;
    throw std::logic_error("no case " + name);
}

// The first case of every filter type: one per filter, in table order.
inline std::vector<OperatorCase> OneCasePerFilter()
{
    std::vector<OperatorCase> first;
    for (const OperatorCase& c : OperatorCases())
        if (std::none_of(first.begin(), first.end(),
                         [&c](const OperatorCase& f) { return std::string(f.filterType) == c.filterType; }))
            first.push_back(c);
    return first;
}

// The operator with a texture source at "Target Texture" and at each operand, a float source at
// its float input, and a probe at its output.
struct OperatorGraph
{
    std::shared_ptr<Filter> filter;
    std::shared_ptr<TextureSource2D> target;
    std::vector<std::shared_ptr<TextureSource2D>> operands;
    std::shared_ptr<FloatSource> parameter;
    std::shared_ptr<TextureProbe2D> probe;
};

class ComputeOperatorGLTest : public GLFilterPackGLTest
{
protected:
    OperatorGraph Build(const OperatorCase& c)
    {
        OperatorGraph graph;
        graph.filter = Add(c.filterType);
        if (c.choose)
        {
            UlvoTest::RecordingInstrumenter pane;
            graph.filter->Instrument(pane);
            c.choose(pane);
        }
        graph.target = Add<TextureSource2D>("Test.Source.Texture2D");
        Connect(*graph.target, "Out", *graph.filter, "Target Texture");
        for (const char* operand : c.operands)
        {
            graph.operands.push_back(Add<TextureSource2D>("Test.Source.Texture2D"));
            Connect(*graph.operands.back(), "Out", *graph.filter, operand);
        }
        if (c.floatInput)
        {
            graph.parameter = Add<FloatSource>("Test.Source.Float");
            Connect(*graph.parameter, "Out", *graph.filter, c.floatInput);
        }
        graph.probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*graph.filter, c.output, *graph.probe, "In");
        return graph;
    }

    // The same graph found again in a loaded blueprint.
    OperatorGraph Find(const OperatorCase& c)
    {
        OperatorGraph graph;
        graph.filter = FilterOfType(c.filterType);
        graph.target = Neighbour<TextureSource2D>(*graph.filter, "Target Texture");
        for (const char* operand : c.operands)
            graph.operands.push_back(Neighbour<TextureSource2D>(*graph.filter, operand));
        if (c.floatInput)
            graph.parameter = Neighbour<FloatSource>(*graph.filter, c.floatInput);
        graph.probe = Neighbour<TextureProbe2D>(*graph.filter, c.output);
        return graph;
    }

    // New textures of the format at the target (a constant 0.125, so that unwritten texels show)
    // and at the operands (the case's operand images), and the float value; the target's name.
    GLuint Feed(const OperatorGraph& graph, const OperatorCase& c, GLenum format, int width = GradientWidth,
                int height = GradientHeight)
    {
        graph.target->m_Value.m_uiID = Keep(MakeTexture2D(
            format, width, height, std::vector<float>(static_cast<size_t>(width * height * 4), 0.125f)));
        for (size_t k = 0; k < graph.operands.size(); ++k)
        {
            std::vector<float> texels;
            for (int y = 0; y < GradientHeight; ++y)
                for (int x = 0; x < GradientWidth; ++x)
                    for (float v : c.operand(static_cast<int>(k), x, y, format))
                        texels.push_back(v);
            graph.operands[k]->m_Value.m_uiID = Keep(MakeTexture2D(format, GradientWidth, GradientHeight, texels));
        }
        if (graph.parameter)
            graph.parameter->m_Value = c.floatValue;
        return graph.target->m_Value.m_uiID;
    }

    // Runs the graph and compares every texel of the target with the case's value, computed from
    // the operands as the driver stored them.
    void RunAndCheck(const OperatorGraph& graph, const OperatorCase& c, GLenum format)
    {
        Run();
        ASSERT_FALSE(graph.probe->m_vSeen.empty());
        EXPECT_EQ(&graph.target->m_Value, graph.probe->m_vSeen.back().m_pData) << "the target's very object";
        EXPECT_TRUE(graph.probe->m_vSeen.back().m_bValid);

        std::vector<std::vector<float>> operands;
        for (const auto& source : graph.operands)
            operands.push_back(ReadTexture2D(source->m_Value.m_uiID));
        ExpectTexels(
            ReadTexture2D(graph.target->m_Value.m_uiID), format, c.byteTolerance, c.floatTolerance,
            [&](int x, int y) {
                std::vector<Texel> at;
                for (const std::vector<float>& operand : operands)
                {
                    const size_t i = static_cast<size_t>((y * GradientWidth + x) * 4);
                    at.push_back({operand[i], operand[i + 1], operand[i + 2], operand[i + 3]});
                }
                return c.expected(at);
            },
            GradientWidth, GradientHeight);
    }
};

constexpr GLenum TargetFormats[] = {GL_RGBA8, GL_RGBA32F};

inline const char* FormatName(GLenum format)
{
    return format == GL_RGBA8 ? "GL_RGBA8" : "GL_RGBA32F";
}
} // namespace GLFilterPackTest
