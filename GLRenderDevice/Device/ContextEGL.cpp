// The OpenGL context through EGL.
#include "GLRenderDevice/Device/ContextEGL.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/FramebufferRenderWindow.h"
#include "GLRenderDevice/Device/ContextSetup.h"
#include "GLRenderDevice/Device/WindowFramebuffer.h"

#include <GL/glew.h>

#include <cstdio>
#include <memory>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// The reason comes in as text, either from the failed EGL call or written by the caller, so no
// error state is queried here. Because this never returns, callers use the pointer they have just
// checked without an else branch.
[[noreturn]] void ThrowEGLError(const std::string& message, const std::string& reason)
{
    throw ExceptionRenderer(message + " EGL Error: " + reason);
}

// An EGL context that is destroyed when it goes, unless it was handed on.
class OwnedEGLContext
{
public:
    // Takes over the context but only borrows the display, which is never closed here. A null
    // context is accepted: MakeOn wraps its result before checking it, and the first Create wraps
    // a member that is still null.
    OwnedEGLContext(Platform::EGLDisplayHandle display, Platform::EGLContextHandle context)
        : m_hDisplay(display), m_hContext(context)
    {
    }
    ~OwnedEGLContext() { Platform::DestroyEGLContext(m_hDisplay, m_hContext); }
    // Two copies would destroy the same handle twice.
    OwnedEGLContext(const OwnedEGLContext&) = delete;
    OwnedEGLContext& operator=(const OwnedEGLContext&) = delete;

    Platform::EGLContextHandle Get() const { return m_hContext; }
    Platform::EGLContextHandle Release()
    {
        Platform::EGLContextHandle context = m_hContext;
        m_hContext = nullptr;
        return context;
    }

private:
    Platform::EGLDisplayHandle m_hDisplay;
    Platform::EGLContextHandle m_hContext;
};

// Pads to at least four digits: 1 becomes "0x0001". The longest result, such as "0xFFFFFFFF" for
// -1, has ten characters and fits the buffer with its terminator.
std::string Hex(int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", static_cast<unsigned>(value));
    return text;
}

// What the options' attribute list asks for. The list's own version pairs give way to the version
// that follows them (as through GLX, where the version pairs come after the list); the first flags
// and profile pairs count, and without a profile pair the compatibility profile is asked for.
Platform::EGLContextRequest RequestFor(const std::string& contextName, const std::vector<int>& attributes)
{
    Platform::EGLContextRequest request;
    // Walks key, value pairs. Writing the bound as i + 1 < size() ignores a trailing key without a
    // value and also holds for an empty list, where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < attributes.size(); i += 2)
        if (attributes[i] != ContextFlags && attributes[i] != ContextProfileMask &&
            attributes[i] != ContextMajorVersion && attributes[i] != ContextMinorVersion)
            throw ExceptionRenderer("The OpenGL context \"" + contextName + "\" asks for the attribute " +
                                    Hex(attributes[i]) + ", which EGL has no counterpart of.");
    // The last argument applies when the list has no such pair. {0x2094, 1, 0x9126, 1} gives flags
    // 1 (debug) and profile 1 (core); an empty list gives flags 0 and profile 2 (compatibility).
    request.flags = AttributeValue(attributes, ContextFlags, 0);
    request.profileMask = AttributeValue(attributes, ContextProfileMask, ContextCompatibilityProfileBit);
    return request;
}

// Words a request for the failure text: version 4.6 with profile mask 1 and flags 1 reads "OpenGL
// 4.6 core profile, debug".
std::string Describe(const Platform::EGLContextRequest& request)
{
    std::string text = "OpenGL " + std::to_string(request.majorVersion) + "." + std::to_string(request.minorVersion);
    // The mask is compared as a whole, so 3, with both profile bits set, reads "profile 0x0003".
    // The flags below are tested bit by bit, so 3 names both of them.
    if (request.profileMask == ContextCoreProfileBit)
        text += " core profile";
    else if (request.profileMask == ContextCompatibilityProfileBit)
        text += " compatibility profile";
    else if (request.profileMask != 0)
        text += " profile " + Hex(request.profileMask);
    if (request.flags & ContextDebugBit)
        text += ", debug";
    if (request.flags & ContextForwardCompatibleBit)
        text += ", forward compatible";
    return text;
}

// A context made on one display, or why the display could not make it.
struct Made
{
    // A plain handle that this struct does not destroy: whoever receives it must take it over, as
    // Create does. Null means that failure holds the reason.
    Platform::EGLContextHandle context = nullptr;
    GLint majorVersion = -1;
    GLint minorVersion = -1;
    std::string failure;
};

// As through GLX: a first context with EGL's default version tells the version that -1 asks for,
// then the final context is made from the request.
Made MakeOn(Platform::EGLDisplayHandle display, Platform::EGLContextHandle share, const ContextDescription& options,
            Platform::EGLContextRequest request)
{
    Made made;
    std::string why;
    // Shares nothing and serves only for the version query. The wrapper destroys it on every
    // return, so the caller has to make the final context current itself.
    OwnedEGLContext first(display, Platform::CreateEGLContext(display, nullptr, Platform::EGLContextRequest(), why));
    if (!first.Get())
    {
        made.failure = "no OpenGL context at all (" + why + ")";
        return made;
    }
    if (!Platform::MakeEGLContextCurrent(display, first.Get(), why))
    {
        made.failure = "its first context cannot be made current (" + why + ")";
        return made;
    }
    // Needs the current context from the step above. It works before GLEW is initialised because
    // glGetIntegerv belongs to the base OpenGL functions that the library exports directly.
    glGetIntegerv(GL_MAJOR_VERSION, &made.majorVersion);
    glGetIntegerv(GL_MINOR_VERSION, &made.minorVersion);
    // Each number is settled by itself. If the first context reports 4.6, options of (-1, -1) ask
    // for 4.6 and options of (3, 3) ask for 3.3; the version in made stays 4.6 in both cases.
    request.majorVersion = options.m_iMajorVersion == -1 ? made.majorVersion : options.m_iMajorVersion;
    request.minorVersion = options.m_iMinorVersion == -1 ? made.minorVersion : options.m_iMinorVersion;
    made.context = Platform::CreateEGLContext(display, share, request, why);
    if (!made.context)
        made.failure = Describe(request) + " cannot be made (" + why + ")";
    return made;
}

// Every format other than the two named counts as 32 bits.
int ColourBits(GLenum format)
{
    return format == GL_RGB565 ? 16 : format == GL_RGB8 ? 24
                                                        : 32;
}

// Formats without a depth part, such as a stencil-only one, give 0.
int DepthBits(GLenum format)
{
    switch (format)
    {
    case GL_DEPTH_COMPONENT16: return 16;
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH24_STENCIL8: return 24;
    case GL_DEPTH_COMPONENT32F:
    case GL_DEPTH32F_STENCIL8: return 32;
    default: return 0;
    }
}

// A combined format counts here and in DepthBits: GL_DEPTH24_STENCIL8 gives 8 here and 24 there.
int StencilBits(GLenum format)
{
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8 || format == GL_STENCIL_INDEX8 ? 8 : 0;
}
} // namespace

ContextEGL::ContextEGL(const std::string& name, Context* sharedContext) : Context(name, sharedContext) {}

ContextEGL::~ContextEGL()
{
    Platform::DestroyEGLContext(m_hDisplay, m_hContext);
}

std::unique_ptr<GFX::ContextOptions> ContextEGL::CreateOptions()
{
    return std::make_unique<ContextDescription>();
}

// Tries the candidates in order and changes the members only once one has made the final context.
// If all fail, an earlier context stays stored, but it need not still be current, since MakeOn
// makes its trial contexts current.
void ContextEGL::Create(const GFX::ContextOptions* options)
{
    // Has to live as long as description, which may refer to it when options is null.
    const ContextDescription defaults;
    const ContextDescription& description = ReadContextOptions(options, defaults);
    // Comes before any display is tried, so an attribute without a counterpart throws at once
    // instead of being listed as a display's failure.
    const Platform::EGLContextRequest request = RequestFor(m_sName, description.m_vAttributes);

    // A context that shares objects is made where the one it shares with lives.
    std::vector<Platform::EGLDisplayCandidate> candidates;
    Platform::EGLContextHandle share = nullptr;
    if (m_pSharedContext)
    {
        // The cast refuses a context made another way, such as through GLX; the handle check
        // refuses one on which Create has not succeeded.
        const auto* shared = dynamic_cast<const ContextEGL*>(m_pSharedContext);
        if (!shared || !shared->m_hContext)
            ThrowEGLError("Failed to share context.\n", "the context \"" + m_pSharedContext->GetName() +
                                                            "\" was not made through EGL.");
        share = shared->m_hContext;
        // The only candidate, because EGL shares objects only between contexts of one display.
        // There is no fallback to another.
        candidates.push_back({shared->m_sPlatformName, shared->m_hDisplay, ""});
    }
    else
        candidates = Platform::GetEGLDisplayCandidates(
            Platform::GetEGLContextChoice().value_or(Platform::EGLPlatformChoice::Auto));

    std::string failures;
    for (const Platform::EGLDisplayCandidate& candidate : candidates)
    {
        // A candidate without a display brings its own failure text, which is passed on so that
        // both kinds of failure are handled alike below.
        const Made made = candidate.display ? MakeOn(candidate.display, share, description, request)
                                            : Made{nullptr, -1, -1, candidate.failure};
        if (!made.context)
        {
            failures += "\n  " + candidate.name + ": " + made.failure;
            continue;
        }
        // What an earlier Create made goes.
        OwnedEGLContext previous(m_hDisplay, m_hContext);
        // The old handles must already be in previous before they are overwritten here. It
        // destroys them when this block is left, after the switch to the new context.
        m_hDisplay = candidate.display;
        m_hContext = made.context;
        m_sPlatformName = candidate.name;
        // Keeps the attributes and buffer sizes for RegisterWindow and the debug check; only the
        // version is replaced.
        m_Description = description;
        m_Description.m_iMajorVersion = made.majorVersion;
        m_Description.m_iMinorVersion = made.minorVersion;
        std::string why;
        // A failure here ends Create without trying the next candidate. The members already hold
        // the new context, so the destructor still destroys it.
        if (!Platform::MakeEGLContextCurrent(m_hDisplay, m_hContext, why))
            ThrowEGLError("Failed to activate most advanced OpenGL context.", why);
        // GLEW comes before debug output: the extension list that decides the debug path is read
        // through GLEW's glGetStringi.
        InitializeContextGL(WindowSystem::EGL);
        if (WantsDebugOutput(m_Description.m_vAttributes))
            EnableDebugOutput();
        return;
    }
    throw ExceptionRenderer("No EGL platform could make the OpenGL context \"" + m_sName + "\":" + failures);
}

void ContextEGL::RegisterWindow(GFX::RenderWindow& window)
{
    auto* framebufferWindow = dynamic_cast<GFX::FramebufferRenderWindow*>(&window);
    if (!m_hContext)
        ThrowEGLError("RegisterWindow failed to set PixelFormat!", "the context \"" + m_sName + "\" was not made.");
    if (!framebufferWindow)
        ThrowEGLError("RegisterWindow failed to set PixelFormat!",
                      "a context made through EGL draws only into framebuffer windows, and \"" + window.GetName() +
                          "\" is a native window.");
    // Framebuffer objects belong to the context that is current when they are made and are not
    // shared, so this has to come before the WindowFramebuffer is built.
    Activate();
    const VectorT<int, 2>& size = window.GetRenderWindowDesc().Size;
    // The window takes ownership of the framebuffer. Its size is read once, at registration.
    framebufferWindow->SetTarget(std::make_unique<WindowFramebuffer>(window.GetName(), size[0], size[1], m_Description));
}

void ContextEGL::UnregisterWindow(GFX::RenderWindow& /*window*/) {}

void ContextEGL::Activate()
{
    if (!m_hContext)
    {
        // Never created: there is nothing to make current, so the current context is released.
        Platform::ReleaseCurrentEGLContext();
        return;
    }
    std::string why;
    if (!Platform::MakeEGLContextCurrent(m_hDisplay, m_hContext, why))
        ThrowEGLError("Failed to activate Context", why);
}

void ContextEGL::Activate(GFX::RenderWindow& window)
{
    const auto* framebufferWindow = dynamic_cast<const GFX::FramebufferRenderWindow*>(&window);
    if (!framebufferWindow)
        ThrowEGLError("Failed to activate context using RenderWindow!",
                      "\"" + window.GetName() + "\" is no framebuffer window.");
    const auto* target = dynamic_cast<const WindowFramebuffer*>(framebufferWindow->GetTarget());
    // A framebuffer name means something only in the context that made it, so a target with
    // another serial is replaced just like a missing one.
    if (target && target->GetContextSerial() == GetSerial())
        Activate();
    else
    {
        RegisterWindow(window);
        // Registration gave the window a new target, so the pointer read earlier must not be used
        // any more.
        target = dynamic_cast<const WindowFramebuffer*>(framebufferWindow->GetTarget());
    }
    // The context is current on both paths: the first calls Activate directly, the second through
    // RegisterWindow.
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetName());
}

void ContextEGL::SwapBuffers(GFX::RenderWindow& window)
{
    if (!dynamic_cast<const GFX::FramebufferRenderWindow*>(&window))
        ThrowEGLError("Failed to swap Buffers!", "\"" + window.GetName() + "\" is no framebuffer window.");
}

bool ContextEGL::IsCurrent() const
{
    // Without the null test, a context that was never created would match a null current context.
    return m_hContext != nullptr && Platform::GetCurrentEGLContext() == m_hContext;
}

std::vector<std::pair<std::wstring, std::wstring>> ContextEGL::GetDescription()
{
    // Checked before Activate, which would not throw for a missing context but release the current
    // one.
    if (!m_hContext)
        ThrowEGLError("Failed to retrieve PixelFormatDescriptor.", "the context \"" + m_sName + "\" was not made.");
    Activate();
    DescriptionRows rows = DescribeCurrentContext(GetNameOfClass());
    // Worked out from the same stored description that RegisterWindow passes on, so no window has
    // to be registered for these rows.
    const WindowFramebuffer::Formats formats = WindowFramebuffer::ChooseFormats(m_Description);
    const bool software = Platform::IsSoftwareEGLDisplay(m_hDisplay);
    rows.emplace_back(L"Color Bits", std::to_wstring(ColourBits(formats.colour)));
    rows.emplace_back(L"Depth Bits", std::to_wstring(DepthBits(formats.depthStencil)));
    rows.emplace_back(L"Stencil Bits", std::to_wstring(StencilBits(formats.depthStencil)));
    rows.emplace_back(L"PixelFormatIndex", std::to_wstring(Platform::GetEGLContextConfigId(m_hDisplay, m_hContext)));
    // Fixed values, whatever the options ask for: even the default m_bIsDoubleBuffered of true is
    // reported as false, since drawing goes to a framebuffer object.
    rows.emplace_back(L"Double Buffered", TruthText(false));
    rows.emplace_back(L"Stereo Context", TruthText(false));
    rows.emplace_back(L"Hardware Accelerated", TruthText(!software));
    rows.emplace_back(L"Software Rendering", TruthText(software));
    rows.emplace_back(L"Mini Client Driver", TruthText(false));
    rows.emplace_back(L"Installable Client Driver", TruthText(!software));
    rows.emplace_back(L"Palletted", TruthText(false));
    rows.emplace_back(L"Draw to Bitmap", TruthText(false));
    rows.emplace_back(L"Draw to Window", TruthText(false));
    rows.emplace_back(L"EGL Platform", StringToWString(m_sPlatformName));
    return rows;
}
} // namespace OpenGL
} // namespace Ulvo
