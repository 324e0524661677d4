// The "Window" parameter of the plug-in's window-bound filters, choosing the window a link holds.
#pragma once

#include "DiveDedav/Core.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/TemporaryInstrumentData.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindowLink.h"
#include "Engine/RenderWindowOption.h"
#include "Singleton/DependentSingleton.h"

#include <functional>
#include <memory>

namespace DivededavSceneFilterPack
{
// The choice among the configuration's windows, opening on the window the link holds, works on
// a holder the pane owns; a pick hands the holder's window to the link, which moves the
// listeners from the old window to the new one (an index outside the list: to none), then
// calls onChanged when given. Throws "No RenderWindow found. Please add one and retry." before
// adding anything when the configuration has no window.
inline void AddWindowOption(Ulvo::Instrumenter& instrumenter, Ulvo::Core& core, Ulvo::GFX::RenderWindowLink& link,
                            std::function<void()> onChanged = {})
{
    auto holder = std::make_unique<Ulvo::TemporaryInstrumentDataT<Ulvo::GFX::RenderWindow*>>(link.GetWindow());
    Ulvo::GFX::RenderWindow** chosen = &holder->m_Value;
    Ulvo::GFX::AddRenderWindowOption(instrumenter, Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core),
                                     "Window", chosen, [&link, chosen, onChanged] {
                                         link.SetWindow(*chosen);
                                         if (onChanged)
                                             onChanged();
                                     });
    instrumenter.m_TemporaryData.push_back(std::move(holder));
}
} // namespace DivededavSceneFilterPack
