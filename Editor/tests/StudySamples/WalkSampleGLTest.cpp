// The walk sample opened in the editor: the sky cube around the first-person navigation camera,
// which walks over the height map; the sky fills every corner of the "Walk" window, and the
// camera's height is the map's ground level under it, also after 'W' has moved it.
#include "StudySampleFixture.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"

#include <wx/event.h>

#include <set>

namespace
{
::testing::Environment* const g_WalkSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int WalkWindowSize = 64;

// The sky's map is blue (255) with green 40 above red in every texel, so any blend of its texels
// keeps both.
bool IsSky(const Rgb& c)
{
    return std::abs(c.b - 255) <= 1 && std::abs((c.g - c.r) - 40) <= 2;
}

// The ground levels the staged height map holds in its red channel, as heights:
// (c / 256 - 0.5) / 15.
std::set<float> GroundLevels()
{
    const std::string tga = PanelTest::ReadFile(UlvoTest::SamplePath(L"../kestrune/Samples/heightmap.tga"));
    std::set<float> levels;
    if (tga.size() < 18 + 64 * 64 * 3 || tga[2] != 2 || tga[16] != 24)
        return levels;
    for (size_t i = 0; i < 64 * 64; ++i)
        levels.insert((float(std::uint8_t(tga[18 + 3 * i + 2])) / 256.0f - 0.5f) / 15.0f);
    return levels;
}

class WalkSample : public StudySampleFixture
{
protected:
    bool SkyInEveryCorner()
    {
        Ulvo::RenderWindowWx& window = Window("Walk");
        const int last = WalkWindowSize - 1;
        for (const auto& corner : {std::make_pair(1, 1), std::make_pair(last - 1, 1), std::make_pair(1, last - 1),
                                   std::make_pair(last - 1, last - 1)})
            if (!IsSky(PixelOf(window, corner.first, corner.second)))
                return false;
        return true;
    }

    // The camera's "Camera Position" output, (x, z, y), once it has run.
    const Ulvo::Vector3f* CameraPosition()
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == "Camera.FirstPersonNavigation")
                for (const auto& port : entry.first->GetPortHandles())
                    if (port->GetName() == "Camera Position")
                        return static_cast<const Ulvo::Vector3f*>(port->GetDataPointer());
        return nullptr;
    }

    // The camera stands 0.004 above one of the map's ground levels.
    void ExpectOnTheGround()
    {
        const Ulvo::Vector3f* position = CameraPosition();
        ASSERT_NE(nullptr, position);
        bool onLevel = false;
        for (float level : GroundLevels())
            onLevel = onLevel || std::fabs((*position)[2] - (level + 0.004f)) < 1e-6f;
        EXPECT_TRUE(onLevel) << (*position)[2];
    }

    void Key(wxEventType type, int code)
    {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.m_uniChar = code;
        Window("Walk").GetEventHandler()->ProcessEvent(key);
    }

    void ExpectWalk(const std::string& screenshot)
    {
        ASSERT_FALSE(GroundLevels().empty()) << "the staged height map is missing";
        EXPECT_TRUE(RunUntil([&] { return SkyInEveryCorner() && CameraPosition(); }));
        KeepScreenshot(screenshot);
        ExpectOnTheGround();

        // 'W' held walks the camera; its height stays on the ground.
        const Ulvo::Vector3f before = *CameraPosition();
        Key(wxEVT_KEY_DOWN, 'W');
        EXPECT_TRUE(RunUntil([&] {
            const Ulvo::Vector3f& now = *CameraPosition();
            return now[0] != before[0] || now[1] != before[1];
        }));
        Key(wxEVT_KEY_UP, 'W');
        ExpectOnTheGround();
        EXPECT_TRUE(RunUntil([&] { return SkyInEveryCorner(); }));
    }
};
} // namespace

TEST_F(WalkSample, TheSkyFillsTheCornersAndTheCameraWalksOnTheGround)
{
    OpenSample(L"Walk");
    ExpectWalk("WalkSample");
}

TEST_F(WalkSample, ASavedCopyOpensWithTheSkyAndTheCameraOnTheGround)
{
    OpenSample(L"Walk");
    SaveAndOpenCopy();
    ExpectWalk("WalkSampleCopy");
}
