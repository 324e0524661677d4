// "CameraRecording": passes a view matrix through, captures it as control points on request and
// plays the points back one after the other, smoothly, against a system-time input.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/Serializer.h"

#include <memory>
#include <string>
#include <vector>

// States: 0 idle, 1 a point was captured, 2 the points were cleared, 3 playing. Only playing with
// at least two points changes the output; otherwise the output is the input, flagged valid in
// every run. Playing moves from point i - 1 to point i over point i's duration: t runs from 0 to 1
// with the time input, the rotation follows the shorter arc between the two points' rotations,
// the translation (elements 12 to 14) moves linearly. The run that reaches t = 1 starts the next
// segment at its time, and after the last point the state returns to 0. Capturing or clearing
// stops a playback; playing again restarts at the first segment.
// A run whose view matrix carries no value, or that would play without a time value, does
// nothing; so do a capture without a view matrix and a playback without a time value.
// Saved: the three ports, then "fPlaybackDuration" and the points under "ControlPoints" (a
// blueprint without them loads no points and the default duration).
class CameraRecording : public Ulvo::DiveDedav::Filter
{
public:
    // A captured view matrix and the time that the playback takes to reach it from the point before.
    struct ControlPoint
    {
        Ulvo::Matrix44f matView;
        float fDuration = 1.0f;

        // The sixteen elements as "m0".."m15", then "fDuration".
        template <typename S>
        friend void SerializeContent(S& serializer, ControlPoint& point)
        {
            Ulvo::Serialization::SerializeContent(serializer, point.matView);
            serializer.Serialize("fDuration", point.fDuration);
        }
    };

    CameraRecording(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~CameraRecording() override {}

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix")));
        AddPort(iSystemTime, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "System Time")));
        AddPort(hMatViewOut, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Source, "View Matrix")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddCallback("Playback all control points", [this] { Playback(); });
        instrumenter.AddCallback("Capture one control point", [this] { Capture(); });
        instrumenter.AddCallback("Clear all control points", [this] { Clear(); });
        instrumenter.AddValue("Playback duration of one control point", &fPlaybackDuration, {});
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("iSystemTime", iSystemTime);
        serializer.Serialize("hMatViewOut", hMatViewOut);
        if (serializer.IsWriter() || serializer.HasNodeElement("fPlaybackDuration"))
            serializer.Serialize("fPlaybackDuration", fPlaybackDuration);
        if (serializer.IsWriter() || serializer.HasNodeElement("ControlPoints"))
            serializer.SerializeRecords("ControlPoints", m_vControlPoints);
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        using Ulvo::DiveDedav::HaveData;
        if (!HaveData(hMatViewIn))
            return;
        const bool bPlaying = m_iState == 3 && m_vControlPoints.size() >= 2 && m_uiTargetIndex < m_vControlPoints.size();
        if (bPlaying && !HaveData(iSystemTime))
            return;
        m_matViewOut = *hMatViewIn->GetData();
        if (bPlaying)
            Play(*iSystemTime->GetData());
        hMatViewOut->SetData(&m_matViewOut, true);
    }

    void Capture()
    {
        if (!Ulvo::DiveDedav::HaveData(hMatViewIn))
            return;
        m_iState = 1;
        m_vControlPoints.push_back({*hMatViewIn->GetData(), fPlaybackDuration});
    }

    void Clear()
    {
        m_iState = 2;
        m_vControlPoints.clear();
    }

    void Playback()
    {
        if (!Ulvo::DiveDedav::HaveData(iSystemTime))
            return;
        m_iState = 3;
        m_fSegmentStart = *iSystemTime->GetData();
        m_uiTargetIndex = 1;
    }

private:
    // The pose between the points of the current segment at the time; ends the segment at t = 1.
    void Play(float fTime)
    {
        const ControlPoint& a = m_vControlPoints[m_uiTargetIndex - 1];
        const ControlPoint& b = m_vControlPoints[m_uiTargetIndex];
        float t = (fTime - m_fSegmentStart) / b.fDuration;
        if (!(t > 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;

        const Ulvo::Quaternionf qA(a.matView);
        Ulvo::Quaternionf qB(b.matView);
        if (Ulvo::Dot(qA, qB) < 0.0f)
            qB = Ulvo::Quaternionf(-qB.x, -qB.y, -qB.z, -qB.w);
        m_matViewOut = Ulvo::Slerp(qA, qB, t).ToMatrix();
        for (int i = 12; i < 15; ++i)
            m_matViewOut[i] = (1.0f - t) * a.matView[i] + t * b.matView[i];

        if (t == 1.0f)
        {
            m_fSegmentStart = fTime;
            if (++m_uiTargetIndex == m_vControlPoints.size())
                m_iState = 0;
        }
    }

    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> iSystemTime;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewOut;
    float fPlaybackDuration = 1.0f;
    Ulvo::Matrix44f m_matViewOut;
    std::vector<ControlPoint> m_vControlPoints;
    int m_iState = 0;
    float m_fSegmentStart = 0.0f;
    unsigned int m_uiTargetIndex = 1;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "CameraRecording", "CameraRecording", "Recording camera positions and playing back with a smooth transition",
    "Camera;Recording", Ulvo::DiveDedav::MakeFilterFactory<CameraRecording>()));
} // namespace
