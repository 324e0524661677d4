// Native windows (X11) and OpenGL contexts (GLX): the only door to the window system.
#pragma once

#include <string>
#include <vector>

namespace Ulvo
{
namespace Platform
{
using NativeWindow = unsigned long; // an X window id; 0 is none
using GLContextHandle = void*;      // a GLX context; null is none

// One frame-buffer configuration that can draw to a window, as the context's
// pixel-format scoring needs it. Index is the position in GetFrameBufferConfigs().
struct FrameBufferConfig
{
    int index = 0;
    bool rgba = false;
    bool doubleBuffer = false;
    bool stereo = false;
    bool drawToWindow = false;
    bool drawToPixmap = false;
    bool slowCaveat = false; // GLX_SLOW_CONFIG: a software fallback
    int colorBits = 0;       // GLX_BUFFER_SIZE
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    unsigned long visualId = 0;
};

// Opens the display named by the system on first use; false when there is none.
bool HasDisplay();

// The configurations with an X visual, in the order the server lists them.
const std::vector<FrameBufferConfig>& GetFrameBufferConfigs();

// A never-mapped top-level window with the configuration's visual (0 on failure).
NativeWindow CreateHiddenWindow(int configIndex, int width, int height);
// A mapped child of parent with the configuration's visual (0 on failure).
NativeWindow CreateChildWindow(NativeWindow parent, int configIndex, int x, int y, int width, int height);
void MoveResizeWindow(NativeWindow window, int x, int y, int width, int height);
// Maps (show) or unmaps (hide) the window.
void ShowNativeWindow(NativeWindow window, bool show);
void DestroyNativeWindow(NativeWindow window);
// True while the server knows the window.
bool IsNativeWindow(NativeWindow window);
// A window in place of the given one, with the configuration's visual: same parent,
// position, size and mapped state; the old window is destroyed. 0 on failure, when the
// old window stays.
NativeWindow RecreateWindowWithConfig(NativeWindow window, int configIndex);
// Fills the window with the background colour and writes one line of text with the
// server's default font, its top-left corner at (x, y). Colours are 0xRRGGBB.
void DrawWindowText(NativeWindow window, int x, int y, const std::string& text, unsigned long foreground,
                    unsigned long background);
// Flushes the connection and waits until the server has handled every request.
void SyncDisplay();

// A context through glXCreateNewContext, sharing objects with share (may be null).
GLContextHandle CreateLegacyContext(int configIndex, GLContextHandle share);
// True when glXCreateContextAttribsARB exists.
bool HasContextAttributesEntryPoint();
// A context through glXCreateContextAttribsARB; attributes end with 0.
GLContextHandle CreateContextWithAttributes(int configIndex, GLContextHandle share, const std::vector<int>& attributes);
void DestroyContext(GLContextHandle context);

// Makes the context current on the window; window 0 with a null context releases.
bool MakeCurrent(NativeWindow window, GLContextHandle context);
GLContextHandle GetCurrentContext();
void SwapBuffers(NativeWindow window);
// Vertical synchronisation through GLX_EXT_swap_control or GLX_MESA_swap_control.
bool SetSwapInterval(NativeWindow window, int interval);

void* GetGLProcAddress(const char* name);
bool HasGLXExtension(const std::string& name);

// Text of the last X protocol error seen since the previous call ("" when none).
std::string TakeLastXError();
} // namespace Platform
} // namespace Ulvo
