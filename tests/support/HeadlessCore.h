// Test helper: a core started on the staged engine root as a run without a display starts it: its
// contexts made through EGL, its render windows framebuffer windows.
#pragma once

#include "support/StagedCore.h"

#include "DiveDedav/Blueprint.h"
#include "Engine/FramebufferRenderWindow.h"
#include "Engine/RenderWindowManager.h"
#include "Platform/EGL.h"

#include <memory>
#include <optional>
#include <vector>

namespace UlvoTest
{
// The render-window manager's creator makes framebuffer windows, each of its own size or all of the
// size given, and the core keeps them. A graph kept here goes first, then the configuration (the
// windows' framebuffers, then the contexts), then the windows.
class HeadlessCore : public StagedCore
{
public:
    explicit HeadlessCore(Ulvo::Platform::EGLPlatformChoice platform)
    {
        Ulvo::Platform::MakeContextsThroughEGL(platform);
        Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(m_Core).SetCreator(
            [this](const Ulvo::GFX::RenderWindowDesc& desc) {
                m_Windows.push_back(m_Size ? std::make_unique<Ulvo::GFX::FramebufferRenderWindow>(desc, *m_Size)
                                           : std::make_unique<Ulvo::GFX::FramebufferRenderWindow>(desc));
                return m_Windows.back().get();
            });
    }
    ~HeadlessCore()
    {
        m_pBlueprint.reset();
        Configuration().Clear();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    // The configuration's window of that name, which must be there.
    Ulvo::GFX::FramebufferRenderWindow& Window(const std::string& name)
    {
        return dynamic_cast<Ulvo::GFX::FramebufferRenderWindow&>(*Configuration().FindRenderWindow(name));
    }

    std::optional<Ulvo::VectorT<int, 2>> m_Size;
    std::shared_ptr<Ulvo::DiveDedav::Blueprint> m_pBlueprint;

private:
    std::vector<std::unique_ptr<Ulvo::GFX::FramebufferRenderWindow>> m_Windows;
};
} // namespace UlvoTest
