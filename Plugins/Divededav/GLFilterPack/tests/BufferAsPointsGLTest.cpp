// The buffer-as-points filter on the real driver: points read back at the pixels the CPU projects
// them to, with their colour, size and depth; what a run leaves bound; a buffer named 0; failures
// that throw; a blueprint round trip; and its GL objects' lifetime.
#include "Plugins/Divededav/GLFilterPack/tests/support/DrawingFilterTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <cmath>
#include <map>
#include <optional>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::Matrix44f;

// Draws small point clouds into a 16 by 16 target and compares every pixel with a projection done
// on the CPU in double precision. A PointsCase describes the input and the size of the squares it
// should give; Build turns it into a graph around the filter, a run draws it, and WrongPixels
// reads both targets back and compares them with the map from ExpectedPoints. The tests share the
// sources kept in the fixture's members, so Build, or the lookup after a load, has to come before
// a test changes or runs them.
constexpr int PointsSize = 16;

// The x or y in normalised device coordinates of the centre of pixel column or row p.
constexpr float PixelCentre(int p)
{
    // The target spans 2 units over 16 pixels, so pixel 2 gives 2.5 / 8 - 1 = -0.6875. Dividing by
    // a power of two keeps these values exact in float.
    return (static_cast<float>(p) + 0.5f) / (PointsSize / 2) - 1;
}

// Three points at pixel centres under identity matrices, and one float more (40 bytes).
const std::vector<float> ThreePointsAndARest = {
    PixelCentre(2), PixelCentre(3), 0.1f, PixelCentre(10), PixelCentre(5), -0.5f, PixelCentre(7),
    PixelCentre(12), 0.3f, 0.9f};

// An empty optional leaves that input unconnected, so the case checks the filter's default: red
// for the colour, the identity for the world matrix.
struct PointsCase
{
    const char* name;
    std::vector<float> floats; // the buffer's content, its size in bytes 4 per float
    std::optional<Ulvo::Vector3f> colour;
    std::optional<float> pointSize;
    std::optional<Matrix44f> world;
    Matrix44f view;
    Matrix44f projection;
    // Must be odd, as the square extends side / 2 pixels to both sides of its centre: 3 gives -1
    // to 1, while 2 would give the same three pixels.
    int side; // of the square each point covers, in pixels
};

const std::vector<PointsCase> Cases = {
    {"FortyBytesGiveThreeRedPoints", ThreePointsAndARest, {}, {}, {}, Matrix44f::Identity(), Matrix44f::Identity(), 1},
    {"ThirtySixBytesGiveTheSame",
     std::vector<float>(ThreePointsAndARest.begin(), ThreePointsAndARest.begin() + 9),
     {},
     {},
     {},
     Matrix44f::Identity(),
     Matrix44f::Identity(),
     1},
    {"ColourFromItsInput",
     ThreePointsAndARest,
     Ulvo::Vector3f{{0, 1, 0}},
     {},
     {},
     Matrix44f::Identity(),
     Matrix44f::Identity(),
     1},
    {"PointSizeZeroStillDraws", ThreePointsAndARest, {}, 0.0f, {}, Matrix44f::Identity(), Matrix44f::Identity(), 1},
    {"NegativePointSizeStillDraws",
     ThreePointsAndARest,
     {},
     -2.0f,
     {},
     Matrix44f::Identity(),
     Matrix44f::Identity(),
     1},
    {"PointSizeThree",
     ThreePointsAndARest,
     Ulvo::Vector3f{{1, 0.9f, 0.2f}},
     3.0f,
     {},
     Matrix44f::Identity(),
     Matrix44f::Identity(),
     3},
    {"PlacedByWorldViewAndProjection",
     {PixelCentre(4) - 0.25f, PixelCentre(9) + 0.125f, 0.5f, PixelCentre(13) - 0.25f, PixelCentre(1) + 0.125f, -1.5f},
     {},
     {},
     Translation(0.25f, -0.125f, 0),
     Translation(0, 0, -2),
     Orthographic(-1, 1, -1, 1, 0.5f, 5),
     1},
};

class BufferAsPointsGLTest : public DrawingFilterGLTest
{
protected:
    // The filter with its required inputs from sources (the case's buffer and matrices, the
    // targets) and the optional ones connected when the case has them.
    void Build(const PointsCase& c)
    {
        m_pFilter = Add("OpenGL.BufferAsPoints");
        m_pBuffer = Source<BufferSource>("Test.Source.Buffer", "Buffer");
        m_pView = Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix");
        m_pProjection = Source<MatrixSource>("Test.Source.Matrix44f", "Projection-Matrix");
        // The optional sources are added only on demand, since a connected identity or red would
        // no longer test the default.
        if (c.world)
            Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix")->m_Value = *c.world;
        if (c.colour)
            Source<Vector3Source>("Test.Source.Vector3f", "Color")->m_Value = *c.colour;
        if (c.pointSize)
            Source<FloatSource>("Test.Source.Float", "PointSize")->m_Value = *c.pointSize;
        m_pView->m_Value = c.view;
        m_pProjection->m_Value = c.projection;
        m_pBuffer->m_Value.m_uiID = MakeBuffer(c.floats);
        AddTargets(PointsSize, PointsSize);
    }

    // Every pixel of every point's square with the point's colour and depth. Each complete group
    // of three floats is a point, projected on the CPU.
    static std::map<int, std::pair<Vec4d, double>> ExpectedPoints(const PointsCase& c)
    {
        // Vectors are columns, so the world matrix applies first and the projection last.
        const Matrix4d transform =
            ToDouble(c.projection) * ToDouble(c.view) * ToDouble(c.world.value_or(Matrix44f::Identity()));
        const Ulvo::Vector3f colour = c.colour.value_or(Ulvo::Vector3f{{1, 0, 0}});
        std::map<int, std::pair<Vec4d, double>> pixels;
        // With ten floats i takes 0, 3 and 6; at 9 the sum 12 exceeds 10 and the rest is dropped.
        // Adding to i instead of subtracting from the unsigned size keeps buffers of fewer than
        // three floats from wrapping round.
        for (size_t i = 0; i + 3 <= c.floats.size(); i += 3)
        {
            const Vec4d clip = transform * Vec4d{c.floats[i], c.floats[i + 1], c.floats[i + 2], 1};
            // From -1..1 to pixels: -0.6875 becomes 0.3125 * 0.5 * 16 = 2.5, the middle of column
            // 2.
            const double x = (clip[0] / clip[3] + 1) * 0.5 * PointsSize;
            const double y = (clip[1] / clip[3] + 1) * 0.5 * PointsSize;
            // Off centre, rounding could decide which pixels a square covers, so a badly chosen
            // case is reported here and not as a wrong pixel.
            EXPECT_NEAR(0.5, x - std::floor(x), 1e-3) << "a point of the case lies on a pixel centre";
            EXPECT_NEAR(0.5, y - std::floor(y), 1e-3) << "a point of the case lies on a pixel centre";
            // Nothing is clipped or depth tested here: a square past the left or right edge would
            // land in a neighbouring row, and a later point replaces an earlier one. Cases
            // therefore need squares that stay inside the target and do not overlap. Depth maps
            // -1..1 to 0..1, so z = -0.5 under identity matrices gives 0.25.
            for (int dy = -(c.side / 2); dy <= c.side / 2; ++dy)
                for (int dx = -(c.side / 2); dx <= c.side / 2; ++dx)
                    pixels[(int(y) + dy) * PointsSize + int(x) + dx] = {Vec4d{colour[0], colour[1], colour[2], 1},
                                                                        0.5 * clip[2] / clip[3] + 0.5};
        }
        return pixels;
    }

    // The pixels that differ from what the case expects (the points, the rest as cleared), the
    // first few reported.
    int WrongPixels(const PointsCase& c) const
    {
        const std::map<int, std::pair<Vec4d, double>> points = ExpectedPoints(c);
        const std::vector<float> colours = ReadTexture2D(m_pColour->m_Value.m_uiID);
        const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
        int wrong = 0;
        for (int i = 0; i < PointsSize * PointsSize; ++i)
        {
            const auto point = points.find(i);
            const bool drawn = point != points.end();
            const Vec4d colour =
                drawn ? point->second.first : Vec4d{Background[0], Background[1], Background[2], Background[3]};
            // Depth gets a small tolerance because the CPU computes it in double; undrawn pixels
            // must hold the cleared 1.0. Colours are compared exactly, as they pass through
            // without arithmetic.
            bool same = std::abs(depths[size_t(i)] - (drawn ? point->second.second : 1.0)) <= 1e-6;
            for (size_t k = 0; k < 4; ++k)
                same = same && colours[size_t(4 * i) + k] == float(colour[k]);
            // The count goes up for each differing pixel, but only the first three are printed.
            if (!same && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << i % PointsSize << ", " << i / PointsSize << ") " << (drawn ? "drawn" : "clear")
                              << ": colour " << colours[size_t(4 * i)] << " " << colours[size_t(4 * i) + 1] << " "
                              << colours[size_t(4 * i) + 2] << " depth " << depths[size_t(i)];
        }
        return wrong;
    }

    std::shared_ptr<BufferSource> m_pBuffer;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<MatrixSource> m_pProjection;
};

TEST_F(BufferAsPointsGLTest, PortsComeFromTheFilterThenFromItsShaders)
{
    m_pFilter = Add("OpenGL.BufferAsPoints");
    // "Color" occurs twice in the list, so a name alone does not identify a port.
    EXPECT_EQ((std::vector<std::string>{"Buffer", "World-Matrix", "View-Matrix", "Projection-Matrix", "Color",
                                        "PointSize", "Target Depth", "Depth", "Color-Target", "Color"}),
              PortNames(*m_pFilter));
    for (const char* optional : {"World-Matrix", "Color", "PointSize"})
        EXPECT_TRUE((*FindPort(*m_pFilter, optional, false)).IsOptional()) << optional;
    for (const char* required : {"Buffer", "View-Matrix", "Projection-Matrix", "Target Depth", "Color-Target"})
        EXPECT_FALSE((*FindPort(*m_pFilter, required, false)).IsOptional()) << required;
}

TEST_F(BufferAsPointsGLTest, PointsLandWhereTheCpuProjectsThemInTheirColourSizeAndDepth)
{
    for (const PointsCase& c : Cases)
    {
        SCOPED_TRACE(c.name);
        Build(c);
        // These values differ from the GL defaults, so a run that resets state instead of
        // restoring it shows up in the comparison below.
        glPointSize(2.5f);
        glDisable(GL_DEPTH_TEST);
        glViewport(1, 2, 3, 4);
        // Taken after the changes above and before the run. Point size is the one exception to
        // restoring: it is expected to end at 1, not 2.5.
        DrawingState expected = DrawingState::Now();
        expected.pointSize = 1.0f;
        Run();
        EXPECT_EQ(expected, DrawingState::Now());
        EXPECT_EQ(0, WrongPixels(c));
        EXPECT_TRUE(OutputsHandedOn());
        if (std::string(c.name) == "PointSizeThree")
        {
            EXPECT_TRUE(SaveTexturePng(m_pColour->m_Value.m_uiID, "BufferAsPoints"));
        }
        NextCase();
    }
}

// The positions of an empty mesh come as a buffer named 0: querying its size fails and attribute 0
// would read from address 0.
TEST_F(BufferAsPointsGLTest, ABufferNamedZeroDrawsNothingAndStillHandsOnTheTargets)
{
    Build(Cases.front());
    // Set after Build, so everything else is connected and valid and only the buffer's name is
    // missing.
    m_pBuffer->m_Value.m_uiID = 0;
    Run();
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(TargetsUntouched());
    EXPECT_TRUE(OutputsHandedOn());
}

TEST_F(BufferAsPointsGLTest, AnIncompleteFramebufferThrowsAndLeavesNothingBound)
{
    Build(Cases.front());
    ExpectAnIncompleteFrameBufferThrows();
}

TEST_F(BufferAsPointsGLTest, ARequiredInputWithoutDataDoesNothing)
{
    for (const std::string input : {"Buffer", "View-Matrix", "Projection-Matrix", "Target Depth"})
    {
        SCOPED_TRACE(input);
        Build(Cases.front());
        // The source stays connected but hands on a null pointer, which is a different situation
        // from an unconnected input.
        if (input == "Buffer")
            m_pBuffer->m_pHandOn = nullptr;
        else if (input == "View-Matrix")
            m_pView->m_pHandOn = nullptr;
        else if (input == "Projection-Matrix")
            m_pProjection->m_pHandOn = nullptr;
        else
            m_pDepth->m_pHandOn = nullptr;
        ExpectARunDoesNothing();
        NextCase();
    }
}

TEST_F(BufferAsPointsGLTest, SurvivesABlueprintSaveLoadAndRun)
{
    // This case has a colour, which is dereferenced after the load, and leaves PointSize
    // unconnected, although its key is still expected in the file.
    const PointsCase& c = Cases[2];
    Build(c);
    const std::vector<std::string> ports = PortNames(*m_pFilter);
    // Remembered because the source is looked up anew after the load; the GL buffer itself is
    // reused.
    const GLuint buffer = m_pBuffer->m_Value.m_uiID;

    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ(
        (std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                  "hMatProjIn", "hColor", "hPointSize", "hTextureDepthIn", "hBufferIn", "hDepthOut"}),
        SavedKeys(document, "OpenGL.BufferAsPoints"));

    FindFilterAndTargets("OpenGL.BufferAsPoints");
    EXPECT_EQ(ports, PortNames(*m_pFilter));
    // The members still point to the sources from before the load, so they are replaced before any
    // value is set.
    m_pBuffer = Neighbour<BufferSource>(*m_pFilter, "Buffer");
    m_pView = Neighbour<MatrixSource>(*m_pFilter, "View-Matrix");
    m_pProjection = Neighbour<MatrixSource>(*m_pFilter, "Projection-Matrix");
    Neighbour<Vector3Source>(*m_pFilter, "Color", false)->m_Value = *c.colour;
    m_pView->m_Value = c.view;
    m_pProjection->m_Value = c.projection;
    m_pBuffer->m_Value.m_uiID = buffer;
    Run();
    EXPECT_EQ(0, WrongPixels(c));
    EXPECT_TRUE(OutputsHandedOn());
}

TEST_F(BufferAsPointsGLTest, ResetAndDestructionDeleteTheFramebufferAndTheProgram)
{
    Build(Cases.front());
    // The targets are cleared before each run of this callback, so pixels left by an earlier run
    // cannot pass for a new drawing.
    ExpectResetAndDestructionDeleteTheFilterObjects([this] {
        ClearTargets();
        Run();
        EXPECT_EQ(0, WrongPixels(Cases.front()));
    });
}
} // namespace
