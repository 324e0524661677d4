// "CameraRecording": passes a view matrix through, captures it as control points on request and
// plays the points back one after the other, smoothly, against a system-time input.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/QuaternionT.h"
#include "Engine/CameraRecorderT.h"

#include <string>

namespace
{
using Ulvo::GFX::RecorderControl;

// Each point's time is the duration of the segment that reaches it: playing moves from point i - 1
// to point i over point i's duration, t running from 0 to 1 with the time input; the rotation
// follows the shorter arc between the two points' rotations, the translation (elements 12 to 14)
// moves linearly. The run that reaches t = 1 starts the next segment at its time, and after the
// last point the state returns to idle. Saved: the three ports, then "fPlaybackDuration" and the
// points under "ControlPoints" (a blueprint without them loads no points and the default
// duration); the state is not saved.
struct SegmentDurations
{
    using Recorder = Ulvo::GFX::CameraRecorderT<SegmentDurations>;

    static std::string FilterName(const std::string& registered) { return registered; }
    static constexpr const char* ViewIn = "View Matrix";
    static constexpr const char* TimeIn = "System Time";
    static constexpr const char* ViewOut = "View Matrix";
    static constexpr Ulvo::GFX::RecorderPaneRow Pane[] = {
        {RecorderControl::Playback, "Playback all control points"},
        {RecorderControl::Capture, "Capture one control point"},
        {RecorderControl::Clear, "Clear all control points"},
        {RecorderControl::PoseTime, "Playback duration of one control point"},
    };
    static constexpr float InitialPoseTime = 1.0f;
    static constexpr bool ClearResetsPoseTime = false;
    static constexpr const char* PoseTimeKey = "fDuration";

    static void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer, Recorder& r)
    {
        serializer.Serialize("hMatViewIn", r.hMatViewIn);
        serializer.Serialize("iSystemTime", r.iSystemTime);
        serializer.Serialize("hMatViewOut", r.hMatViewOut);
        if (serializer.IsWriter() || serializer.HasNodeElement("fPlaybackDuration"))
            serializer.Serialize("fPlaybackDuration", r.m_fPoseTime);
        if (serializer.IsWriter() || serializer.HasNodeElement("ControlPoints"))
            serializer.SerializeRecords("ControlPoints", r.m_vPoses);
    }

    static bool Pose(Recorder& r, float fTime, Ulvo::Matrix44f& matView)
    {
        const Recorder::ControlPoint& a = r.m_vPoses[r.m_uiTargetIndex - 1];
        const Recorder::ControlPoint& b = r.m_vPoses[r.m_uiTargetIndex];
        float t = (fTime - r.m_fStart) / b.fTime;
        if (!(t > 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;

        const Ulvo::Quaternionf qA(a.matView);
        Ulvo::Quaternionf qB(b.matView);
        if (Ulvo::Dot(qA, qB) < 0.0f)
            qB = Ulvo::Quaternionf(-qB.x, -qB.y, -qB.z, -qB.w);
        matView = Ulvo::Slerp(qA, qB, t).ToMatrix();
        for (int i = 12; i < 15; ++i)
            matView[i] = (1.0f - t) * a.matView[i] + t * b.matView[i];

        if (t == 1.0f)
        {
            r.m_fStart = fTime;
            if (++r.m_uiTargetIndex == r.m_vPoses.size())
                r.m_State = Ulvo::GFX::RecorderState::Idle;
        }
        return true;
    }
};
} // namespace

class CameraRecording : public Ulvo::GFX::CameraRecorderT<SegmentDurations>
{
public:
    using CameraRecorderT::CameraRecorderT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "CameraRecording", "CameraRecording", "Recording camera positions and playing back with a smooth transition",
    "Camera;Recording", Ulvo::DiveDedav::MakeFilterFactory<CameraRecording>()));
} // namespace
