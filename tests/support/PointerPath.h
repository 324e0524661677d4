// Test helper: moves the pointer along a path from a timer of its own and releases the left
// button at its end, so that a drag goes on while the toolkit runs a drag-and-drop loop that
// the test cannot step out of.
#pragma once

#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <vector>

namespace UlvoTest
{
class PointerPath
{
public:
    // Each point is reached one step after the other, a step every stepMilliseconds.
    explicit PointerPath(int stepMilliseconds = 50) : m_iStep(stepMilliseconds)
    {
        m_Timer.Bind(wxEVT_TIMER, &PointerPath::OnTimer, this);
    }
    PointerPath(const PointerPath&) = delete;
    PointerPath& operator=(const PointerPath&) = delete;

    // Starts walking the points; the button goes up after the last one. With a gate, the
    // point of index gateBefore (and the release) waits until the gate opens, for at most
    // ten seconds; meanwhile the pointer keeps moving a little about the point before, so
    // that a loaded toolkit, which merges motions, still sees the drag it waits for.
    void Start(std::vector<wxPoint> points, std::function<bool()> gate = nullptr, size_t gateBefore = 0)
    {
        m_Points = std::move(points);
        m_Gate = std::move(gate);
        m_GateBefore = gateBefore;
        m_Next = 0;
        m_iWiggle = 0;
        m_bDone = false;
        m_GateDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        m_Timer.StartOnce(m_iStep);
    }

    // Whether the button went up at the end of the path.
    bool IsDone() const { return m_bDone; }

private:
    bool Waits() const
    {
        return m_Gate && m_Next >= m_GateBefore && m_Next > 0 && !m_Gate() &&
               std::chrono::steady_clock::now() < m_GateDeadline;
    }

    // The next step is set going before this one acts: the simulator lets the toolkit handle
    // the event at once, and a drag that starts there runs its loop inside this call.
    void OnTimer(wxTimerEvent&)
    {
        wxUIActionSimulator simulator;
        if (Waits())
        {
            m_Timer.StartOnce(m_iStep);
            const int offset = (++m_iWiggle % 2 == 0) ? 2 : -2;
            simulator.MouseMove(m_Points[m_Next - 1] + wxPoint(offset, offset));
            return;
        }
        if (m_Next < m_Points.size())
        {
            m_Timer.StartOnce(m_iStep);
            simulator.MouseMove(m_Points[m_Next++]);
            return;
        }
        m_bDone = true;
        simulator.MouseUp();
    }

    wxTimer m_Timer;
    std::vector<wxPoint> m_Points;
    std::function<bool()> m_Gate;
    size_t m_GateBefore = 0;
    size_t m_Next = 0;
    int m_iWiggle = 0;
    int m_iStep;
    bool m_bDone = false;
    std::chrono::steady_clock::time_point m_GateDeadline;
};
} // namespace UlvoTest
