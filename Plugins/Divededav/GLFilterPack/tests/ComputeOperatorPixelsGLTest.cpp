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

// A 23 by 19 target reaches past the 17 by 16 operands on the right and at the top: there every
// operand reads as zero, alpha included, and the operator's value is that of zeros. The lean map
// samples its input at the target's own texel centres and the greyscale shader is generated, so
// neither reads operands texel for texel.
TEST_F(ComputeOperatorPixelsGLTest, WhereTheTargetReachesPastItsOperandsEveryOperandReadsAsZero)
{
    constexpr int Width = GradientWidth + 6;
    constexpr int Height = GradientHeight + 3;
    for (const OperatorCase& c : OperatorCases())
    {
        const std::string type = c.filterType;
        if (type == "OpenGL.Texture.LeanMap" || type == "OpenGL.Texture.ChannelSelectionToGreyscale")
            continue;
        for (GLenum format : TargetFormats)
        {
            SCOPED_TRACE(c.name + " on " + FormatName(format));
            m_pBlueprint = NewBlueprint();
            const OperatorGraph graph = Build(c);
            const GLuint target = Feed(graph, c, format, Width, Height);
            Run();

            std::vector<std::vector<float>> operands;
            for (const auto& source : graph.operands)
                operands.push_back(ReadTexture2D(source->m_Value.m_uiID));
            ExpectTexels(
                ReadTexture2D(target), format, c.byteTolerance, c.floatTolerance,
                [&](int x, int y) {
                    std::vector<Texel> at(operands.size(), Texel{0.0f, 0.0f, 0.0f, 0.0f});
                    if (x < GradientWidth && y < GradientHeight)
                        for (size_t k = 0; k < operands.size(); ++k)
                        {
                            const size_t i = static_cast<size_t>((y * GradientWidth + x) * 4);
                            at[k] = {operands[k][i], operands[k][i + 1], operands[k][i + 2], operands[k][i + 3]};
                        }
                    return c.expected(at);
                },
                Width, Height);
        }
    }
}

// Texel copies of a level shifted by an offset: past the level's far edges, and below its first
// column and row with a negative offset (the texels reading column 0 and row 0 are copied).
TEST_F(ComputeOperatorPixelsGLTest, TexelCopyCopiesTheChosenLevelShiftedByTheOffsetAndLeavesTheRest)
{
    const struct
    {
        const char* name;
        int level;
        Ulvo::Vector2i offset;
    } cases[] = {
        {"level 1 shifted by (3, 2)", 1, {{3, 2}}},
        {"level 0 shifted by (-2, -1)", 0, {{-2, -1}}},
    };
    for (const auto& c : cases)
        for (GLenum format : TargetFormats)
        {
            SCOPED_TRACE(std::string(c.name) + " on " + FormatName(format));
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
            level->m_Value = c.level;
            offset->m_Value = c.offset;
            Run();

            ASSERT_EQ(1u, graph.probe->m_vSeen.size());
            EXPECT_EQ(&graph.target->m_Value, graph.probe->m_vSeen[0].m_pData);
            EXPECT_TRUE(graph.probe->m_vSeen[0].m_bValid);
            // texelFetch(input, (x, y) + offset, level) where that lies inside the level.
            const CpuLevel stored = ReadLevel(input, c.level);
            ExpectTexels(
                ReadTexture2D(target), format, 0, 0.0f,
                [&](int x, int y) {
                    const int sx = x + c.offset[0], sy = y + c.offset[1];
                    if (sx < 0 || sy < 0 || sx >= stored.width || sy >= stored.height)
                        return Texel{0.125f, 0.125f, 0.125f, 0.125f};
                    return stored.At(sx, sy);
                },
                GradientWidth, GradientHeight);
        }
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
            const CpuLevel stored = ReadLevel(input);
            ExpectTexels(
                ReadTexture2D(target), format, 1, 1.0f / 255.0f,
                [&](int x, int y) {
                    return SampleLevel(stored, (static_cast<float>(x) + 0.5f) / 16.0f,
                                       (static_cast<float>(y) + 0.5f) / 16.0f, !s.nearest,
                                       s.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
                },
                16, 16);
        }
    glBindSampler(0, 0);
    glDeleteSamplers(1, &nearest);
    glDeleteSamplers(1, &linear);
}

// Level l of a mip-mapped texture of width x height texels at level 0: texels unlike those of
// every other level (no level is the average of the one below), in 64ths, which float arithmetic
// keeps exact.
std::vector<float> UnrelatedLevel(int width, int height, int level)
{
    std::vector<float> texels;
    for (int y = 0; y < std::max(1, height >> level); ++y)
        for (int x = 0; x < std::max(1, width >> level); ++x)
            for (int c = 0; c < 4; ++c)
                texels.push_back(static_cast<float>((x * 7 + y * 13 + c * 29 + level * 41) % 64) / 64.0f);
    return texels;
}

// Shrinking reads the level of detail of the size change, log2 of the larger of the two shrink
// factors: between two levels, at the last level, beyond it, and through the filter's own sampler
// (the nearest texel of the two nearest levels) or a trilinear one; a wide target's level comes
// from its height. The texel centres of the targets never fall on a texel edge of the levels read
// (the inputs' sides are 3 times a power of two), so that no nearest texel is a tie.
TEST_F(ComputeOperatorPixelsGLTest, ShrinkingAMipMappedTextureReadsTheLevelsOfTheSizeChangeAtEveryTexel)
{
    GLuint trilinear = 0;
    glGenSamplers(1, &trilinear);
    glSamplerParameteri(trilinear, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(trilinear, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(trilinear, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(trilinear, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const CpuSampler own{GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT};
    const CpuSampler linear{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE};
    const struct
    {
        const char* name;
        std::array<int, 3> input; // width, height, levels
        int width, height;
        bool ownSampler;
    } cases[] = {
        {"48 x 48 into 16 x 16: between levels 1 and 2", {48, 48, 6}, 16, 16, true},
        {"48 x 48 into 12 x 6: level 3, by the larger of the two factors", {48, 48, 6}, 12, 6, true},
        {"48 x 48 into 10 x 4: between levels 3 and 4", {48, 48, 6}, 10, 4, true},
        {"48 x 48 into 2 x 2: between levels 4 and 5", {48, 48, 6}, 2, 2, true},
        {"48 x 48 into 1 x 1: beyond the last level", {48, 48, 6}, 1, 1, true},
        {"48 x 48 of three levels into 4 x 4: their last", {48, 48, 3}, 4, 4, true},
        {"48 x 24 into 12 x 2: between levels 3 and 4, by the height", {48, 24, 6}, 12, 2, true},
        {"48 x 48 into 16 x 16, trilinear", {48, 48, 6}, 16, 16, false},
        {"48 x 48 into 10 x 4, trilinear", {48, 48, 6}, 10, 4, false},
    };
    for (const auto& c : cases)
        for (GLenum format : TargetFormats)
        {
            SCOPED_TRACE(std::string(c.name) + " into " + FormatName(format));
            m_pBlueprint = NewBlueprint();
            const OperatorGraph graph = Build(SampledCase("OpenGL.ResampleImage", "Resampled"));
            if (!c.ownSampler)
            {
                auto samplerSource = Add<GLuintSource>("Test.Source.GLuint");
                samplerSource->m_Value = trilinear;
                Connect(*samplerSource, "Out", *graph.filter, "Sampler State");
            }
            const int width = c.input[0], height = c.input[1], levelCount = c.input[2];
            const GLuint input =
                Keep(MakeTexture2D(GL_RGBA32F, width, height, UnrelatedLevel(width, height, 0), levelCount));
            std::vector<CpuLevel> levels = {ReadLevel(input)};
            for (int level = 1; level < levelCount; ++level)
            {
                glTextureSubImage2D(input, level, 0, 0, std::max(1, width >> level), std::max(1, height >> level),
                                    GL_RGBA, GL_FLOAT, UnrelatedLevel(width, height, level).data());
                levels.push_back(ReadLevel(input, level));
            }
            const GLuint target = Keep(MakeTexture2D(format, c.width, c.height));
            graph.operands[0]->m_Value.m_uiID = input;
            graph.target->m_Value.m_uiID = target;
            Run();

            ASSERT_EQ(1u, graph.probe->m_vSeen.size());
            EXPECT_EQ(&graph.target->m_Value, graph.probe->m_vSeen[0].m_pData);
            const float invWidth = 1.0f / static_cast<float>(c.width), invHeight = 1.0f / static_cast<float>(c.height);
            const float lod = std::log2(
                std::max(static_cast<float>(width) * invWidth, static_cast<float>(height) * invHeight));
            ExpectTexels(
                ReadTexture2D(target), format, 1, 1e-4f,
                [&](int x, int y) {
                    return SampleLod(levels, (static_cast<float>(x) + 0.5f) * invWidth,
                                     (static_cast<float>(y) + 0.5f) * invHeight, lod, c.ownSampler ? own : linear);
                },
                c.width, c.height);
        }
    glBindSampler(0, 0);
    glDeleteSamplers(1, &trilinear);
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
