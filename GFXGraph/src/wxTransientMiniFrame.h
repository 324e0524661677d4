// A floating mini frame that closes as soon as the user clicks outside it, handing that click
// on to the window under the pointer.
#pragma once

#include "EditorKit/src_win/NativeToolkit.h"

#include <wx/event.h>
#include <wx/minifram.h>

#include <memory>

namespace UlvoEditor
{
class wxTransientMiniFrame;

namespace Detail
{
// Pushed in front of the frame's own handler: a button press outside the frame closes the
// popup (the frame's pointer grab brings it there, at its point); inside, the frame handles it.
// Losing the mouse capture closes the popup.
class TransientMiniFrameEventHandler : public wxEvtHandler
{
public:
    explicit TransientMiniFrameEventHandler(wxTransientMiniFrame* frame);

    void OnSomeMouseEvent(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

private:
    wxTransientMiniFrame* m_pFrame;
};
} // namespace Detail

// While shown, the frame holds the pointer (PopupGrab), from its opening to its closing: a press
// anywhere outside it reaches the pushed handler, which closes the popup, and then goes on to the
// window of the program it was meant for; keys reach the popup wherever the pointer is.
class wxTransientMiniFrame : public wxMiniFrame
{
public:
    // Floats on the parent when there is one.
    wxTransientMiniFrame(wxWindow* parent, const wxString& title);
    // Unlinks and frees the pushed handler; lets go of the pointer.
    ~wxTransientMiniFrame() override;
    wxTransientMiniFrame(const wxTransientMiniFrame&) = delete;
    wxTransientMiniFrame& operator=(const wxTransientMiniFrame&) = delete;

    // Showing takes the pointer; hiding lets go of it.
    bool Show(bool show = true) override;
    // Hides the frame, unlinks the pushed handler and destroys the frame. A frame that is closing
    // already (dismissed, or closed through its close box) is destroyed no second time.
    void Dismiss();
    // Hides the frame, then defers its deletion to the toolkit's next idle time. A frame already
    // waiting for it is refused with an assertion and false.
    bool Destroy() override;
    // Dismissed or withdrawn, or waiting for its deletion.
    bool IsClosing() const;
    // Whether the X server gave the shown frame the pointer (PopupGrab::HoldsPointer).
    bool HoldsPointer() const { return m_pGrab && m_pGrab->HoldsPointer(); }

protected:
    // Takes the frame out of the user's way without destroying it: hidden, the pushed handler
    // unlinked, the pointer let go. For work that must run before the frame goes and may open a
    // box meanwhile: the frame is not deleted while the handler that withdrew it still runs.
    void Withdraw();

private:
    // Takes the pushed handler off the frame's handler stack when it is still on it.
    void UnlinkHandler();

    Detail::TransientMiniFrameEventHandler* m_pHandler;
    std::unique_ptr<PopupGrab> m_pGrab;
};
} // namespace UlvoEditor
