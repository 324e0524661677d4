// The object-and-box sample opened in the editor: the city's "house_12", scaled with the city into
// the unit cube, is shown on its own in the "Object" window with its diffuse map, and a building's
// stand-in box turns in the "Box" window, filled grey and outlined in red.
#include "StudySampleFixture.h"

#include "GFXGraph/tests/PanelTestSupport.h"

#include <algorithm>
#include <cmath>

namespace
{
::testing::Environment* const g_ObjectAndBoxSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int ObjectAndBoxWindowSize = 64;
const Rgb Clear{0, 0, 0};
const Rgb Grey{128, 128, 128};
const Rgb Red{255, 0, 0};

bool Near(const Rgb& a, const Rgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The two colours of house_12's diffuse map (the city's group 7): its wall and its windows.
std::pair<Rgb, Rgb> HouseColours()
{
    return CityMapColours(7);
}

class ObjectAndBoxSample : public StudySampleFixture
{
protected:
    // The house's map at the centre of the "Object" window, the clear colour in its corners.
    bool ObjectShown()
    {
        Ulvo::RenderWindowWx& window = Window("Object");
        const std::pair<Rgb, Rgb> house = HouseColours();
        const int last = ObjectAndBoxWindowSize - 1;
        return IsBlendOf(PixelOf(window, ObjectAndBoxWindowSize / 2, ObjectAndBoxWindowSize / 2), house.first, house.second) &&
               Near(PixelOf(window, 1, 1), Clear, 0) && Near(PixelOf(window, last - 1, last - 1), Clear, 0);
    }

    // Up the middle column of the "Box" window: grey from the centre, then the red outline of the
    // top, then the clear colour up to the window's edge.
    bool BoxShown()
    {
        Ulvo::RenderWindowWx& window = Window("Box");
        if (!Near(PixelOf(window, ObjectAndBoxWindowSize / 2, ObjectAndBoxWindowSize / 2), Grey, 1))
            return false;
        int y = ObjectAndBoxWindowSize / 2;
        while (y > 0 && Near(PixelOf(window, ObjectAndBoxWindowSize / 2, y), Grey, 1))
            --y;
        if (!Near(PixelOf(window, ObjectAndBoxWindowSize / 2, y), Red, 0))
            return false;
        while (y > 0 && Near(PixelOf(window, ObjectAndBoxWindowSize / 2, y), Red, 0))
            --y;
        for (; y >= 0; --y)
            if (!Near(PixelOf(window, ObjectAndBoxWindowSize / 2, y), Clear, 0))
                return false;
        return true;
    }

    void ExpectObjectAndBox(const std::string& screenshot)
    {
        ASSERT_NE(Rgb().r, HouseColours().second.r) << "the staged map of house_12 is missing";
        Window("Object").GetParent()->Raise();
        Window("Box").GetParent()->Raise();
        EXPECT_TRUE(RunUntil([&] { return ObjectShown(); }))
            << "centre " << Text(PixelOf(Window("Object"), ObjectAndBoxWindowSize / 2, ObjectAndBoxWindowSize / 2)) << ", wall "
            << Text(HouseColours().first) << ", windows " << Text(HouseColours().second);
        EXPECT_TRUE(RunUntil([&] { return BoxShown(); }))
            << "centre " << Text(PixelOf(Window("Box"), ObjectAndBoxWindowSize / 2, ObjectAndBoxWindowSize / 2));
        KeepScreenshot(screenshot);
    }
};
} // namespace

TEST_F(ObjectAndBoxSample, TheHouseShowsItsMapAndTheBoxIsGreyWithARedOutline)
{
    OpenSample(L"ObjectAndBox");
    ExpectObjectAndBox("ObjectAndBoxSample");
}

TEST_F(ObjectAndBoxSample, ASavedCopyOpensWithTheSamePictures)
{
    OpenSample(L"ObjectAndBox");
    SaveAndOpenCopy();
    ExpectObjectAndBox("ObjectAndBoxSampleCopy");
}
