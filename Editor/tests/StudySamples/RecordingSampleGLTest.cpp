// The recording sample opened in the editor: the user-study camera's view passes through the two
// camera recorders, "CameraRecording" (a duration per pose) and "Camera.Recording" (a key time
// per pose), into the study renderer, whose layer lists come from "TextToVector". A recorder
// records the pose as shipped and a second one after 'W' has moved the camera down, and plays them
// back against the system time: the view starts at the first pose, passes between the two and
// reaches the second.
#include "StudySampleFixture.h"

#include <wx/event.h>

#include <algorithm>
#include <ostream>
#include <utility>

namespace
{
::testing::Environment* const g_RecordingSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int RecordingWindowSize = 64;

// A recorder's pane: its buttons, and the row that gives the second pose its time (none where
// the pane's duration of one second already does).
struct Recorder
{
    const char* name;
    const char* type;
    const char* record;
    const char* play;
    const char* secondPoseTime;
};

void PrintTo(const Recorder& row, std::ostream* out)
{
    *out << row.name;
}

const Recorder Recorders[] = {
    {"Durations", "CameraRecording", "Capture one control point", "Playback all control points", nullptr},
    {"KeyTimes", "Camera.Recording", "Record", "Play", "Time"},
};

long Covered(const std::vector<Rgb>& picture)
{
    return std::count_if(picture.begin(), picture.end(), [](const Rgb& c) { return c != Rgb{0, 0, 0}; });
}

bool ShowsTheCity(const std::vector<Rgb>& picture)
{
    return Covered(picture) > long(picture.size()) / 8 && Covered(picture) < long(picture.size()) * 7 / 8;
}

class RecordingSample : public StudySampleFixture, public ::testing::WithParamInterface<Recorder>
{
protected:
    Ulvo::RenderWindowWx& View() { return Window("Recording"); }

    void Key(wxEventType type, int code)
    {
        wxKeyEvent key(type);
        key.m_keyCode = code;
        key.m_uniChar = code;
        View().GetEventHandler()->ProcessEvent(key);
    }

    std::vector<Rgb> CityPicture()
    {
        View().GetParent()->Raise();
        return SteadyPictureOf("Recording", RecordingWindowSize, ShowsTheCity);
    }

    // Records the pose as shipped, moves the camera down with 'W' held and records there; the
    // pictures of the two poses.
    std::pair<std::vector<Rgb>, std::vector<Rgb>> RecordTwoPoses()
    {
        const Recorder& recorder = GetParam();
        const std::vector<Rgb> first = CityPicture();
        PressButton(recorder.type, recorder.record);

        Key(wxEVT_KEY_DOWN, 'W');
        View().GetParent()->Raise();
        // Down towards the city until it covers half as much of the window again.
        EXPECT_TRUE(RunUntil([&] { return 2 * Covered(PictureOf(View(), RecordingWindowSize)) > 3 * Covered(first); }));
        Key(wxEVT_KEY_UP, 'W');
        const std::vector<Rgb> second = CityPicture();
        EXPECT_TRUE(second != first);
        if (recorder.secondPoseTime)
            TypeIntoRow(recorder.type, recorder.secondPoseTime, "1");
        PressButton(recorder.type, recorder.record);
        return {first, second};
    }

    // Plays the poses back over one second of the stepped clock: the view starts at the first
    // pose, passes between the two and reaches the second.
    void PlayBack(const std::vector<Rgb>& first, const std::vector<Rgb>& second, const std::string& screenshot)
    {
        const Recorder& recorder = GetParam();
        m_Clock.Set(100.0);
        PressButton(recorder.type, recorder.play);
        View().GetParent()->Raise();
        EXPECT_TRUE(RunUntil([&] { return PictureOf(View(), RecordingWindowSize) == first; }))
            << recorder.name << ": the playback starts at the first pose";
        m_Clock.Set(100.5);
        const std::vector<Rgb> between = SteadyPictureOf(
            "Recording", RecordingWindowSize, [&](const std::vector<Rgb>& p) { return p != first && p != second; });
        EXPECT_TRUE(ShowsTheCity(between));
        KeepScreenshot(screenshot + "Between");
        m_Clock.Set(101.0);
        EXPECT_TRUE(RunUntil([&] { return PictureOf(View(), RecordingWindowSize) == second; }))
            << recorder.name << ": the view reaches the second pose";
        KeepScreenshot(screenshot);
    }

    SteppedClock m_Clock{100.0};
};
} // namespace

TEST_P(RecordingSample, ThePlaybackMovesTheViewFromTheFirstPoseToTheSecond)
{
    OpenSample(L"Recording");
    const auto poses = RecordTwoPoses();
    PlayBack(poses.first, poses.second, std::string("RecordingSample") + GetParam().name);
}

TEST_P(RecordingSample, ASavedCopyOpensWithTheSamePictureAndPlaysBack)
{
    OpenSample(L"Recording");
    const std::vector<Rgb> before = CityPicture();
    SaveAndOpenCopy();
    EXPECT_TRUE(CityPicture() == before);
    const auto poses = RecordTwoPoses();
    PlayBack(poses.first, poses.second, std::string("RecordingSampleCopy") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(BothRecorders, RecordingSample, ::testing::ValuesIn(Recorders),
                         [](const ::testing::TestParamInfo<Recorder>& info) { return std::string(info.param.name); });
