// The stochastic sample opened in the editor: a box drawn by the deferred renderer under an
// orthographic camera, and the stochastic rasterizer in still-frame mode. The user captures
// frame 1 with the box in place, moves the camera through the translation's parameter pane,
// captures frame 2, and the window then shows the image between the two frames: the box where
// both frames show it, the background where neither does, and a blend of the two where only one
// frame shows the box.
#include "StudySampleFixture.h"

#include <algorithm>
#include <cmath>

namespace
{
::testing::Environment* const g_StochasticSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int StochasticWindowSize = 64;
constexpr const char* Stochastic = "Ombrix.StochasticShadingFilter";
constexpr const char* StochasticCamera = "Matrix44f.Translation";
// The cleared targets' colour.
const Rgb Background{0, 0, 0};
// How far the view moves the box to the right between the two frames ("X:" of the translation):
// an eighth of the image's width, 8 pixels.
constexpr double Move = 0.25;
constexpr const char* MoveAsTyped = "0.25";

// The box's one colour, as its staged map holds it.
Rgb BoxColour()
{
    return StagedTgaTexel(L"kestrune/Samples/box.tga", 0, 0);
}

// The orthographic camera shows x and y from -1 to 1; the box's front (corners at +-0.5) covers
// the pixels whose centres lie within it, moved by the shift to the right.
bool BoxCovers(double shift, int x, int y)
{
    const double centreX = (x + 0.5) / StochasticWindowSize * 2.0 - 1.0;
    const double centreY = 1.0 - (y + 0.5) / StochasticWindowSize * 2.0;
    return std::fabs(centreX - shift) < 0.5 && std::fabs(centreY) < 0.5;
}

// Strictly between the two colours: every channel within their range, and clear of both in the
// channel where they differ most.
bool StrictlyBetween(const Rgb& shown, const Rgb& a, const Rgb& b)
{
    const int s[3] = {shown.r, shown.g, shown.b}, ca[3] = {a.r, a.g, a.b}, cb[3] = {b.r, b.g, b.b};
    int widest = 0;
    for (int c = 0; c < 3; ++c)
    {
        if (s[c] < std::min(ca[c], cb[c]) - 2 || s[c] > std::max(ca[c], cb[c]) + 2)
            return false;
        if (std::abs(cb[c] - ca[c]) > std::abs(cb[widest] - ca[widest]))
            widest = c;
    }
    return std::abs(s[widest] - ca[widest]) > 4 && std::abs(s[widest] - cb[widest]) > 4;
}

class StochasticSample : public StudySampleFixture
{
protected:
    // Rows through the box's middle and near its top and bottom edges; every column.
    static std::vector<int> Rows() { return {StochasticWindowSize / 4 + 1, StochasticWindowSize / 2, 3 * StochasticWindowSize / 4 - 2}; }

    // The window shows one frame: the box at the shift on the background.
    bool ShowsFrame(double shift)
    {
        Ulvo::RenderWindowWx& window = Window("Stochastic");
        for (int y : Rows())
            for (int x = 0; x < StochasticWindowSize; ++x)
                if (!Within(PixelOf(window, x, y), BoxCovers(shift, x, y) ? BoxColour() : Background, 2))
                    return false;
        return true;
    }

    // The window shows the image between the frames with the box at 0 and at Move.
    bool ShowsBetween()
    {
        Ulvo::RenderWindowWx& window = Window("Stochastic");
        int blended = 0;
        for (int y : Rows())
            for (int x = 0; x < StochasticWindowSize; ++x)
            {
                const Rgb shown = PixelOf(window, x, y);
                const bool first = BoxCovers(0.0, x, y);
                const bool second = BoxCovers(Move, x, y);
                if (first != second)
                {
                    if (!StrictlyBetween(shown, Background, BoxColour()))
                        return false;
                    ++blended;
                }
                else if (!Within(shown, first ? BoxColour() : Background, 2))
                    return false;
            }
        return blended > 0;
    }

    std::string Row(int y)
    {
        std::string text = "row " + std::to_string(y) + ":";
        for (int x = 0; x < StochasticWindowSize; ++x)
            text += " " + Text(PixelOf(Window("Stochastic"), x, y));
        return text;
    }

    void RaiseWindow() { Window("Stochastic").GetParent()->Raise(); }

    // Frame 1 with the box in place, the camera moved, frame 2, as the user takes them.
    void ExpectBetweenTheCapturedFrames(const std::string& screenshot)
    {
        ASSERT_NE(0, BoxColour().r) << "the staged map of the box is missing";
        RaiseWindow();
        // Nothing captured yet: still-frame mode copies the current frame.
        ASSERT_TRUE(RunUntil([&] { return ShowsFrame(0.0); })) << Row(StochasticWindowSize / 2);

        PressButton(Stochastic, "Set Frame 1");
        // The request is taken by the next run: one run now, before the camera moves.
        RunOnce();
        TypeIntoRow(StochasticCamera, "Translation", MoveAsTyped);
        RaiseWindow();
        // Frame 1 alone still copies the current frame, which has the box moved.
        ASSERT_TRUE(RunUntil([&] { return ShowsFrame(Move); })) << Row(StochasticWindowSize / 2);

        PressButton(Stochastic, "Set Frame 2");
        RaiseWindow();
        EXPECT_TRUE(RunUntil([&] { return ShowsBetween(); })) << "box " << Text(BoxColour()) << "\n"
                                                              << Row(StochasticWindowSize / 2);
        KeepScreenshot(screenshot);
    }
};
} // namespace

TEST_F(StochasticSample, TheImageLiesBetweenTheTwoCapturedFramesOfTheMovingBox)
{
    OpenSample(L"Stochastic");
    ExpectBetweenTheCapturedFrames("StochasticSample");
}

TEST_F(StochasticSample, ASavedCopyOpensAndRendersBetweenItsCapturedFramesAlike)
{
    OpenSample(L"Stochastic");
    SaveAndOpenCopy();
    ExpectBetweenTheCapturedFrames("StochasticSampleCopy");
}
