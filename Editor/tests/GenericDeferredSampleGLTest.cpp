// The generic-deferred sample opened in the editor: the cube's normals and texture coordinates,
// written by the generic deferred renderer into targets of their own, shown through channel
// selection in two windows, pixel by pixel as computed here.
#include "SampleTestSupport.h"

namespace
{
::testing::Environment* const g_GenericDeferredSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;

const std::wstring GenericSample = L"GenericDeferred.xml";
constexpr int GenericWindowSize = 128;

// The targets are cleared to grey 0.25; "Normals" keeps red, green and blue of it, "TexCoords"
// red and green.
const Colour Grey{Stored(0.25), Stored(0.25), Stored(0.25)};
const Colour GreyWithoutBlue{Stored(0.25), Stored(0.25), 0.0};

// The trackball camera looks at the cube (corners at +-0.5) from 2.5 along +z with a vertical
// field of view of 45 degrees: the +z face lies 2 in front of it, parallel to the window. The
// world x (and y, upwards) seen at the centre of a window column (row from the top).
double WorldAt(int column)
{
    return (column + 0.5 - GenericWindowSize / 2.0) / (GenericWindowSize / 2.0) * std::tan(22.5 * std::acos(-1.0) / 180.0) * 2.0;
}

// Pixels inside the face, two pixels or more from its edges: the face's normal (0, 0, 1) in the
// first window, its texture coordinates (x + 0.5, y + 0.5) in the second; and the corners.
std::vector<ExpectedPixel> FacePixels(const std::function<Colour(double, double)>& colour, const Colour& background)
{
    std::vector<ExpectedPixel> pixels;
    for (int row = 4; row < GenericWindowSize; row += 8)
        for (int column = 4; column < GenericWindowSize; column += 8)
        {
            const double x = WorldAt(column);
            const double y = -WorldAt(row);
            const double margin = 2.0 * (WorldAt(1) - WorldAt(0));
            if (std::fabs(x) < 0.5 - margin && std::fabs(y) < 0.5 - margin)
                pixels.push_back({column, row, colour(x, y)});
            else if (std::fabs(x) > 0.5 + margin * 4 || std::fabs(y) > 0.5 + margin * 4)
                pixels.push_back({column, row, background});
        }
    return pixels;
}

class GenericDeferredSample : public SampleFixture
{
protected:
    void ExpectBothWindows(const std::string& screenshot)
    {
        ExpectWindowShows(
            Window("Normals"), FacePixels([](double, double) { return Colour{0.0, 0.0, 1.0}; }, Grey), "");
        ExpectWindowShows(Window("TexCoords"),
                          FacePixels([](double x, double y) { return Stored({x + 0.5, y + 0.5, 0.0}); },
                                     GreyWithoutBlue),
                          screenshot);
    }
};
} // namespace

TEST_F(GenericDeferredSample, ShowsTheNormalsAndTextureCoordinatesOfTheCubeFace)
{
    OpenSample(GenericSample);
    ExpectBothWindows("GenericDeferredSample");
}

TEST_F(GenericDeferredSample, SavedAndOpenedAgainItIsTheSameGraphShowingTheSamePixels)
{
    OpenSample(GenericSample);
    ExpectBothWindows("");
    SaveAndOpenAgain("GenericDeferred.xml");
    ExpectBothWindows("GenericDeferredSampleReopened");
}

TEST_F(GenericDeferredSample, ClosingAWindowWhileTheGraphRunsLeavesTheEditorRunningAndTheSampleOpensAgain)
{
    OpenSample(GenericSample);
    ExpectBothWindows("");
    CloseWindowWhileRunning("TexCoords", GenericSample);
    ExpectBothWindows("");
}
