// The OpenGL context through EGL, without any display: made on the device or the surfaceless
// platform, it draws into framebuffer render windows.
#pragma once

#include "GLRenderDevice/Device/Context.h"
#include "Platform/EGL.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// The context the library makes when the process makes its contexts through EGL. Create tries the
// displays of the process's platform choice in order (a context that shares objects: the display of
// the context it shares with) and takes the first that makes the context the options ask for. As
// through GLX, a first context with EGL's default version tells the version that (-1, -1) asks for,
// the final context gets the options' flags and profile (the compatibility profile when none is
// named) and the stored description shows the first context's version.
class ContextEGL : public Context
{
public:
    ContextEGL(const std::string& name, Context* sharedContext);
    // Releases the context when it is current, then destroys it.
    ~ContextEGL() override;

    // Makes this context current, then describes it in the rows of a GLX context: the colour,
    // depth and stencil bits are those its windows' framebuffers get, "PixelFormatIndex" is its EGL
    // configuration's id, and a last row "EGL Platform" names the display it was made on.
    std::vector<std::pair<std::wstring, std::wstring>> GetDescription() override;
    // A new description holding the defaults, owned by the caller.
    std::unique_ptr<GFX::ContextOptions> CreateOptions() override;
    // Null stands for the defaults; other options than a ContextDescription are refused. Throws
    // ExceptionRenderer naming each display tried and why it failed when none makes the context, and
    // when the options hold an attribute without an EGL counterpart.
    void Create(const GFX::ContextOptions* options) override;
    // Gives a framebuffer window a framebuffer of its size in this context, with the formats of the
    // options (WindowFramebuffer::ChooseFormats); a native window is refused.
    void RegisterWindow(GFX::RenderWindow& window) override;
    void UnregisterWindow(GFX::RenderWindow& window) override;
    // Makes the context current; a context that was never created releases the current one.
    void Activate() override;
    // Makes the context current and binds the window's framebuffer, registering the window first
    // when its framebuffer is not this context's.
    void Activate(GFX::RenderWindow& window) override;
    // The framebuffer keeps the picture: there is nothing to present.
    void SwapBuffers(GFX::RenderWindow& window) override;
    bool IsCurrent() const override;

    Platform::EGLContextHandle GetEGLContext() const { return m_hContext; }
    Platform::EGLDisplayHandle GetEGLDisplay() const { return m_hDisplay; }
    // The display the context was made on, as GetEGLDisplayCandidates names it; empty before Create.
    const std::string& GetPlatformName() const { return m_sPlatformName; }

private:
    Platform::EGLDisplayHandle m_hDisplay = nullptr;
    Platform::EGLContextHandle m_hContext = nullptr;
    std::string m_sPlatformName;
};
} // namespace OpenGL
} // namespace Ulvo
