// Test fixture helper: a current OpenGL context on a hidden window of the X server.
#pragma once

#include "Platform/X11GL.h"

#include <stdexcept>

namespace UlvoTest
{
// Holds one context and its window from construction to destruction; a constructor that returns
// normally leaves the context current on the calling thread.
class GLTestContext
{
public:
    GLTestContext()
    {
        if (!Ulvo::Platform::HasDisplay())
            throw std::runtime_error("No X display for the GL test");
        // The first configuration that passes takes the search: one with 16 depth bits is passed
        // over, one with 24 depth bits and 8 alpha bits is taken and ends the loop.
        for (const auto& config : Ulvo::Platform::GetFrameBufferConfigs())
        {
            if (config.rgba && config.drawToWindow && config.doubleBuffer && config.depthBits >= 24 &&
                config.alphaBits == 8)
            {
                m_iConfig = config.index;
                break;
            }
        }
        // The index still has its initial -1 when no configuration matched, so a negative value
        // means none.
        if (m_iConfig < 0)
            throw std::runtime_error("No RGBA double-buffered frame-buffer configuration");
        m_Window = Ulvo::Platform::CreateHiddenWindow(m_iConfig, 64, 64);
        m_Context = Ulvo::Platform::CreateLegacyContext(m_iConfig, nullptr);
        if (!m_Window || !m_Context || !Ulvo::Platform::MakeCurrent(m_Window, m_Context))
            throw std::runtime_error("Failed to make a GL test context current");
    }
    ~GLTestContext()
    {
        // The context goes before the window it was made current on.
        Ulvo::Platform::DestroyContext(m_Context);
        Ulvo::Platform::DestroyNativeWindow(m_Window);
    }
    // A copy would destroy the same window and context a second time.
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    int ConfigIndex() const { return m_iConfig; }
    Ulvo::Platform::NativeWindow Window() const { return m_Window; }
    Ulvo::Platform::GLContextHandle Context() const { return m_Context; }

private:
    int m_iConfig = -1;
    Ulvo::Platform::NativeWindow m_Window = 0;
    Ulvo::Platform::GLContextHandle m_Context = nullptr;
};
} // namespace UlvoTest
