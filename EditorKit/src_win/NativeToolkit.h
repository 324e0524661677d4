// What the editor needs of the toolkit's native layer (GTK on X11).
#pragma once

#include "Platform/X11GL.h"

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

// Whether this program holds a grab of the pointer. The toolkit counts a mouse capture as held
// even when the X server refused its grab: while another program held the pointer, or for a
// window that the window manager had not mapped yet (it maps a new frame a moment after the
// frame was shown).
bool HoldsPointerGrab();

// Sets the top-level window's transient-for hint again to its parent's window: a window manager
// that met the window before its parent was mapped did not take it as the parent's transient.
void RenewTransientFor(wxWindow* topLevel);

// Raises the top-level windows above their siblings on the X server, keeping the order they stand
// in among themselves and leaving the focus where it is.
void RaiseWithoutFocus(const std::vector<wxWindow*>& topLevels);

// The refresh rate in hertz of the monitor that shows the window, or of the first monitor while
// the window is shown on none; 0 when the display gives none (as a virtual screen such as Xvfb).
double GetDisplayRefreshRate(wxWindow* window);
} // namespace UlvoEditor
