// "Camera.Recording": passes a view matrix through, records it as key poses at chosen key times
// and replays the poses against a system-time input.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/Serializer.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace InversePerspectivewithTexture
{
// Modes ("iRenderMode"): 0 idle, 1 a pose was recorded, 2 the poses were cleared, 3 playing.
// Outside playback, while playing with fewer than two poses and in a mode outside 0..3 (read from
// a file) the output is the input, flagged valid in every run.
// Playing, each pose is reached at its key time after "Play": between the key times of poses
// i - 1 and i the rotation is interpolated spherically along the arc of the two rotations' dot
// product as it is (so a negative one takes the longer arc) and the translation (elements 12 to
// 14) linearly; before the first and after the last key time the input passes through, and the
// mode stays 3 until "Record" or "Clear". The target index advances at most one pose per run; u
// is measured on the length of the segment it then points to. A segment of length 0 reached at
// its key time keeps the previous output and leaves it unflagged in that run.
// A run whose view matrix carries no value, or that would play without a time value, does
// nothing; so do "Record" without a view matrix and "Play" without a time value.
// Saved: the ports, "iTime" and "iRenderMode" as before, then the poses under "KeyPoses" (a
// blueprint without them loads no poses).
class FilterCameraRecording : public Ulvo::DiveDedav::Filter
{
public:
    // A recorded view matrix and the time after the start of playback at which it is reached.
    struct ControlPoint
    {
        Ulvo::Matrix44f matView;
        float fKeyTime = 0.0f;

        // The sixteen elements as "m0".."m15", then "fKeyTime".
        template <typename S>
        friend void SerializeContent(S& serializer, ControlPoint& point)
        {
            Ulvo::Serialization::SerializeContent(serializer, point.matView);
            serializer.Serialize("fKeyTime", point.fKeyTime);
        }
    };

    FilterCameraRecording(Ulvo::Core& core, const std::string& name) : Filter(core, name, "Camera.Recording") {}
    ~FilterCameraRecording() override {}

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View-MatrixIn")));
        AddPort(iSystemTime, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "System-Time")));
        AddPort(hMatViewOut, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Source, "View-MatrixOut")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddCallback("Record", [this] { Capture(); });
        instrumenter.AddValue("Time", &iTime, {});
        instrumenter.AddCallback("Play", [this] { Playback(); });
        instrumenter.AddCallback("Clear", [this] { Clear(); });
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hMatViewOut", hMatViewOut);
        serializer.Serialize("iTime", iTime);
        serializer.Serialize("iRenderMode", iRenderMode);
        serializer.Serialize("iSystemTime", iSystemTime);
        if (serializer.IsWriter() || serializer.HasNodeElement("KeyPoses"))
            serializer.SerializeRecords("KeyPoses", m_vKeyPoses);
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        using Ulvo::DiveDedav::HaveData;
        if (!HaveData(hMatViewIn))
            return;
        const bool bPlaying = iRenderMode == 3 && m_vKeyPoses.size() >= 2;
        if (bPlaying && !HaveData(iSystemTime))
            return;
        Ulvo::Matrix44f matView = *hMatViewIn->GetData();
        if (bPlaying && !Play(*iSystemTime->GetData(), matView))
            return;
        m_matViewOut = matView;
        hMatViewOut->SetData(&m_matViewOut, true);
    }

    void Capture()
    {
        if (!Ulvo::DiveDedav::HaveData(hMatViewIn))
            return;
        iRenderMode = 1;
        m_vKeyPoses.push_back({*hMatViewIn->GetData(), iTime});
    }

    void Playback()
    {
        if (!Ulvo::DiveDedav::HaveData(iSystemTime))
            return;
        iRenderMode = 3;
        m_fPlaybackStart = *iSystemTime->GetData();
        m_uiTargetIndex = 1;
    }

    void Clear()
    {
        iRenderMode = 2;
        m_vKeyPoses.clear();
        iTime = 0.0f;
    }

private:
    // The pose at the time: the interpolated one inside the current segment, else matView (the
    // input) unchanged. False when the segment has length 0 at its key time.
    bool Play(float fTime, Ulvo::Matrix44f& matView)
    {
        m_fCurrentTime = fTime;
        const float fElapsed = m_fCurrentTime - m_fPlaybackStart;
        {
            const ControlPoint& p = m_vKeyPoses[m_uiTargetIndex - 1];
            const float fLength = m_vKeyPoses[m_uiTargetIndex].fKeyTime - p.fKeyTime;
            if ((fElapsed - p.fKeyTime) / fLength > 1.0f && m_uiTargetIndex < m_vKeyPoses.size() - 1)
                ++m_uiTargetIndex;
        }
        const ControlPoint& p = m_vKeyPoses[m_uiTargetIndex - 1];
        const ControlPoint& q = m_vKeyPoses[m_uiTargetIndex];
        if (!(fElapsed >= p.fKeyTime && fElapsed <= q.fKeyTime))
            return true;
        const float u = (fElapsed - p.fKeyTime) / (q.fKeyTime - p.fKeyTime);
        if (!std::isfinite(u))
            return false;

        const Ulvo::Quaternionf qA(p.matView);
        const Ulvo::Quaternionf qB(q.matView);
        matView = Ulvo::Slerp(qA, qB, u).ToMatrix();
        for (int i = 12; i < 15; ++i)
            matView[i] = p.matView[i] + u * (q.matView[i] - p.matView[i]);
        matView[15] = 1.0f;
        return true;
    }

    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> iSystemTime;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewOut;
    float iTime = 0.0f;
    Ulvo::Matrix44f m_matViewOut;
    std::vector<ControlPoint> m_vKeyPoses;
    int iRenderMode = 0;
    float m_fPlaybackStart = 0.0f;
    float m_fCurrentTime = 0.0f;
    unsigned int m_uiTargetIndex = 1;
};
} // namespace InversePerspectivewithTexture

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Camera.Recording", "CameraRecordingFilter", "Define different camera positions", "Camera.Recording.Playing;",
    Ulvo::DiveDedav::MakeFilterFactory<InversePerspectivewithTexture::FilterCameraRecording>()));
} // namespace
