// The occlusion samples opened in the editor: a folded sheet drawn by the deferred renderer, its
// open flat parts facing the camera and a right-angled crease along its middle, darkened by the
// temporal screen-space occlusion ("Occlusion": the sheet's colour multiplied by the ambient
// factor) and by the convolution occlusion ("ConvolutionOcclusion": the factor itself, grey).
// The crease shows darker than the open plane, which keeps its colour.
#include "StudySampleFixture.h"

#include <algorithm>
#include <cmath>

namespace
{
::testing::Environment* const g_OcclusionSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int WindowSize = 64;

// The samples' camera: 5 in front of the sheet's fold, looking down -z, the tangent of the half
// angle 1/2 both ways. The column where the world point (x, z) of the sheet shows.
double ColumnOf(double x, double z)
{
    const double ndc = x / ((5.0 - z) * 0.5);
    return (ndc + 1.0) * 0.5 * WindowSize;
}

// The sheet's one colour, as its staged map holds it.
Rgb SheetColour()
{
    return StagedTgaTexel(L"kestrune/Samples/crease.tga", 0, 0);
}

struct OcclusionCase
{
    std::wstring stem;
    std::string window;
    bool factorOnly; // the window shows the factor (grey), not the sheet's colour times it
    double openAtLeast; // the factor on the open plane
    double creaseAtMost; // the factor at the fold
    double copyTolerance; // how far a column's mean in the reopened copy may lie from the shipped one's
};

const OcclusionCase Cases[] = {
    // The temporal occlusion samples anew every frame (its seeds move on), so the crease flickers
    // by a few steps; the convolution is the same every frame.
    {L"Occlusion", "Occlusion", false, 0.95, 0.8, 3.0},
    {L"ConvolutionOcclusion", "Convolution", true, 0.9, 0.7, 0.5},
};

class OcclusionSample : public StudySampleFixture, public ::testing::WithParamInterface<OcclusionCase>
{
protected:
    // What the window shows where the factor is 1.
    Rgb Unoccluded() const { return GetParam().factorOnly ? Rgb{255, 255, 255} : SheetColour(); }

    // The factor the pixel shows (the smallest over its channels), against the unoccluded colour.
    double FactorAt(int x, int y)
    {
        const Rgb shown = PixelOf(Window(GetParam().window), x, y);
        const Rgb full = Unoccluded();
        if (shown.r < 0 || full.r == 0)
            return -1.0;
        return std::min({shown.r / double(full.r), shown.g / double(full.g), shown.b / double(full.b)});
    }

    // Columns of the open plane (left and right of the valley, whose rims lie at x = -1 and 1,
    // z = 1) and of the fold (x = 0, z = 0), each a few rows down the window.
    static std::vector<int> OpenColumns()
    {
        const int rim = int(std::floor(ColumnOf(-1.0, 1.0)));
        return {2, rim / 2, WindowSize - 1 - rim / 2, WindowSize - 3};
    }
    static std::vector<int> FoldColumns()
    {
        const int fold = int(std::floor(ColumnOf(0.0, 0.0)));
        return {fold - 1, fold};
    }
    static std::vector<int> Rows() { return {4, WindowSize / 2, WindowSize - 5}; }

    bool OpenPlaneKeepsItsColour()
    {
        for (int y : Rows())
            for (int x : OpenColumns())
            {
                const double factor = FactorAt(x, y);
                if (factor < GetParam().openAtLeast || factor > 1.0 + 1.5 / 255.0)
                    return false;
            }
        return true;
    }

    bool CreaseIsDarker()
    {
        for (int y : Rows())
            for (int x : FoldColumns())
            {
                const double factor = FactorAt(x, y);
                if (factor < 0.0 || factor > GetParam().creaseAtMost)
                    return false;
            }
        return true;
    }

    std::string Report()
    {
        std::string text = "unoccluded " + Text(Unoccluded()) + ";";
        for (int y : Rows())
        {
            text += "\nrow " + std::to_string(y) + ":";
            for (int x : OpenColumns())
                text += " open " + std::to_string(x) + " " + Text(PixelOf(Window(GetParam().window), x, y));
            for (int x : FoldColumns())
                text += " fold " + std::to_string(x) + " " + Text(PixelOf(Window(GetParam().window), x, y));
        }
        return text;
    }

    void ExpectCreaseDarker(const std::string& screenshot)
    {
        ASSERT_NE(0, SheetColour().r) << "the staged map of the sheet is missing";
        Window(GetParam().window).GetParent()->Raise();
        EXPECT_TRUE(RunUntil([&] { return OpenPlaneKeepsItsColour() && CreaseIsDarker(); })) << Report();
        KeepScreenshot(screenshot);
    }

    // The mean of each colour channel down each column (the crease runs down the window, so
    // every row shows the same profile; the mean evens out the temporal occlusion's flicker).
    std::vector<double> ColumnMeans()
    {
        std::vector<double> means(3 * WindowSize, 0.0);
        for (int x = 0; x < WindowSize; ++x)
            for (int y = 0; y < WindowSize; ++y)
            {
                const Rgb shown = PixelOf(Window(GetParam().window), x, y);
                means[size_t(3 * x)] += shown.r / double(WindowSize);
                means[size_t(3 * x + 1)] += shown.g / double(WindowSize);
                means[size_t(3 * x + 2)] += shown.b / double(WindowSize);
            }
        return means;
    }

    std::string Name() const { return Ulvo::Platform::PathFromWide(GetParam().stem).string() + "Sample"; }
};

TEST_P(OcclusionSample, TheCreaseIsDarkerThanTheOpenPlane)
{
    OpenSample(GetParam().stem);
    ExpectCreaseDarker(Name());
}

TEST_P(OcclusionSample, ASavedCopyOpensWithTheSamePicture)
{
    OpenSample(GetParam().stem);
    ExpectCreaseDarker(Name());
    const std::vector<double> shipped = ColumnMeans();
    SaveAndOpenCopy();
    ExpectCreaseDarker(Name() + "Copy");
    const std::vector<double> copy = ColumnMeans();
    ASSERT_EQ(shipped.size(), copy.size());
    for (size_t i = 0; i < shipped.size(); ++i)
        EXPECT_NEAR(shipped[i], copy[i], GetParam().copyTolerance) << "column " << i / 3 << ", channel " << i % 3;
}

INSTANTIATE_TEST_SUITE_P(Samples, OcclusionSample, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<OcclusionCase>& info) {
                             return Ulvo::Platform::PathFromWide(info.param.stem).string();
                         });
} // namespace
