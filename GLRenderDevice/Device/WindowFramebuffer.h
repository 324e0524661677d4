// The framebuffer that a framebuffer render window is drawn into.
#pragma once

#include "Engine/FramebufferRenderWindow.h"
#include "GLRenderDevice/Device/ContextDescription.h"
#include "GLRenderDevice/Device/GLName.h"

#include <GL/glew.h>

#include <cstdint>
#include <string>

namespace Ulvo
{
namespace OpenGL
{
// A framebuffer object with a colour texture and, where the options ask for them, a depth and
// stencil texture, all of the window's size. Made in the context that registers the window, which
// alone can draw into it (a framebuffer object belongs to its context); the owned names delete the
// objects in that context when the target goes.
class WindowFramebuffer : public GFX::RenderTarget
{
public:
    // The texture formats for a context's options, as its pixel format would give a native window:
    // colour bits 1 to 16 GL_RGB565, 17 to 24 GL_RGB8, others GL_RGBA8; depth bits 0 none, -1 (any)
    // 24, up to 16 16, up to 24 24, more 32 (floating point); stencil bits above 0 eight, in one
    // texture with the depth (24 bits of depth at least), or alone without depth. A format of 0 is
    // none.
    struct Formats
    {
        GLenum colour = 0;
        GLenum depthStencil = 0;
        GLenum depthStencilAttachment = 0; // GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT or both
    };
    static Formats ChooseFormats(const ContextDescription& options);

    // Made in the current context. Throws ExceptionRenderer naming the window when the size lies
    // outside what the GL can draw and read at once, or the framebuffer cannot be made whole.
    WindowFramebuffer(const std::string& windowName, int width, int height, const ContextDescription& options);

    GLuint GetName() const { return m_Framebuffer.Get(); }
    // The serial of the context that made it (Context::GetSerial).
    std::uint64_t GetContextSerial() const { return m_Framebuffer.GetOrigin().context; }
    const Formats& GetFormats() const { return m_Formats; }

    // Makes the context that made it current (it stays current) and reads the colour texture. The
    // GL's pack state is put back as it was. Throws ExceptionRenderer when that context is gone.
    GFX::RenderWindowPicture ReadPicture() override;

    // The framebuffer that a context draws into for the window: its target's for a framebuffer
    // window, 0 (the default framebuffer) for a native window.
    static GLuint FramebufferOf(const GFX::RenderWindow& window);

private:
    std::string m_sWindowName;
    int m_iWidth;
    int m_iHeight;
    Formats m_Formats;
    OwnedTexture m_Colour;
    OwnedTexture m_DepthStencil;
    OwnedFrameBuffer m_Framebuffer;
};
} // namespace OpenGL
} // namespace Ulvo
