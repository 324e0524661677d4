// Test helper: moves the pointer along a path from a timer of its own and releases the left
// button at its end, so that a drag goes on while the toolkit runs a drag-and-drop loop that
// the test cannot step out of; told the window such a drag starts from, it sees that loop end.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <chrono>
#include <functional>
#include <vector>

namespace UlvoTest
{
class PointerPath
{
public:
    static constexpr int ResendMilliseconds = 250;
    static constexpr int DeadlineSeconds = 20;
    static constexpr int ReleaseWaitSeconds = 5;

    // Each point is reached one step after the other, a step every stepMilliseconds.
    explicit PointerPath(int stepMilliseconds = 50) : m_iStep(stepMilliseconds)
    {
        m_Timer.Bind(wxEVT_TIMER, &PointerPath::OnTimer, this);
    }
    PointerPath(const PointerPath&) = delete;
    PointerPath& operator=(const PointerPath&) = delete;
    ~PointerPath()
    {
        m_Timer.Stop();
        Unwatch();
        ForgetDrag();
    }

    // Drag-and-drop loops that the window starts always end. Such a loop waits for the button
    // to go up and cannot be left from outside: should the release go astray (on a slow, loaded
    // machine it has), the loop would wait for ever. So after the path's release, a loop that
    // still grabs the pointer while the button is up gets the move, press and release at the
    // path's end again, every ResendMilliseconds until the drop is seen; one still running
    // DeadlineSeconds after the release is cancelled and fails the test.
    // While a drag runs, the release also waits (at most ReleaseWaitSeconds) until the drop
    // target under the pointer has seen the path's last point: a loaded toolkit sends the drag's
    // positions one answer at a time, and a release before the last one would drop at the point
    // before.
    void EndDragsFrom(wxWindow& source)
    {
        Unwatch();
        const guint motion = g_signal_lookup("drag-motion", GTK_TYPE_WIDGET);
        m_ulMotionHook = g_signal_add_emission_hook(motion, 0, &PointerPath::OnDragMotion, this, nullptr);
        // A drag starts from the window's client area where it has one, as the toolkit's drop
        // source does.
        m_pSource = source.m_wxwindow ? source.m_wxwindow : source.m_widget;
        m_Signals = {g_signal_connect(m_pSource, "drag-begin", G_CALLBACK(&PointerPath::OnDragBegin), this),
                     g_signal_connect(m_pSource, "drag-end", G_CALLBACK(&PointerPath::OnDragEnd), this),
                     g_signal_connect(m_pSource, "destroy", G_CALLBACK(&PointerPath::OnSourceDestroyed), this)};
    }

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
        m_iResent = 0;
        m_LastDragMotion = wxPoint(-1, -1);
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
    // the event at once, and a drag that starts there runs its loop inside this call. (Making a
    // simulator lets the toolkit handle what is pending too, so the path keeps one from the start.)
    void OnTimer(wxTimerEvent&)
    {
        if (m_bDone)
        {
            WatchDrag();
            return;
        }
        if (Waits())
        {
            m_Timer.StartOnce(m_iStep);
            const int offset = (++m_iWiggle % 2 == 0) ? 2 : -2;
            m_Simulator.MouseMove(m_Points[m_Next - 1] + wxPoint(offset, offset));
            return;
        }
        if (m_Next < m_Points.size())
        {
            m_Timer.StartOnce(m_iStep);
            m_Simulator.MouseMove(m_Points[m_Next++]);
            m_ReleaseDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(ReleaseWaitSeconds);
            return;
        }
        if (m_pContext && !m_Points.empty() && m_LastDragMotion != m_Points.back() &&
            std::chrono::steady_clock::now() < m_ReleaseDeadline)
        {
            m_Timer.StartOnce(m_iStep);
            return;
        }
        m_bDone = true;
        StartWatching();
        m_Simulator.MouseUp();
    }

    // The watch runs while a drag loop runs after the release, from the later of the two.
    void StartWatching()
    {
        if (!m_pContext || !m_bDone)
            return;
        m_bMissedBefore = false;
        m_bCancelled = false;
        m_Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(DeadlineSeconds);
        m_Timer.StartOnce(ResendMilliseconds);
    }

    void WatchDrag()
    {
        if (!m_pContext)
            return;
        m_Timer.StartOnce(ResendMilliseconds);
        if (std::chrono::steady_clock::now() >= m_Deadline)
        {
            if (!m_bCancelled)
                ADD_FAILURE() << "the drag-and-drop loop saw no drop within " << DeadlineSeconds
                              << " s of the button's release (press and release sent again " << m_iResent
                              << " times); the test cancels it";
            m_bCancelled = true;
            gtk_drag_cancel(m_pContext);
            return;
        }
        // Seen at two watches in a row, so that a release the toolkit has yet to read does not
        // count as missed.
        const bool missed = MissedTheRelease();
        const bool resend = missed && m_bMissedBefore;
        m_bMissedBefore = missed && !resend;
        if (!resend)
            return;
        ++m_iResent;
        if (!m_Points.empty())
            m_Simulator.MouseMove(m_Points.back());
        m_Simulator.MouseDown();
        m_Simulator.MouseUp();
    }

    // The loop grabs the pointer until it sees the release: with the button up on the server,
    // that release went astray.
    bool MissedTheRelease() const
    {
        GdkDevice* pointer = gdk_drag_context_get_device(m_pContext);
        GdkModifierType state = GdkModifierType(0);
        gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &state);
        return gdk_display_device_is_grabbed(gdk_device_get_display(pointer), pointer) && !(state & GDK_BUTTON1_MASK);
    }

    // Every drop target's "drag-motion": where on the screen it saw the pointer last.
    static gboolean OnDragMotion(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        if (count < 4)
            return TRUE;
        GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
        int x = g_value_get_int(&values[2]);
        int y = g_value_get_int(&values[3]);
        // The position is the widget's own; a widget without a window of its own lies in its parent's.
        if (!gtk_widget_get_has_window(widget))
        {
            GtkAllocation allocation;
            gtk_widget_get_allocation(widget, &allocation);
            x += allocation.x;
            y += allocation.y;
        }
        if (GdkWindow* window = gtk_widget_get_window(widget))
        {
            gdk_window_get_root_coords(window, x, y, &x, &y);
            static_cast<PointerPath*>(data)->m_LastDragMotion = wxPoint(x, y);
        }
        return TRUE;
    }

    static void OnDragBegin(GtkWidget*, GdkDragContext* context, PointerPath* self)
    {
        self->ForgetDrag();
        self->m_pContext = GDK_DRAG_CONTEXT(g_object_ref(context));
        self->StartWatching();
    }
    static void OnDragEnd(GtkWidget*, GdkDragContext* context, PointerPath* self)
    {
        if (context == self->m_pContext)
            self->ForgetDrag();
    }
    static void OnSourceDestroyed(GtkWidget*, PointerPath* self)
    {
        self->m_pSource = nullptr;
        self->m_Signals.clear();
    }

    void ForgetDrag()
    {
        if (m_pContext)
            g_object_unref(m_pContext);
        m_pContext = nullptr;
    }
    void Unwatch()
    {
        if (m_ulMotionHook != 0)
            g_signal_remove_emission_hook(g_signal_lookup("drag-motion", GTK_TYPE_WIDGET), m_ulMotionHook);
        m_ulMotionHook = 0;
        for (gulong signal : m_Signals)
            g_signal_handler_disconnect(m_pSource, signal);
        m_Signals.clear();
        m_pSource = nullptr;
    }

    wxUIActionSimulator m_Simulator;
    wxTimer m_Timer;
    std::vector<wxPoint> m_Points;
    std::function<bool()> m_Gate;
    size_t m_GateBefore = 0;
    size_t m_Next = 0;
    int m_iWiggle = 0;
    int m_iStep;
    bool m_bDone = false;
    std::chrono::steady_clock::time_point m_GateDeadline;
    std::chrono::steady_clock::time_point m_ReleaseDeadline;
    gulong m_ulMotionHook = 0;
    wxPoint m_LastDragMotion{-1, -1};

    GtkWidget* m_pSource = nullptr;
    std::vector<gulong> m_Signals;
    GdkDragContext* m_pContext = nullptr;
    std::chrono::steady_clock::time_point m_Deadline;
    bool m_bMissedBefore = false;
    bool m_bCancelled = false;
    int m_iResent = 0;
};
} // namespace UlvoTest
