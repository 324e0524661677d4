// The 3D minimum and maximum on the real driver: textures of each kind of format filled here,
// measured through a graph run and compared with the values put in.
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/ErrorText.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Vector4Probe = ProbeFilterT<Ulvo::Vector4f>;

// Runs the min/max filter inside a small graph and checks what leaves its two outputs. The fixture
// wires one texture source to the filter and a probe to each output; a test puts a texture name
// into the source, calls Run and reads the newest entry the probes recorded. A channel the
// texture's format lacks is expected to keep its start value, Big for the minimum and -Big for the
// maximum. Runs that fail, or that bring no new texture, are expected to leave the earlier results
// standing.
const float Big = FLT_MAX;
// Unequal even to itself, so expected vectors go through SameVector rather than a plain
// comparison.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// A 3D texture of the format and size with level 0 set from the bytes, given in the transfer
// format and type, rows unpadded.
GLuint MakeVolumeOf(GLenum internalFormat, int width, int height, int depth, GLenum format, GLenum type,
                    const void* data)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexStorage3D(GL_TEXTURE_3D, 1, internalFormat, width, height, depth);
    // The unpack alignment is context state, so the old value is read first and put back after the
    // upload. With 4, a row of three single-byte texels would be read as 4 bytes, shifting later
    // rows and running past the end of the data.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, width, height, depth, format, type, data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_3D, 0);
    return texture;
}

// Equal component by component, NaN equal to NaN.
bool SameVector(const Ulvo::Vector4f& a, const Ulvo::Vector4f& b)
{
    // The NaN test is needed because NaN == NaN is false; a NaN against a number still counts as
    // different.
    for (int k = 0; k < 4; ++k)
        if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k]))))
            return false;
    return true;
}
std::string Text(const Ulvo::Vector4f& v)
{
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
           std::to_string(v[3]) + ")";
}

class Texture3DMinMaxValueGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        GLFilterPackGLTest::SetUp();
        // Has to come before the Add calls below, which create both probes by this name.
        Registry().RegisterFilter("Test.Probe.Vector4f", FactoryOf<Vector4Probe>());
        m_pFilter = Add("OpenGL.Texture3D.MinMaxValue");
        m_pSource = Add<TextureSource3D>("Test.Source.Texture3D");
        m_pMin = Add<Vector4Probe>("Test.Probe.Vector4f");
        m_pMax = Add<Vector4Probe>("Test.Probe.Vector4f");
        Connect(*m_pSource, "Out", *m_pFilter, "Texture");
        Connect(*m_pFilter, "Min", *m_pMin, "In");
        Connect(*m_pFilter, "Max", *m_pMax, "In");
    }

    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<TextureSource3D> m_pSource;
    std::shared_ptr<Vector4Probe> m_pMin;
    std::shared_ptr<Vector4Probe> m_pMax;
};

TEST_F(Texture3DMinMaxValueGLTest, EachChannelIsMeasuredOnItsOwnOverEveryTexel)
{
    const std::vector<float> r32f = {2.0f, 5.0f};
    const std::vector<float> rgba32f(2 * 2 * 2 * 4, 0.0f);
    std::vector<float> ones = rgba32f;
    // Component i % 4 of each texel gets 1 to 4, so all eight texels are (1, 2, 3, 4) and minimum
    // equals maximum.
    for (size_t i = 0; i < ones.size(); ++i)
        ones[i] = float(i % 4 + 1);
    // Two texels, (4294967295, 0, 7, 8) and (1, 2, 3, 4). A float has 24 significant bits, so the
    // largest value rounds to 4294967296, the maximum expected below.
    const std::vector<std::uint32_t> rgba32ui = {4294967295u, 0u, 7u, 8u, 1u, 2u, 3u, 4u};
    // These two pin down how NaN depends on texel order: in the last texel it becomes the result,
    // while followed by 3 and 1 it is dropped, giving 1 and 3.
    const std::vector<float> nanLast = {1.0f, 2.0f, NaN};
    const std::vector<float> nanFirst = {NaN, 3.0f, 1.0f};
    // Texels (255, 0, 17) and (3, 200, 9). The expected results are raw byte values, 3 to 255 in
    // red, not values scaled to 0..1.
    const std::vector<std::uint8_t> rgb8 = {255, 0, 17, 3, 200, 9};
    std::vector<std::uint8_t> r8ui; // 3 wide: rows of 3 bytes, which a 4-byte alignment would pad
    for (int i = 0; i < 3 * 2 * 2; ++i)
        r8ui.push_back(std::uint8_t(10 + i));
    // Texels (-300, 7), (12, -5) and (0, 32767), so red spans -300 to 12 and green -5 to 32767.
    std::vector<std::int16_t> rg16i = {-300, 7, 12, -5, 0, 32767};

    const struct
    {
        const char* name;
        // Called inside the loop, so each texture is made just before its run; the lambdas hold
        // the vectors above by reference.
        std::function<GLuint()> make;
        Ulvo::Vector4f minimum, maximum;
    } cases[] = {
        {"GL_R32F 2.0 and 5.0", [&] { return MakeVolumeOf(GL_R32F, 2, 1, 1, GL_RED, GL_FLOAT, r32f.data()); }, {{2.0f, Big, Big, Big}}, {{5.0f, -Big, -Big, -Big}}},
        {"GL_RGBA32F all (1, 2, 3, 4)",
         [&] { return MakeVolumeOf(GL_RGBA32F, 2, 2, 2, GL_RGBA, GL_FLOAT, ones.data()); },
         {{1, 2, 3, 4}},
         {{1, 2, 3, 4}}},
        {"GL_RGBA32UI 4294967295",
         [&] { return MakeVolumeOf(GL_RGBA32UI, 2, 1, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, rgba32ui.data()); },
         {{1.0f, 0.0f, 3.0f, 4.0f}},
         {{4294967296.0f, 2.0f, 7.0f, 8.0f}}},
        {"a NaN in the last texel",
         [&] { return MakeVolumeOf(GL_R32F, 3, 1, 1, GL_RED, GL_FLOAT, nanLast.data()); },
         {{NaN, Big, Big, Big}},
         {{NaN, -Big, -Big, -Big}}},
        {"a NaN followed by values",
         [&] { return MakeVolumeOf(GL_R32F, 3, 1, 1, GL_RED, GL_FLOAT, nanFirst.data()); },
         {{1.0f, Big, Big, Big}},
         {{3.0f, -Big, -Big, -Big}}},
        {"GL_RGB8 255 as unsigned bytes",
         [&] { return MakeVolumeOf(GL_RGB8, 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb8.data()); },
         {{3.0f, 0.0f, 9.0f, Big}},
         {{255.0f, 200.0f, 17.0f, -Big}}},
        {"GL_R8UI 3 wide, each texel once",
         [&] { return MakeVolumeOf(GL_R8UI, 3, 2, 2, GL_RED_INTEGER, GL_UNSIGNED_BYTE, r8ui.data()); },
         {{10.0f, Big, Big, Big}},
         {{21.0f, -Big, -Big, -Big}}},
        {"GL_RG16I signed",
         [&] { return MakeVolumeOf(GL_RG16I, 3, 1, 1, GL_RG_INTEGER, GL_SHORT, rg16i.data()); },
         {{-300.0f, -5.0f, Big, Big}},
         {{12.0f, 32767.0f, -Big, -Big}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pSource->m_Value.m_uiID = Keep(c.make());
        // A value other than GL's default of 4, so that a filter that sets its own alignment, or
        // resets to the default, shows up.
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        Run();
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(8, alignment) << "the pack alignment is not put back";
        // Back to GL's default before the next case.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_TRUE(SameVector(c.minimum, m_pMin->m_vSeen.back().m_Value)) << Text(m_pMin->m_vSeen.back().m_Value);
        EXPECT_TRUE(SameVector(c.maximum, m_pMax->m_vSeen.back().m_Value)) << Text(m_pMax->m_vSeen.back().m_Value);
        EXPECT_TRUE(m_pMin->m_vSeen.back().m_bValid);
        EXPECT_TRUE(m_pMax->m_vSeen.back().m_bValid);
    }
}

TEST_F(Texture3DMinMaxValueGLTest, FormatsItCannotMeasureStopTheRunAndChangeNothing)
{
    const std::vector<float> r32f = {2.0f, 5.0f};
    // A successful measurement first, so the outputs hold 2 and 5, which a failed run could not
    // leave by chance.
    m_pSource->m_Value.m_uiID = Keep(MakeVolumeOf(GL_R32F, 2, 1, 1, GL_RED, GL_FLOAT, r32f.data()));
    Run();
    const struct
    {
        GLenum format;
        const char* error;
    } cases[] = {
        {GL_RGBA8, "Unknown size of internal Format"},
        {GL_R8, "Unknown size of internal Format"},
        {GL_RGBA16F, "Unknown GLenum"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        m_pSource->m_Value.m_uiID = Keep(MakeTexture3D(c.format, 2, 2, 2));
        EXPECT_EQ(c.error, UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        // Read from the filter's port, not the probe: the run threw, so the probe's last entry may
        // stem from the earlier run.
        const Ulvo::Vector4f* minimum = DataAt<Ulvo::Vector4f>(*m_pFilter, "Min");
        ASSERT_NE(nullptr, minimum);
        EXPECT_TRUE(SameVector(Ulvo::Vector4f{{2.0f, Big, Big, Big}}, *minimum)) << Text(*minimum);
    }
}

TEST_F(Texture3DMinMaxValueGLTest, ARunWithoutANewTextureMeasuresNothing)
{
    // Before any measurement the outputs hold the start values.
    m_pSource->m_bValid = false;
    // With no pointer to hand on, the filter's input carries no data at all, unlike the later case
    // of data that is merely not new.
    m_pSource->m_pHandOn = nullptr;
    Run();
    Run();
    EXPECT_TRUE(SameVector(Ulvo::Vector4f{{Big, Big, Big, Big}}, m_pMin->m_vSeen.back().m_Value));
    EXPECT_TRUE(SameVector(Ulvo::Vector4f{{-Big, -Big, -Big, -Big}}, m_pMax->m_vSeen.back().m_Value));
    EXPECT_FALSE(m_pMin->m_vSeen.back().m_bValid);

    const std::vector<float> first = {2.0f, 5.0f};
    const std::vector<float> second = {-7.0f, 9.0f};
    m_pSource->m_pHandOn = &m_pSource->m_Value;
    m_pSource->m_Value.m_uiID = Keep(MakeVolumeOf(GL_R32F, 2, 1, 1, GL_RED, GL_FLOAT, first.data()));
    m_pSource->m_bValid = true;
    Run();
    // The texture differs but is flagged as not new. Measuring it would give -7 and 9, so 2 and 5
    // below prove that the flag, not the texture name, decides.
    m_pSource->m_Value.m_uiID = Keep(MakeVolumeOf(GL_R32F, 2, 1, 1, GL_RED, GL_FLOAT, second.data()));
    m_pSource->m_bValid = false;
    Run();
    EXPECT_EQ(2.0f, m_pMin->m_vSeen.back().m_Value[0]);
    EXPECT_EQ(5.0f, m_pMax->m_vSeen.back().m_Value[0]);
    // The old values are still handed on, but no longer flagged as new.
    EXPECT_FALSE(m_pMin->m_vSeen.back().m_bValid);
    EXPECT_FALSE(m_pMax->m_vSeen.back().m_bValid);
}
} // namespace
