// The deferred-shading sample opened in the editor: a city of boxes on a paved ground, lit from a
// G-buffer, darkened by screen-space ambient occlusion, smoothed, with a coordinate frame on a box
// and the frame rate written over it; the first-person camera walks with W held in the window.
#include "SampleTestSupport.h"

#include "support/RecordingInstrumenter.h"

#include <wx/uiaction.h>

namespace
{
::testing::Environment* const g_DeferredShadingSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;

const std::wstring DeferredSample = L"DeferredShading.xml";
constexpr int DeferredWindowSize = 128;

// The sample's camera: at (1, 1.2, 16) looking along -z, vertical field of view 45 degrees, a
// square window. The front box of the city's first column stands on x 0..2, z 9..11, one unit
// high: its front wall (z = 11) meets the ground in a crease at height 0.
struct Point
{
    double x, y, z;
};
const Point Eye{1.0, 1.2, 16.0};

// The window pixel (from the top-left corner) that shows the world point.
wxPoint Projected(const Point& p, const Point& eye = Eye)
{
    const double scale = DeferredWindowSize / 2.0 / std::tan(22.5 * std::acos(-1.0) / 180.0);
    const double depth = eye.z - p.z;
    return wxPoint(int(std::floor(DeferredWindowSize / 2.0 + scale * (p.x - eye.x) / depth)),
                   int(std::floor(DeferredWindowSize / 2.0 - scale * (p.y - eye.y) / depth)));
}

// Brightness of a shown colour: the sum of its channels.
int Brightness(unsigned long rgb)
{
    return int((rgb >> 16) & 0xFF) + int((rgb >> 8) & 0xFF) + int(rgb & 0xFF);
}

// The text renderer's first line, "FPS:" in yellow from the top-left corner (its lowest row 20
// pixels below the top).
std::vector<ExpectedPixel> FrameRateLabel()
{
    return TextPixels("FPS:", 0, DeferredWindowSize - 20, DeferredWindowSize, {1.0, 1.0, 0.0});
}

class DeferredShadingSample : public SampleFixture
{
protected:
    std::shared_ptr<Ulvo::DiveDedav::Filter> FilterOfType(const std::string& type)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
                return entry.first;
        return nullptr;
    }

    // Lets the graph run until the pixel shows the same colour in five runs in a row (the
    // first runs load and lay the scene down); its colour.
    unsigned long SettledPixel(Ulvo::RenderWindowWx& window, const wxPoint& at)
    {
        unsigned long last = ~0ul;
        int same = 0;
        UlvoTest::WaitFor([&] {
            const unsigned long shown = PixelOf(window, at.x, at.y);
            same = shown == last && shown != ~0ul ? same + 1 : 0;
            last = shown;
            return same >= 5;
        });
        return last;
    }
};
} // namespace

TEST_F(DeferredShadingSample, ShowsTheFrameRateLabelOverTheScene)
{
    OpenSample(DeferredSample);
    ExpectWindowShows(Window("Deferred"), FrameRateLabel(), "DeferredShadingSample", 0);
}

// The ground just in front of the wall and the wall just above the ground lie in the crease: with
// ambient occlusion they are darker than with the pass bypassed (its pane's "Bypass").
TEST_F(DeferredShadingSample, TheCreaseIsDarkerWithAmbientOcclusionThanWithItBypassed)
{
    OpenSample(DeferredSample);
    Ulvo::RenderWindowWx& window = Window("Deferred");
    const wxPoint ground = Projected(Point{0.6, 0.0, 11.1});
    const wxPoint wall = Projected(Point{0.6, 0.1, 11.0});
    ASSERT_LT(wall.y, ground.y);
    const unsigned long groundOccluded = SettledPixel(window, ground);
    const unsigned long wallOccluded = SettledPixel(window, wall);
    KeepScreenshot("DeferredShadingSampleOccluded");

    std::shared_ptr<Ulvo::DiveDedav::Filter> ssao = FilterOfType("OpenGL.SSAO");
    ASSERT_NE(nullptr, ssao);
    UlvoTest::RecordingInstrumenter pane;
    ssao->Instrument(pane);
    pane.Set<bool>("Bypass", true);
    UlvoTest::WaitFor([&] { return PixelOf(window, ground.x, ground.y) != groundOccluded; });
    const unsigned long groundBypassed = SettledPixel(window, ground);
    const unsigned long wallBypassed = SettledPixel(window, wall);
    KeepScreenshot("DeferredShadingSampleBypassed");

    EXPECT_LT(Brightness(groundOccluded) + 6, Brightness(groundBypassed))
        << Text(groundOccluded) << " against " << Text(groundBypassed);
    EXPECT_LT(Brightness(wallOccluded) + 6, Brightness(wallBypassed))
        << Text(wallOccluded) << " against " << Text(wallBypassed);
    EXPECT_EQ(0, ErrorRows());
}

// W held in the window walks the camera forward: the crease comes lower in the window, so a
// pixel that showed the ground in front of the box shows its wall.
TEST_F(DeferredShadingSample, WHeldInTheWindowWalksTheCameraForward)
{
    OpenSample(DeferredSample);
    Ulvo::RenderWindowWx& window = Window("Deferred");
    // Between the crease seen from the start and seen from one unit nearer.
    const wxPoint crease = Projected(Point{0.6, 0.0, 11.0});
    const wxPoint nearer = Projected(Point{0.6, 0.0, 11.0}, Point{Eye.x, Eye.y, Eye.z - 1.0});
    const wxPoint probe(crease.x, (crease.y + nearer.y) / 2);
    ASSERT_LT(crease.y + 2, probe.y);
    const unsigned long groundShown = SettledPixel(window, probe);
    const unsigned long wallShown = SettledPixel(window, Projected(Point{0.6, 0.5, 11.0}));

    wxUIActionSimulator input;
    const wxPoint inside = window.GetScreenPosition() + wxPoint(DeferredWindowSize / 2, DeferredWindowSize / 2);
    input.MouseMove(inside);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == inside; }));
    input.MouseClick();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return window.HasFocus(); }));
    input.KeyDown('W');
    const bool walked = UlvoTest::WaitFor([&] {
        const unsigned long shown = PixelOf(window, probe.x, probe.y);
        return shown != ~0ul && std::abs(Brightness(shown) - Brightness(wallShown)) < 40 &&
               std::abs(Brightness(shown) - Brightness(groundShown)) > 20;
    });
    input.KeyUp('W');
    EXPECT_TRUE(walked) << "the pixel shows " << Text(PixelOf(window, probe.x, probe.y)) << "; the ground was "
                        << Text(groundShown) << ", the wall " << Text(wallShown);
    KeepScreenshot("DeferredShadingSampleWalked");
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(DeferredShadingSample, SavedAndOpenedAgainItIsTheSameGraphShowingTheSamePixels)
{
    OpenSample(DeferredSample);
    Ulvo::RenderWindowWx& window = Window("Deferred");
    // The scene below the text, which changes with the frame rate.
    SettledPixel(window, Projected(Point{0.6, 0.0, 11.1}));
    std::vector<ExpectedPixel> scene;
    for (int y = 64; y < DeferredWindowSize; y += 8)
        for (int x = 4; x < DeferredWindowSize; x += 8)
        {
            const unsigned long shown = PixelOf(window, x, y);
            scene.push_back({x, y, {((shown >> 16) & 0xFF) / 255.0, ((shown >> 8) & 0xFF) / 255.0, (shown & 0xFF) / 255.0}});
        }
    SaveAndOpenAgain("DeferredShading.xml");
    ExpectWindowShows(Window("Deferred"), scene, "DeferredShadingSampleReopened", 0);
}

TEST_F(DeferredShadingSample, ClosingTheWindowWhileTheGraphRunsLeavesTheEditorRunningAndTheSampleOpensAgain)
{
    OpenSample(DeferredSample);
    ExpectWindowShows(Window("Deferred"), FrameRateLabel(), "", 0);
    CloseWindowWhileRunning("Deferred", DeferredSample);
    ExpectWindowShows(Window("Deferred"), FrameRateLabel(), "", 0);
}
