// X11 windows and GLX contexts.
#include "Platform/X11GL.h"

#include "Platform/EGL.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// Opens one X connection for the process on first need, lists its GLX configurations once, and
// serves window, context, event and pixel requests through it. Configurations are named by their
// position in that list, which ValidConfig checks before a window or context is made. GetDisplay
// is the gate: it gives null both when no display can be opened and when the process draws through
// EGL, and callers then return an empty result. Protocol errors arrive asynchronously, so
// RecordXError keeps the latest text in g_LastXError, XSync brings pending errors in before a
// function returns, and TakeLastXError hands the text out and empties it.
std::string g_LastXError;

// Xlib calls this while it reads from the connection, so it must send no request of its own. A
// later error overwrites an earlier one that nobody took. Xlib ignores the returned value.
int RecordXError(Display* display, XErrorEvent* event)
{
    // Zero-filled and passed one byte short, so the text stays terminated even when it is cut.
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, sizeof(text) - 1);
    g_LastXError = text;
    return 0;
}

// The two vectors run in parallel: infos[i] describes configs[i], and that i is the configuration
// index callers pass around.
struct Connection
{
    Display* display = nullptr;
    std::vector<GLXFBConfig> configs;
    std::vector<Ulvo::Platform::FrameBufferConfig> infos;

    Connection()
    {
        // Must come before the other Xlib calls of the process, or the display gets no locking for
        // use from several threads.
        XInitThreads();
        display = XOpenDisplay(nullptr);
        if (!display)
            return;
        // The handler is process-wide, not per display. Xlib's default one ends the program on a
        // protocol error, while this one lets functions such as IsNativeWindow probe for windows
        // that may be gone.
        XSetErrorHandler(&RecordXError);
        int count = 0;
        GLXFBConfig* all = glXGetFBConfigs(display, DefaultScreen(display), &count);
        for (int i = 0; i < count; ++i)
        {
            XVisualInfo* visual = glXGetVisualFromFBConfig(display, all[i]);
            // A configuration without an X visual cannot make a window here, so it is left out of
            // both lists.
            if (!visual)
                continue;
            Ulvo::Platform::FrameBufferConfig info;
            // Taken before the push below, so it equals the position the entry is about to get. If
            // the server lists three configurations and the second has no visual, the third gets
            // index 1, not 2.
            info.index = static_cast<int>(configs.size());
            info.visualId = visual->visualid;
            XFree(visual);
            auto get = [&](int attribute) {
                // Stays 0 when the query fails, so an attribute the server does not know reads as
                // absent.
                int value = 0;
                glXGetFBConfigAttrib(display, all[i], attribute, &value);
                return value;
            };
            info.rgba = (get(GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
            info.doubleBuffer = get(GLX_DOUBLEBUFFER) != 0;
            info.stereo = get(GLX_STEREO) != 0;
            info.drawToWindow = (get(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0;
            info.drawToPixmap = (get(GLX_DRAWABLE_TYPE) & GLX_PIXMAP_BIT) != 0;
            info.slowCaveat = get(GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
            info.colorBits = get(GLX_BUFFER_SIZE);
            info.redBits = get(GLX_RED_SIZE);
            info.greenBits = get(GLX_GREEN_SIZE);
            info.blueBits = get(GLX_BLUE_SIZE);
            info.alphaBits = get(GLX_ALPHA_SIZE);
            info.depthBits = get(GLX_DEPTH_SIZE);
            info.stencilBits = get(GLX_STENCIL_SIZE);
            configs.push_back(all[i]);
            infos.push_back(info);
        }
        if (all)
            XFree(all);
    }
    // The connection stays open until the process ends: contexts and windows of other
    // libraries may still refer to it while static objects are destroyed.
};

Connection& GetConnection()
{
    // Built once, on the first call, and never deleted. When the display could not be opened, the
    // object stays with a null display and empty lists, and no later call tries again.
    static Connection* connection = new Connection();
    return *connection;
}

// None once the process makes its contexts through EGL: it then does without X.
Display* GetDisplay()
{
    // Asked before GetConnection, so that a process using EGL does not even open the X connection.
    if (Ulvo::Platform::GetEGLContextChoice())
        return nullptr;
    return GetConnection().display;
}

bool ValidConfig(int index)
{
    // The -1 that GetDefaultWindowConfig gives for "none" fails here, so it can be passed on to
    // the creating functions without a test. GetDisplay stands first, so the list is not touched
    // without a display.
    return GetDisplay() && index >= 0 && index < static_cast<int>(GetConnection().configs.size());
}

// Shared by the hidden, child and recreated windows. Parent 0 means the root window of the
// visual's screen.
Window CreateWindowWithConfig(Window parent, int configIndex, int x, int y, int width, int height, bool map)
{
    if (!ValidConfig(configIndex))
        return 0;
    Display* display = GetDisplay();
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, GetConnection().configs[configIndex]);
    if (!visual)
        return 0;
    if (parent == 0)
        parent = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes;
    std::memset(&attributes, 0, sizeof(attributes));
    // A window whose visual differs from its parent's cannot inherit the parent's colormap or
    // border; without a colormap made for this visual and an explicit border pixel, the server
    // answers BadMatch.
    attributes.colormap = XCreateColormap(display, RootWindow(display, visual->screen), visual->visual, AllocNone);
    attributes.border_pixel = 0;
    // With no background the server does not paint exposed areas before the program draws, which
    // avoids flicker; the contents stay undefined until then.
    attributes.background_pixmap = None;
    // TakeExposedWindows depends on ExposureMask: without it the server would send no Expose
    // events for these windows.
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    // X refuses a width or height of 0 with BadValue, so sizes below 1 become 1.
    Window window = XCreateWindow(display, parent, x, y, static_cast<unsigned>(width > 0 ? width : 1),
                                  static_cast<unsigned>(height > 0 ? height : 1), 0, visual->depth, InputOutput,
                                  visual->visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask,
                                  &attributes);
    XFree(visual);
    if (map && window)
        XMapWindow(display, window);
    // XCreateWindow only queues a request. Waiting here means that an error it caused has reached
    // RecordXError by the time the caller gets the id.
    XSync(display, False);
    return window;
}

typedef GLXContext (*CreateContextAttribsProc)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
} // namespace

namespace Ulvo
{
namespace Platform
{
bool HasDisplay()
{
    return GetDisplay() != nullptr;
}

const std::vector<FrameBufferConfig>& GetFrameBufferConfigs()
{
    // Gives callers a reference that stays valid when there is no display; the list of the
    // connection is never destroyed either.
    static const std::vector<FrameBufferConfig> none;
    return GetDisplay() ? GetConnection().infos : none;
}

int GetDefaultWindowConfig()
{
    for (const FrameBufferConfig& config : GetFrameBufferConfigs())
        if (config.rgba && config.drawToWindow && config.doubleBuffer)
            return config.index;
    return -1;
}

NativeWindow CreateHiddenWindow(int configIndex, int width, int height)
{
    return CreateWindowWithConfig(0, configIndex, 0, 0, width, height, false);
}

NativeWindow CreateChildWindow(NativeWindow parent, int configIndex, int x, int y, int width, int height)
{
    return CreateWindowWithConfig(parent, configIndex, x, y, width, height, true);
}

void MoveResizeWindow(NativeWindow window, int x, int y, int width, int height)
{
    if (!GetDisplay() || !window)
        return;
    // Sizes below 1 are raised to 1 as at creation, so a layout that collapses to nothing raises
    // no BadValue.
    XMoveResizeWindow(GetDisplay(), window, x, y, static_cast<unsigned>(width > 0 ? width : 1),
                      static_cast<unsigned>(height > 0 ? height : 1));
    XSync(GetDisplay(), False);
}

void ShowNativeWindow(NativeWindow window, bool show)
{
    if (!GetDisplay() || !window)
        return;
    if (show)
        XMapWindow(GetDisplay(), window);
    else
        XUnmapWindow(GetDisplay(), window);
    XSync(GetDisplay(), False);
}

void DestroyNativeWindow(NativeWindow window)
{
    if (!GetDisplay() || !window)
        return;
    XDestroyWindow(GetDisplay(), window);
    XSync(GetDisplay(), False);
}

bool IsNativeWindow(NativeWindow window)
{
    Display* display = GetDisplay();
    if (!display || !window)
        return false;
    XWindowAttributes attributes;
    // An unknown id makes the server send BadWindow, which RecordXError swallows, and the call
    // returns 0.
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    if (!known)
        TakeLastXError(); // the BadWindow this query caused is no failure of anybody else
    return known;
}

// The visual of an X window is fixed at creation, so a different configuration needs a new window.
// The id changes, and any child windows are destroyed with the old one; callers must replace the
// ids they hold.
NativeWindow RecreateWindowWithConfig(NativeWindow window, int configIndex)
{
    Display* display = GetDisplay();
    if (!display || !window || !ValidConfig(configIndex))
        return 0;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    // The children are not needed, but XQueryTree allocates the list and the caller must free it.
    if (children)
        XFree(children);
    // The position is relative to the parent, so it carries over as it is. A window that is mapped
    // under an unmapped ancestor reports IsUnviewable, not IsUnmapped, and so is mapped again. The
    // old window is destroyed only after this succeeds.
    const Window replacement =
        CreateWindowWithConfig(parent == root ? 0 : parent, configIndex, attributes.x, attributes.y, attributes.width,
                               attributes.height, attributes.map_state != IsUnmapped);
    if (!replacement)
        return 0;
    XDestroyWindow(display, window);
    XSync(display, False);
    return replacement;
}

NativeWindow GetParentWindow(NativeWindow window)
{
    Display* display = GetDisplay();
    if (!display || !window || !IsNativeWindow(window))
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status known = XQueryTree(display, window, &root, &parent, &children, &count);
    if (children)
        XFree(children);
    XSync(display, False);
    if (!known)
    {
        TakeLastXError(); // a window gone meanwhile is no failure of anybody else
        return 0;
    }
    // For the root window itself this is 0, since it has no parent.
    return parent;
}

std::vector<NativeWindow> GetTopLevelStackingOrder()
{
    Display* display = GetDisplay();
    if (!display)
        return {};
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<NativeWindow> order;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        order.assign(children, children + count);
    if (children)
        XFree(children);
    return order;
}

bool ReparentNativeWindow(NativeWindow window, NativeWindow newParent, int x, int y)
{
    Display* display = GetDisplay();
    if (!display || !window || !newParent || !IsNativeWindow(window) || !IsNativeWindow(newParent))
        return false;
    // The server refuses a parent inside the window (BadMatch); ask first rather than let it fail.
    for (NativeWindow ancestor = newParent; ancestor; ancestor = GetParentWindow(ancestor))
    {
        if (ancestor == window)
            return false;
        if (ancestor == DefaultRootWindow(display))
            break;
    }
    XReparentWindow(display, window, newParent, x, y);
    XSync(display, False);
    // XReparentWindow returns no useful status, so the parent is read back to learn whether the
    // server did it.
    if (GetParentWindow(window) != newParent)
    {
        TakeLastXError(); // the failure is reported by the result
        return false;
    }
    return true;
}

bool GetNativeWindowSize(NativeWindow window, int& width, int& height)
{
    Display* display = GetDisplay();
    if (!display || !window || !IsNativeWindow(window))
        return false;
    XWindowAttributes attributes;
    const bool known = XGetWindowAttributes(display, window, &attributes) != 0;
    XSync(display, False);
    if (!known)
    {
        TakeLastXError(); // a window gone meanwhile is no failure of anybody else
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
}

int GetDisplayFileDescriptor()
{
    return GetDisplay() ? ConnectionNumber(GetDisplay()) : -1;
}

bool HasQueuedEvents()
{
    // QueuedAlready counts only what Xlib has already read into its queue; it neither flushes
    // requests nor reads the socket. A caller that waits on the descriptor should ask this first,
    // because queued events no longer make it readable.
    return GetDisplay() && XEventsQueued(GetDisplay(), QueuedAlready) > 0;
}

std::vector<NativeWindow> TakeExposedWindows()
{
    Display* display = GetDisplay();
    std::vector<NativeWindow> exposed;
    if (!display)
        return exposed;
    // The windows select exposures and structure notes only; nothing else reads this connection's
    // events, so every one is taken here and the queue does not grow.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        // One exposure may come as several Expose events, one per rectangle. The search keeps a
        // window once, at its first place. Structure events are dropped.
        if (event.type == Expose &&
            std::find(exposed.begin(), exposed.end(), event.xexpose.window) == exposed.end())
            exposed.push_back(event.xexpose.window);
    }
    return exposed;
}

void SyncDisplay()
{
    if (GetDisplay())
        XSync(GetDisplay(), False);
}

namespace
{
// The colours (0xRRGGBB) of a rectangle the server shows in the window, rows from the top; false
// when the window is not viewable or the rectangle does not lie inside it.
bool ReadWindowRectangle(NativeWindow window, int x, int y, int width, int height, std::vector<unsigned long>& rgb)
{
    Display* display = GetDisplay();
    XWindowAttributes attributes;
    // XGetImage raises BadMatch for an unviewable window or a rectangle beyond its edges, so both
    // are ruled out beforehand. The vector is left untouched on each failure.
    if (!display || !window || !XGetWindowAttributes(display, window, &attributes) ||
        attributes.map_state != IsViewable || x < 0 || y < 0 || width < 1 || height < 1 ||
        x + width > attributes.width || y + height > attributes.height)
        return false;
    XSync(display, False);
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    // Each channel of the visual's masks scaled to 8 bits.
    const unsigned long masks[3] = {attributes.visual->red_mask, attributes.visual->green_mask,
                                    attributes.visual->blue_mask};
    rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const unsigned long pixel = XGetPixel(image, column, row);
            unsigned long colour = 0;
            for (unsigned long mask : masks)
            {
                unsigned long value = pixel & mask;
                unsigned long bits = mask;
                // Shifts mask and value down together until the mask's lowest bit is set, which
                // leaves the channel's largest value in bits. A zero mask skips the loop and
                // yields 0.
                while (bits && !(bits & 1))
                {
                    bits >>= 1;
                    value >>= 1;
                }
                const unsigned long maximum = bits ? bits : 1;
                // Adding half the maximum rounds to nearest. For a 5-bit channel the maximum is
                // 31: value 31 gives (7905 + 15) / 31 = 255, and value 16 gives (4080 + 15) / 31 =
                // 132. Red comes first and ends in the highest byte.
                colour = (colour << 8) | (value * 255 + maximum / 2) / maximum;
            }
            rgb[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] = colour;
        }
    XDestroyImage(image);
    return true;
}
} // namespace

bool ReadWindowPixel(NativeWindow window, int x, int y, unsigned long& rgb)
{
    std::vector<unsigned long> pixel;
    if (!ReadWindowRectangle(window, x, y, 1, 1, pixel))
        return false;
    rgb = pixel.front();
    return true;
}

bool ReadWindowImage(NativeWindow window, int& width, int& height, std::vector<unsigned long>& rgb)
{
    // The size goes into locals first, so the caller's width and height change only when the
    // pixels were read as well.
    int shownWidth = 0;
    int shownHeight = 0;
    if (!GetNativeWindowSize(window, shownWidth, shownHeight) ||
        !ReadWindowRectangle(window, 0, 0, shownWidth, shownHeight, rgb))
        return false;
    width = shownWidth;
    height = shownHeight;
    return true;
}

GLContextHandle CreateLegacyContext(int configIndex, GLContextHandle share)
{
    if (!ValidConfig(configIndex))
        return nullptr;
    // The last argument asks for direct rendering; GLX may still give an indirect context.
    GLXContext context = glXCreateNewContext(GetDisplay(), GetConnection().configs[configIndex], GLX_RGBA_TYPE,
                                             static_cast<GLXContext>(share), True);
    XSync(GetDisplay(), False);
    return context;
}

bool HasContextAttributesEntryPoint()
{
    return GetGLProcAddress("glXCreateContextAttribsARB") != nullptr;
}

GLContextHandle CreateContextWithAttributes(int configIndex, GLContextHandle share, const std::vector<int>& attributes)
{
    if (!ValidConfig(configIndex))
        return nullptr;
    auto create = reinterpret_cast<CreateContextAttribsProc>(GetGLProcAddress("glXCreateContextAttribsARB"));
    if (!create)
        return nullptr;
    std::vector<int> list = attributes;
    if (list.empty() || list.back() != 0)
        list.push_back(0);
    GLXContext context = create(GetDisplay(), GetConnection().configs[configIndex], static_cast<GLXContext>(share),
                                True, list.data());
    XSync(GetDisplay(), False);
    return context;
}

void DestroyContext(GLContextHandle context)
{
    if (!GetDisplay() || !context)
        return;
    // GLX puts off destroying a context while it is current, so it is released first. This sees
    // only the calling thread's current context.
    if (glXGetCurrentContext() == static_cast<GLXContext>(context))
        glXMakeContextCurrent(GetDisplay(), None, None, nullptr);
    glXDestroyContext(GetDisplay(), static_cast<GLXContext>(context));
    XSync(GetDisplay(), False);
}

bool MakeCurrent(NativeWindow window, GLContextHandle context)
{
    if (!GetDisplay())
        return false;
    // The window serves as both draw and read drawable.
    return glXMakeContextCurrent(GetDisplay(), window, window, static_cast<GLXContext>(context)) == True;
}

GLContextHandle GetCurrentContext()
{
    // Asks GLX directly, without GetDisplay, so it also reports a context that another library
    // made current on this thread.
    return glXGetCurrentContext();
}

void SwapBuffers(NativeWindow window)
{
    if (!GetDisplay() || !window)
        return;
    glXSwapBuffers(GetDisplay(), window);
}

namespace
{
SwapControlSeam& SwapSeam()
{
    static SwapControlSeam seam;
    return seam;
}
} // namespace

SwapControlSeam SetSwapControlSeam(SwapControlSeam seam)
{
    // The old seam is moved out and returned, so a test can put it back afterwards.
    return std::exchange(SwapSeam(), std::move(seam));
}

NativeWindow GetCurrentDrawable()
{
    return glXGetCurrentDrawable();
}

bool SetSwapIntervalOfCurrentDrawable(int interval)
{
    const SwapControlSeam& seam = SwapSeam();
    auto hasExtension = [&seam](const std::string& name) {
        return seam.hasExtension ? seam.hasExtension(name) : HasGLXExtension(name);
    };
    auto lookUp = [&seam](const char* name) {
        return seam.getProcAddress ? seam.getProcAddress(name) : GetGLProcAddress(name);
    };
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!drawable)
        return false;
    // The extension is tested before the lookup because GLX may return a non-null address for a
    // function the driver does not support. If the entry point is missing, control falls through
    // to the MESA variant.
    if (hasExtension("GLX_EXT_swap_control"))
    {
        if (auto swap = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(lookUp("glXSwapIntervalEXT")))
        {
            Display* display = glXGetCurrentDisplay();
            // The context may have been made current on another library's connection, and the
            // drawable must be used with that one; the own display is only the fallback.
            swap(display ? display : GetDisplay(), drawable, interval);
            return true;
        }
    }
    // The MESA function takes an unsigned interval, so a negative one is refused here, whereas the
    // EXT path passes it on. It acts on the current context and returns 0 on success.
    if (hasExtension("GLX_MESA_swap_control") && interval >= 0)
    {
        if (auto swap = reinterpret_cast<int (*)(unsigned int)>(lookUp("glXSwapIntervalMESA")))
            return swap(static_cast<unsigned int>(interval)) == 0;
    }
    return false;
}

bool GetCursorScreenPosition(int& x, int& y)
{
    Display* display = GetDisplay();
    if (!display)
        return false;
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // Returns False when the pointer is on another screen than this root window; x and y then keep
    // their values.
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY,
                       &mask))
        return false;
    x = rootX;
    y = rootY;
    return true;
}

bool ScreenToWindow(NativeWindow window, int& x, int& y)
{
    Display* display = GetDisplay();
    if (!display || !window || !IsNativeWindow(window))
        return false;
    int windowX = 0;
    int windowY = 0;
    Window child = 0;
    const Bool sameScreen =
        XTranslateCoordinates(display, DefaultRootWindow(display), window, x, y, &windowX, &windowY, &child);
    if (!sameScreen)
    {
        TakeLastXError(); // a window gone meanwhile is no failure of anybody else
        return false;
    }
    x = windowX;
    y = windowY;
    return true;
}

bool WarpPointer(int x, int y)
{
    Display* display = GetDisplay();
    if (!display)
        return false;
    // With no source window the move is unconditional and the four zeros, the source rectangle,
    // are ignored. The root as destination makes x and y absolute.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
    return true;
}

void* GetGLProcAddress(const char* name)
{
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

bool HasGLXExtension(const std::string& name)
{
    if (!GetDisplay())
        return false;
    const char* list = glXQueryExtensionsString(GetDisplay(), DefaultScreen(GetDisplay()));
    if (!list)
        return false;
    // Spaces around both the list and the name make the search match whole words:
    // GLX_EXT_swap_control is not found merely because GLX_EXT_swap_control_tear is listed.
    const std::string all = std::string(" ") + list + " ";
    return all.find(" " + name + " ") != std::string::npos;
}

namespace
{
// The pixel value of a 0xRRGGBB colour in a true-colour visual.
unsigned long PixelOf(const Visual* visual, unsigned long rgb)
{
    auto place = [](unsigned long value8, unsigned long mask) {
        // Without this test a zero mask would keep the loop below from ending.
        if (!mask)
            return 0ul;
        int shift = 0;
        while (!((mask >> shift) & 1ul))
            ++shift;
        const unsigned long maximum = mask >> shift;
        // Scales 0 to 255 onto the channel's range, rounded. With a 5-bit mask, 128 gives (3968 +
        // 127) / 255 = 16, which ReadWindowRectangle reads back as 132, so narrow channels do not
        // return the exact colour.
        return ((value8 * maximum + 127) / 255) << shift;
    };
    return place((rgb >> 16) & 0xFF, visual->red_mask) | place((rgb >> 8) & 0xFF, visual->green_mask) |
           place(rgb & 0xFF, visual->blue_mask);
}
} // namespace

void DrawWindowText(NativeWindow window, int x, int y, const std::string& text, unsigned long foreground,
                    unsigned long background)
{
    Display* display = GetDisplay();
    if (!display || !window)
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual)
        return;
    GC gc = XCreateGC(display, window, 0, nullptr);
    // The one graphics context serves both steps: its foreground is the background colour for the
    // fill, then the text colour.
    XSetForeground(display, gc, PixelOf(attributes.visual, background));
    XFillRectangle(display, window, gc, 0, 0, static_cast<unsigned>(attributes.width),
                   static_cast<unsigned>(attributes.height));
    XSetForeground(display, gc, PixelOf(attributes.visual, foreground));
    int ascent = 0;
    if (XFontStruct* font = XQueryFont(display, XGContextFromGC(gc)))
    {
        ascent = font->ascent;
        XFreeFontInfo(nullptr, font, 1); // the one structure and its per-character table
    }
    // X places text by its baseline, so the font's ascent turns the given top edge into one: y 10
    // with ascent 11 draws at 21. If the font query failed, the ascent is 0 and y is the baseline
    // itself.
    XDrawString(display, window, gc, x, y + ascent, text.data(), static_cast<int>(text.size()));
    XFreeGC(display, gc);
    // Sends the requests without waiting for them; SyncDisplay does the waiting where the result
    // must be on screen.
    XFlush(display);
}

std::string TakeLastXError()
{
    std::string text;
    // Swapping with an empty string reads and clears in one step, so an error is reported once.
    text.swap(g_LastXError);
    return text;
}
} // namespace Platform
} // namespace Ulvo
