// What every OpenGL context of the library does alike, whichever window system made it.
#include "GLRenderDevice/Device/ContextSetup.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/StringConversion.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "Platform/EGL.h"

#include <GL/glew.h>

#include <sstream>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// Brings a new, current GL context into the state the library draws with, routes driver messages
// into the debug log and describes the context as text rows. InitializeContextGL has to run before
// EnableDebugOutput, because glewInit fills the entry points that EnableDebugOutput tests and
// calls. The two debug callbacks build one line from the word tables and hand it to
// WriteDebugLine. Attribute lists are flat key, value sequences that the list helpers walk two
// entries at a time.
std::wstring Widen(const GLubyte* text)
{
    return StringToWString(text ? reinterpret_cast<const char*>(text) : "");
}

// The word ends in a space so that DebugCallbackARB can join the parts directly; an unknown value
// adds nothing to the line.
const char* DebugSourceWord(GLenum source)
{
    switch (source)
    {
    case GL_DEBUG_SOURCE_API_ARB: return "OpenGL ";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM_ARB: return "Windows ";
    case GL_DEBUG_SOURCE_SHADER_COMPILER_ARB: return "Shader Compiler ";
    case GL_DEBUG_SOURCE_THIRD_PARTY_ARB: return "Third Party ";
    case GL_DEBUG_SOURCE_APPLICATION_ARB: return "Application ";
    case GL_DEBUG_SOURCE_OTHER_ARB: return "Other ";
    default: return "";
    }
}

const char* DebugTypeWord(GLenum type)
{
    switch (type)
    {
    case GL_DEBUG_TYPE_ERROR_ARB: return "Error ";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR_ARB: return "Deprecated behavior ";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR_ARB: return "Undefined behavior ";
    case GL_DEBUG_TYPE_PORTABILITY_ARB: return "Portability ";
    case GL_DEBUG_TYPE_PERFORMANCE_ARB: return "Performance ";
    case GL_DEBUG_TYPE_OTHER_ARB: return "Message ";
    default: return "";
    }
}

const char* DebugSeverityText(GLenum severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH_ARB: return "Severity: High ";
    case GL_DEBUG_SEVERITY_MEDIUM_ARB: return "Severity: Medium ";
    case GL_DEBUG_SEVERITY_LOW_ARB: return "Severity: Low ";
    default: return "";
    }
}

const char* DebugCategoryWordAMD(GLenum category)
{
    switch (category)
    {
    case GL_DEBUG_CATEGORY_API_ERROR_AMD: return "Invalid API usage ";
    case GL_DEBUG_CATEGORY_WINDOW_SYSTEM_AMD: return "Windows ";
    case GL_DEBUG_CATEGORY_DEPRECATION_AMD: return "Deprecated function ";
    case GL_DEBUG_CATEGORY_UNDEFINED_BEHAVIOR_AMD: return "Undefined Behavior ";
    case GL_DEBUG_CATEGORY_PERFORMANCE_AMD: return "Performance ";
    case GL_DEBUG_CATEGORY_SHADER_COMPILER_AMD: return "Shader Compiler ";
    case GL_DEBUG_CATEGORY_APPLICATION_AMD: return "Application ";
    case GL_DEBUG_CATEGORY_OTHER_AMD: return "Other ";
    default: return "";
    }
}

// Unlike the ARB texts these end without a space, since DebugCallbackAMD writes one before "ID:".
const char* DebugSeverityTextAMD(GLenum severity)
{
    switch (severity)
    {
    case GL_DEBUG_SEVERITY_HIGH_AMD: return "Severity: High";
    case GL_DEBUG_SEVERITY_MEDIUM_AMD: return "Severity: Medium";
    case GL_DEBUG_SEVERITY_LOW_AMD: return "Severity: Low";
    default: return "";
    }
}

void WriteDebugLine(const std::string& line)
{
    DebugLog& log = GetDebugLog();
    if (log.IsEnabled())
        log << line;
}

// GLAPIENTRY gives the calling convention the driver uses for the call. An API error of high
// severity with id 1280 gives "Debug Callback: OpenGL Error Severity: High ID: 1280 Msg: " and
// then the message.
void GLAPIENTRY DebugCallbackARB(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei /*length*/,
                                 const GLchar* message, const void* /*userParam*/)
{
    std::ostringstream line;
    line << "Debug Callback: " << DebugSourceWord(source) << DebugTypeWord(type) << DebugSeverityText(severity)
         << "ID: " << id << " Msg: " << (message ? message : "") << "\n";
    WriteDebugLine(line.str());
}

void GLAPIENTRY DebugCallbackAMD(GLuint id, GLenum category, GLenum severity, GLsizei /*length*/,
                                 const GLchar* message, void* /*userParam*/)
{
    std::ostringstream line;
    line << "Debug Callback: " << DebugCategoryWordAMD(category) << DebugSeverityTextAMD(severity) << " ID: " << id
         << " Msg: " << (message ? message : "") << "\n";
    WriteDebugLine(line.str());
}

} // namespace

// The result refers to one of the two arguments and is no copy, so that argument must outlive its
// use.
const ContextDescription& ReadContextOptions(const GFX::ContextOptions* options, const ContextDescription& defaults)
{
    if (!options)
        return defaults;
    // The cast also accepts classes derived from ContextDescription.
    const auto* description = dynamic_cast<const ContextDescription*>(options);
    if (!description)
        throw ExceptionInvalidArgument("The options of an OpenGL context must be an Ulvo::OpenGL::ContextDescription.");
    return *description;
}

std::wstring TruthText(bool value)
{
    return value ? L"True" : L"False";
}

bool HasAttribute(const std::vector<int>& attributes, int key)
{
    // Comparing i + 1 keeps an empty list from being read and skips a lone last entry, such as a
    // closing 0.
    for (size_t i = 0; i + 1 < attributes.size(); i += 2)
        if (attributes[i] == key)
            return true;
    return false;
}

int AttributeValue(const std::vector<int>& attributes, int key, int fallback)
{
    // Only even positions are keys, so a value that happens to equal the key is passed over: in
    // {5, 7, 7, 1} the key 7 gives 1, found at index 2.
    for (size_t i = 0; i + 1 < attributes.size(); i += 2)
        if (attributes[i] == key)
            return attributes[i + 1];
    return fallback;
}

bool WantsDebugOutput(const std::vector<int>& attributes)
{
    // The fallback 0 makes a list without a flags pair count as not asking for debug output.
    return (AttributeValue(attributes, ContextFlags, 0) & ContextDebugBit) != 0;
}

void InitializeContextGL(WindowSystem windowSystem)
{
    // Callable before GLEW is set up, as glGetError is a base entry point. An error already
    // pending ends the set-up here, before the loops below would swallow it.
    if (glGetError() != GL_NO_ERROR)
        throw std::runtime_error("glGetError() == GL_NO_ERROR");
    // A core-profile context lists its extensions only through glGetStringi.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result != GLEW_OK && !(windowSystem == WindowSystem::EGL && result == GLEW_ERROR_NO_GLX_DISPLAY))
        throw ExceptionRenderer(std::string("Failed to initialize glew:\n") +
                                reinterpret_cast<const char*>(glewGetErrorString(result)));
    // glewInit can leave GL errors behind in a core-profile context; they are emptied here so that
    // later checks do not report them as their own.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (!glGenSamplers)
        throw std::runtime_error("b1");
    // Asks the resolver of the window system in use directly, besides the pointer that GLEW
    // stored.
    if (!(windowSystem == WindowSystem::EGL ? Platform::GetEGLProcAddress("glGenSamplers")
                                            : Platform::GetGLProcAddress("glGenSamplers")))
        throw std::runtime_error("pRaw != nullptr");

    glClearColor(0.176f, 0.196f, 0.667f, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // With GL_LEQUAL a fragment at the depth already stored still passes, so geometry drawn again
    // at the same depth shows, and so does geometry at the cleared depth of 1.0.
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    // Attribute-less draws need a bound vertex array in a core-profile context.
    GLint profile = 0;
    // Contexts below OpenGL 3.2 do not know this query: it raises an error, which the loop
    // removes, and profile stays 0, so no vertex array is made.
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    if (profile & GL_CONTEXT_CORE_PROFILE_BIT)
    {
        // Vertex arrays are not shared between contexts, so each core-profile context gets its
        // own. Its name is not kept; the array lives as long as the context.
        GLuint vertexArray = 0;
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
    }
}

// glXGetProcAddress and eglGetProcAddress answer every name on Mesa, so the extension list, not the
// look-up, decides which debug output the context has.
void EnableDebugOutput()
{
    // The pointers are tested as well as the extension, since a call through a null one would
    // crash. AMD's variant is tried only when this whole condition fails.
    if (HasExtension("GL_ARB_debug_output") && glDebugMessageControlARB && glDebugMessageCallbackARB)
    {
        // GL_DONT_CARE for source, type and severity with no ids switches on every message,
        // including the low-severity ones that are off by default.
        glDebugMessageControlARB(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        glDebugMessageCallbackARB(&DebugCallbackARB, nullptr);
        // Synchronous output makes the driver call back on the thread of the GL call before that
        // call returns, so log lines keep the order of the calls.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_ARB);
    }
    else if (HasExtension("GL_AMD_debug_output") && glDebugMessageCallbackAMD && glDebugMessageEnableAMD)
    {
        // Zero for category and severity with no ids selects all messages.
        glDebugMessageEnableAMD(0, 0, 0, nullptr, GL_TRUE);
        glDebugMessageCallbackAMD(&DebugCallbackAMD, nullptr);
    }
}

DescriptionRows DescribeCurrentContext(const std::string& className)
{
    // Contexts below OpenGL 3.0 do not know the version queries, so both numbers stay -1, the row
    // reads "-1.-1" and the "Context Mask" row is left out.
    GLint major = -1;
    GLint minor = -1;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);

    DescriptionRows rows;
    rows.emplace_back(L"Class Name", StringToWString(className));
    rows.emplace_back(L"OpenGL Version", std::to_wstring(major) + L"." + std::to_wstring(minor));
    rows.emplace_back(L"GL_VERSION", Widen(glGetString(GL_VERSION)));
    rows.emplace_back(L"GL_VENDOR", Widen(glGetString(GL_VENDOR)));
    rows.emplace_back(L"GL_RENDERER", Widen(glGetString(GL_RENDERER)));
    rows.emplace_back(L"GL_SHADING_LANGUAGE_VERSION", Widen(glGetString(GL_SHADING_LANGUAGE_VERSION)));
    rows.emplace_back(L"Debug Context", TruthText((flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0));
    if (major > 3 || (major == 3 && minor >= 2))
    {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        std::wstring profile;
        // The values 1 and 2 are GL's core and compatibility profile bits. Another mask, such as
        // 0, still adds the row, with an empty text.
        if (mask == 1)
            profile = L"WGL_CONTEXT_CORE_PROFILE_BIT_ARB";
        else if (mask == 2)
            profile = L"WGL_CONTEXT_COMPATIBILITY_PROFILE_BIT_ARB";
        rows.emplace_back(L"Context Mask", profile);
    }
    return rows;
}
} // namespace OpenGL
} // namespace Ulvo
