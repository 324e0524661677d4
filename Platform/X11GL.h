// Native windows (X11) and OpenGL contexts (GLX): the only door to the window system.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Ulvo
{
namespace Platform
{
using NativeWindow = unsigned long; // an X window id; 0 is none
using GLContextHandle = void*; // a GLX context; null is none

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
    int colorBits = 0; // GLX_BUFFER_SIZE
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
    unsigned long visualId = 0;
};

// Opens the display named by the system on first use; false when there is none.
bool HasDisplay();

// The configurations with an X visual, in the order the server lists them.
const std::vector<FrameBufferConfig>& GetFrameBufferConfigs();

// The configuration a render window is made with until a context chooses its own: the first
// double-buffered RGBA one that draws to windows; -1 when there is none.
int GetDefaultWindowConfig();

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
// Makes the window a child of newParent, its top-left corner at (x, y) in it; a mapped window
// stays mapped. Adopting a window that another program or toolkit made works alike, since the
// server keeps the windows. False, changing nothing, when either window does not exist or the
// new parent is the window itself or lies inside it.
bool ReparentNativeWindow(NativeWindow window, NativeWindow newParent, int x, int y);
// The window's parent (the root window for a top-level one); 0 when the window does not exist.
NativeWindow GetParentWindow(NativeWindow window);
// The root window's children in the X server's stacking order, the lowest first.
std::vector<NativeWindow> GetTopLevelStackingOrder();
// The window's size in pixels; false, leaving width and height as they were, when it does not
// exist.
bool GetNativeWindowSize(NativeWindow window, int& width, int& height);
// The file descriptor of the connection to the X server, readable when events came; -1 when there
// is no display.
int GetDisplayFileDescriptor();
// Whether events are queued on the connection that nothing took yet: a round trip to the server
// reads the events that came meanwhile, and the descriptor is then no longer readable for them.
// Reads nothing from the server.
bool HasQueuedEvents();
// Reads every event that came for the windows made here and returns, each once and in the order
// of their first exposure, those the server exposed: what they showed is lost in part or whole and
// is to be painted again. Events already queued are included.
std::vector<NativeWindow> TakeExposedWindows();
// Fills the window with the background colour and writes one line of text with the
// server's default font, its top-left corner at (x, y). Colours are 0xRRGGBB.
void DrawWindowText(NativeWindow window, int x, int y, const std::string& text, unsigned long foreground,
                    unsigned long background);
// Flushes the connection and waits until the server has handled every request.
void SyncDisplay();
// The colour (0xRRGGBB) the server shows at (x, y) of the window, counted from its top-left
// corner; false when the window is not viewable or the point lies outside it.
bool ReadWindowPixel(NativeWindow window, int x, int y, unsigned long& rgb);
// The colours (0xRRGGBB) the server shows in the whole window, rows from the top, and its size;
// false, changing nothing, when the window is not viewable.
bool ReadWindowImage(NativeWindow window, int& width, int& height, std::vector<unsigned long>& rgb);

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
// Shows the back buffer of the window's current drawing.
void SwapBuffers(NativeWindow window);
// The swap interval of the current drawable (0: no vertical synchronisation) through
// GLX_EXT_swap_control, else GLX_MESA_swap_control. Makes no call without a current drawable,
// without either extension or without its entry point; false then.
bool SetSwapIntervalOfCurrentDrawable(int interval);

// What the swap-interval call goes through: the extension test and the entry-point lookup.
// Tests replace them to take either extension's path and record the call; an empty function
// stands for the real one. Returns the previous seam. One seam for the whole process, not
// synchronised: set it on the thread that makes the call.
struct SwapControlSeam
{
    std::function<bool(const std::string& extension)> hasExtension;
    std::function<void*(const char* name)> getProcAddress;
};
SwapControlSeam SetSwapControlSeam(SwapControlSeam seam);
// The current drawable (0 when none).
NativeWindow GetCurrentDrawable();

void* GetGLProcAddress(const char* name);
bool HasGLXExtension(const std::string& name);

// The pointer's position on the screen, in pixels from its top-left corner; false when
// there is no display.
bool GetCursorScreenPosition(int& x, int& y);
// Screen coordinates into the window's own (from its top-left corner); false, leaving x and
// y as they were, when the window does not exist.
bool ScreenToWindow(NativeWindow window, int& x, int& y);
// Moves the pointer to the screen position (for tests that drive the mouse); false when
// there is no display.
bool WarpPointer(int x, int y);

// Text of the last X protocol error seen since the previous call ("" when none).
std::string TakeLastXError();
} // namespace Platform
} // namespace Ulvo
