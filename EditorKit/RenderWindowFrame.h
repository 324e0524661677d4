// The editor's top-level frame around one native render window.
#pragma once

#include "Engine/RenderWindowDesc.h"
#include "Engine/RenderWindowObserver.h"

#include <wx/frame.h>
#include <wx/gdicmn.h>

#include <vector>

namespace Ulvo
{
class RenderWindowWx;
} // namespace Ulvo

namespace UlvoEditor
{
// It floats on the editor's main frame when there is one: above it, not above other programs.
// Showing or hiding the render window shows or hides the frame; the render window's
// Destroy closes the frame, and the frame's close button destroys the render window
// through its Destroy, so the device configuration always hears that it is gone.
class RenderWindowFrame : public wxFrame, public Ulvo::GFX::RenderWindowObserver
{
public:
    explicit RenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& desc);
    ~RenderWindowFrame() override;

    // Null when the window could not be made or is gone.
    Ulvo::RenderWindowWx* GetRenderWindow() const { return m_pRenderWindow; }

    void OnRenderWindowClosed(Ulvo::GFX::RenderWindow* window) override;

private:
    void OnClose(wxCloseEvent& event);
    void OnRenderWindowShown(wxShowEvent& event);

    Ulvo::RenderWindowWx* m_pRenderWindow = nullptr;
};

// The render-window manager's creator: a frame around a native render window, moved to a free
// position (MoveToFreePosition) and shown;
// returns that window, or null when the frame made none.
Ulvo::GFX::RenderWindow* CreateRenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& description);

// Where a new window of the wanted rectangle goes: the wanted spot when it lies on the screen and
// covers none of the other rectangles (tool bars, other render windows and what is preferably
// left clear); else the free spot nearest to it, beside, above or below what is in the way, so
// that windows tile; else the same among tool bars and windows alone; when the screen has no free
// spot even so, the wanted spot moved onto the screen and below the tool bars, shifted off the
// corners of windows that start there (a cascade).
wxPoint FreeWindowPosition(const wxRect& wanted, const std::vector<wxRect>& toolBars,
                           const std::vector<wxRect>& windows, const wxRect& screen,
                           const std::vector<wxRect>& preferablyClear = {});

// Called when the main frame the render windows float on (their parent) becomes active. Without a
// window manager a click into it raises it over them; a window manager that met a window before its
// parent was mapped (the start-up file's windows) does not keep it above the parent. This renews
// each shown render window's transient-for hint and raises the windows back above the frame, in
// the order they stand among themselves, the focus staying where it is.
void KeepRenderWindowsAbove(wxWindow& parent);

// Where a pane of the size opens beside the pointer: right of it (left of it where the right has
// no room), on the pointer's screen, no taller or wider than that screen (the size returned), clear
// of the shown render windows where the screen has room for that, else over them (cascaded off
// their corners).
wxRect PlaceBesidePointer(const wxSize& size, const wxPoint& pointer);

// Shows the render window and brings its frame back into sight: restored when it was iconified,
// raised above the other windows and given the focus (a window the user asked for).
void ShowAndRaise(Ulvo::GFX::RenderWindow& window);

// Moves the frame, sized but not yet shown, to its free position among the shown render windows
// and the tool bars and trees of the other top-level windows (the main frame's tool bars, its
// "Configuration" tree and the left part of its "Info" pane, where the rows' text begins, each
// taking the part of a tool bar here), clear of their graph canvases where there is room, on the
// main frame's screen.
void MoveToFreePosition(RenderWindowFrame& frame);
} // namespace UlvoEditor
