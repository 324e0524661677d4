// Reading back what a hidden render window's handler paints: every pixel, rows from the top, and
// the context's pack and read state as the handler left it.
#define GL_GLEXT_PROTOTYPES
#include "Editor/Render/WindowPictures.h"

#include "Platform/X11GL.h"
#include "support/GraphicsTestDoubles.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace
{
// Wider than high, so that a width taken for a height shows.
constexpr int kPaintedWidth = 24;
constexpr int kPaintedHeight = 10;

// The colour the handler paints at (x, y), y counted from the bottom as GL counts it: cells of
// 4 x 2 pixels, each of its own colour.
std::uint32_t PaintedColour(int x, int glY)
{
    const int column = x / 4, row = glY / 2;
    return std::uint32_t(20 + 35 * column) << 16 | std::uint32_t(30 + 40 * row) << 8 |
           std::uint32_t(250 - 10 * column - 20 * row);
}

// The state the read changes: what the handler leaves must be what it finds after the read.
struct ReadState
{
    GLint packBuffer = 0, readFramebuffer = 0, readBuffer = 0, defaultReadBuffer = 0, alignment = 0, rowLength = 0,
          skipRows = 0, skipPixels = 0;

    static ReadState Current()
    {
        ReadState state;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &state.packBuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &state.readFramebuffer);
        glGetIntegerv(GL_READ_BUFFER, &state.readBuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glGetIntegerv(GL_READ_BUFFER, &state.defaultReadBuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(state.readFramebuffer));
        glGetIntegerv(GL_PACK_ALIGNMENT, &state.alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &state.rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &state.skipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &state.skipPixels);
        return state;
    }

    std::string Text() const
    {
        return "pack buffer " + std::to_string(packBuffer) + ", read framebuffer " + std::to_string(readFramebuffer) +
               ", read buffer " + std::to_string(readBuffer) + ", the window's read buffer " +
               std::to_string(defaultReadBuffer) + ", alignment " + std::to_string(alignment) + ", row length " +
               std::to_string(rowLength) + ", skip rows " + std::to_string(skipRows) + ", skip pixels " +
               std::to_string(skipPixels);
    }
};

// Paints the cells into its window's back buffer with a context of its own, leaves the pack and
// read state at values other than the defaults, and shows the picture.
class CellPainter : public UlvoTest::StubWindowHandler
{
public:
    explicit CellPainter(UlvoTest::EventLog& log)
        : StubWindowHandler(log, "Cells"),
          m_Context(Ulvo::Platform::CreateLegacyContext(Ulvo::Platform::GetDefaultWindowConfig(), nullptr))
    {
    }
    ~CellPainter() override
    {
        if (m_Context && Ulvo::Platform::MakeCurrent(m_pWindow->GetWindowHandle(), m_Context))
        {
            glDeleteBuffers(1, &m_PackBuffer);
            glDeleteFramebuffers(1, &m_Framebuffer);
        }
        Ulvo::Platform::MakeCurrent(0, nullptr);
        Ulvo::Platform::DestroyContext(m_Context);
    }

    void Render() override
    {
        const Ulvo::Platform::NativeWindow window = m_pWindow->GetWindowHandle();
        ASSERT_TRUE(m_Context && Ulvo::Platform::MakeCurrent(window, m_Context));
        glViewport(0, 0, kPaintedWidth, kPaintedHeight);
        glEnable(GL_SCISSOR_TEST);
        for (int y = 0; y < kPaintedHeight; y += 2)
            for (int x = 0; x < kPaintedWidth; x += 4)
            {
                const std::uint32_t colour = PaintedColour(x, y);
                glScissor(x, y, 4, 2);
                glClearColor(float(colour >> 16) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
                             float(colour & 0xFF) / 255.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        glDisable(GL_SCISSOR_TEST);

        if (!m_PackBuffer)
        {
            glGenBuffers(1, &m_PackBuffer);
            glGenFramebuffers(1, &m_Framebuffer);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, m_PackBuffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, 4096, nullptr, GL_STREAM_READ);
        // The window's read buffer, then a framebuffer of the handler's own to read from.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_FRONT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        glPixelStorei(GL_PACK_ROW_LENGTH, 31);
        glPixelStorei(GL_PACK_SKIP_ROWS, 2);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 3);
        m_Left = ReadState::Current();
        Ulvo::Platform::SwapBuffers(window);
        m_AfterShowing = ReadState::Current();
        m_GLError = glGetError();
    }

    ReadState m_Left, m_AfterShowing;
    GLenum m_GLError = GL_NO_ERROR;

private:
    Ulvo::Platform::GLContextHandle m_Context;
    GLuint m_PackBuffer = 0, m_Framebuffer = 0;
};

TEST(WindowPictures, TheCaptureHasEveryPixelFromTheTopRowAndLeavesTheHandlersReadStateAsItWas)
{
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    // Before the window, which deletes the handler that writes into it.
    UlvoTest::EventLog events;
    Ulvo::GFX::RenderWindowDesc desc;
    desc.Name = L"Cells";
    desc.Size = {{kPaintedWidth, kPaintedHeight}};
    UlvoRender::HiddenRenderWindow window(desc);
    auto painter = std::make_unique<CellPainter>(events);
    CellPainter& handler = *painter;
    handler.SetRenderWindow(&window);
    window.SetWindowHandler(std::move(painter));

    UlvoRender::PictureCapture capture;
    // Twice: the second read starts from the state the first one put back.
    for (int round = 0; round < 2; ++round)
    {
        const std::optional<UlvoRender::Picture> picture = capture.Capture(window);
        ASSERT_TRUE(picture) << "round " << round;
        ASSERT_EQ(kPaintedWidth, picture->m_iWidth);
        ASSERT_EQ(kPaintedHeight, picture->m_iHeight);
        ASSERT_EQ(size_t(kPaintedWidth * kPaintedHeight * 3), picture->m_Rgb.size());
        int wrong = 0;
        for (int y = 0; y < kPaintedHeight; ++y)
            for (int x = 0; x < kPaintedWidth; ++x)
            {
                const std::uint8_t* pixel = &picture->m_Rgb[size_t(y * kPaintedWidth + x) * 3];
                const std::uint32_t read = std::uint32_t(pixel[0]) << 16 | std::uint32_t(pixel[1]) << 8 | pixel[2];
                const std::uint32_t painted = PaintedColour(x, kPaintedHeight - 1 - y);
                if (read != painted && ++wrong <= 5)
                    ADD_FAILURE() << "round " << round << ": pixel " << x << ", " << y << " from the top is " << std::hex
                                  << read << ", painted " << painted;
            }
        EXPECT_EQ(0, wrong) << "round " << round;
        EXPECT_EQ(handler.m_Left.Text(), handler.m_AfterShowing.Text()) << "round " << round;
        EXPECT_EQ(GLenum(GL_NO_ERROR), handler.m_GLError) << "round " << round;
    }
}
} // namespace
