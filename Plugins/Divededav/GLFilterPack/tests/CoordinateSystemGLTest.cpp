// The coordinate-system display on the real driver: the three arrows where and how bright the CPU
// expects them, depth testing against the target, the depth it writes, failures that throw, a
// blueprint round trip and its GL objects' lifetime.
#include "Plugins/Divededav/GLFilterPack/tests/support/DrawingFilterTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <cmath>
#include <optional>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::Matrix44f;

constexpr int Size = 32;
const char* const Type = "OpenGL.ShowCoordinateSystem";
// The view looks down -z from (0, 0, 3); the orthographic projection shows 3 units across 32
// pixels, as many units per pixel on both axes of any target, shifted by half a pixel so that the
// centres of the middle pixel row and column (16 of 32) lie on the axes (the shafts are thinner
// than a pixel), depths 0.5 to 10.
constexpr float Near = 0.5f, Far = 10.0f, Half = 1.5f, Pixel = 2 * Half / Size;

Matrix44f Projection(int width = Size, int height = Size)
{
    const float x = Pixel * static_cast<float>(width) / 2, y = Pixel * static_cast<float>(height) / 2;
    return Orthographic(-x - Pixel / 2, x - Pixel / 2, -y - Pixel / 2, y - Pixel / 2, Near, Far);
}

// The centre of pixel p in world units on the plane through the origin, along an axis of size
// pixels.
double WorldAt(int p, int size = Size)
{
    return (p - size / 2) * Pixel;
}

// The head-light brightness of a shaft's front line, seen at distance d along its axis: the line
// lies at z = front with the normal (0, 0, length) towards the viewer at (0, 0, 3).
double ShaftBrightness(double d, double front, double length = 1)
{
    return length * (3 - front) / std::hypot(d, 3 - front);
}

class CoordinateSystemGLTest : public DrawingFilterGLTest
{
protected:
    void Build(std::optional<Matrix44f> world = {}, int width = Size, int height = Size)
    {
        m_iWidth = width;
        m_pFilter = Add(Type);
        Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix")->m_Value = Translation(0, 0, -3);
        Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix")->m_Value = Projection(width, height);
        if (world)
            Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix")->m_Value = *world;
        m_pDepth = Source<TextureSource2D>("Test.Source.Texture2D", "Target Depth");
        m_pColour = Source<TextureSource2D>("Test.Source.Texture2D", "Target Color");
        m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, width, height));
        m_pColour->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, width, height));
        m_pDepthProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Depth", *m_pDepthProbe, "In");
        m_pColourProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, "Color", *m_pColourProbe, "In");
        ClearTargets();
    }

    std::array<float, 4> Texel(int x, int y) const
    {
        const std::vector<float> texels = ReadTexture2D(m_pColour->m_Value.m_uiID);
        const size_t i = 4u * static_cast<size_t>(y * m_iWidth + x);
        return {texels[i], texels[i + 1], texels[i + 2], texels[i + 3]};
    }

    int m_iWidth = Size;
};

// The pixel of the middle row (or column) of an axis of size pixels at world distance d along +x
// (or +y).
int PixelAt(double d, int size = Size)
{
    return static_cast<int>(std::lround(d / Pixel)) + size / 2;
}

// On a square, a wide and a tall target: the picture is drawn over the whole target.
TEST_F(CoordinateSystemGLTest, TheAxesAreRedGreenAndBlueWhereTheCpuPutsThem)
{
    for (const std::array<int, 2>& size : {std::array<int, 2>{Size, Size}, {48, Size}, {Size, 48}})
    {
        const int width = size[0], height = size[1];
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        Build({}, width, height);
        Run();
        if (width == height)
        {
            EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, "CoordinateSystem"));
        }
        const int column = width / 2, row = height / 2; // the pixel column and row on the axes
        // Along +x: red shaft pixels; along +y: green, both as bright as the head light makes the
        // shaft's front line; at the origin the z arrow's tip: blue.
        for (double d : {0.3, 0.6, 0.85})
        {
            const int px = PixelAt(d, width), py = PixelAt(d, height);
            const std::array<float, 4> x = Texel(px, row);
            EXPECT_NEAR(ShaftBrightness(WorldAt(px, width), 0.02), x[0], 2e-3) << d;
            EXPECT_EQ(0.0f, x[1]);
            EXPECT_EQ(0.0f, x[2]);
            EXPECT_EQ(1.0f, x[3]);
            const std::array<float, 4> y = Texel(column, py);
            EXPECT_EQ(0.0f, y[0]);
            EXPECT_NEAR(ShaftBrightness(WorldAt(py, height), 0.02), y[1], 2e-3) << d;
            EXPECT_EQ(0.0f, y[2]);
        }
        const std::array<float, 4> z = Texel(column, row);
        EXPECT_EQ(0.0f, z[0]);
        EXPECT_EQ(0.0f, z[1]);
        EXPECT_GT(z[2], 0.5f);
        // Nothing beyond the tips or on the negative axes.
        for (const std::array<int, 2>& p : {std::array<int, 2>{PixelAt(1.1, width), row}, {column, PixelAt(1.1, height)}, {PixelAt(-0.5, width), row}, {column, PixelAt(-0.5, height)}, {3, 3}})
            EXPECT_EQ(Background, Texel(p[0], p[1])) << p[0] << " " << p[1];

        // Depth at the origin pixel: the z arrow's cone, whose surface at distance r from the axis
        // lies at z = 0.9215 + 0.0785 (1 - r / 0.07).
        const double r = std::hypot(WorldAt(column, width), WorldAt(row, height));
        const double surface = 0.9215 + 0.0785 * (1 - r / 0.07);
        const double expected = (3 - surface - Near) / (Far - Near);
        EXPECT_NEAR(expected, ReadDepth2D(m_pDepth->m_Value.m_uiID)[static_cast<size_t>(row * width + column)], 2e-3);
        EXPECT_TRUE(OutputsHandedOn());
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(0, DrawingState::Now().frameBuffer);
        NextCase();
    }
}

// A world scaled by 2: twice as long, and with the normals halved by the normal matrix (not
// renormalised) about half as bright at the same place on the shaft.
TEST_F(CoordinateSystemGLTest, AWorldScaledByTwoGivesLongerArrowsAtHalfBrightness)
{
    Build(Scaling(2, 2, 2));
    Run();
    const int row = Size / 2;
    // 1.3 lies beyond the unit arrow's tip (the picture ends at 1.45).
    for (double d : {0.6, 1.3})
    {
        const int p = PixelAt(d);
        EXPECT_NEAR(ShaftBrightness(WorldAt(p), 0.04, 0.5), Texel(p, row)[0], 2e-3) << d;
    }
}

// A core-profile context (the last one in the configuration, so the new filter takes it) gives the
// same picture: the filter relies on the vertex array such a context binds when it is made.
TEST_F(CoordinateSystemGLTest, ACoreProfileContextGivesTheSamePicture)
{
    Build();
    Run();
    const std::vector<float> compatibility = ReadTexture2D(m_pColour->m_Value.m_uiID);
    const std::vector<float> compatibilityDepth = ReadDepth2D(m_pDepth->m_Value.m_uiID);
    NextCase();

    ASSERT_TRUE(AddCoreProfileContext(m_Core));
    m_Programs = LivingNames(glIsProgram);
    m_FrameBuffers = LivingNames(glIsFramebuffer);
    Build();
    Run();
    EXPECT_EQ(compatibility, ReadTexture2D(m_pColour->m_Value.m_uiID));
    EXPECT_EQ(compatibilityDepth, ReadDepth2D(m_pDepth->m_Value.m_uiID));
}

TEST_F(CoordinateSystemGLTest, GeometryInFrontHidesTheArrows)
{
    Build();
    const float nearest = 0.0f;
    glClearTexImage(m_pDepth->m_Value.m_uiID, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &nearest);
    Run();
    const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
    for (size_t i = 0; i < colours.size(); ++i)
        ASSERT_EQ(Background[i % 4], colours[i]) << i;
    EXPECT_TRUE(OutputsHandedOn());
}

TEST_F(CoordinateSystemGLTest, FailuresThrowWithNothingBound)
{
    Matrix44f zeros = Matrix44f::Identity();
    for (int i = 0; i < 16; ++i)
        zeros[i] = 0;
    Build(zeros);
    const DrawingState before = DrawingState::Now();
    EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
    EXPECT_EQ(before, DrawingState::Now());
    NextCase();
    Build();
    ExpectAnIncompleteFrameBufferThrows();
}

TEST_F(CoordinateSystemGLTest, ARequiredInputWithoutDataDoesNothing)
{
    for (const char* input : {"View-Matrix", "Projection-Matrix", "Target Color", "Target Depth"})
    {
        SCOPED_TRACE(input);
        Build();
        const std::string name = input;
        if (name == "Target Color" || name == "Target Depth")
            Neighbour<TextureSource2D>(*m_pFilter, name)->m_pHandOn = nullptr;
        else
            Neighbour<MatrixSource>(*m_pFilter, name)->m_pHandOn = nullptr;
        ExpectARunDoesNothing();
        NextCase();
    }
}

TEST_F(CoordinateSystemGLTest, SurvivesABlueprintRoundTripAndLeavesNoGLObjects)
{
    const std::set<GLuint> buffers = LivingNames(glIsBuffer);
    Build();
    Run();
    const std::vector<float> picture = ReadTexture2D(m_pColour->m_Value.m_uiID);
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hMatWorldIn", "hMatViewIn", "hMatProjIn",
                                        "hTextureTargetColor", "hTextureDepthIn", "hDepthOut", "hTextureOutColor"}),
              SavedKeys(document, Type));
    const GLuint depth = m_pDepth->m_Value.m_uiID;
    const GLuint colour = m_pColour->m_Value.m_uiID;
    m_pFilter = FilterOfType(Type);
    m_pDepth = Neighbour<TextureSource2D>(*m_pFilter, "Target Depth");
    m_pColour = Neighbour<TextureSource2D>(*m_pFilter, "Target Color");
    m_pDepthProbe = Neighbour<TextureProbe2D>(*m_pFilter, "Depth");
    m_pColourProbe = Neighbour<TextureProbe2D>(*m_pFilter, "Color");
    m_pDepth->m_Value.m_uiID = depth;
    m_pColour->m_Value.m_uiID = colour;
    Neighbour<MatrixSource>(*m_pFilter, "View-Matrix")->m_Value = Translation(0, 0, -3);
    Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix")->m_Value = Projection();
    ClearTargets();
    Run();
    EXPECT_EQ(picture, ReadTexture2D(m_pColour->m_Value.m_uiID));

    ExpectResetAndDestructionDeleteTheFilterObjects([&] {
        ClearTargets();
        Run();
        EXPECT_EQ(picture, ReadTexture2D(m_pColour->m_Value.m_uiID));
    });
    EXPECT_EQ(buffers, LivingNames(glIsBuffer));
}
} // namespace

namespace
{
TEST_F(CoordinateSystemGLTest, ASecondInitialisationReplacesItsObjectsAndLeavesNoneBehind)
{
    Build();
    Run();
    const std::vector<float> picture = ReadTexture2D(m_pColour->m_Value.m_uiID);
    const size_t buffers = LivingNames(glIsBuffer).size();
    const size_t programs = LivingNames(glIsProgram).size();
    const size_t frameBuffers = LivingNames(glIsFramebuffer).size();

    m_pFilter->Initialize();
    EXPECT_EQ(buffers, LivingNames(glIsBuffer).size());
    EXPECT_EQ(programs, LivingNames(glIsProgram).size());
    ClearTargets();
    Run();
    EXPECT_EQ(picture, ReadTexture2D(m_pColour->m_Value.m_uiID));
    // A new framebuffer name becomes an object when the run first binds it.
    EXPECT_EQ(frameBuffers, LivingNames(glIsFramebuffer).size());
}
} // namespace
