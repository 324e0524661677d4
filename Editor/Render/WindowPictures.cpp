// Hidden render windows and reading back what their handlers paint.
#define GL_GLEXT_PROTOTYPES
#include "Editor/Render/WindowPictures.h"

#include "DiveDedav/Exceptions.h"
#include "Engine/RenderWindowHandler.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <utility>

namespace UlvoRender
{
namespace
{
// The current context's drawable as it is, of the given size, from its back or front buffer.
// The read puts back the pack and read state it changes.
Picture ReadCurrentDrawable(GLenum buffer, int width, int height)
{
    GLint packBuffer = 0, readFramebuffer = 0, readBuffer = 0, alignment = 4, rowLength = 0, skipRows = 0,
          skipPixels = 0;
    // Both bindings are saved and set to 0. With a pack buffer bound, glReadPixels would take the
    // vector's address as an offset into that buffer instead of writing to memory.
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Asked only after framebuffer 0 is bound, because the read buffer belongs to the framebuffer
    // bound for reading. Asked earlier, it would give the value of the handler's own framebuffer.
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    // Rows are packed without padding to match the vector: at alignment 4, a row of 25 pixels
    // would take 76 bytes instead of 75 and the read would run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(buffer);

    Picture picture;
    picture.m_iWidth = width;
    picture.m_iHeight = height;
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<std::uint8_t> bottomUp(row * static_cast<size_t>(height));
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    picture.m_Rgb.resize(bottomUp.size());
    // GL delivers the bottom row first and the picture starts at the top: with height 10, y = 0
    // takes row 9 and y = 9 takes row 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)), row,
                    picture.m_Rgb.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));

    // Put back while framebuffer 0 is still bound; after the handler's framebuffer returns, this
    // would change that one instead.
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    return picture;
}

// The drawable's size as the server has it: what the context draws into.
bool DrawableSize(Ulvo::Platform::NativeWindow window, int& width, int& height)
{
    return Ulvo::Platform::GetNativeWindowSize(window, width, height) && width > 0 && height > 0;
}
} // namespace

HiddenRenderWindow::HiddenRenderWindow(const Ulvo::GFX::RenderWindowDesc& desc) : RenderWindow(desc)
{
    const int config = Ulvo::Platform::GetDefaultWindowConfig();
    m_hWnd = Ulvo::Platform::HasDisplay() && config >= 0
                 ? Ulvo::Platform::CreateHiddenWindow(config, m_Desc.Size[0], m_Desc.Size[1])
                 : 0;
    if (!m_hWnd)
        throw Ulvo::ExceptionApplication("Failed to create X11 window");
}

HiddenRenderWindow::~HiddenRenderWindow()
{
    HiddenRenderWindow::Destroy();
}

void HiddenRenderWindow::Destroy()
{
    // The base goes first because the handler may still need the native window to release what its
    // context holds.
    RenderWindow::Destroy();
    Ulvo::Platform::DestroyNativeWindow(m_hWnd);
    m_hWnd = 0;
}

void HiddenRenderWindow::Redraw()
{
    if (Ulvo::GFX::RenderWindowHandler* handler = GetWindowHandler())
        handler->Render();
}

Ulvo::GFX::RenderWindow* HiddenWindowMaker::Create(const Ulvo::GFX::RenderWindowDesc& desc)
{
    // Only the unique_ptr moves when the vector grows, so pointers handed out earlier stay valid.
    // A constructor that throws adds no entry.
    m_Windows.push_back(std::make_unique<HiddenRenderWindow>(desc));
    return m_Windows.back().get();
}

// The observer captures this, so the object must stay where it is. m_Previous is declared last, so
// the other members are initialised before the observer is installed.
PictureCapture::PictureCapture()
    : m_Previous(Ulvo::Platform::SetSwapObserver([this](Ulvo::Platform::NativeWindow window) {
          int width = 0, height = 0;
          // Only the first swap of the window being captured is read; later swaps in the same
          // paint leave the picture as it is.
          if (window == m_Painting && !m_Picture && DrawableSize(window, width, height))
              m_Picture = ReadCurrentDrawable(GL_BACK, width, height);
      }))
{
}

PictureCapture::~PictureCapture()
{
    Ulvo::Platform::SetSwapObserver(m_Previous);
}

std::optional<Picture> PictureCapture::Capture(Ulvo::GFX::RenderWindow& window)
{
    if (!window.GetWindowHandler() || !window.GetWindowHandle())
        return std::nullopt;
    m_Painting = window.GetWindowHandle();
    // Drops a picture left behind when an earlier handler swapped and then threw.
    m_Picture.reset();
    // Clears m_Painting through its reference even when Redraw throws, so that swaps outside
    // Capture are not read.
    struct Done
    {
        Ulvo::Platform::NativeWindow& painting;
        ~Done() { painting = 0; }
    } done{m_Painting};
    window.Redraw();
    // A handler that shows no back buffer drew into the front one, which its context still has.
    int width = 0, height = 0;
    // Without the check of the current drawable, a handler that painted nothing could yield pixels
    // of another window.
    if (!m_Picture && Ulvo::Platform::GetCurrentDrawable() == m_Painting && DrawableSize(m_Painting, width, height))
        m_Picture = ReadCurrentDrawable(GL_FRONT, width, height);
    return std::exchange(m_Picture, std::nullopt);
}
} // namespace UlvoRender
