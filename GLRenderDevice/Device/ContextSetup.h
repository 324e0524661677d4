// What every OpenGL context of the library does alike, whichever window system made it: reading
// its options, setting up a new context (GLEW, the default state, debug output) and the rows that
// describe a live context.
#pragma once

#include "GLRenderDevice/Device/ContextDescription.h"

#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
class ContextOptions;
}

namespace OpenGL
{
// The window system through which a context was made.
enum class WindowSystem
{
    GLX,
    EGL
};

// The options given to Create: the defaults for null; other options than a ContextDescription are
// refused with ExceptionInvalidArgument.
const ContextDescription& ReadContextOptions(const GFX::ContextOptions* options, const ContextDescription& defaults);

// Whether the attribute list holds a pair with the key.
bool HasAttribute(const std::vector<int>& attributes, int key);
// The value of the first pair with the key; fallback when there is none.
int AttributeValue(const std::vector<int>& attributes, int key, int fallback);
// Whether the list's first flags pair asks for a debug context.
bool WantsDebugOutput(const std::vector<int>& attributes);

// With the new context current: GLEW's entry points, the check for sampler objects, the default
// state and, in a core-profile context, one bound vertex array. Under EGL glewInit reports the
// missing GLX display (GLEW_ERROR_NO_GLX_DISPLAY) after it has loaded every GL entry point, which
// is all the context needs, so that result counts as success there.
void InitializeContextGL(WindowSystem windowSystem);
// Debug output through GL_ARB_debug_output, or GL_AMD_debug_output where only that one exists, into
// the library's debug log.
void EnableDebugOutput();

using DescriptionRows = std::vector<std::pair<std::wstring, std::wstring>>;
// The rows read from the current context: class name, version, the GL strings, "Debug Context" and,
// from OpenGL 3.2 on, "Context Mask".
DescriptionRows DescribeCurrentContext(const std::string& className);
std::wstring TruthText(bool value);
} // namespace OpenGL
} // namespace Ulvo
