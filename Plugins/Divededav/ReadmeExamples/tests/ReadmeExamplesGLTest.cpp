// The example filters of "Writing a filter", compiled from the guide into the test plug-in: each is
// made through the registry, run once on 16 by 16 textures and its results compared with values
// computed here from the formulas in the shaders' headers; the full-screen pass also goes through
// a blueprint file and keeps its ports, edges and device.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/LightSource.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/FilterKit/SimpleMaterial.h"
#include "support/GLObjects.h"
#include "support/GLPluginGraphTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace UlvoTest;

constexpr int Size = 16;

using FloatSource = SourceFilterT<float>;
using FloatProbe = ProbeFilterT<float>;
using Vector3Source = SourceFilterT<Ulvo::Vector3f>;
using BufferSource = SourceFilterT<Ulvo::OpenGL::BufferObject>;
using LightSourceSource = SourceFilterT<Ulvo::GFX::LightSource>;
using MaterialsSource = SourceFilterT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;
using GroupsSource = SourceFilterT<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>;

// RGBA of texel (x, y), row y = 0 first, for each texel of a 16 by 16 image.
using Image = std::vector<std::array<float, 4>>;

// Bytes that differ from texel to texel and from image to image, as an RGBA8 texture reads them.
Image Pattern(int seed)
{
    Image image;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            image.push_back({float((15 * x + 3 * seed) % 256) / 255.0f, float((15 * y + 7 * seed) % 256) / 255.0f,
                             float((x * y * 7 + seed) % 256) / 255.0f, float(255 - 10 * x - seed) / 255.0f});
    return image;
}

std::vector<float> Flat(const Image& image)
{
    std::vector<float> floats;
    for (const auto& texel : image)
        floats.insert(floats.end(), texel.begin(), texel.end());
    return floats;
}

class ReadmeExamplesGLTest : public GLPluginGraphTest
{
protected:
    // The test plug-in lies in bin/Tests/Plugins/, away from the editor's plug-ins.
    ReadmeExamplesGLTest() : GLPluginGraphTest(L"../../Tests/Plugins/ReadmeExamples") {}

    void SetUp() override
    {
        GLPluginGraphTest::SetUp();
        FilterRegistry& registry = Registry();
        registry.RegisterFilter("Test.Source.Float", FactoryOf<FloatSource>());
        registry.RegisterFilter("Test.Probe.Float", FactoryOf<FloatProbe>());
        registry.RegisterFilter("Test.Source.Vector3f", FactoryOf<Vector3Source>());
        registry.RegisterFilter("Test.Source.Buffer", FactoryOf<BufferSource>());
        registry.RegisterFilter("Test.Source.LightSource", FactoryOf<LightSourceSource>());
        registry.RegisterFilter("Test.Source.Materials", FactoryOf<MaterialsSource>());
        registry.RegisterFilter("Test.Source.MaterialGroups", FactoryOf<GroupsSource>());
    }

    void TearDown() override
    {
        for (GLuint buffer : m_Buffers)
            glDeleteBuffers(1, &buffer);
        GLPluginGraphTest::TearDown();
    }

    // A new source of the type on the filter's input.
    template <typename S>
    std::shared_ptr<S> Feed(const Filter& filter, const std::string& input, const std::string& type)
    {
        std::shared_ptr<S> source = Add<S>(type);
        Connect(*source, "Out", filter, input);
        return source;
    }

    // A texture source on the input holding a new texture of the format, filled when pixels are given.
    std::shared_ptr<TextureSource2D> FeedTexture(const Filter& filter, const std::string& input, GLenum format,
                                                 const Image& pixels = {})
    {
        auto source = Feed<TextureSource2D>(filter, input, "Test.Source.Texture2D");
        source->m_Value.m_uiID = Keep(MakeTexture2D(format, Size, Size, Flat(pixels)));
        return source;
    }

    // What the mesh filter draws with, fed by FeedLitRectangle.
    struct LitRectangle
    {
        Ulvo::GFX::LightSource light;
        Ulvo::OpenGL::SimpleMaterial material;
        std::array<float, 4> background;
        std::shared_ptr<TextureSource2D> colour;
        std::shared_ptr<TextureSource2D> depth;
    };

    // Feeds the mesh filter a rectangle over x in [-0.5, 0.5] and y in [-1, 0] at z = 0 with the
    // normal at every vertex, identity view and projection matrices, a directional light along +z
    // and a material without specular or emitted light, a colour target cleared to a background
    // and a depth target cleared to 1. World matrix and tint are left to the test.
    LitRectangle FeedLitRectangle(const Filter& filter, const std::array<float, 3>& normal)
    {
        const float positions[] = {-0.5f, -1, 0, 0.5f, -1, 0, 0.5f, 0, 0, -0.5f, 0, 0};
        std::array<float, 12> normals;
        for (size_t k = 0; k < normals.size(); ++k)
            normals[k] = normal[k % 3];
        const std::uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        Feed<BufferSource>(filter, "Positions", "Test.Source.Buffer")->m_Value.m_uiID =
            MakeBuffer(positions, sizeof positions);
        Feed<BufferSource>(filter, "Normals", "Test.Source.Buffer")->m_Value.m_uiID =
            MakeBuffer(normals.data(), sizeof normals);
        Feed<BufferSource>(filter, "IndexBuffer", "Test.Source.Buffer")->m_Value.m_uiID =
            MakeBuffer(indices, sizeof indices);
        for (const char* matrix : {"View-Matrix", "Projection-Matrix"})
            Feed<MatrixSource>(filter, matrix, "Test.Source.Matrix44f")->m_Value = Ulvo::Matrix44f::Identity();

        LitRectangle lit;
        lit.light.m_iLightType = Ulvo::GFX::LightSource::DirectionalLight;
        lit.light.m_vPosition = Ulvo::Vector4f{{0, 0, 1, 0}};
        lit.light.m_vColor = Ulvo::Vector4f{{0.8f, 0.9f, 1.0f, 1}};
        Feed<LightSourceSource>(filter, "Light Source", "Test.Source.LightSource")->m_Value = lit.light;
        lit.material.m_vAmbient = Ulvo::Vector4f{{0.1f, 0.2f, 0.05f, 1}};
        lit.material.m_vDiffuse = Ulvo::Vector4f{{0.5f, 0.6f, 0.2f, 0.75f}};
        lit.material.m_vSpecular = Ulvo::Vector4f{{0, 0, 0, 1}};
        lit.material.m_vEmission = Ulvo::Vector4f{{0, 0, 0, 1}};
        lit.material.m_fShininess = 8;
        Feed<MaterialsSource>(filter, "Materials", "Test.Source.Materials")->m_Value = {lit.material};
        Ulvo::OpenGL::SimpleMaterialGroup group;
        group.m_iMaterialIndex = 0;
        group.m_uiIndexCount = 6;
        group.m_uiMaxIndex = 3;
        Feed<GroupsSource>(filter, "MaterialGroups", "Test.Source.MaterialGroups")->m_Value = {group};

        lit.background = {0.25f, 0.5f, 0.75f, 0.125f};
        lit.colour = FeedTexture(filter, "Color-Target", GL_RGBA32F, Image(Size * Size, lit.background));
        lit.depth = Feed<TextureSource2D>(filter, "Target Depth", "Test.Source.Texture2D");
        lit.depth->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, Size, Size));
        const float far = 1.0f;
        glClearTexImage(lit.depth->m_Value.m_uiID, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        return lit;
    }

    GLuint MakeBuffer(const void* data, size_t bytes)
    {
        GLuint buffer = 0;
        glCreateBuffers(1, &buffer);
        glNamedBufferData(buffer, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    // The texture's texels against the expected image; reports the first few that differ.
    static void ExpectTexels(GLuint texture, const std::function<std::array<float, 4>(int, int)>& expected,
                             float tolerance = 1e-6f)
    {
        glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
        const std::vector<float> texels = ReadTexture2D(texture);
        ASSERT_EQ(size_t(Size * Size * 4), texels.size());
        int wrong = 0;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x)
            {
                const std::array<float, 4> want = expected(x, y);
                for (int c = 0; c < 4; ++c)
                {
                    const float got = texels[size_t(4 * (y * Size + x) + c)];
                    if (std::abs(got - want[size_t(c)]) > tolerance && ++wrong <= 5)
                        ADD_FAILURE() << "texel (" << x << ", " << y << ") channel " << c << ": " << got
                                      << " where " << want[size_t(c)] << " was expected";
                }
            }
        EXPECT_EQ(0, wrong);
    }

    // Whether the texture probe saw the target handed on, valid.
    static bool HandedOn(const TextureProbe2D& probe, const TextureSource2D& target)
    {
        return !probe.m_vSeen.empty() && probe.m_vSeen.back().m_pData == &target.m_Value &&
               probe.m_vSeen.back().m_bValid;
    }

private:
    std::vector<GLuint> m_Buffers;
};

TEST_F(ReadmeExamplesGLTest, TheValueFilterHandsOnTwiceItsInput)
{
    for (float value : {1.25f, -3.0f, 0.0f})
    {
        m_pBlueprint = NewBlueprint();
        auto twice = Add("Float.Twice");
        auto source = Feed<FloatSource>(*twice, "Value", "Test.Source.Float");
        source->m_Value = value;
        auto probe = ProbeOn<FloatProbe>(*twice, "Result", "Float");
        Run();
        ASSERT_EQ(1u, probe->m_vSeen.size());
        ASSERT_NE(nullptr, probe->m_vSeen.back().m_pData);
        EXPECT_EQ(2.0f * value, probe->m_vSeen.back().m_Value);
        EXPECT_TRUE(probe->m_vSeen.back().m_bValid);
    }
}

TEST_F(ReadmeExamplesGLTest, TheComputeOperatorMixesItsImagesIntoTheTarget)
{
    auto filter = Add("OpenGL.CrossFade");
    const Image a = Pattern(1);
    const Image b = Pattern(2);
    FeedTexture(*filter, "Image A", GL_RGBA8, a);
    FeedTexture(*filter, "Image B", GL_RGBA8, b);
    const float amount = 0.25f;
    Feed<FloatSource>(*filter, "Amount", "Test.Source.Float")->m_Value = amount;
    auto target = FeedTexture(*filter, "Target Texture", GL_RGBA32F);
    auto probe = ProbeOn<TextureProbe2D>(*filter, "Out", "Texture2D");
    Run();
    EXPECT_TRUE(HandedOn(*probe, *target));
    ExpectTexels(target->m_Value.m_uiID, [&](int x, int y) {
        std::array<float, 4> mixed;
        for (size_t c = 0; c < 4; ++c)
            mixed[c] = a[size_t(y * Size + x)][c] * (1.0f - amount) + b[size_t(y * Size + x)][c] * amount;
        return mixed;
    });
}

// The pass's output: the image's colour times the gain, its alpha kept.
std::function<std::array<float, 4>(int, int)> Gained(const Image& image, float gain)
{
    return [image, gain](int x, int y) {
        const std::array<float, 4>& c = image[size_t(y * Size + x)];
        return std::array<float, 4>{c[0] * gain, c[1] * gain, c[2] * gain, c[3]};
    };
}

// On a wide and a tall target as on a square one: every texel of the target is drawn from the
// texel of the image at the same place (the image's own texel pattern across its size).
TEST_F(ReadmeExamplesGLTest, TheFullScreenPassCoversAWideAndATallTargetTexelByTexel)
{
    const struct
    {
        int width;
        int height;
    } sizes[] = {{32, 8}, {8, 32}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.width) + " by " + std::to_string(size.height));
        m_pBlueprint = NewBlueprint();
        Image image;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                image.push_back({float(7 * x % 256) / 255.0f, float(7 * y % 256) / 255.0f, float((x + 3 * y) % 256) / 255.0f,
                                 1.0f});
        auto filter = Add("OpenGL.Gain");
        auto source = Feed<TextureSource2D>(*filter, "Color In", "Test.Source.Texture2D");
        source->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, size.width, size.height, Flat(image)));
        auto target = Feed<TextureSource2D>(*filter, "Target Texture", "Test.Source.Texture2D");
        target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, size.width, size.height));
        Run();
        const std::vector<float> texels = ReadTexture2D(target->m_Value.m_uiID);
        ASSERT_EQ(size_t(4 * size.width * size.height), texels.size());
        int wrong = 0;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const float want = image[size_t(y * size.width + x)][size_t(c)];
                    const float got = texels[size_t(4 * (y * size.width + x) + c)];
                    if (std::abs(got - want) > 1e-6f && ++wrong <= 5)
                        ADD_FAILURE() << "texel (" << x << ", " << y << ") channel " << c << ": " << got << " where "
                                      << want << " was expected";
                }
        EXPECT_EQ(0, wrong);
    }
}

TEST_F(ReadmeExamplesGLTest, TheFullScreenPassMultipliesTheColourByTheGainOrByOneWithoutIt)
{
    const Image image = Pattern(3);
    for (bool withGain : {true, false})
    {
        m_pBlueprint = NewBlueprint();
        auto filter = Add("OpenGL.Gain");
        FeedTexture(*filter, "Color In", GL_RGBA8, image);
        if (withGain)
            Feed<FloatSource>(*filter, "Gain", "Test.Source.Float")->m_Value = 0.5f;
        auto target = FeedTexture(*filter, "Target Texture", GL_RGBA32F);
        auto probe = ProbeOn<TextureProbe2D>(*filter, "Out", "Texture2D");
        Run();
        EXPECT_TRUE(HandedOn(*probe, *target)) << withGain;
        ExpectTexels(target->m_Value.m_uiID, Gained(image, withGain ? 0.5f : 1.0f));
    }
}

TEST_F(ReadmeExamplesGLTest, TheFullScreenPassKeepsItsDeviceShaderPortsAndEdgesThroughABlueprintFile)
{
    const Image image = Pattern(4);
    auto filter = Add("OpenGL.Gain");
    auto input = FeedTexture(*filter, "Color In", GL_RGBA8, image);
    Feed<FloatSource>(*filter, "Gain", "Test.Source.Float")->m_Value = 0.25f;
    auto target = FeedTexture(*filter, "Target Texture", GL_RGBA32F);
    ProbeOn<TextureProbe2D>(*filter, "Out", "Texture2D");

    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hTargetTexture",
                                        "hTextureOut", "hGain"}),
              SavedKeys(document, "OpenGL.Gain"));

    // The loaded filter finds its sources again; the test's values are not stored, so they are given again.
    auto loaded = FilterOfType("OpenGL.Gain");
    Neighbour<TextureSource2D>(*loaded, "Color In")->m_Value = input->m_Value;
    Neighbour<FloatSource>(*loaded, "Gain")->m_Value = 0.25f;
    auto loadedTarget = Neighbour<TextureSource2D>(*loaded, "Target Texture");
    loadedTarget->m_Value = target->m_Value;
    auto probe = Neighbour<TextureProbe2D>(*loaded, "Out");
    Run();
    EXPECT_TRUE(HandedOn(*probe, *loadedTarget));
    ExpectTexels(loadedTarget->m_Value.m_uiID, Gained(image, 0.25f));
}

TEST_F(ReadmeExamplesGLTest, TheMeshFilterDrawsTheLitMeshInItsTint)
{
    auto filter = Add("OpenGL.Shade.TintedMesh");
    // The rectangle faces +z, towards the light: it covers the texels of columns 4 to 11 and rows
    // 0 to 7, whose centres lie inside, and each of them is ambient x light + diffuse x light.
    const LitRectangle rectangle = FeedLitRectangle(*filter, {0, 0, 1});
    const Ulvo::GFX::LightSource& light = rectangle.light;
    const Ulvo::OpenGL::SimpleMaterial& material = rectangle.material;
    const Ulvo::Vector3f tint{{1.0f, 0.5f, 0.25f}};
    Feed<Vector3Source>(*filter, "Tint", "Test.Source.Vector3f")->m_Value = tint;
    auto colourProbe = ProbeOn<TextureProbe2D>(*filter, "Color", "Texture2D");
    auto depthProbe = ProbeOn<TextureProbe2D>(*filter, "Depth", "Texture2D");
    Run();
    EXPECT_TRUE(HandedOn(*colourProbe, *rectangle.colour));
    EXPECT_TRUE(HandedOn(*depthProbe, *rectangle.depth));

    auto inside = [](int x, int y) { return x >= 4 && x < 12 && y < 8; };
    ExpectTexels(rectangle.colour->m_Value.m_uiID, [&](int x, int y) {
        if (!inside(x, y))
            return rectangle.background;
        std::array<float, 4> lit;
        for (int c = 0; c < 3; ++c)
            lit[size_t(c)] = (material.m_vAmbient[c] * light.m_vColor[c] + light.m_vColor[c] * material.m_vDiffuse[c]) *
                             tint[c];
        lit[3] = material.m_vDiffuse[3];
        return lit;
    });
    const std::vector<float> depths = ReadDepth2D(rectangle.depth->m_Value.m_uiID);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            EXPECT_EQ(inside(x, y) ? 0.5f : 1.0f, depths[size_t(y * Size + x)]) << x << ", " << y;
}

// Under a world matrix that turns and stretches the mesh, the normals turn with the inverse
// transpose of its upper-left 3x3: the rectangle, stretched to twice its width and turned by 30
// degrees about y, with the tilted normal (0.6, 0, 0.8) at every vertex, is lit by a light along +z
// with N . L of that normal, and covers the texels its turned corners enclose.
TEST_F(ReadmeExamplesGLTest, UnderAWorldMatrixTheNormalsTurnWithItsInverseTranspose)
{
    auto filter = Add("OpenGL.Shade.TintedMesh");
    const LitRectangle rectangle = FeedLitRectangle(*filter, {0.6f, 0, 0.8f});
    // World = turn about y by 30 degrees after stretching x by 2, column by column.
    const double c = std::cos(3.14159265358979 / 6.0), s = std::sin(3.14159265358979 / 6.0);
    Ulvo::Matrix44f world = Ulvo::Matrix44f::Identity();
    world[0] = float(2 * c);
    world[2] = float(-2 * s);
    world[8] = float(s);
    world[10] = float(c);
    Feed<MatrixSource>(*filter, "World-Matrix", "Test.Source.Matrix44f")->m_Value = world;
    Feed<Vector3Source>(*filter, "Tint", "Test.Source.Vector3f")->m_Value = Ulvo::Vector3f{{1.0f, 1.0f, 1.0f}};
    Run();

    // The inverse transpose of R S is R S^-1: the normal's x halves before it turns.
    const double n[3] = {c * 0.3 + s * 0.8, 0.0, -s * 0.3 + c * 0.8};
    const double nDotL = n[2] / std::sqrt(n[0] * n[0] + n[2] * n[2]);
    // The corners' x after the turn: +-2c * 0.5; texel centres within it are covered.
    const double halfWidth = c;
    const Ulvo::OpenGL::SimpleMaterial& material = rectangle.material;
    ExpectTexels(
        rectangle.colour->m_Value.m_uiID,
        [&](int x, int y) {
            const double centreX = (x + 0.5) / Size * 2.0 - 1.0;
            if (std::abs(centreX) >= halfWidth || y >= Size / 2)
                return rectangle.background;
            std::array<float, 4> lit;
            for (int ch = 0; ch < 3; ++ch)
                lit[size_t(ch)] = float((material.m_vAmbient[ch] + material.m_vDiffuse[ch] * nDotL) *
                                        rectangle.light.m_vColor[ch]);
            lit[3] = material.m_vDiffuse[3];
            return lit;
        },
        1e-5f);
}
} // namespace
