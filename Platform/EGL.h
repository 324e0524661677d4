// OpenGL contexts through EGL, on a machine without any display: the device platform and the
// surfaceless platform. The only door to EGL, as X11GL.h is to X11 and GLX.
#pragma once

#include "Platform/X11GL.h"

#include <optional>
#include <string>
#include <vector>

namespace Ulvo
{
namespace Platform
{
using EGLDisplayHandle = void*; // an initialised EGL display; null is none
using EGLContextHandle = void*; // an EGL context; null is none

// Where EGL contexts come from: the device platform (EGL_EXT_platform_device, each device in turn,
// GPUs before software devices), the surfaceless platform (EGL_MESA_platform_surfaceless), or the
// first of the two that can make the context asked for (Auto).
enum class EGLPlatformChoice
{
    Auto,
    Device,
    Surfaceless
};

// The process makes its OpenGL contexts through EGL on the chosen platform from now on, instead of
// through GLX on the X display (what it does unless told, and what the editor keeps). Chosen once,
// at start, before the first context is made: contexts made before stay what they are. From then on
// the process does without X altogether, whatever DISPLAY says: it has no display (HasDisplay is
// false, the pointer has no position), so that nothing it does depends on one.
void MakeContextsThroughEGL(EGLPlatformChoice choice);
// The choice when the process makes its contexts through EGL; none when it makes them through GLX.
std::optional<EGLPlatformChoice> GetEGLContextChoice();

// One display that may make a context: an initialised display of a platform, or why there is none.
struct EGLDisplayCandidate
{
    std::string name; // "device platform, device 0 (software)", "surfaceless platform"
    EGLDisplayHandle display = nullptr;
    std::string failure; // why there is no display; empty when there is one
};

// The displays to try for the choice, in its order. A platform that the EGL library lacks, or
// whose display cannot be initialised or cannot make a context current without a surface
// (EGL_KHR_surfaceless_context), is a candidate without a display that says why.
std::vector<EGLDisplayCandidate> GetEGLDisplayCandidates(EGLPlatformChoice choice);

// What an OpenGL context is asked to be. A version of -1 and a profile or flags of 0 ask for
// nothing: then EGL gives what it gives by default (the highest compatibility-profile version).
struct EGLContextRequest
{
    int majorVersion = -1;
    int minorVersion = -1;
    int profileMask = 0; // 1: core, 2: compatibility
    int flags = 0; // 1: debug, 2: forward compatible, 4: robust access
};

// An OpenGL context on the display that shares objects with share (null: with none); it draws into
// framebuffers only, since it has no surface. Null when EGL refuses, with the EGL error's name
// ("EGL_BAD_MATCH", ...) in failure.
EGLContextHandle CreateEGLContext(EGLDisplayHandle display, EGLContextHandle share, const EGLContextRequest& request,
                                  std::string& failure);
// Releases the context first when it is current on this thread. Null is left alone.
void DestroyEGLContext(EGLDisplayHandle display, EGLContextHandle context);
// Makes the context current on this thread without a surface; false, with the EGL error's name
// in failure, when EGL refuses.
bool MakeEGLContextCurrent(EGLDisplayHandle display, EGLContextHandle context, std::string& failure);
// Releases the EGL context current on this thread, if any.
void ReleaseCurrentEGLContext();
EGLContextHandle GetCurrentEGLContext();
// The EGL configuration the context was made with (its EGL_CONFIG_ID); -1 when EGL cannot tell.
int GetEGLContextConfigId(EGLDisplayHandle display, EGLContextHandle context);
// Whether the display renders in software (its device lists EGL_MESA_device_software).
bool IsSoftwareEGLDisplay(EGLDisplayHandle display);

void* GetEGLProcAddress(const char* name);

// What is current on the calling thread, through GLX or through EGL, to be made current again.
struct CurrentGL
{
    GLContextHandle glxContext = nullptr;
    NativeWindow glxDrawable = 0;
    EGLDisplayHandle eglDisplay = nullptr;
    EGLContextHandle eglContext = nullptr;
};
CurrentGL GetCurrentGL();
// Makes current again what was; when nothing was, releases what is current now.
void MakeCurrentAgain(const CurrentGL& current);
} // namespace Platform
} // namespace Ulvo
