// What the plug-in's window-bound filters share: the configuration, the "Window" parameter
// choosing the window a link holds, and the size a window records.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/TemporaryInstrumentData.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindowLink.h"
#include "Engine/RenderWindowOption.h"
#include "Singleton/DependentSingleton.h"

#include <memory>

namespace DivededavSceneFilterPack
{
// The core's device configuration, whose windows the window-bound filters follow.
inline Ulvo::GFX::DeviceConfiguration& ConfigurationOf(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
}

// The width and height a window records for itself, as a filter last read them: (1, 1) at first
// and without a window.
struct RecordedWindowSize
{
    // Reads the window's size (1, 1 without one); true when it differs from the last one read.
    bool Update(const Ulvo::GFX::RenderWindow* window)
    {
        const Ulvo::VectorT<int, 2> size = window ? window->GetRenderWindowDesc().Size : Ulvo::VectorT<int, 2>{{1, 1}};
        if (size[0] == m_iWidth && size[1] == m_iHeight)
            return false;
        m_iWidth = size[0];
        m_iHeight = size[1];
        return true;
    }

    int m_iWidth = 1;
    int m_iHeight = 1;
};

// The choice among the configuration's windows, opening on the window the link holds, works on
// a holder the pane owns; a pick hands the holder's window to the link, which moves its listeners
// from the old window to the new one (an index outside the list: to none). Throws "No
// RenderWindow found. Please add one and retry." before adding anything when the configuration
// has no window.
inline void AddWindowOption(Ulvo::Instrumenter& instrumenter, Ulvo::Core& core, Ulvo::GFX::RenderWindowLink& link)
{
    auto holder = std::make_unique<Ulvo::TemporaryInstrumentDataT<Ulvo::GFX::RenderWindow*>>(link.GetWindow());
    Ulvo::GFX::RenderWindow** chosen = &holder->m_Value;
    Ulvo::GFX::AddRenderWindowOption(instrumenter, ConfigurationOf(core), "Window", chosen,
                                     [&link, chosen] { link.SetWindow(*chosen); });
    instrumenter.m_TemporaryData.push_back(std::move(holder));
}
} // namespace DivededavSceneFilterPack
