// "Camera.Recording": passes a view matrix through, records it as key poses at chosen key times
// and replays the poses against a system-time input.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/QuaternionT.h"
#include "Engine/CameraRecorderT.h"

#include <cmath>
#include <string>

namespace InversePerspectivewithTexture
{
namespace
{
using Ulvo::GFX::RecorderControl;

// Each pose's time is its key time: playing, pose i is reached at its key time after "Play".
// Between the key times of poses i - 1 and i the rotation is interpolated spherically along the
// arc of the two rotations' dot product as it is (so a negative one takes the longer arc) and the
// translation (elements 12 to 14) linearly; before the first and after the last key time the input
// passes through, and the state stays playing until "Record" or "Clear". The target index advances
// at most one pose per run; u is measured on the length of the segment it then points to. A
// segment of length 0 reached at its key time keeps the previous output and leaves it unflagged in
// that run. "Clear" also sets the time back to 0. Saved: the ports, "iTime" and "iRenderMode" (the
// state: a file saved while playing loads playing), then the poses under "KeyPoses" (a blueprint
// without them loads no poses).
struct KeyTimes
{
    using Recorder = Ulvo::GFX::CameraRecorderT<KeyTimes>;

    static std::string FilterName(const std::string&) { return "Camera.Recording"; }
    static constexpr const char* ViewIn = "View-MatrixIn";
    static constexpr const char* TimeIn = "System-Time";
    static constexpr const char* ViewOut = "View-MatrixOut";
    static constexpr Ulvo::GFX::RecorderPaneRow Pane[] = {
        {RecorderControl::Capture, "Record"},
        {RecorderControl::PoseTime, "Time"},
        {RecorderControl::Playback, "Play"},
        {RecorderControl::Clear, "Clear"},
    };
    static constexpr float InitialPoseTime = 0.0f;
    static constexpr bool ClearResetsPoseTime = true;
    static constexpr const char* PoseTimeKey = "fKeyTime";

    static void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer, Recorder& r)
    {
        serializer.Serialize("hMatViewIn", r.hMatViewIn);
        serializer.Serialize("hMatViewOut", r.hMatViewOut);
        serializer.Serialize("iTime", r.m_fPoseTime);
        r.SerializeState(serializer, "iRenderMode");
        serializer.Serialize("iSystemTime", r.iSystemTime);
        if (serializer.IsWriter() || serializer.HasNodeElement("KeyPoses"))
            serializer.SerializeRecords("KeyPoses", r.m_vPoses);
    }

    static bool Pose(Recorder& r, float fTime, Ulvo::Matrix44f& matView)
    {
        const float fElapsed = fTime - r.m_fStart;
        {
            const Recorder::ControlPoint& p = r.m_vPoses[r.m_uiTargetIndex - 1];
            const float fLength = r.m_vPoses[r.m_uiTargetIndex].fTime - p.fTime;
            if ((fElapsed - p.fTime) / fLength > 1.0f && r.m_uiTargetIndex < r.m_vPoses.size() - 1)
                ++r.m_uiTargetIndex;
        }
        const Recorder::ControlPoint& p = r.m_vPoses[r.m_uiTargetIndex - 1];
        const Recorder::ControlPoint& q = r.m_vPoses[r.m_uiTargetIndex];
        if (!(fElapsed >= p.fTime && fElapsed <= q.fTime))
            return true;
        const float u = (fElapsed - p.fTime) / (q.fTime - p.fTime);
        if (!std::isfinite(u))
            return false;

        const Ulvo::Quaternionf qA(p.matView);
        const Ulvo::Quaternionf qB(q.matView);
        matView = Ulvo::Slerp(qA, qB, u).ToMatrix();
        for (int i = 12; i < 15; ++i)
            matView[i] = p.matView[i] + u * (q.matView[i] - p.matView[i]);
        return true;
    }
};
} // namespace

class FilterCameraRecording : public Ulvo::GFX::CameraRecorderT<KeyTimes>
{
public:
    using CameraRecorderT::CameraRecorderT;
};
} // namespace InversePerspectivewithTexture

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Camera.Recording", "CameraRecordingFilter", "Define different camera positions", "Camera.Recording.Playing;",
    Ulvo::DiveDedav::MakeFilterFactory<InversePerspectivewithTexture::FilterCameraRecording>()));
} // namespace
