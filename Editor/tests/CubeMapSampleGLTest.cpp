// The cube-map sample opened in the editor: the project's cube-map cross on a sphere, each pixel
// showing the face that the sphere's normal there points at, as computed here by casting the
// pixel's ray at the sphere.
#include "SampleTestSupport.h"

#include <array>

namespace
{
::testing::Environment* const g_CubeMapSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;

const std::wstring Sample = L"CubeMap.xml";
constexpr int CubeWindowSize = 128;
const Colour Background{Stored(0.2), Stored(0.2), Stored(0.2)};

// The faces' colours in the staged cross (+X, -X, +Y, -Y, +Z, -Z), read from the file: the
// cube-map loader takes the bands of the cross from the image's first row, the file's bottom
// one; the middle band holds -X, +Z, +X, -Z, the second column of the bottom band +Y and of the
// top band -Y.
std::array<Colour, 6> FaceColours()
{
    const Picture cross = ReadTga24(SamplePath(L"cubecross.tga"));
    const int size = cross.width / 4;
    auto cell = [&](int column, int band) { return cross.At(column * size + size / 2, band * size + size / 2); };
    return {cell(2, 1), cell(0, 1), cell(1, 0), cell(1, 2), cell(1, 1), cell(3, 1)};
}

// The trackball camera sits 3 in front of the unit sphere on +z and looks at its centre with a
// vertical field of view of 45 degrees. Each pixel's ray that hits the sphere well inside its
// outline shows the face of the normal's largest component, where that component leads the next
// one clearly (the mesh is a sphere of 16 rings and 32 segments, so its normals are close to
// the exact ones, not equal); rays that pass well outside show the clear colour.
std::vector<ExpectedPixel> SpherePixels()
{
    const std::array<Colour, 6> faces = FaceColours();
    const double tangent = std::tan(22.5 * std::acos(-1.0) / 180.0);
    std::vector<ExpectedPixel> pixels;
    for (int row = 3; row < CubeWindowSize; row += 6)
        for (int column = 3; column < CubeWindowSize; column += 6)
        {
            const double dx = (column + 0.5 - CubeWindowSize / 2.0) / (CubeWindowSize / 2.0) * tangent;
            const double dy = -(row + 0.5 - CubeWindowSize / 2.0) / (CubeWindowSize / 2.0) * tangent;
            const double length = std::sqrt(dx * dx + dy * dy + 1.0);
            const double d[3] = {dx / length, dy / length, -1.0 / length};
            // |o + t d| = 1 with o = (0, 0, 3): t^2 + 2 t (o.d) + 8 = 0.
            const double b = 3.0 * d[2];
            const double closest = std::sqrt(std::max(0.0, 9.0 - b * b));
            if (closest > 1.05)
            {
                pixels.push_back({column, row, Background});
                continue;
            }
            if (closest > 0.95)
                continue;
            const double t = -b - std::sqrt(b * b - 8.0);
            const double n[3] = {t * d[0], t * d[1], 3.0 + t * d[2]};
            int major = 0;
            for (int axis = 1; axis < 3; ++axis)
                if (std::fabs(n[axis]) > std::fabs(n[major]))
                    major = axis;
            double second = 0.0;
            for (int axis = 0; axis < 3; ++axis)
                if (axis != major)
                    second = std::max(second, std::fabs(n[axis]));
            if (std::fabs(n[major]) - second < 0.1)
                continue;
            pixels.push_back({column, row, faces[size_t(2 * major + (n[major] < 0 ? 1 : 0))]});
        }
    return pixels;
}

class CubeMapSample : public SampleFixture
{
};
} // namespace

TEST_F(CubeMapSample, TheSphereShowsTheFaceItsNormalPointsAt)
{
    const std::vector<ExpectedPixel> pixels = SpherePixels();
    // The view shows the +z face in the middle and the four side faces around it.
    std::set<std::string> shownFaces;
    for (const ExpectedPixel& pixel : pixels)
        shownFaces.insert(Text(pixel.colour));
    ASSERT_EQ(6u, shownFaces.size()) << shownFaces.size();
    OpenSample(Sample);
    ExpectWindowShows(Window("CubeMap"), pixels, "CubeMapSample");
}

TEST_F(CubeMapSample, SavedAndOpenedAgainItIsTheSameGraphShowingTheSamePixels)
{
    OpenSample(Sample);
    ExpectWindowShows(Window("CubeMap"), SpherePixels(), "");
    SaveAndOpenAgain("CubeMap.xml");
    ExpectWindowShows(Window("CubeMap"), SpherePixels(), "CubeMapSampleReopened");
}

TEST_F(CubeMapSample, ClosingTheWindowWhileTheGraphRunsLeavesTheEditorRunningAndTheSampleOpensAgain)
{
    OpenSample(Sample);
    ExpectWindowShows(Window("CubeMap"), SpherePixels(), "");
    CloseWindowWhileRunning("CubeMap", Sample);
    ExpectWindowShows(Window("CubeMap"), SpherePixels(), "");
}
