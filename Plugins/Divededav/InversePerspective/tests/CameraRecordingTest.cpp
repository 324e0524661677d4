// "CameraRecording": control points captured from the view matrix, played back over their
// durations along the shorter arc, and saved with the graph.
#include "support/CameraRecorderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Ulvo::Matrix44f;
using UlvoTest::TurnedAboutY;

const char* const DurationLabel = "Playback duration of one control point";

class CameraRecording : public UlvoTest::CameraRecorderTest
{
protected:
    CameraRecording()
        : CameraRecorderTest({L"InversePerspective", "CameraRecording", "View Matrix", "System Time", "View Matrix",
                              "Capture one control point", "Playback all control points", "Clear all control points"})
    {
    }

    // Captures the matrices, each with its duration, then presses playback at the time.
    void CaptureAndPlay(const std::vector<std::pair<Matrix44f, float>>& points, float playAt)
    {
        for (const auto& point : points)
        {
            m_pPane->Set<float>(DurationLabel, point.second);
            CaptureAt(0.0f, point.first);
        }
        RunAt(playAt);
        m_pPane->Press(m_Kind.playback);
    }
};

TEST_F(CameraRecording, HasItsPortsAndPane)
{
    ExpectPorts();
    EXPECT_EQ((std::vector<std::string>{"Playback all control points", "Capture one control point",
                                        "Clear all control points", DurationLabel}),
              m_pPane->Labels());
    EXPECT_EQ("AddValue", m_pPane->Row(DurationLabel).m_sKind);
    EXPECT_EQ(1.0f, m_pPane->Bound<float>(DurationLabel));
}

TEST_F(CameraRecording, PassesTheViewMatrixThroughValidInEveryRunOutsidePlayback)
{
    RunAt(0.0f);
    ExpectInputPassedThrough("first run");
    RunAt(1.0f, TurnedAboutY(20.0));
    ExpectInputPassedThrough("second run");
    CaptureAt(2.0f, TurnedAboutY(30.0));
    RunAt(3.0f);
    ExpectInputPassedThrough("after a capture");
}

TEST_F(CameraRecording, PlaysTwoPointsOverTheSecondPointsDurationAndStops)
{
    const Matrix44f a = TurnedAboutY(30.0, 1.0f, 2.0f, 3.0f);
    const Matrix44f b = TurnedAboutY(90.0, 3.0f, -2.0f, 7.0f);
    CaptureAndPlay({{a, 2.0f}, {b, 2.0f}}, 10.0f);
    RunAt(10.0f);
    ExpectOutput(a, "at the start");
    RunAt(11.0f);
    ExpectOutput(TurnedAboutY(60.0, 2.0f, 0.0f, 5.0f), "halfway");
    RunAt(12.0f);
    ExpectOutput(b, "at the end");
    RunAt(12.5f);
    ExpectInputPassedThrough("after the playback");
}

// {durations of the three captures, times of runs after playback at 0, expected pose angles and
// translations}: the first point's duration is never used; a point's duration is the time the
// playback takes to reach it.
TEST_F(CameraRecording, EachSegmentTakesTheDurationOfThePointItMovesTo)
{
    struct Step
    {
        float time;
        double degrees; // about y; NAN: the input passes through
        float tx;
    };
    struct Case
    {
        const char* what;
        float durations[3];
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"durations 1, 2, 4", {1.0f, 2.0f, 4.0f}, {{1.0f, 10.0, 1.0f}, {2.0f, 20.0, 2.0f}, {4.0f, 30.0, 3.0f}, {6.0f, 40.0, 4.0f}, {6.5f, NAN, 0.0f}}},
        {"duration 0 ends in the first run with a later time",
         {5.0f, 0.0f, 0.0f},
         {{0.0f, 0.0, 0.0f}, {0.0f, 0.0, 0.0f}, {0.25f, 20.0, 2.0f}, {0.25f, 20.0, 2.0f}, {0.5f, 40.0, 4.0f}, {0.5f, NAN, 0.0f}}},
        // A late run clamps t to 1 and starts the next segment at its own time.
        {"late runs", {1.0f, 2.0f, 2.0f}, {{5.0f, 20.0, 2.0f}, {6.0f, 30.0, 3.0f}, {7.0f, 40.0, 4.0f}, {8.0f, NAN, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewRecorder();
        std::vector<std::pair<Matrix44f, float>> points;
        for (int i = 0; i < 3; ++i)
            points.push_back({TurnedAboutY(20.0 * i, 2.0f * i), c.durations[i]});
        CaptureAndPlay(points, 0.0f);
        for (const Step& step : c.steps)
        {
            RunAt(step.time);
            if (std::isnan(step.degrees))
                ExpectInputPassedThrough("after the playback at " + std::to_string(step.time));
            else
                ExpectOutput(TurnedAboutY(step.degrees, step.tx), "at " + std::to_string(step.time), 4e-6f);
        }
    }
}

TEST_F(CameraRecording, FollowsTheShorterArcAndKeepsEqualPoints)
{
    struct Case
    {
        const char* what;
        double from;
        double to;
        double halfway;
    };
    // 0 and 200 degrees: the matrices' quaternions have a negative dot product, and the shorter
    // arc is the one through -80 degrees.
    const Case cases[] = {{"negative dot product", 0.0, 200.0, -80.0},
                          {"equal points", 25.0, 25.0, 25.0},
                          {"positive dot product", -50.0, 50.0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewRecorder();
        CaptureAndPlay({{TurnedAboutY(c.from), 1.0f}, {TurnedAboutY(c.to), 4.0f}}, 100.0f);
        RunAt(102.0f);
        ExpectOutput(TurnedAboutY(c.halfway), "halfway", 4e-6f);
    }
}

TEST_F(CameraRecording, CapturingOrClearingStopsAPlaybackAndPlayingRestartsIt)
{
    const Matrix44f a = TurnedAboutY(0.0, 0.0f);
    const Matrix44f b = TurnedAboutY(40.0, 4.0f);
    for (const char* button : {"Capture one control point", "Clear all control points"})
    {
        SCOPED_TRACE(button);
        NewRecorder();
        CaptureAndPlay({{a, 1.0f}, {b, 2.0f}}, 0.0f);
        RunAt(1.0f);
        ExpectOutput(TurnedAboutY(20.0, 2.0f), "playing");
        m_pPane->Press(button);
        RunAt(1.5f);
        ExpectInputPassedThrough("stopped");
    }
    // Playing again starts at the first segment.
    NewRecorder();
    CaptureAndPlay({{a, 1.0f}, {b, 2.0f}}, 0.0f);
    RunAt(1.0f);
    m_pPane->Press(m_Kind.playback);
    RunAt(1.0f);
    ExpectOutput(a, "restarted");
}

TEST_F(CameraRecording, PlaybackWithFewerThanTwoPointsPassesTheInputThrough)
{
    CaptureAndPlay({{TurnedAboutY(10.0), 1.0f}}, 0.0f);
    for (float time : {0.0f, 0.5f, 3.0f})
    {
        RunAt(time);
        ExpectInputPassedThrough("one point at " + std::to_string(time));
    }
}

TEST_F(CameraRecording, WithoutInputValuesNeitherButtonsNorRunsDoAnything)
{
    // Before the first run the inputs point at nothing.
    m_pPane->Press(m_Kind.capture);
    m_pPane->Press(m_Kind.playback);
    m_pPane->Press(m_Kind.capture);
    RunAt(0.0f);
    ExpectInputPassedThrough("nothing captured, nothing playing");
    TiXmlDocument document;
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &document);
    EXPECT_TRUE(SavedRecords(SavedUserData(document, m_Kind.type), "ControlPoints").empty());

    ExpectNothingWithoutAViewMatrix();

    // Playing while the time carries nothing: no run, and the playback goes on once it does.
    NewRecorder();
    CaptureAndPlay({{TurnedAboutY(0.0), 1.0f}, {TurnedAboutY(40.0), 2.0f}}, 0.0f);
    m_pTime->m_pHandOn = nullptr;
    RunAt(1.0f);
    EXPECT_FALSE(Last().m_bValid);
    m_pTime->m_pHandOn = &m_pTime->m_Value;
    RunAt(1.0f);
    ExpectOutput(TurnedAboutY(20.0), "playing on");
}

TEST_F(CameraRecording, PointsAndDurationAreSavedAndLoaded)
{
    const Matrix44f a = TurnedAboutY(0.0, 1.0f);
    const Matrix44f b = TurnedAboutY(50.0, 3.0f);
    CaptureAndPlay({{a, 0.5f}, {b, 4.0f}}, 0.0f);
    m_pPane->Set<float>(DurationLabel, 2.5f);
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"hMatViewIn", "iSystemTime", "hMatViewOut", "fPlaybackDuration", "ControlPoints"}),
              SavedKeys(document, m_Kind.type));
    const auto records = SavedRecords(SavedUserData(document, m_Kind.type), "ControlPoints");
    ASSERT_EQ(2u, records.size());
    UlvoTest::ExpectSavedPose(b, "fDuration", 4.0f, records[1]);

    TakeLoadedRecorder();
    EXPECT_EQ(2.5f, m_pPane->Bound<float>(DurationLabel));
    // The playback state is not kept: the loaded filter passes through until played.
    RunAt(0.0f);
    ExpectInputPassedThrough("loaded");
    m_pPane->Press(m_Kind.playback);
    RunAt(2.0f);
    ExpectOutput(TurnedAboutY(25.0, 2.0f), "halfway after loading", 4e-6f);
}

TEST_F(CameraRecording, ABlueprintWithoutPointsLoadsNoneAndTheDefaultDuration)
{
    CaptureAt(0.0f, TurnedAboutY(0.0));
    CaptureAt(0.0f, TurnedAboutY(40.0));
    m_pPane->Set<float>(DurationLabel, 3.0f);
    TiXmlDocument document;
    SaveAndLoad(document, [this](TiXmlDocument& file) {
        TiXmlElement& userData = SavedUserData(file, m_Kind.type);
        userData.RemoveChild(userData.FirstChildElement("ControlPoints"));
        userData.RemoveChild(userData.FirstChildElement("fPlaybackDuration"));
    });
    TakeLoadedRecorder();
    EXPECT_EQ(1.0f, m_pPane->Bound<float>(DurationLabel));
    RunAt(0.0f);
    m_pPane->Press(m_Kind.playback);
    RunAt(0.5f);
    ExpectInputPassedThrough("no points to play");
}
} // namespace
