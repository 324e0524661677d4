// The colour normalisation on the real driver: values of [-1, 1] into [0, 1] as (v + 1) / 2,
// computed here for every texel, through the filter's own sampler or an incoming one.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;

class NormalizeColorsGLTest : public GLFilterPackGLTest
{
protected:
    // The filter between a source texture, a target and a probe.
    std::shared_ptr<Filter> AddNormalize(GLuint source, GLuint target)
    {
        std::shared_ptr<Filter> filter = Add("OpenGL.NormalizeColors");
        std::shared_ptr<TextureSource2D> in = Add<TextureSource2D>("Test.Source.Texture2D");
        std::shared_ptr<TextureSource2D> out = Add<TextureSource2D>("Test.Source.Texture2D");
        in->m_Value.m_uiID = source;
        out->m_Value.m_uiID = target;
        Connect(*in, "Out", *filter, "Texture In");
        Connect(*out, "Out", *filter, "Target Texture");
        m_pProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*filter, "Normalized", *m_pProbe, "In");
        return filter;
    }
    std::shared_ptr<TextureProbe2D> m_pProbe;
};

// Source values spread over [-1, 1] in quarters.
std::vector<float> SourceValues(int texels)
{
    std::vector<float> values;
    for (int i = 0; i < texels * 4; ++i)
        values.push_back(-1.0f + float(i % 9) * 0.25f);
    return values;
}

TEST_F(NormalizeColorsGLTest, EveryTexelBecomesHalfOfItsValuePlusOne)
{
    const struct
    {
        GLenum format;
        int width, height;
        float tolerance;
        GLuint64 groups; // 16 x 16 work groups covering the target
    } cases[] = {
        {GL_RGBA32F, 4, 2, 0.0f, 1},
        {GL_RGBA8, 4, 2, 1.0f / 255.0f, 1},
        {GL_RGBA32F, 33, 17, 0.0f, 3 * 2}, // three by two tiles, the last ones partly outside
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        m_pBlueprint = NewBlueprint();
        const std::vector<float> values = SourceValues(c.width * c.height);
        const GLuint source = Keep(MakeTexture2D(GL_RGBA32F, c.width, c.height, values));
        const GLuint target = Keep(MakeTexture2D(c.format, c.width, c.height));
        AddNormalize(source, target);
        EXPECT_EQ(c.groups * 16 * 16, ComputeInvocationsOf([this] { Run(); }));
        const std::vector<float> texels = ReadTexture2D(target);
        ASSERT_EQ(values.size(), texels.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            float expected = (values[i] + 1.0f) * 0.5f;
            if (c.format == GL_RGBA8)
                expected = std::min(1.0f, std::max(0.0f, expected));
            ASSERT_NEAR(expected, texels[i], c.tolerance) << "component " << i;
        }
        EXPECT_EQ(target, m_pProbe->m_vSeen.back().m_Value.m_uiID);
        EXPECT_TRUE(m_pProbe->m_vSeen.back().m_bValid);
    }
}

TEST_F(NormalizeColorsGLTest, ASourceOfAnotherSizeIsReadThroughTheOwnOrTheIncomingSampler)
{
    // Two source texels across a four-texel target: the own sampler filters linearly and repeats,
    // an incoming nearest sampler takes the nearer texel.
    const std::vector<float> values = {-1.0f, -1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    const GLuint source = Keep(MakeTexture2D(GL_RGBA32F, 2, 1, values));
    for (const bool incoming : {false, true})
    {
        SCOPED_TRACE(incoming ? "incoming nearest sampler" : "own sampler");
        m_pBlueprint = NewBlueprint();
        const GLuint target = Keep(MakeTexture2D(GL_RGBA32F, 4, 1));
        std::shared_ptr<Filter> filter = AddNormalize(source, target);
        GLuint nearest = 0;
        if (incoming)
        {
            glGenSamplers(1, &nearest);
            glSamplerParameteri(nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glSamplerParameteri(nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            std::shared_ptr<GLuintSource> sampler = Add<GLuintSource>("Test.Source.GLuint");
            sampler->m_Value = nearest;
            Connect(*sampler, "Out", *filter, "Sampler State");
        }
        Run();
        // Target texel x samples u = (x + 0.5) / 4 on two texels centred at 0.25 and 0.75.
        std::vector<float> expected;
        for (int x = 0; x < 4; ++x)
        {
            const float u = (float(x) + 0.5f) / 4.0f;
            float v = 0.0f;
            if (incoming)
                v = u < 0.5f ? -1.0f : 1.0f;
            else
            {
                // Linear with repeat: position in texel space minus the centre offset, wrapped.
                const float p = u * 2.0f - 0.5f;
                const float f = p - std::floor(p);
                const int i0 = (int(std::floor(p)) % 2 + 2) % 2;
                const int i1 = (i0 + 1) % 2;
                const float t[2] = {-1.0f, 1.0f};
                v = t[i0] * (1.0f - f) + t[i1] * f;
            }
            for (int c = 0; c < 4; ++c)
                expected.push_back((v + 1.0f) * 0.5f);
        }
        const std::vector<float> texels = ReadTexture2D(target);
        ASSERT_EQ(expected.size(), texels.size());
        for (size_t i = 0; i < texels.size(); ++i)
            EXPECT_NEAR(expected[i], texels[i], 1.0f / 256.0f) << "component " << i;
        if (nearest)
            glDeleteSamplers(1, &nearest);
    }
}
} // namespace
