// The framebuffer a framebuffer render window is drawn into, and its picture read back.
#include "GLRenderDevice/Device/WindowFramebuffer.h"

#include "DiveDedav/Exceptions.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/GLStateScope.h"

#include <algorithm>
#include <climits>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// The pack state that a read of the whole picture into memory depends on, beside the alignment:
// put back as found when the read ends.
class PackState
{
public:
    // Each value is read before it is changed, so the destructor can put it back. While a buffer
    // is bound to GL_PIXEL_PACK_BUFFER, the GL takes the pointer of a read as an offset into that
    // buffer, and a row length or skips left by other code would move the rows away from the
    // places ReadPicture expects.
    PackState()
    {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &m_iBuffer);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &m_iRowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &m_iSkipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &m_iSkipPixels);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        // Rows of three-byte pixels need not end on a multiple of 4: at a width of 5 a row has 15
        // bytes, and an alignment of 4 would space the rows 16 bytes apart and write past the end
        // of the vector. The old alignment is not kept here; the caller's GLStateScope covers it.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    // Has to run while the context that was current in the constructor is still current, as these
    // values belong to that context.
    ~PackState()
    {
        glPixelStorei(GL_PACK_SKIP_PIXELS, m_iSkipPixels);
        glPixelStorei(GL_PACK_SKIP_ROWS, m_iSkipRows);
        glPixelStorei(GL_PACK_ROW_LENGTH, m_iRowLength);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(m_iBuffer));
    }
    PackState(const PackState&) = delete;
    PackState& operator=(const PackState&) = delete;

private:
    GLint m_iBuffer = 0, m_iRowLength = 0, m_iSkipRows = 0, m_iSkipPixels = 0;
};

// The largest side the GL draws into and reads.
GLint LargestSide()
{
    GLint texture = 0, width = 0, height = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_FRAMEBUFFER_WIDTH, &width);
    glGetIntegerv(GL_MAX_FRAMEBUFFER_HEIGHT, &height);
    // One limit serves both sides: with 16384, 16384 and 8192 neither side may exceed 8192.
    return std::min({texture, width, height});
}

[[noreturn]] void ThrowCannotDraw(const std::string& windowName, int width, int height, const std::string& reason)
{
    throw ExceptionRenderer("The render window \"" + windowName + "\" cannot be drawn at " + std::to_string(width) +
                            " x " + std::to_string(height) + " pixels: " + reason);
}

OwnedTexture MakeTexture(GLenum format, int width, int height)
{
    // Works on the name without binding it. The single level is enough, as only level 0 is
    // attached and read.
    OwnedTexture texture = OwnedTexture::Make(GL_TEXTURE_2D);
    glTextureStorage2D(texture, 1, format, width, height);
    return texture;
}
} // namespace

WindowFramebuffer::Formats WindowFramebuffer::ChooseFormats(const ContextDescription& options)
{
    Formats formats;
    const int colour = options.m_iFrameBufferBits;
    formats.colour = colour > 0 && colour <= 16 ? GL_RGB565 : colour > 16 && colour <= 24 ? GL_RGB8
                                                                                          : GL_RGBA8;
    // Every negative depth counts as 24 bits, so -1 without stencil gives GL_DEPTH_COMPONENT24.
    const int depth = options.m_iDepthBufferBits < 0 ? 24 : options.m_iDepthBufferBits;
    if (options.m_iStencilBufferBits > 0)
    {
        // The GL has no packed format with 16 bits of depth, so depth 16 with stencil 8 becomes
        // GL_DEPTH24_STENCIL8. The attachment point has to match the format, or the framebuffer
        // would be incomplete.
        formats.depthStencil = depth == 0 ? GL_STENCIL_INDEX8 : depth <= 24 ? GL_DEPTH24_STENCIL8
                                                                            : GL_DEPTH32F_STENCIL8;
        formats.depthStencilAttachment = depth == 0 ? GL_STENCIL_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;
    }
    else if (depth > 0)
    {
        formats.depthStencil = depth <= 16   ? GL_DEPTH_COMPONENT16
                               : depth <= 24 ? GL_DEPTH_COMPONENT24
                                             : GL_DEPTH_COMPONENT32F;
        formats.depthStencilAttachment = GL_DEPTH_ATTACHMENT;
    }
    return formats;
}

WindowFramebuffer::WindowFramebuffer(const std::string& windowName, int width, int height,
                                     const ContextDescription& options)
    : m_sWindowName(windowName), m_iWidth(width), m_iHeight(height), m_Formats(ChooseFormats(options))
{
    // The picture is read in one call, whose size the GL counts in an int.
    const GLint largest = LargestSide();
    // Checked before any GL object is made. The product is widened first, because 32768 x 32768 x
    // 3 is 3221225472 and would overflow an int.
    if (width < 1 || height < 1 || width > largest || height > largest ||
        static_cast<long long>(width) * height * 3 > INT_MAX)
        ThrowCannotDraw(windowName, width, height,
                        "each side takes from 1 to " + std::to_string(largest) + " pixels, and the picture at most " +
                            std::to_string(INT_MAX / 3) + " pixels.");
    m_Colour = MakeTexture(m_Formats.colour, width, height);
    if (m_Formats.depthStencil != 0)
        m_DepthStencil = MakeTexture(m_Formats.depthStencil, width, height);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    // Owned from here on, so a throw below deletes the framebuffer and the textures as the members
    // are destroyed.
    m_Framebuffer.Reset(framebuffer);
    glNamedFramebufferTexture(m_Framebuffer, GL_COLOR_ATTACHMENT0, m_Colour, 0);
    if (m_DepthStencil.Get() != 0)
        glNamedFramebufferTexture(m_Framebuffer, m_Formats.depthStencilAttachment, m_DepthStencil, 0);
    // A texture the GL had no memory for leaves the framebuffer incomplete.
    if (glCheckNamedFramebufferStatus(m_Framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        // The storage calls return nothing, so a lack of memory shows only in the GL error state,
        // which is read here to choose the reason.
        ThrowCannotDraw(windowName, width, height,
                        glGetError() == GL_OUT_OF_MEMORY ? "the GL is out of memory." : "its framebuffer is incomplete.");
    }
}

GFX::RenderWindowPicture WindowFramebuffer::ReadPicture()
{
    // Looked up by serial instead of through a kept pointer, so a context that has gone is found
    // missing and not used after its end.
    Context* context = Context::FindBySerial(GetContextSerial());
    if (!context)
        throw ExceptionRenderer("The picture of the render window \"" + m_sWindowName +
                                "\" is gone with the context that drew it.");
    context->Activate();
    GFX::RenderWindowPicture picture;
    picture.m_iWidth = m_iWidth;
    picture.m_iHeight = m_iHeight;
    const size_t row = static_cast<size_t>(m_iWidth) * 3;
    // The constructor's limit on the picture keeps this size within INT_MAX, so the cast to
    // GLsizei below loses nothing.
    std::vector<std::uint8_t> bottomUp(row * static_cast<size_t>(m_iHeight));
    {
        // Made before PackState, which sets the alignment to 1, so that this scope sees the
        // earlier value; it also ends after PackState.
        GLStateScope alignment(GLState::PixelStore);
        PackState pack;
        glGetTextureImage(m_Colour, 0, GL_RGB, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bottomUp.size()),
                          bottomUp.data());
    }
    picture.m_Rgb.resize(bottomUp.size());
    // The GL delivers the bottom row first, while the picture starts at the top. At 4 x 3 pixels a
    // row has 12 bytes, and y = 0 copies from offset 24 to offset 0.
    for (int y = 0; y < m_iHeight; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(m_iHeight - 1 - y)), row,
                    picture.m_Rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    return picture;
}

GLuint WindowFramebuffer::FramebufferOf(const GFX::RenderWindow& window)
{
    // Both casts give null for an object of another kind, and the second also for a null target,
    // so each of these cases ends in 0.
    const auto* framebufferWindow = dynamic_cast<const GFX::FramebufferRenderWindow*>(&window);
    const auto* target = framebufferWindow ? dynamic_cast<const WindowFramebuffer*>(framebufferWindow->GetTarget())
                                           : nullptr;
    return target ? target->GetName() : 0;
}
} // namespace OpenGL
} // namespace Ulvo
