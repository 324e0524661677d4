// The canonical-view sample opened in the editor: the city seen through the user-study camera;
// 'T' in the window toggles "Canonical", which turns the buildings towards their canonical view,
// and 'T' again brings the first picture back.
#include "StudySampleFixture.h"

#include <wx/event.h>

#include <map>

namespace
{
::testing::Environment* const g_CanonicalViewSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int WindowSize = 64;

class CanonicalViewSample : public StudySampleFixture
{
protected:
    // Every second pixel of the window, row by row.
    std::vector<Rgb> Picture()
    {
        std::vector<Rgb> picture;
        for (int y = 0; y < WindowSize; y += 2)
            for (int x = 0; x < WindowSize; x += 2)
                picture.push_back(PixelOf(Window("Canonical"), x, y));
        return picture;
    }

    static int Covered(const std::vector<Rgb>& picture)
    {
        int covered = 0;
        for (const Rgb& pixel : picture)
            covered += pixel != Rgb{0, 0, 0};
        return covered;
    }

    // The city as the sample's camera sees it covers between an eighth and half of the window; a
    // window that shows something else all over (its background before the first frame) does not
    // count.
    static bool ShowsTheCity(const std::vector<Rgb>& picture)
    {
        const int covered = Covered(picture);
        return covered > int(picture.size()) / 8 && covered < int(picture.size()) / 2;
    }

    // What the window's key events give: 'T' pressed and let go.
    void PressT()
    {
        for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
        {
            wxKeyEvent key(type);
            key.m_keyCode = 'T';
            key.m_uniChar = 't';
            Window("Canonical").GetEventHandler()->ProcessEvent(key);
        }
    }

    // The city shows, 'T' changes building pixels (and only pixels where a building is before or
    // after), and 'T' again brings the first picture back.
    void ExpectToggling(const std::string& screenshot)
    {
        Window("Canonical").GetParent()->Raise();
        // The city covers a good part of the window once the graph has run, and stays over runs:
        // a frame on its way (before the window's size or the camera reached the graph) may show
        // the city too, for a while under load, and is no picture to come back to.
        const std::vector<Rgb> regular = SteadyPictureOf("Canonical", WindowSize, ShowsTheCity);
        KeepScreenshot(screenshot);

        PressT();
        const std::vector<Rgb> canonical =
            SteadyPictureOf("Canonical", WindowSize, [&](const std::vector<Rgb>& picture) { return picture != regular; });
        KeepScreenshot(screenshot + "Canonical");
        int changed = 0;
        for (size_t i = 0; i < regular.size(); ++i)
            if (regular[i] != canonical[i])
            {
                ++changed;
                EXPECT_FALSE(regular[i] == (Rgb{0, 0, 0}) && canonical[i] == (Rgb{0, 0, 0})) << i;
            }
        EXPECT_GT(changed, 0);

        PressT();
        EXPECT_TRUE(RunUntil([&] { return Picture() == regular; }));
    }
};
} // namespace

TEST_F(CanonicalViewSample, TTogglesTheBuildingsIntoTheirCanonicalViewAndBack)
{
    OpenSample(L"CanonicalView");
    ExpectToggling("CanonicalViewSample");
}

TEST_F(CanonicalViewSample, ASavedCopyOpensWithTheSamePicturesAndToggles)
{
    OpenSample(L"CanonicalView");
    const std::vector<Rgb> before = SteadyPictureOf("Canonical", WindowSize, ShowsTheCity);
    ASSERT_FALSE(HasFailure());
    SaveAndOpenCopy();
    EXPECT_TRUE(RunUntil([&] { return Picture() == before; }));
    ExpectToggling("CanonicalViewSampleCopy");
}
