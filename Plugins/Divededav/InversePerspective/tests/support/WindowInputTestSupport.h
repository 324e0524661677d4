// Test support of the study's input filters: render windows without a native part in the core's
// device configuration, events fired at them, probes of the filters' outputs and a hand-filled
// RGBA texture source.
#pragma once

#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "Plugins/Divededav/InversePerspective/tests/support/InversePerspectiveTestSupport.h"
#include "support/GraphicsTestDoubles.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace InversePerspectiveTest
{
using MatrixProbe = ProbeFilterT<Ulvo::Matrix44f>;
using BoolProbe = ProbeFilterT<bool>;
using IntProbe = ProbeFilterT<int>;
using Vector3Probe = ProbeFilterT<Ulvo::Vector3f>;
using TextureSource = SourceFilterT<Ulvo::OpenGL::TextureObject2D>;
using Ulvo::GFX::RenderWindow;
using Ulvo::GFX::RenderWindowKeyboardListener;
using Ulvo::GFX::RenderWindowMouseListener;

// The GL fixture with windows in the configuration and probes of "Matrix44f", "Bool", "Int" and
// "Vector3f", and a source "Test.Source.Texture2D". The windows outlive the blueprint.
class WindowInputTest : public InversePerspectiveGLTest
{
protected:
    void SetUp() override
    {
        InversePerspectiveGLTest::SetUp();
        Registry().RegisterFilter("Test.Probe.Matrix44f", FactoryOf<MatrixProbe>());
        Registry().RegisterFilter("Test.Probe.Bool", FactoryOf<BoolProbe>());
        Registry().RegisterFilter("Test.Probe.Int", FactoryOf<IntProbe>());
        Registry().RegisterFilter("Test.Probe.Vector3f", FactoryOf<Vector3Probe>());
        Registry().RegisterFilter("Test.Source.Texture2D", FactoryOf<TextureSource>());
    }

    void TearDown() override
    {
        for (GLuint texture : m_vTextures)
            glDeleteTextures(1, &texture);
        InversePerspectiveGLTest::TearDown();
    }

    Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
    }

    RenderWindow* AddWindow(const std::wstring& name)
    {
        m_Windows.push_back(std::make_unique<UlvoTest::StubWindow>(m_Log, UlvoTest::MakeDesc(name)));
        Configuration().AddRenderWindow(m_Windows.back().get());
        return m_Windows.back().get();
    }

    // The window's place in the configuration's list (what a "Window" choice selects).
    int IndexOf(RenderWindow* window)
    {
        const std::vector<RenderWindow*> windows = Configuration().GetRenderWindows();
        return int(std::find(windows.begin(), windows.end(), window) - windows.begin());
    }

    static std::unique_ptr<UlvoTest::RecordingInstrumenter> PaneOf(Filter& filter)
    {
        auto pane = std::make_unique<UlvoTest::RecordingInstrumenter>();
        pane->InstrumentObject(filter);
        return pane;
    }

    static void KeyDown(RenderWindow* window, int code)
    {
        window->FireKeyEvent(&RenderWindowKeyboardListener::OnKeyDown, UlvoTest::KeyEventOf(code));
    }
    static void KeyUp(RenderWindow* window, int code)
    {
        window->FireKeyEvent(&RenderWindowKeyboardListener::OnKeyUp, UlvoTest::KeyEventOf(code));
    }
    static void Mouse(RenderWindow* window, void (RenderWindowMouseListener::*handler)(const Ulvo::GFX::RenderWindowMouseEvent&),
                      int x, int y)
    {
        window->FireMouseEvent(handler, UlvoTest::MouseEventAt(x, y));
    }

    // How often the listener appears in the window's mouse and keyboard lists.
    template <typename Listener>
    static std::array<long, 2> Listings(RenderWindow* window, Listener* listener)
    {
        const auto& mouse = window->GetMouseListeners();
        const auto& keyboard = window->GetKeyboardListeners();
        return {long(std::count(mouse.begin(), mouse.end(), static_cast<RenderWindowMouseListener*>(listener))),
                long(std::count(keyboard.begin(), keyboard.end(), static_cast<RenderWindowKeyboardListener*>(listener)))};
    }
    // Every listener listed in the window, in either list.
    static long FilledEntries(RenderWindow* window)
    {
        const auto& mouse = window->GetMouseListeners();
        const auto& keyboard = window->GetKeyboardListeners();
        return long(std::count_if(mouse.begin(), mouse.end(), [](auto* l) { return l != nullptr; }) +
                    std::count_if(keyboard.begin(), keyboard.end(), [](auto* l) { return l != nullptr; }));
    }

    // A probe on an output of a loaded filter (the probe came with the blueprint).
    template <typename P>
    std::shared_ptr<P> LoadedProbeOn(const Filter& filter, const std::string& output)
    {
        std::shared_ptr<P> probe = this->template Neighbour<P>(filter, output, true);
        FindPort(*probe, "In")->SetValid(false);
        return probe;
    }

    // A w x h RGBA8 texture of the texels, row 0 first, kept until the test ends.
    GLuint MakeRgbaTexture(int w, int h, const std::vector<GLubyte>& rgba)
    {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        m_vTextures.push_back(texture);
        return texture;
    }

    UlvoTest::EventLog m_Log;
    std::vector<std::unique_ptr<UlvoTest::StubWindow>> m_Windows;
    std::vector<GLuint> m_vTextures;
};
} // namespace InversePerspectiveTest
