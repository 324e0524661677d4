// The compute texture operators' pixels on the real driver against values computed on the CPU,
// on RGBA8 and RGBA32F targets: every operator, texel copies with an offset and a level,
// resampling through nearest and linear samplers, chains that pass one texture along, and each
// operator after a blueprint save and load.
#include "Plugins/Divededav/GLFilterPack/tests/support/ComputeOperatorCases.h"

#include <map>

namespace
{
using namespace GLFilterPackTest;

using ComputeOperatorPixelsGLTest = ComputeOperatorGLTest;

TEST_F(ComputeOperatorPixelsGLTest, EveryOperatorWritesTheCpuValuesIntoEveryTexelOfTheTarget)
{
    for (const OperatorCase& c : OperatorCases())
        for (GLenum format : TargetFormats)
        {
            SCOPED_TRACE(c.name + " on " + FormatName(format));
            m_pBlueprint = NewBlueprint();
            const OperatorGraph graph = Build(c);
            Feed(graph, c, format);
            RunAndCheck(graph, c, format);
        }
}

TEST_F(ComputeOperatorPixelsGLTest, EveryOperatorSurvivesABlueprintSaveLoadAndRunWithItsPortsAndKeys)
{
    const std::map<std::string, std::vector<std::string>> keys = {
        {"OpenGL.Texture.AbsDifference", {"ProgramHook", "hTargetTexture", "hTextureOut", "hAmplifier"}},
        {"OpenGL.GammaCorrection", {"ProgramHook", "hGammaIn", "hTargetTexture", "hTextureOut"}},
        {"OpenGL.Texture.ScalarMultiply", {"ProgramHook", "hTargetTexture", "hTextureOut", "hScalarIn"}},
        {"OpenGL.Texture.ChannelSelectionToGreyscale",
         {"ProgramHook", "hTargetTexture", "hTextureOut", "m_bCopyToW", "m_iChannel"}},
        {"OpenGL.Texture.LeanMap", {"hTextureIn", "hTargetTexture", "hTextureOut", "hSamplerState"}},
    };
    const std::vector<std::string> hookedKeys = {"ProgramHook", "hTargetTexture", "hTextureOut"};

    std::vector<OperatorCase> cases = OneCasePerFilter();
    // The parameters too go through the file: a gamma of 1.8 and the blue channel copied to w.
    cases.push_back(CaseNamed("Gamma 1.8"));
    cases.push_back(GreyscaleCase(2, true));
    for (const OperatorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pBlueprint = NewBlueprint();
        const std::vector<std::string> ports = PortNames(*Build(c).filter);

        TiXmlDocument document;
        SaveAndLoad(document);
        const auto found = keys.find(c.filterType);
        EXPECT_EQ(found != keys.end() ? found->second : hookedKeys, SavedKeys(document, c.filterType));
        const OperatorGraph loaded = Find(c);
        EXPECT_EQ(ports, PortNames(*loaded.filter));
        Feed(loaded, c, GL_RGBA32F);
        RunAndCheck(loaded, c, GL_RGBA32F);
    }
}

TEST_F(ComputeOperatorPixelsGLTest, TexelCopyCopiesTheChosenLevelShiftedByTheOffsetAndLeavesTheRest)
{
    for (GLenum format : TargetFormats)
    {
        SCOPED_TRACE(FormatName(format));
        m_pBlueprint = NewBlueprint();
        const OperatorCase copy = SampledCase("OpenGL.Texture.TexelCopy", "Copy");
        const OperatorGraph graph = Build(copy);
        auto level = Add<IntSource>("Test.Source.Int");
        auto offset = Add<Vector2iSource>("Test.Source.Vector2i");
        Connect(*level, "Out", *graph.filter, "LoD Level");
        Connect(*offset, "Out", *graph.filter, "Offset");

        // Two levels: 17 by 16, then 8 by 8 with texels of their own.
        std::vector<float> level0, level1;
        for (int y = 0; y < GradientHeight; ++y)
            for (int x = 0; x < GradientWidth; ++x)
                for (float v : Gradient(0, x, y, format))
                    level0.push_back(v);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (float v : Gradient(1, x, y, format))
                    level1.push_back(v);
        const GLuint target = Feed(graph, copy, format);
        const GLuint input = Keep(MakeTexture2D(format, GradientWidth, GradientHeight, level0, 2));
        glTextureSubImage2D(input, 1, 0, 0, 8, 8, GL_RGBA, GL_FLOAT, level1.data());
        graph.operands[0]->m_Value.m_uiID = input;
        level->m_Value = 1;
        offset->m_Value = Ulvo::Vector2i{{3, 2}};
        Run();

        ASSERT_EQ(1u, graph.probe->m_vSeen.size());
        EXPECT_EQ(&graph.target->m_Value, graph.probe->m_vSeen[0].m_pData);
        EXPECT_TRUE(graph.probe->m_vSeen[0].m_bValid);
        // texelFetch(input, (x, y) + (3, 2), 1) where that lies inside level 1.
        const std::vector<float> stored = ReadTexture2D(input, 1);
        ExpectTexels(ReadTexture2D(target), format, 0, 0.0f, [&stored](int x, int y) {
            const int sx = x + 3, sy = y + 2;
            if (sx >= 8 || sy >= 8)
                return Texel{0.125f, 0.125f, 0.125f, 0.125f};
            const size_t i = static_cast<size_t>((sy * 8 + sx) * 4);
            return Texel{stored[i], stored[i + 1], stored[i + 2], stored[i + 3]};
        });
    }
}

// The linear interpolation of a 4 by 4 image at (u, v) in texels, wrapping or clamping at the edges.
Texel Bilinear(const std::vector<float>& image, float u, float v, bool repeat, bool nearest)
{
    auto wrap = [repeat](int i) { return repeat ? ((i % 4) + 4) % 4 : std::clamp(i, 0, 3); };
    auto at = [&](int x, int y, size_t c) { return image[static_cast<size_t>((wrap(y) * 4 + wrap(x)) * 4) + c]; };
    Texel texel{};
    if (nearest)
    {
        for (size_t c = 0; c < 4; ++c)
            texel[c] = at(static_cast<int>(std::floor(u)), static_cast<int>(std::floor(v)), c);
        return texel;
    }
    const float x = u - 0.5f, y = v - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    for (size_t c = 0; c < 4; ++c)
        texel[c] = (at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx) * (1 - fy) +
                   (at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx) * fy;
    return texel;
}

TEST_F(ComputeOperatorPixelsGLTest, ResamplingAFourByFourImageToSixteenBySixteenSamplesAtTheTargetTexelCentres)
{
    GLuint nearest = 0, linear = 0;
    glGenSamplers(1, &nearest);
    glGenSamplers(1, &linear);
    for (GLuint sampler : {nearest, linear})
    {
        const GLint filter = sampler == nearest ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const struct
    {
        const char* name;
        GLuint sampler; // 0: "Sampler State" unconnected, the filter's own (repeating, linear)
        bool nearest;
        bool repeat;
    } samplers[] = {{"GL_NEAREST", nearest, true, false},
                    {"GL_LINEAR", linear, false, false},
                    {"own sampler", 0, false, true}};

    std::vector<float> image;
    for (int i = 0; i < 4 * 4 * 4; ++i)
        image.push_back(static_cast<float>((i * 73 + 29) % 256) / 255.0f);
    for (const auto& s : samplers)
        for (GLenum format : TargetFormats)
        {
            SCOPED_TRACE(std::string(s.name) + " into " + FormatName(format));
            m_pBlueprint = NewBlueprint();
            const OperatorGraph graph = Build(SampledCase("OpenGL.ResampleImage", "Resampled"));
            if (s.sampler != 0)
            {
                auto samplerSource = Add<GLuintSource>("Test.Source.GLuint");
                samplerSource->m_Value = s.sampler;
                Connect(*samplerSource, "Out", *graph.filter, "Sampler State");
            }
            const GLuint input = Keep(MakeTexture2D(GL_RGBA8, 4, 4, image));
            const GLuint target = Keep(MakeTexture2D(format, 16, 16));
            graph.operands[0]->m_Value.m_uiID = input;
            graph.target->m_Value.m_uiID = target;
            Run();

            ASSERT_EQ(1u, graph.probe->m_vSeen.size());
            EXPECT_EQ(&graph.target->m_Value, graph.probe->m_vSeen[0].m_pData);
            const std::vector<float> stored = ReadTexture2D(input);
            ExpectTexels(
                ReadTexture2D(target), format, 1, 1.0f / 255.0f,
                [&](int x, int y) {
                    return Bilinear(stored, (static_cast<float>(x) + 0.5f) / 4.0f,
                                    (static_cast<float>(y) + 0.5f) / 4.0f, s.repeat, s.nearest);
                },
                16, 16);
        }
    glBindSampler(0, 0);
    glDeleteSamplers(1, &nearest);
    glDeleteSamplers(1, &linear);
}

TEST_F(ComputeOperatorPixelsGLTest, ThreeChainedOperatorsPassOneTextureObjectAlongAndTheLastWriteWins)
{
    auto target = Add<TextureSource2D>("Test.Source.Texture2D");
    auto x = Add<TextureSource2D>("Test.Source.Texture2D");
    auto y = Add<TextureSource2D>("Test.Source.Texture2D");
    auto negative = Add("OpenGL.NegativeImage");
    auto scale = Add("OpenGL.Texture.ScalarMultiply");
    auto add = Add("OpenGL.Texture.Add");
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*target, "Out", *negative, "Target Texture");
    Connect(*x, "Out", *negative, "Color In");
    Connect(*negative, "Negative Image", *scale, "Target Texture");
    Connect(*y, "Out", *scale, "Color In");
    Connect(*scale, "Product", *add, "Target Texture");
    Connect(*x, "Out", *add, "Texture A");
    Connect(*y, "Out", *add, "Texture B");
    Connect(*add, "Sum", *probe, "In");

    std::vector<float> xs, ys;
    for (int i = 0; i < 16 * 16 * 4; ++i)
    {
        xs.push_back(static_cast<float>(i % 64) / 64.0f);
        ys.push_back(static_cast<float>(i % 32) / 32.0f);
    }
    const GLuint name = Keep(MakeTexture2D(GL_RGBA32F, 16, 16));
    target->m_Value.m_uiID = name;
    x->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, 16, 16, xs));
    y->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, 16, 16, ys));
    Run();

    for (const auto& [filter, output] : {std::pair{negative, "Negative Image"}, std::pair{scale, "Product"},
                                         std::pair{add, "Sum"}})
        EXPECT_EQ(&target->m_Value, FindPort(*filter, output)->GetDataPointer()) << output;
    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_EQ(&target->m_Value, probe->m_vSeen[0].m_pData);
    EXPECT_EQ(name, probe->m_vSeen[0].m_Value.m_uiID);
    std::vector<float> sum(xs.size());
    for (size_t i = 0; i < xs.size(); ++i)
        sum[i] = xs[i] + ys[i];
    EXPECT_EQ(sum, ReadTexture2D(name));
}

TEST_F(ComputeOperatorPixelsGLTest, ASamplerLeftOnAnOperandsUnitByAnEarlierFilterDoesNotChangeWhatIsRead)
{
    // The operands have one level of mutable storage and sample without mipmaps; a mipmapping
    // sampler on their units would make them incomplete, and reads of them zero.
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glBindSampler(0, sampler);
    glBindSampler(1, sampler);

    const OperatorCase add = CaseNamed("Add");
    const OperatorGraph graph = Build(add);
    Feed(graph, add, GL_RGBA32F);
    for (const auto& operand : graph.operands)
    {
        const std::vector<float> texels = ReadTexture2D(operand->m_Value.m_uiID);
        GLuint mutableTexture = 0;
        glGenTextures(1, &mutableTexture);
        Keep(mutableTexture);
        glBindTexture(GL_TEXTURE_2D, mutableTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, GradientWidth, GradientHeight, 0, GL_RGBA, GL_FLOAT,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        operand->m_Value.m_uiID = mutableTexture;
    }
    RunAndCheck(graph, add, GL_RGBA32F);
    glDeleteSamplers(1, &sampler);
}
} // namespace
