// OpenGL contexts through EGL on the device and surfaceless platforms.
#include "Platform/EGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Ulvo
{
namespace Platform
{
namespace
{
// Set once at start; read whenever a context is made.
std::optional<EGLPlatformChoice> g_Choice;

// Finds displays on which OpenGL contexts can be made without a window or surface, then creates,
// switches, queries and destroys such contexts. Each display tried becomes a candidate holding
// either an initialised display or the reason it failed, so a caller can go down the list and
// still report every failure. A chosen candidate's display is then passed to the context
// functions, which keep no record of it. The only state kept here is the platform choice; what is
// current is asked of EGL, which tracks it per thread. Saving and restoring covers GLX as well,
// with EGL asked first.
const char* ErrorName(EGLint error)
{
    switch (error)
    {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
    case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
    case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
    case EGL_BAD_DEVICE_EXT: return "EGL_BAD_DEVICE_EXT";
    default: return "an unknown EGL error";
    }
}

// The name of the error of the last EGL call on this thread.
std::string LastError()
{
    // Reading the error also resets it to EGL_SUCCESS, so this must run straight after the failing
    // call, and once for each failure.
    return ErrorName(eglGetError());
}

// Whether the space-separated list names the extension, whole.
bool Lists(const char* extensions, const char* name)
{
    // eglQueryString gives null when it fails; a string stream must not be built from null.
    if (!extensions)
        return false;
    // Whole words are compared because one extension's name can begin another's: a substring
    // search for EGL_EXT_device_drm would also match EGL_EXT_device_drm_render_node.
    std::istringstream list(extensions);
    std::string entry;
    while (list >> entry)
        if (entry == name)
            return true;
    return false;
}

bool ClientHas(const char* extension)
{
    // Asked without a display, EGL lists the extensions of the library itself, so this works
    // before any display is initialised. A library that cannot answer gives null, which counts as
    // not having the extension.
    return Lists(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), extension);
}

template <typename Function>
Function Look(const char* name)
{
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

// The display initialised and able to make a context current without a surface; else why not.
EGLDisplayCandidate Initialised(const std::string& name, EGLDisplay display)
{
    EGLDisplayCandidate candidate;
    candidate.name = name;
    if (display == EGL_NO_DISPLAY)
    {
        // This can read "no display (EGL_SUCCESS)": EGL raises no error when the platform is valid
        // but nothing matches.
        candidate.failure = "no display (" + LastError() + ")";
        return candidate;
    }
    if (!eglInitialize(display, nullptr, nullptr))
    {
        candidate.failure = "the display cannot be initialised (" + LastError() + ")";
        return candidate;
    }
    // A display's extensions can be queried only once it is initialised, so this test has to
    // follow eglInitialize.
    if (!Lists(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
    {
        candidate.failure = "the display cannot make a context current without a surface (it lacks "
                            "EGL_KHR_surfaceless_context)";
        return candidate;
    }
    // Set only after every test has passed, so a candidate has either a display or a failure text,
    // not both.
    candidate.display = display;
    return candidate;
}

bool IsSoftwareDevice(EGLDeviceEXT device)
{
    const auto queryString = Look<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    return queryString && Lists(queryString(device, EGL_EXTENSIONS), "EGL_MESA_device_software");
}

// The device's file for a name: its render node, else its DRM device; empty when it has neither.
std::string DeviceFile(EGLDeviceEXT device)
{
    const auto queryString = Look<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    if (!queryString)
        return "";
    const char* extensions = queryString(device, EGL_EXTENSIONS);
    const char* file = nullptr;
    if (Lists(extensions, "EGL_EXT_device_drm_render_node"))
        file = queryString(device, EGL_DRM_RENDER_NODE_FILE_EXT);
    if (!file && Lists(extensions, "EGL_EXT_device_drm"))
        file = queryString(device, EGL_DRM_DEVICE_FILE_EXT);
    return file ? file : "";
}

void AddDeviceCandidates(std::vector<EGLDisplayCandidate>& candidates)
{
    const std::string platform = "device platform";
    const auto queryDevices = Look<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
    if (!ClientHas("EGL_EXT_platform_device") || !queryDevices)
    {
        candidates.push_back({platform, nullptr, "the EGL library does not offer it (EGL_EXT_platform_device)"});
        return;
    }
    // With no array to fill, the first call only reports how many devices there are; the second
    // fetches them.
    EGLint count = 0;
    if (!queryDevices(0, nullptr, &count) || count < 1)
    {
        candidates.push_back({platform, nullptr, "EGL lists no device"});
        return;
    }
    std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
    if (!queryDevices(count, devices.data(), &count))
    {
        candidates.push_back({platform, nullptr, "EGL cannot list its devices (" + LastError() + ")"});
        return;
    }
    // The second call writes count again and may return fewer: with 3 announced and 2 delivered,
    // the third entry would be a handle EGL never filled in.
    devices.resize(static_cast<size_t>(std::max<EGLint>(count, 0)));
    // GPUs first, each group in the order EGL lists them.
    std::vector<size_t> order(devices.size());
    // Positions are sorted rather than the devices, so that a name keeps EGL's own number. With a
    // software device at 0 and a GPU at 1 the order becomes 1, 0, and "device 1" is tried before
    // "device 0".
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&devices](size_t a, size_t b) {
        // True only for a GPU against a software device; two of a kind compare as equal, and the
        // stable sort leaves them in place.
        return !IsSoftwareDevice(devices[a]) && IsSoftwareDevice(devices[b]);
    });
    for (size_t index : order)
    {
        const std::string file = DeviceFile(devices[index]);
        const std::string kind = IsSoftwareDevice(devices[index]) ? "software" : file.empty() ? "GPU"
                                                                                              : file;
        const std::string name = platform + ", device " + std::to_string(index) + " (" + kind + ")";
        // A device that fails is added too, with its reason, and does not stop the ones after it.
        candidates.push_back(
            Initialised(name, eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[index], nullptr)));
    }
}

void AddSurfacelessCandidate(std::vector<EGLDisplayCandidate>& candidates)
{
    const std::string platform = "surfaceless platform";
    if (!ClientHas("EGL_MESA_platform_surfaceless"))
    {
        candidates.push_back({platform, nullptr, "the EGL library does not offer it (EGL_MESA_platform_surfaceless)"});
        return;
    }
    candidates.push_back(
        Initialised(platform, eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)));
}
} // namespace

void MakeContextsThroughEGL(EGLPlatformChoice choice)
{
    g_Choice = choice;
}

std::optional<EGLPlatformChoice> GetEGLContextChoice()
{
    return g_Choice;
}

std::vector<EGLDisplayCandidate> GetEGLDisplayCandidates(EGLPlatformChoice choice)
{
    std::vector<EGLDisplayCandidate> candidates;
    // Auto passes both tests, so the device candidates come first and the surfaceless one last.
    if (choice != EGLPlatformChoice::Surfaceless)
        AddDeviceCandidates(candidates);
    if (choice != EGLPlatformChoice::Device)
        AddSurfacelessCandidate(candidates);
    return candidates;
}

EGLContextHandle CreateEGLContext(EGLDisplayHandle display, EGLContextHandle share, const EGLContextRequest& request,
                                  std::string& failure)
{
    // The bound API is per-thread state that decides what kind of context eglCreateContext makes,
    // and it starts as OpenGL ES. Binding on every call makes this work on whichever thread asks.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        failure = "EGL offers no OpenGL (" + LastError() + ")";
        return nullptr;
    }
    // The context has no surface, so any configuration that renders OpenGL serves.
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // EGL also reports success when nothing matches, hence the test of the number found.
    if (!eglChooseConfig(display, wanted, &config, 1, &configs) || configs < 1)
    {
        failure = "the display has no configuration for OpenGL";
        return nullptr;
    }
    // Pairs of name and value, closed by EGL_NONE. Version 3.3 with profile 1 and flags 0 gives
    // major 3, minor 3, profile mask 1, EGL_NONE; the flags are left out so that EGL's default
    // holds.
    std::vector<EGLint> attributes;
    if (request.majorVersion >= 0)
        attributes.insert(attributes.end(), {EGL_CONTEXT_MAJOR_VERSION, request.majorVersion});
    if (request.minorVersion >= 0)
        attributes.insert(attributes.end(), {EGL_CONTEXT_MINOR_VERSION, request.minorVersion});
    if (request.profileMask != 0)
        attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_PROFILE_MASK, request.profileMask});
    if (request.flags != 0)
        attributes.insert(attributes.end(), {EGL_CONTEXT_FLAGS_KHR, request.flags});
    attributes.push_back(EGL_NONE);
    EGLContext context = eglCreateContext(display, config, share ? share : EGL_NO_CONTEXT, attributes.data());
    if (context == EGL_NO_CONTEXT)
    {
        failure = LastError();
        return nullptr;
    }
    return context;
}

void DestroyEGLContext(EGLDisplayHandle display, EGLContextHandle context)
{
    if (!context)
        return;
    // EGL puts off destroying a context while it is current. Releasing it here lets it go at once,
    // but a context current on another thread lives on until released there.
    if (eglGetCurrentContext() == context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
}

bool MakeEGLContextCurrent(EGLDisplayHandle display, EGLContextHandle context, std::string& failure)
{
    // A null context releases whatever EGL context is current. The failure text is left untouched
    // on success.
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context ? context : EGL_NO_CONTEXT))
        return true;
    failure = LastError();
    return false;
}

void ReleaseCurrentEGLContext()
{
    const EGLDisplay display = eglGetCurrentDisplay();
    if (eglGetCurrentContext() != EGL_NO_CONTEXT && display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

EGLContextHandle GetCurrentEGLContext()
{
    const EGLContext context = eglGetCurrentContext();
    return context == EGL_NO_CONTEXT ? nullptr : context;
}

int GetEGLContextConfigId(EGLDisplayHandle display, EGLContextHandle context)
{
    EGLint id = -1;
    if (!context || !eglQueryContext(display, context, EGL_CONFIG_ID, &id))
        return -1;
    return id;
}

bool IsSoftwareEGLDisplay(EGLDisplayHandle display)
{
    const auto queryDisplay = Look<PFNEGLQUERYDISPLAYATTRIBEXTPROC>("eglQueryDisplayAttribEXT");
    EGLAttrib device = 0;
    // The order matters: the query runs only once the display, the extension and the function are
    // known to be there. Whatever cannot be determined counts as not software.
    if (!display || !ClientHas("EGL_EXT_device_query") || !queryDisplay ||
        !queryDisplay(display, EGL_DEVICE_EXT, &device) || !device)
        return false;
    return IsSoftwareDevice(reinterpret_cast<EGLDeviceEXT>(device));
}

void* GetEGLProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

CurrentGL GetCurrentGL()
{
    // At most one pair is filled: GLX is asked only when no EGL context is current.
    // MakeCurrentAgain relies on this to tell which of the two to restore.
    CurrentGL current;
    current.eglContext = GetCurrentEGLContext();
    if (current.eglContext)
        current.eglDisplay = eglGetCurrentDisplay();
    else
    {
        current.glxContext = GetCurrentContext();
        current.glxDrawable = current.glxContext ? GetCurrentDrawable() : 0;
    }
    return current;
}

void MakeCurrentAgain(const CurrentGL& current)
{
    // Only there to satisfy the call: a failed restore is not reported.
    std::string failure;
    if (current.eglContext)
        MakeEGLContextCurrent(current.eglDisplay, current.eglContext, failure);
    else if (current.glxContext)
        MakeCurrent(current.glxDrawable, current.glxContext);
    else if (GetCurrentEGLContext())
        ReleaseCurrentEGLContext();
    else if (GetCurrentContext())
        MakeCurrent(0, nullptr);
}
} // namespace Platform
} // namespace Ulvo
