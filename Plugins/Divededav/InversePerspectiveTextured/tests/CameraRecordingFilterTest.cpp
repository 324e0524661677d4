// "Camera.Recording": key poses recorded at key times, replayed against the time input, and
// saved with the graph.
#include "support/CameraRecorderTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Ulvo::Matrix44f;
using UlvoTest::TurnedAboutY;

// Drives the recorder as a user would, through its pane and its view matrix and time inputs, and
// checks the matrix each run hands on. RecordAndPlay sets the path: the pane's "Time" becomes each
// pose's key time, and the time input at "Play" becomes the start, so a later run at t shows the
// recording at t minus that start. The mode, read back from a saved blueprint, is 0 at first, 1
// after recording, 2 after "Clear" and 3 while playing. Outside the recorded key times the input
// passes through although the mode stays 3.
class CameraRecordingFilter : public UlvoTest::CameraRecorderTest
{
protected:
    CameraRecordingFilter()
        : CameraRecorderTest({L"InversePerspectiveTextured", "Camera.Recording", "View-MatrixIn", "System-Time",
                              "View-MatrixOut", "Record", "Play", "Clear"})
    {
    }

    // Records the matrices, each at its key time, then presses "Play" at the time.
    void RecordAndPlay(const std::vector<std::pair<Matrix44f, float>>& poses, float playAt)
    {
        // The key time comes from the pane, not from the time input, which is 0 for every capture
        // here. The pane therefore has to be set before each capture.
        for (const auto& pose : poses)
        {
            m_pPane->Set<float>("Time", pose.second);
            CaptureAt(0.0f, pose.first);
        }
        // This run must precede the press: it brings the start time to the recorder, and playback
        // counts from it. With playAt 10, key time 2 is reached at 12.
        RunAt(playAt);
        m_pPane->Press(m_Kind.playback);
    }

    // The saved mode, after saving the blueprint as it stands.
    std::string SavedMode()
    {
        TiXmlDocument document;
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        const TiXmlElement* mode = SavedUserData(document, m_Kind.type).FirstChildElement("iRenderMode");
        // A missing element or attribute gives "none", which equals no mode, so the comparison
        // fails instead of a string being built from null.
        return mode && mode->Attribute("value") ? mode->Attribute("value") : "none";
    }
};

TEST_F(CameraRecordingFilter, HasItsNamesPortsAndPane)
{
    EXPECT_EQ("Camera.Recording", m_pRecorder->GetName());
    EXPECT_EQ("Camera.Recording", m_pRecorder->GetTypeName());
    ExpectPorts();
    EXPECT_EQ((std::vector<std::string>{"Record", "Time", "Play", "Clear"}), m_pPane->Labels());
    EXPECT_EQ("AddValue", m_pPane->Row("Time").m_sKind);
    EXPECT_EQ(0.0f, m_pPane->Bound<float>("Time"));
}

TEST_F(CameraRecordingFilter, PassesTheViewMatrixThroughInModesZeroToTwo)
{
    RunAt(0.0f);
    ExpectInputPassedThrough("mode 0");
    CaptureAt(1.0f, TurnedAboutY(30.0));
    RunAt(2.0f);
    ExpectInputPassedThrough("mode 1");
    m_pPane->Press("Clear");
    RunAt(3.0f);
    ExpectInputPassedThrough("mode 2");
}

TEST_F(CameraRecordingFilter, ReachesEachPoseAtItsKeyTimeAndPassesThroughAfterTheLast)
{
    // Halfway, at 11, the angle is (30 + 90) / 2 = 60 and the translation the mean of both, (2, 0,
    // 5).
    const Matrix44f a = TurnedAboutY(30.0, 1.0f, 2.0f, 3.0f);
    const Matrix44f b = TurnedAboutY(90.0, 3.0f, -2.0f, 7.0f);
    RecordAndPlay({{a, 0.0f}, {b, 2.0f}}, 10.0f);
    RunAt(10.0f);
    ExpectOutput(a, "at key time 0");
    RunAt(11.0f);
    ExpectOutput(TurnedAboutY(60.0, 2.0f, 0.0f, 5.0f), "halfway");
    RunAt(12.0f);
    ExpectOutput(b, "at key time 2");
    RunAt(13.0f);
    ExpectInputPassedThrough("after the last key time");
    // Running past the last key time does not end playback; only the output falls back to the
    // input.
    EXPECT_EQ("3", SavedMode()) << "still playing";
    RunAt(9.0f);
    ExpectInputPassedThrough("before the first key time");
}

// {key times of four poses turned 0, 40, 80 and 120 degrees (translations 0, 4, 8 and 12), run
// times after "Play" at 10, expected angles (translations a tenth of them)}.
TEST_F(CameraRecordingFilter, TheTargetAdvancesOnePosePerRunAndUMeasuresItsOwnSegment)
{
    struct Step
    {
        float time;
        double degrees; // NAN: the input passes through
    };
    struct Case
    {
        const char* what;
        float keyTimes[4];
        std::vector<Step> steps;
    };
    // First case: 12.5 is 2.5 after "Play", past the segment from 0 to 2, so u = (2.5 - 2) / (4 -
    // 2) = 0.25 and the angle 40 + 0.25 * 40 = 50. The last key time of 100 only keeps a fourth
    // pose waiting beyond the times run.
    const Case cases[] = {
        {"0, 2, 4 at 12.5: u = 0.25 towards the third", {0.0f, 2.0f, 4.0f, 100.0f}, {{12.5f, 50.0}, {14.0f, 80.0}}},
        // The new segment is 4 long: u = 0.5 / 4.
        {"0, 2, 6 at 12.5: u = 0.125 of the new segment", {0.0f, 2.0f, 6.0f, 100.0f}, {{12.5f, 45.0}, {16.0f, 80.0}}},
        // One step per run: the first run at 11.25 reaches the segment from 0.5 to 1 only, which
        // is over; the second reaches the one from 1 to 1.5.
        {"0, 0.5, 1, 1.5 at 11.25 twice", {0.0f, 0.5f, 1.0f, 1.5f}, {{11.25f, NAN}, {11.25f, 100.0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Poses and the position in the recording outlast a playback, so each case needs a
        // recorder of its own.
        NewRecorder();
        std::vector<std::pair<Matrix44f, float>> poses;
        for (int i = 0; i < 4; ++i)
            poses.push_back({TurnedAboutY(40.0 * i, 4.0f * i), c.keyTimes[i]});
        RecordAndPlay(poses, 10.0f);
        for (const Step& step : c.steps)
        {
            // Each step is exactly one run. An extra run here would move the target on and change
            // the third case, where the same time gives two different results.
            RunAt(step.time);
            const std::string what = "at " + std::to_string(step.time);
            if (std::isnan(step.degrees))
                ExpectInputPassedThrough(what);
            else
                ExpectOutput(TurnedAboutY(step.degrees, float(step.degrees / 10.0)), what, 4e-6f);
        }
    }
}

TEST_F(CameraRecordingFilter, InterpolatesAlongTheArcOfTheDotProductAsItIs)
{
    struct Case
    {
        const char* what;
        double from;
        double to;
        double halfway;
    };
    // 0 and 200 degrees: the matrices' quaternions have a negative dot product; the arc taken is
    // the longer one, through 100 degrees.
    const Case cases[] = {{"negative dot product", 0.0, 200.0, 100.0},
                          {"equal poses", 25.0, 25.0, 25.0},
                          {"positive dot product", -50.0, 50.0, 0.0}};
    // Equal poses put an angle of 0 between the quaternions, and the usual slerp weights divide by
    // its sine; the pose itself must still come out.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewRecorder();
        // With key times 0 and 4 and "Play" at 100, the run at 102 has u = 0.5.
        RecordAndPlay({{TurnedAboutY(c.from), 0.0f}, {TurnedAboutY(c.to), 4.0f}}, 100.0f);
        RunAt(102.0f);
        ExpectOutput(TurnedAboutY(c.halfway), "halfway", 4e-6f);
    }
}

TEST_F(CameraRecordingFilter, AHalfTurnStaysFiniteInEveryRun)
{
    // The trace of the half turn's matrix is 0: no rotation formula may divide by it.
    RecordAndPlay({{TurnedAboutY(0.0, 0.0f), 0.0f}, {TurnedAboutY(180.0, 2.0f), 2.0f}}, 0.0f);
    // Covers both ends of the segment as well as its inside, so the half turn is met both as a
    // target being approached and as the pose reached.
    for (float time : {0.0f, 0.5f, 1.0f, 1.5f, 2.0f})
    {
        RunAt(time);
        ASSERT_NE(nullptr, Last().m_pData);
        EXPECT_TRUE(Last().m_bValid);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(Last().m_Value[i])) << "at " << time << ", element " << i;
    }
    ExpectOutput(TurnedAboutY(180.0, 2.0f), "at the half turn", 4e-6f);
    // Time goes back from 2 to 1 here: with only two poses the segment is still the same one, and
    // u is worked out anew as 0.5.
    RunAt(1.0f);
    ExpectOutput(TurnedAboutY(90.0, 1.0f), "a quarter turn halfway", 4e-6f);
}

TEST_F(CameraRecordingFilter, EqualKeyTimesKeepThePreviousOutputUnflaggedAtThatTime)
{
    const Matrix44f before = TurnedAboutY(5.0, 5.0f);
    RecordAndPlay({{TurnedAboutY(0.0), 1.0f}, {TurnedAboutY(40.0), 1.0f}}, 10.0f);
    RunAt(10.5f, before);
    ExpectInputPassedThrough("before the key time");
    // Kept to show that the next run leaves the output port pointing at the same matrix, and
    // withholds only the valid flag.
    const Matrix44f* output = Last().m_pData;
    RunAt(11.0f);
    EXPECT_FALSE(Last().m_bValid) << "u would be 0 / 0";
    EXPECT_EQ(output, Last().m_pData);
    EXPECT_EQ(before, Last().m_Value) << "the previous output";
    RunAt(11.5f);
    ExpectInputPassedThrough("after the key time");
}

TEST_F(CameraRecordingFilter, ClearStopsAndResetsTheTimeForTheNextRecord)
{
    m_pPane->Set<float>("Time", 5.0f);
    CaptureAt(0.0f, TurnedAboutY(10.0));
    CaptureAt(0.0f, TurnedAboutY(20.0));
    // Gives "Play" its start time of 0, so both poses, recorded at key time 5, would be due at 5.
    RunAt(0.0f);
    m_pPane->Press("Play");
    m_pPane->Press("Clear");
    EXPECT_EQ(0.0f, m_pPane->Bound<float>("Time"));
    EXPECT_EQ("2", SavedMode());
    // Falls on the key time of the dropped poses, where a playback still going would be at work.
    RunAt(5.0f);
    ExpectInputPassedThrough("cleared");
    // The time input is 6, yet the pose is saved below with key time 0, the value "Clear" put back
    // into the pane.
    CaptureAt(6.0f, TurnedAboutY(30.0, 3.0f));
    EXPECT_EQ("1", SavedMode());

    TiXmlDocument document;
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &document);
    const auto records = SavedRecords(SavedUserData(document, m_Kind.type), "KeyPoses");
    // A single record shows that the two poses from before "Clear" are gone; the assertion also
    // guards the access to records[0].
    ASSERT_EQ(1u, records.size());
    UlvoTest::ExpectSavedPose(TurnedAboutY(30.0, 3.0f), "fKeyTime", 0.0f, records[0]);
}

TEST_F(CameraRecordingFilter, RecordingDuringPlaybackStopsIt)
{
    RecordAndPlay({{TurnedAboutY(0.0), 0.0f}, {TurnedAboutY(40.0), 2.0f}}, 0.0f);
    RunAt(1.0f);
    ExpectOutput(TurnedAboutY(20.0), "playing");
    m_pPane->Press("Record");
    // A playback still going would show 40 * 1.5 / 2 = 30 degrees here.
    RunAt(1.5f);
    ExpectInputPassedThrough("recorded");
}

TEST_F(CameraRecordingFilter, PlayingWithOnePosePassesTheInputThrough)
{
    // One pose makes no segment to interpolate in, so not even its own key time shows it.
    RecordAndPlay({{TurnedAboutY(10.0), 0.0f}}, 0.0f);
    for (float time : {0.0f, 0.5f})
    {
        RunAt(time);
        ExpectInputPassedThrough("one pose at " + std::to_string(time));
    }
    EXPECT_EQ("3", SavedMode());
}

TEST_F(CameraRecordingFilter, WithoutInputValuesNeitherButtonsNorRunsDoAnything)
{
    // No run has happened yet, so the recorder has seen neither a matrix nor a time.
    m_pPane->Press("Record");
    m_pPane->Press("Play");
    EXPECT_EQ("0", SavedMode()) << "nothing to record or play from";
    RunAt(0.0f);
    ExpectInputPassedThrough("idle");

    ExpectNothingWithoutAViewMatrix();

    NewRecorder();
    RecordAndPlay({{TurnedAboutY(0.0), 0.0f}, {TurnedAboutY(40.0), 2.0f}}, 0.0f);
    // Makes the time source hand on nothing for one run. That run must not disturb the playback:
    // once the time is back, 1 of 2 still gives 20 degrees.
    m_pTime->m_pHandOn = nullptr;
    RunAt(1.0f);
    EXPECT_FALSE(Last().m_bValid);
    m_pTime->m_pHandOn = &m_pTime->m_Value;
    RunAt(1.0f);
    ExpectOutput(TurnedAboutY(20.0), "playing on");
}

TEST_F(CameraRecordingFilter, KeyPosesAreSavedAndAFileSavedWhilePlayingLoadsPlaying)
{
    const Matrix44f a = TurnedAboutY(0.0, 1.0f);
    const Matrix44f b = TurnedAboutY(50.0, 3.0f);
    RecordAndPlay({{a, 0.0f}, {b, 4.0f}}, 0.0f);
    // Differs from both key times, so the 7 found after loading can only be the pane's own saved
    // value, not the last pose's.
    m_pPane->Set<float>("Time", 7.0f);
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"hMatViewIn", "hMatViewOut", "iTime", "iRenderMode", "iSystemTime", "KeyPoses"}),
              SavedKeys(document, m_Kind.type));
    const auto records = SavedRecords(SavedUserData(document, m_Kind.type), "KeyPoses");
    ASSERT_EQ(2u, records.size());
    UlvoTest::ExpectSavedPose(a, "fKeyTime", 0.0f, records[0]);
    UlvoTest::ExpectSavedPose(b, "fKeyTime", 4.0f, records[1]);

    // Loaded in mode 3, playing from time 0.
    TakeLoadedRecorder();
    EXPECT_EQ(7.0f, m_pPane->Bound<float>("Time"));
    // No start time is among the saved keys, and "Play" was at 0; time 2 of 4 gives 25 degrees and
    // a translation of 2.
    RunAt(2.0f);
    ExpectOutput(TurnedAboutY(25.0, 2.0f), "halfway after loading", 4e-6f);
}

// Files saved while playing, with the poses taken out or a mode outside 0..3: the camera follows
// the input instead of freezing.
TEST_F(CameraRecordingFilter, AFileWithoutPosesOrWithAnUnknownModePassesTheInputThrough)
{
    struct Case
    {
        const char* what;
        const char* mode;
    };
    const Case cases[] = {{"mode 3 without poses", "3"}, {"mode 7", "7"}, {"mode -1", "-1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NewRecorder();
        RecordAndPlay({{TurnedAboutY(0.0), 0.0f}, {TurnedAboutY(40.0), 2.0f}}, 0.0f);
        TiXmlDocument document;
        // Edits the document between saving and loading. Only the mode 3 case loses its poses; the
        // other two keep them, so there the mode alone must stop the replay.
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            TiXmlElement& userData = SavedUserData(file, m_Kind.type);
            userData.FirstChildElement("iRenderMode")->SetAttribute("value", c.mode);
            if (std::string(c.mode) == "3")
                userData.RemoveChild(userData.FirstChildElement("KeyPoses"));
        });
        TakeLoadedRecorder();
        for (float time : {0.0f, 1.0f})
        {
            // The input turns from 0 to 10 degrees between the runs, so an output stuck at its
            // first value fails the second, as would a replay, which would show 20.
            RunAt(time, TurnedAboutY(time * 10.0));
            ExpectInputPassedThrough("at " + std::to_string(time));
        }
    }
}
} // namespace
