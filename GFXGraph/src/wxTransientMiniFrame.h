// A floating mini frame that closes as soon as the user clicks outside it, handing that click
// on to the window under the pointer.
#pragma once

#include "EditorKit/src_win/NativeToolkit.h"

#include <wx/event.h>
#include <wx/minifram.h>

#include <memory>

namespace UlvoEditor
{
// While shown, the frame holds the pointer (PopupGrab), from its opening to its closing: a press
// that the grab finds outside it closes the popup and then goes on to the window of the program it
// was meant for; keys reach the popup wherever the pointer is. Losing the mouse capture while shown
// closes the popup too.
class wxTransientMiniFrame : public wxMiniFrame
{
public:
    // Floats on the parent when there is one.
    wxTransientMiniFrame(wxWindow* parent, const wxString& title);
    // Lets go of the pointer.
    ~wxTransientMiniFrame() override;
    wxTransientMiniFrame(const wxTransientMiniFrame&) = delete;
    wxTransientMiniFrame& operator=(const wxTransientMiniFrame&) = delete;

    // Showing takes the pointer; hiding lets go of it.
    bool Show(bool show = true) override;
    // Hides the frame and destroys it. A frame that is closing already (dismissed, or closed
    // through its close box) is destroyed no second time.
    void Dismiss();
    // Hides the frame, then defers its deletion to the toolkit's next idle time. A frame already
    // waiting for it is refused with an assertion and false.
    bool Destroy() override;
    // Whether the X server gave the shown frame the pointer (PopupGrab::HoldsPointer).
    bool HoldsPointer() const { return m_pGrab && m_pGrab->HoldsPointer(); }

protected:
    // Takes the frame out of the user's way without destroying it: hidden, the pointer let go. For
    // work that must run before the frame goes and may open a box meanwhile: a hidden frame takes
    // no loss of the mouse capture as a reason to close, so it is not deleted while the handler
    // that withdrew it still runs.
    void Withdraw() { Hide(); }

private:
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    std::unique_ptr<PopupGrab> m_pGrab;
};
} // namespace UlvoEditor
