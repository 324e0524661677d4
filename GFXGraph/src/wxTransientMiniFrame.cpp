// The popup frame that closes on a click outside it.
#include "GFXGraph/src/wxTransientMiniFrame.h"

#include <wx/app.h>
#include <wx/debug.h>

namespace UlvoEditor
{
namespace
{
long TransientFrameStyle(const wxWindow* parent)
{
    const long style = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW;
    return parent ? style | wxFRAME_FLOAT_ON_PARENT : style;
}
} // namespace

wxTransientMiniFrame::wxTransientMiniFrame(wxWindow* parent, const wxString& title)
    : wxMiniFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, TransientFrameStyle(parent), "frame")
{
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxTransientMiniFrame::OnMouseCaptureLost, this);
}

wxTransientMiniFrame::~wxTransientMiniFrame()
{
    m_pGrab.reset();
}

bool wxTransientMiniFrame::Show(bool show)
{
    if (!show)
        m_pGrab.reset();
    const bool changed = wxMiniFrame::Show(show);
    if (show && !m_pGrab)
        m_pGrab = std::make_unique<PopupGrab>(
            this,
            // The grab has found the press outside the popup: that is what closes it.
            [this](const wxPoint&, int) {
                Dismiss();
                return true;
            },
            [this] { Dismiss(); });
    return changed;
}

void wxTransientMiniFrame::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // A withdrawn or closing frame is hidden already.
    if (IsShown())
        Dismiss();
}

void wxTransientMiniFrame::Dismiss()
{
    if (wxTheApp->IsScheduledForDestruction(this))
        return;
    Destroy();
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

} // namespace UlvoEditor
