// What the editor needs of the toolkit's native layer (GTK on X11).
#pragma once

#include "Platform/X11GL.h"

#include <wx/gdicmn.h>

#include <functional>
#include <vector>

class wxWindow;

namespace UlvoEditor
{
// Makes the toolkit use its X11 backend, whatever the session offers; call before the
// toolkit starts. The render windows are X11 windows, so the toolkit must be one too.
void ChooseX11Backend();

// The X window of a toolkit window, made native and realized on first request (0 when
// the window has none).
Ulvo::Platform::NativeWindow GetNativeWindowId(wxWindow* window);

// Holds the pointer for a popup frame from the moment it is shown, as the toolkit's own popups
// do: a press on one of the popup's windows reaches it as usual; a press anywhere else (on
// another window of the program, on another program, on the desktop) goes to onPress with its
// screen point and button instead. When onPress answers true (the popup has closed), a press
// on another window of the program is then handed to that window, so that one click both
// closes the popup and reaches what it was meant for. Keys that reach any window of the program
// go to the popup meanwhile, whatever the pointer is over. When another grab takes the pointer
// from it (a menu, another program's), onLost runs. Destroying it lets go of everything.
class PopupGrab
{
public:
    using PressHandler = std::function<bool(const wxPoint& screen, int button)>;
    PopupGrab(wxWindow* popup, PressHandler onPress, std::function<void()> onLost);
    ~PopupGrab();
    PopupGrab(const PopupGrab&) = delete;
    PopupGrab& operator=(const PopupGrab&) = delete;

    // Whether the X server granted the pointer: it refuses while another program holds it, and
    // until the popup is on the screen (a window manager maps a new frame a moment after it was
    // shown, and the grab is taken then). Without it presses on other programs pass the popup by;
    // those on the program's own windows still reach it.
    bool HoldsPointer() const { return m_bPointerHeld; }

private:
    struct Native;
    void TakePointer();

    wxWindow* m_pPopup;
    PressHandler m_OnPress;
    std::function<void()> m_OnLost;
    bool m_bPointerHeld = false;
    unsigned long m_ulPressHandler = 0;
    unsigned long m_ulMapHandler = 0;
    unsigned long m_ulBrokenHandler = 0;
};

// Sets the top-level window's transient-for hint again to its parent's window: a window manager
// that met the window before its parent was mapped did not take it as the parent's transient.
void RenewTransientFor(wxWindow* topLevel);

// Raises the top-level windows above their siblings on the X server, keeping the order they stand
// in among themselves and leaving the focus where it is.
void RaiseWithoutFocus(const std::vector<wxWindow*>& topLevels);

// While it lives, the toolkit's loop reads the events of the platform's own connection to the X
// server, which the toolkit does not read, as they come or as soon as a round trip of the platform
// left them queued, and calls onExposed with each native window the server exposed.
class ExposureWatch
{
public:
    explicit ExposureWatch(std::function<void(Ulvo::Platform::NativeWindow)> onExposed);
    ~ExposureWatch();
    ExposureWatch(const ExposureWatch&) = delete;
    ExposureWatch& operator=(const ExposureWatch&) = delete;

private:
    struct Source;
    Source* m_pSource = nullptr;
};

// The refresh rate in hertz of the monitor that shows the window, or of the first monitor while
// the window is shown on none; 0 when the display gives none (as a virtual screen such as Xvfb).
double GetDisplayRefreshRate(wxWindow* window);
} // namespace UlvoEditor
