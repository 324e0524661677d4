// The popup frame that closes on a click outside it.
#include "GFXGraph/src/wxTransientMiniFrame.h"

#include <wx/app.h>
#include <wx/debug.h>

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
    switch (m_pFrame->HitTest(event.GetPosition()))
    {
    case wxHT_WINDOW_OUTSIDE:
        // The grab hands the press on to its window once the popup has gone.
        m_pFrame->Dismiss();
        return;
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

wxEventType PressType(int button)
{
    switch (button)
    {
    case wxMOUSE_BTN_LEFT:
        return wxEVT_LEFT_DOWN;
    case wxMOUSE_BTN_RIGHT:
        return wxEVT_RIGHT_DOWN;
    default:
        return wxEVT_MIDDLE_DOWN;
    }
}
} // namespace

wxTransientMiniFrame::wxTransientMiniFrame(wxWindow* parent, const wxString& title)
    : wxMiniFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, TransientFrameStyle(parent), "frame"),
      m_pHandler(new Detail::TransientMiniFrameEventHandler(this))
{
    PushEventHandler(m_pHandler);
}

wxTransientMiniFrame::~wxTransientMiniFrame()
{
    m_pGrab.reset();
    UnlinkHandler();
    delete m_pHandler;
}

bool wxTransientMiniFrame::Show(bool show)
{
    if (!show)
        m_pGrab.reset();
    const bool changed = wxMiniFrame::Show(show);
    if (show && !m_pGrab)
        m_pGrab = std::make_unique<PopupGrab>(
            this,
            [this](const wxPoint& screen, int button) {
                // A press outside, as the frame's own mouse event at that point.
                wxMouseEvent press(PressType(button));
                press.SetEventObject(this);
                press.SetPosition(ScreenToClient(screen));
                GetEventHandler()->ProcessEvent(press);
                return !IsShown();
            },
            [this] {
                wxMouseCaptureLostEvent lost(GetId());
                lost.SetEventObject(this);
                GetEventHandler()->ProcessEvent(lost);
            });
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
}

bool wxTransientMiniFrame::Destroy()
{
    if (!wxTheApp->IsScheduledForDestruction(this))
    {
        // Waiting for its deletion, the frame takes no more input.
        Hide();
        wxTheApp->ScheduleForDestruction(this);
        return true;
    }
    wxFAIL_MSG("Shouldn't destroy the popup twice.");
    return false;
}

bool wxTransientMiniFrame::IsClosing() const
{
    return m_pHandler->IsUnlinked() || wxTheApp->IsScheduledForDestruction(const_cast<wxTransientMiniFrame*>(this));
}

void wxTransientMiniFrame::UnlinkHandler()
{
    // Dismissing unlinks it already; a second pop would take the frame's own handler.
    if (m_pHandler && !m_pHandler->IsUnlinked())
        RemoveEventHandler(m_pHandler);
}
} // namespace UlvoEditor
