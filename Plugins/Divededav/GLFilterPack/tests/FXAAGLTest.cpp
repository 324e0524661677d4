// The FXAA pass on the real driver: a black and white step anti-aliased as the pass's formula
// computes it on the CPU, changed only next to the step, and a coloured pattern through each of the
// formula's outcomes; its viewport and uniform; the drawing state it leaves (a context without
// anisotropic filtering, which it refuses: ReducedDriverGLTest.cpp).
#include "Plugins/Divededav/GLFilterPack/tests/support/ScreenSpacePassTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

namespace
{
using namespace GLFilterPackTest;

constexpr int FxaaSize = 32;
using Rgb = std::array<double, 3>;

// White where x > y, black elsewhere; row y = 0 first.
bool WhiteAt(int x, int y)
{
    return x > y;
}

// The step's two grey levels: dark where WhiteAt is false, light where it is true.
struct Greys
{
    double dark = 0.0;
    double light = 1.0;
};

// An input image: the RGB of texel (x, y), row y = 0 first.
using Image = std::function<Rgb(int, int)>;

// The step in the two greys.
Image StepImage(const Greys& greys = {})
{
    return [greys](int x, int y) {
        const double value = WhiteAt(x, y) ? greys.light : greys.dark;
        return Rgb{value, value, value};
    };
}

// The input as the pass samples it: bilinear, repeating at the edges.
Rgb Sample(const Image& image, double u, double v)
{
    const double x = u * FxaaSize - 0.5;
    const double y = v * FxaaSize - 0.5;
    const double x0 = std::floor(x);
    const double y0 = std::floor(y);
    const double fx = x - x0;
    const double fy = y - y0;
    auto at = [&image](double i, double j) {
        const int wrappedX = ((static_cast<int>(i) % FxaaSize) + FxaaSize) % FxaaSize;
        const int wrappedY = ((static_cast<int>(j) % FxaaSize) + FxaaSize) % FxaaSize;
        return image(wrappedX, wrappedY);
    };
    Rgb value{};
    for (size_t c = 0; c < 3; ++c)
        value[c] = (at(x0, y0)[c] * (1 - fx) + at(x0 + 1, y0)[c] * fx) * (1 - fy) +
                   (at(x0, y0 + 1)[c] * (1 - fx) + at(x0 + 1, y0 + 1)[c] * fx) * fy;
    return value;
}

double Luma(const Rgb& c)
{
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

Rgb Mix(const Rgb& a, double wa, const Rgb& b, double wb)
{
    return {a[0] * wa + b[0] * wb, a[1] * wa + b[1] * wb, a[2] * wa + b[2] * wb};
}

// The pass's formula (its shader's header) at texel (i, j), and how it ended: centre kept, the
// inner pair a (the outer samples left the local luma range) or the wider blend b. Near is set
// where a test of the formula lies within rounding of its bound, so that the driver may go
// either way.
struct Filtered
{
    enum Outcome
    {
        Centre,
        Inner,
        Wide
    };
    Rgb colour;
    Outcome outcome;
    bool near;
};

Filtered AntialiasedWithOutcome(const Image& image, int i, int j)
{
    constexpr double Rounding = 1e-4;
    const double rcp = 1.0 / FxaaSize;
    const double u = (i + 0.5) * rcp;
    const double v = (j + 0.5) * rcp;
    const auto at = [&image](double su, double sv) { return Sample(image, su, sv); };
    const Rgb centre = at(u, v);
    const double m = Luma(centre);
    const double nw = Luma(at(u - rcp, v + rcp));
    const double ne = Luma(at(u + rcp, v + rcp));
    const double sw = Luma(at(u - rcp, v - rcp));
    const double se = Luma(at(u + rcp, v - rcp));
    const double lo = std::min({m, nw, ne, sw, se});
    const double hi = std::max({m, nw, ne, sw, se});
    const double threshold = std::max(1.0 / 16.0, hi / 8.0);
    if (hi - lo < threshold)
        return {centre, Filtered::Centre, threshold - (hi - lo) < Rounding};
    const double dx = -((nw + ne) - (sw + se));
    const double dy = (ne + se) - (nw + sw);
    const double r = std::max((nw + ne + sw + se) / 32.0, 1.0 / 128.0);
    const double scale = 1.0 / (std::min(std::fabs(dx), std::fabs(dy)) + r);
    const double sx = std::clamp(dx * scale, -8.0, 8.0) * rcp;
    const double sy = std::clamp(dy * scale, -8.0, 8.0) * rcp;
    const Rgb a = Mix(at(u - sx / 6, v - sy / 6), 0.5, at(u + sx / 6, v + sy / 6), 0.5);
    const Rgb b = Mix(a, 0.5, Mix(at(u - sx / 2, v - sy / 2), 0.25, at(u + sx / 2, v + sy / 2), 0.25), 1.0);
    const double lumaB = Luma(b);
    const bool near = (hi - lo) - threshold < Rounding || std::fabs(lumaB - lo) < Rounding ||
                      std::fabs(lumaB - hi) < Rounding;
    if (lumaB < lo || lumaB > hi)
        return {a, Filtered::Inner, near};
    return {b, Filtered::Wide, near};
}

Rgb Antialiased(int i, int j, const Greys& greys = {})
{
    return AntialiasedWithOutcome(StepImage(greys), i, j).colour;
}

// Whether texel (i, j) and its eight neighbours (repeating at the edges) have one colour.
bool AwayFromTheStep(int i, int j)
{
    for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di)
            if (WhiteAt((i + di + FxaaSize) % FxaaSize, (j + dj + FxaaSize) % FxaaSize) != WhiteAt(i, j))
                return false;
    return true;
}

class FXAAGLTest : public ScreenSpacePassGLTest
{
protected:
    PassGraph BuildWithStep(int targetSize = FxaaSize, const Greys& greys = {})
    {
        return BuildWith(StepImage(greys), targetSize);
    }

    PassGraph BuildWith(const Image& image, int targetSize = FxaaSize)
    {
        const PassCase c = PassCaseOf("OpenGL.FXAA");
        const PassGraph graph = Build(c);
        Feed(graph, c, targetSize, targetSize);
        std::vector<float> texels;
        for (int y = 0; y < FxaaSize; ++y)
            for (int x = 0; x < FxaaSize; ++x)
            {
                const Rgb rgb = image(x, y);
                texels.insert(texels.end(), {float(rgb[0]), float(rgb[1]), float(rgb[2]), 1.0f});
            }
        graph.inputs[0]->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, FxaaSize, FxaaSize, texels));
        return graph;
    }
};

TEST_F(FXAAGLTest, AStepChangesOnlyTexelsNextToItAsThePassesFormulaDoesOnTheCpu)
{
    const PassGraph graph = BuildWithStep();
    graph.target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, FxaaSize, FxaaSize));
    Run();
    ASSERT_TRUE(HandedOnTheTarget(graph));
    SaveTexturePng(graph.target->m_Value.m_uiID, "FXAAStep");

    const std::vector<float> texels = ReadTexture2D(graph.target->m_Value.m_uiID);
    int wrong = 0;
    int changed = 0;
    for (int j = 0; j < FxaaSize; ++j)
        for (int i = 0; i < FxaaSize; ++i)
        {
            const float* texel = &texels[static_cast<size_t>((j * FxaaSize + i) * 4)];
            const float input = WhiteAt(i, j) ? 1.0f : 0.0f;
            const Rgb expected = Antialiased(i, j);
            bool texelChanged = false;
            for (size_t channel = 0; channel < 3; ++channel)
            {
                texelChanged = texelChanged || texel[channel] != input;
                // The driver filters with weights of limited precision: two steps of 1/255.
                if (std::fabs(texel[channel] - expected[channel]) > 2.0 / 255.0 && ++wrong <= 5)
                    ADD_FAILURE() << "texel (" << i << ", " << j << ") channel " << channel << ": " << texel[channel]
                                  << ", expected " << expected[channel];
            }
            EXPECT_EQ(1.0f, texel[3]);
            if (texelChanged)
            {
                ++changed;
                EXPECT_FALSE(AwayFromTheStep(i, j)) << "texel (" << i << ", " << j << ") changed";
            }
        }
    EXPECT_EQ(0, wrong);
    EXPECT_GT(changed, FxaaSize) << "the step is smoothed";
}

// A coloured pattern of whole bytes, every channel its own, with features of one and two texels:
// every texel as the formula gives it on the CPU, where each of its three outcomes occurs (the
// centre kept, the inner pair where the wider samples leave the local luma range, the wider
// blend). Texels where a test of the formula is within rounding of its bound are not compared.
TEST_F(FXAAGLTest, AColouredPatternIsFilteredAsThePassesFormulaDoesOnTheCpuInEachOfItsOutcomes)
{
    const Image pattern = [](int x, int y) {
        Rgb rgb{};
        const bool flat = (x / 8 + y / 8) % 2 == 1; // 4 by 4 blocks there, 2 by 2 with fine noise elsewhere
        for (int c = 0; c < 3; ++c)
        {
            const int side = flat ? 4 : 2;
            const int blocks = ((x / side) * 7 + (y / side) * 3 + c * 5) % 9;
            const int fine = flat ? 0 : (x * 13 + y * 29 + c * 71 + x * y) % 5;
            rgb[size_t(c)] = double(blocks * 28 + fine * 3) / 255.0;
        }
        return rgb;
    };
    const PassGraph graph = BuildWith(pattern);
    graph.target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, FxaaSize, FxaaSize));
    Run();
    ASSERT_TRUE(HandedOnTheTarget(graph));

    const std::vector<float> texels = ReadTexture2D(graph.target->m_Value.m_uiID);
    int wrong = 0;
    std::array<int, 3> outcomes{};
    for (int j = 0; j < FxaaSize; ++j)
        for (int i = 0; i < FxaaSize; ++i)
        {
            const Filtered expected = AntialiasedWithOutcome(pattern, i, j);
            if (expected.near)
                continue;
            ++outcomes[size_t(expected.outcome)];
            const float* texel = &texels[static_cast<size_t>((j * FxaaSize + i) * 4)];
            for (size_t channel = 0; channel < 3; ++channel)
                if (std::fabs(texel[channel] - expected.colour[channel]) > 2.0 / 255.0 && ++wrong <= 5)
                    ADD_FAILURE() << "texel (" << i << ", " << j << ") channel " << channel << ": " << texel[channel]
                                  << ", expected " << expected.colour[channel] << " (outcome "
                                  << int(expected.outcome) << ")";
        }
    EXPECT_EQ(0, wrong);
    EXPECT_GT(outcomes[Filtered::Centre], 8) << "texels kept";
    EXPECT_GT(outcomes[Filtered::Inner], 8) << "texels of the inner pair";
    EXPECT_GT(outcomes[Filtered::Wide], 8) << "texels of the wider blend";
    EXPECT_GT(outcomes[0] + outcomes[1] + outcomes[2], FxaaSize * FxaaSize * 9 / 10) << "texels compared";
}

// The edge threshold: a step whose contrast (light - dark in luma) lies just below
// max(1/16, light / 8) is no edge and passes unchanged; one just above it is smoothed as on the
// CPU. The dark pairs sit where 1/16 holds, the light pairs where light / 8 does.
TEST_F(FXAAGLTest, AStepIsSmoothedOnlyWhenItsContrastReachesTheEdgeThreshold)
{
    const struct
    {
        int dark, light; // bytes
        bool edge;
    } cases[] = {{40, 54, false}, {40, 58, true}, {200, 228, false}, {196, 228, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.dark) + " to " + std::to_string(c.light));
        m_pBlueprint = NewBlueprint();
        const Greys greys = {c.dark / 255.0, c.light / 255.0};
        const double contrast = greys.light - greys.dark;
        ASSERT_EQ(c.edge, contrast >= std::max(1.0 / 16.0, greys.light / 8.0)) << "the case's premise";
        const PassGraph graph = BuildWithStep(FxaaSize, greys);
        graph.target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, FxaaSize, FxaaSize));
        Run();
        ASSERT_TRUE(HandedOnTheTarget(graph));
        const std::vector<float> texels = ReadTexture2D(graph.target->m_Value.m_uiID);
        int changed = 0, wrong = 0;
        for (int j = 0; j < FxaaSize; ++j)
            for (int i = 0; i < FxaaSize; ++i)
            {
                const float* texel = &texels[static_cast<size_t>((j * FxaaSize + i) * 4)];
                const double input = WhiteAt(i, j) ? greys.light : greys.dark;
                const Rgb expected = Antialiased(i, j, greys);
                changed += std::fabs(texel[0] - input) > 0.5 / 255.0;
                for (size_t channel = 0; channel < 3; ++channel)
                    if (std::fabs(texel[channel] - expected[channel]) > 2.0 / 255.0 && ++wrong <= 5)
                        ADD_FAILURE() << "texel (" << i << ", " << j << ") channel " << channel << ": "
                                      << texel[channel] << ", expected " << expected[channel];
            }
        EXPECT_EQ(0, wrong);
        if (c.edge)
            EXPECT_GT(changed, FxaaSize) << "the step is smoothed";
        else
            EXPECT_EQ(0, changed) << "no texel changes below the threshold";
    }
}

// Also what the pass leaves for the next filter: its sampler on unit 0 and its quad buffer bound;
// the input is taken off unit 0 again.
TEST_F(FXAAGLTest, TheViewportIsTheInputsSizeAndTheRestOfALargerTargetKeepsItsTexels)
{
    const std::set<GLuint> programsBefore = LivingNames(glIsProgram);
    const std::set<GLuint> samplersBefore = LivingNames(glIsSampler);
    const PassGraph graph = BuildWithStep(48);
    const std::set<GLuint> programs = Added(programsBefore, LivingNames(glIsProgram));
    ASSERT_EQ(1u, programs.size());
    const std::set<GLuint> samplers = Added(samplersBefore, LivingNames(glIsSampler));
    ASSERT_EQ(1u, samplers.size());
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    Run();
    ASSERT_TRUE(HandedOnTheTarget(graph));

    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ((std::array<GLint, 4>{0, 0, FxaaSize, FxaaSize}), viewport);
    GLfloat rcpFrame[2] = {};
    glGetUniformfv(*programs.begin(), 0, rcpFrame);
    EXPECT_EQ(1.0f / FxaaSize, rcpFrame[0]);
    EXPECT_EQ(1.0f / FxaaSize, rcpFrame[1]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(GL_TRUE, depthMask);
    GLint frameBuffer = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
    EXPECT_EQ(0, frameBuffer);
    glActiveTexture(GL_TEXTURE0);
    GLint bound = -1;
    glGetIntegerv(GL_SAMPLER_BINDING, &bound);
    EXPECT_EQ(GLint(*samplers.begin()), bound);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_NE(0, bound);

    const std::vector<float> texels = ReadTexture2D(graph.target->m_Value.m_uiID);
    int outside = 0;
    int kept = 0;
    for (int j = 0; j < 48; ++j)
        for (int i = 0; i < 48; ++i)
            if (i >= FxaaSize || j >= FxaaSize)
            {
                ++outside;
                const float* texel = &texels[static_cast<size_t>((j * 48 + i) * 4)];
                kept += std::all_of(texel, texel + 4, [](float value) { return value == 0.125f; });
            }
    EXPECT_EQ(outside, kept);
}

// A wide and a tall input: the pass covers exactly the input's width and height of the target (a
// flat input comes out as it is), with the frame's reciprocal of each side, and the rest of the
// target keeps its texels.
TEST_F(FXAAGLTest, AWideAndATallInputAreCoveredSideBySide)
{
    constexpr int TargetSide = 48;
    const struct
    {
        int width;
        int height;
    } inputs[] = {{40, 12}, {12, 40}};
    for (const auto& input : inputs)
    {
        SCOPED_TRACE(std::to_string(input.width) + " by " + std::to_string(input.height));
        m_pBlueprint = NewBlueprint();
        const std::set<GLuint> programsBefore = LivingNames(glIsProgram);
        const PassCase c = PassCaseOf("OpenGL.FXAA");
        const PassGraph graph = Build(c);
        const std::set<GLuint> programs = Added(programsBefore, LivingNames(glIsProgram));
        ASSERT_EQ(1u, programs.size());
        Feed(graph, c, TargetSide, TargetSide);
        const size_t texels = static_cast<size_t>(input.width * input.height);
        graph.inputs[0]->m_Value.m_uiID =
            Keep(MakeTexture2D(GL_RGBA8, input.width, input.height, std::vector<float>(4 * texels, 0.5f)));
        Run();
        ASSERT_TRUE(HandedOnTheTarget(graph));

        std::array<GLint, 4> viewport{};
        glGetIntegerv(GL_VIEWPORT, viewport.data());
        EXPECT_EQ((std::array<GLint, 4>{0, 0, input.width, input.height}), viewport);
        GLfloat rcpFrame[2] = {};
        glGetUniformfv(*programs.begin(), 0, rcpFrame);
        EXPECT_EQ(1.0f / float(input.width), rcpFrame[0]);
        EXPECT_EQ(1.0f / float(input.height), rcpFrame[1]);
        const std::vector<float> target = ReadTexture2D(graph.target->m_Value.m_uiID);
        int wrong = 0;
        for (int j = 0; j < TargetSide; ++j)
            for (int i = 0; i < TargetSide; ++i)
            {
                const bool covered = i < input.width && j < input.height;
                const float* texel = &target[static_cast<size_t>((j * TargetSide + i) * 4)];
                const float expected = covered ? 0.5f : 0.125f;
                if (std::abs(texel[0] - expected) > 1.0f / 255.0f && ++wrong <= 5)
                    ADD_FAILURE() << "texel (" << i << ", " << j << "): " << texel[0] << ", expected " << expected;
            }
        EXPECT_EQ(0, wrong);
    }
}
} // namespace
