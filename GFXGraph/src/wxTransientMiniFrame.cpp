// The popup frame that closes on a click outside it.
#include "GFXGraph/src/wxTransientMiniFrame.h"

#include "EditorKit/src_win/NativeToolkit.h"

#include <wx/app.h>
#include <wx/debug.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace UlvoEditor
{
namespace Detail
{
TransientMiniFrameEventHandler::TransientMiniFrameEventHandler(wxTransientMiniFrame* frame) : m_pFrame(frame)
{
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_LEFT_DCLICK})
        Bind(type, &TransientMiniFrameEventHandler::OnSomeMouseEvent, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &TransientMiniFrameEventHandler::OnMouseCaptureLost, this);
}

void TransientMiniFrameEventHandler::OnSomeMouseEvent(wxMouseEvent& event)
{
    // A click that another popup passed on may still be queued for this one when it closes:
    // closing again would destroy it twice.
    if (m_pFrame->IsClosing())
        return;
    switch (m_pFrame->HitTest(event.GetPosition()))
    {
    case wxHT_WINDOW_OUTSIDE:
    {
        // The frame is hidden first, so the window found under the point is the one the user
        // clicked; the copy is queued and so reaches it after the popup has gone. A release or
        // double-click outside ends a click that began elsewhere and reaches no one.
        const wxEventType type = event.GetEventType();
        const bool press = type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN;
        const wxPoint screen = m_pFrame->ClientToScreen(event.GetPosition());
        m_pFrame->Dismiss();
        wxWindow* target = press ? wxFindWindowAtPoint(screen) : nullptr;
        if (!target)
            return;
        wxMouseEvent down(event);
        down.SetEventObject(target);
        down.SetPosition(target->ScreenToClient(screen));
        wxPostEvent(target->GetEventHandler(), down);
        // The press makes a whole click there: a release that came before the target could take
        // the mouse went to the popup, and a target that captures the mouse on a press (a tool
        // bar) would keep the capture for good. Once the target has had the press, a button no
        // longer held gets its release; one still held releases to the target itself.
        const int button = event.GetButton();
        const wxPoint client = down.GetPosition();
        target->CallAfter([target, type, button, client] {
            if (wxGetMouseState().ButtonIsDown(static_cast<wxMouseButton>(button)))
                return;
            wxMouseEvent up(type == wxEVT_LEFT_DOWN ? wxEVT_LEFT_UP : wxEVT_RIGHT_UP);
            up.SetEventObject(target);
            up.SetPosition(client);
            target->GetEventHandler()->SafelyProcessEvent(up);
        });
        return;
    }
    case wxHT_WINDOW_INSIDE:
    case wxHT_WINDOW_CORNER:
        break;
    default:
        wxFAIL_MSG("unexpected HitTest() return value");
        break;
    }
    event.Skip();
}

void TransientMiniFrameEventHandler::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    if (!m_pFrame->IsClosing())
        m_pFrame->Dismiss();
}
} // namespace Detail

namespace
{
long TransientFrameStyle(const wxWindow* parent)
{
    const long style = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW;
    return parent ? style | wxFRAME_FLOAT_ON_PARENT : style;
}
} // namespace

wxTransientMiniFrame::wxTransientMiniFrame(wxWindow* parent, const wxString& title)
    : wxMiniFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, TransientFrameStyle(parent), "frame"),
      m_pHandler(new Detail::TransientMiniFrameEventHandler(this))
{
    PushEventHandler(m_pHandler);
    Bind(wxEVT_IDLE, &wxTransientMiniFrame::OnIdle, this);
}

wxTransientMiniFrame::~wxTransientMiniFrame()
{
    if (HasCapture())
        ReleaseMouse();
    UnlinkHandler();
    delete m_pHandler;
}

bool wxTransientMiniFrame::Show(bool show)
{
    if (!show && HasCapture())
        ReleaseMouse();
    const bool changed = wxMiniFrame::Show(show);
    // A second capture of one window would stay on the toolkit's capture stack.
    if (show && !HasCapture())
        CaptureMouse();
    return changed;
}

void wxTransientMiniFrame::Dismiss()
{
    if (wxTheApp->IsScheduledForDestruction(this))
        return;
    Withdraw();
    Destroy();
}

void wxTransientMiniFrame::Withdraw()
{
    Hide();
    UnlinkHandler();
    if (HasCapture())
        ReleaseMouse();
}

bool wxTransientMiniFrame::Destroy()
{
    if (!wxTheApp->IsScheduledForDestruction(this))
    {
        wxTheApp->ScheduleForDestruction(this);
        return true;
    }
    wxFAIL_MSG("Shouldn't destroy the popup twice.");
    return false;
}

bool wxTransientMiniFrame::IsClosing() const
{
    // The close box destroys the frame without dismissing it.
    return m_pHandler->IsUnlinked() || wxTheApp->IsScheduledForDestruction(const_cast<wxTransientMiniFrame*>(this));
}

void wxTransientMiniFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!IsShown())
        return;
    const wxPoint client = ScreenToClient(wxGetMousePosition());
    if (wxRect(GetClientSize()).Contains(client))
    {
        if (HasCapture())
            ReleaseMouse();
    }
    else if (HasCapture())
    {
        // Counted as held while the X server gives the pointer to nobody, a click outside would
        // pass the popup by: the grab is asked for again until the server grants it.
        if (!HoldsPointerGrab())
        {
            ReleaseMouse();
            CaptureMouse();
        }
    }
    // Not while another window holds the mouse: one that took it from this frame gives it back
    // when it lets go, and taking it again meanwhile is refused by the toolkit.
    else if (!GetCapture())
        CaptureMouse();
}

void wxTransientMiniFrame::UnlinkHandler()
{
    // Dismissing unlinks it already; a second pop would take the frame's own handler.
    if (m_pHandler && !m_pHandler->IsUnlinked())
        RemoveEventHandler(m_pHandler);
}
} // namespace UlvoEditor
