// What the editor needs of the toolkit's native layer (GTK on X11).
#pragma once

#include "Platform/X11GL.h"

class wxWindow;

namespace UlvoEditor
{
// Makes the toolkit use its X11 backend, whatever the session offers; call before the
// toolkit starts. The render windows are X11 windows, so the toolkit must be one too.
void ChooseX11Backend();

// The X window of a toolkit window, made native and realized on first request (0 when
// the window has none).
Ulvo::Platform::NativeWindow GetNativeWindowId(wxWindow* window);
} // namespace UlvoEditor
