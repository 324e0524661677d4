// A floating mini frame that closes as soon as the user clicks outside it, handing that click
// on to the window under the pointer.
#pragma once

#include <wx/event.h>
#include <wx/minifram.h>

namespace UlvoEditor
{
class wxTransientMiniFrame;

namespace Detail
{
// Pushed in front of the frame's own handler: a button press, release or left double-click
// outside the frame closes the popup; a press is then posted, in client coordinates, to the
// window under the pointer, followed by its release once the button is up, so that the target
// sees a whole click. Inside, the frame handles it.
// Losing the mouse capture closes the popup. A popup that is closing already ignores both.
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

// While the pointer is outside the client area the frame holds the mouse capture, so that the
// next click elsewhere reaches it; over the client area it lets go and behaves like any window.
class wxTransientMiniFrame : public wxMiniFrame
{
public:
    // Floats on the parent when there is one.
    wxTransientMiniFrame(wxWindow* parent, const wxString& title);
    // Unlinks and frees the pushed handler; lets go of the mouse.
    ~wxTransientMiniFrame() override;
    wxTransientMiniFrame(const wxTransientMiniFrame&) = delete;
    wxTransientMiniFrame& operator=(const wxTransientMiniFrame&) = delete;

    // Showing captures the mouse; hiding releases it.
    bool Show(bool show = true) override;
    // Hides the frame, unlinks the pushed handler, lets go of the mouse and destroys the frame.
    // A frame that is closing already is destroyed no second time: whoever closes it first
    // wins, and every later dismissal only finishes what is left.
    void Dismiss();
    // Deferred deletion at the toolkit's next idle time. A frame already waiting for it is
    // refused with an assertion and false.
    bool Destroy() override;
    // Dismissed or withdrawn, or waiting for its deletion (closed through its close box): the
    // popup takes no more choices and closes no more.
    bool IsClosing() const;

protected:
    // Takes the frame out of the user's way without destroying it: hidden, the pushed handler
    // unlinked, the mouse let go. For work that must run before the frame goes and may open a
    // box meanwhile: a box finds no mouse to take from the frame, and the frame is not deleted
    // while the handler that withdrew it still runs.
    void Withdraw();

private:
    void OnIdle(wxIdleEvent& event);
    // Takes the pushed handler off the frame's handler stack when it is still on it.
    void UnlinkHandler();

    Detail::TransientMiniFrameEventHandler* m_pHandler;
};
} // namespace UlvoEditor
