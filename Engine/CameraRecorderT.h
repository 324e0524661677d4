// The camera recorder family: a view matrix passed through, captured as poses on request and
// played back smoothly against a time input.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"

#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// Stored as the integers 0 to 3; a file may hold any other value, which is kept and plays nothing.
enum class RecorderState : int
{
    Idle = 0,
    Captured = 1,
    Cleared = 2,
    Playing = 3,
};

// What a row of the recorder's pane does: one of the three buttons, or the time field that gives
// the next captured pose its time.
enum class RecorderControl
{
    Capture,
    Playback,
    Clear,
    PoseTime,
};

struct RecorderPaneRow
{
    RecorderControl control;
    const char* label;
};

// Outside playback the output is the input, flagged valid in every run; so while playing with
// fewer than two poses. Playing, Timing::Pose gives the pose at the time between pose i - 1 and
// pose i (i the target index), where the two recorders' timing rules differ. Capturing or clearing
// stops a playback; playing again restarts at the first segment.
// A run whose view matrix carries no value, or that would play without a time value, does
// nothing; so do a capture without a view matrix and a playback without a time value.
// The timing row names the ports, the pane and what is saved:
//     static std::string FilterName(const std::string& registered);
//     static constexpr const char* ViewIn, TimeIn, ViewOut;      port names
//     static constexpr RecorderPaneRow Pane[];                   the pane's rows, in order
//     static constexpr float InitialPoseTime;
//     static constexpr bool ClearResetsPoseTime;
//     static constexpr const char* PoseTimeKey;                  the time's key in a saved pose
//     static void Serialize(Serializer&, CameraRecorderT&);
//     static bool Pose(CameraRecorderT&, float time, Matrix44f& view);  false: no output this run
template <typename Timing>
class CameraRecorderT : public DiveDedav::Filter
{
    friend Timing;

public:
    // A captured view matrix and its time (the timing row says what the time means).
    struct ControlPoint
    {
        Matrix44f matView;
        float fTime = 0.0f;

        // The sixteen elements as "m0".."m15", then the time.
        template <typename S>
        friend void SerializeContent(S& serializer, ControlPoint& point)
        {
            Serialization::SerializeContent(serializer, point.matView);
            serializer.Serialize(Timing::PoseTimeKey, point.fTime);
        }
    };

    CameraRecorderT(Core& core, const std::string& name) : Filter(core, name, Timing::FilterName(name)) {}

    // A playback moves on in every run; otherwise the output is the input.
    bool ChangesByItself() const override { return m_State == RecorderState::Playing; }

    void CreatePorts() override
    {
        using namespace DiveDedav;
        AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, Timing::ViewIn)));
        AddPort(iSystemTime, std::make_unique<FloatPort>(PortSettings(Receiving, Timing::TimeIn)));
        AddPort(hMatViewOut, std::make_unique<Matrix44fPort>(PortSettings(Source, Timing::ViewOut)));
    }

    void Instrument(Instrumenter& instrumenter) override
    {
        for (const RecorderPaneRow& row : Timing::Pane)
        {
            switch (row.control)
            {
            case RecorderControl::Capture:
                instrumenter.AddCallback(row.label, [this] { Capture(); });
                break;
            case RecorderControl::Playback:
                instrumenter.AddCallback(row.label, [this] { Playback(); });
                break;
            case RecorderControl::Clear:
                instrumenter.AddCallback(row.label, [this] { Clear(); });
                break;
            case RecorderControl::PoseTime:
                instrumenter.AddValue(row.label, &m_fPoseTime, {});
                break;
            }
        }
    }

    void Serialize(DiveDedav::Serialization::Serializer& serializer) override { Timing::Serialize(serializer, *this); }

    void Execute(DiveDedav::ScopeExecuter&) override
    {
        using DiveDedav::HaveData;
        if (!HaveData(hMatViewIn))
            return;
        const bool bPlaying = m_State == RecorderState::Playing && m_vPoses.size() >= 2 && m_uiTargetIndex < m_vPoses.size();
        if (bPlaying && !HaveData(iSystemTime))
            return;
        Matrix44f matView = *hMatViewIn->GetData();
        if (bPlaying && !Timing::Pose(*this, *iSystemTime->GetData(), matView))
            return;
        m_matViewOut = matView;
        hMatViewOut->SetData(&m_matViewOut, true);
    }

    void Capture()
    {
        if (!DiveDedav::HaveData(hMatViewIn))
            return;
        m_State = RecorderState::Captured;
        m_vPoses.push_back({*hMatViewIn->GetData(), m_fPoseTime});
    }

    void Playback()
    {
        if (!DiveDedav::HaveData(iSystemTime))
            return;
        m_State = RecorderState::Playing;
        m_fStart = *iSystemTime->GetData();
        m_uiTargetIndex = 1;
    }

    void Clear()
    {
        m_State = RecorderState::Cleared;
        m_vPoses.clear();
        if constexpr (Timing::ClearResetsPoseTime)
            m_fPoseTime = 0.0f;
    }

private:
    // The state as the integer it is stored as.
    void SerializeState(DiveDedav::Serialization::Serializer& serializer, const std::string& key)
    {
        int iState = static_cast<int>(m_State);
        serializer.Serialize(key, iState);
        m_State = static_cast<RecorderState>(iState);
    }

    DiveDedav::PortHandle<Matrix44fPort> hMatViewIn;
    DiveDedav::PortHandle<FloatPort> iSystemTime;
    DiveDedav::PortHandle<Matrix44fPort> hMatViewOut;
    float m_fPoseTime = Timing::InitialPoseTime;
    Matrix44f m_matViewOut;
    std::vector<ControlPoint> m_vPoses;
    RecorderState m_State = RecorderState::Idle;
    float m_fStart = 0.0f; // when the current segment (or the whole playback) started
    unsigned int m_uiTargetIndex = 1;
};
} // namespace GFX
} // namespace Ulvo
