// Test helper: moves the pointer along a path from a timer of its own and releases the left
// button at its end, so that a drag goes on while the toolkit runs a drag-and-drop loop that
// the test cannot step out of.
#pragma once

#include <wx/timer.h>
#include <wx/uiaction.h>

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

    // Starts walking the points; the button goes up after the last one.
    void Start(std::vector<wxPoint> points)
    {
        m_Points = std::move(points);
        m_Next = 0;
        m_bDone = false;
        m_Timer.StartOnce(m_iStep);
    }

    // Whether the button went up at the end of the path.
    bool IsDone() const { return m_bDone; }

private:
    // The next step is set going before this one acts: the simulator lets the toolkit handle
    // the event at once, and a drag that starts there runs its loop inside this call.
    void OnTimer(wxTimerEvent&)
    {
        wxUIActionSimulator simulator;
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
    size_t m_Next = 0;
    int m_iStep;
    bool m_bDone = false;
};
} // namespace UlvoTest
