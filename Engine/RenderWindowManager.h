// The per-core maker of render windows, through a creator the program installs.
#pragma once

#include "Engine/RenderWindow.h"
#include "Engine/RenderWindowDesc.h"
#include "Singleton/DependentSingleton.h"

#include <functional>
#include <string>

namespace Ulvo
{
namespace GFX
{
class RenderWindowManager : public DependentSingleton<RenderWindowManager>
{
public:
    using Creator = std::function<RenderWindow*(const RenderWindowDesc&)>;

    static const std::string ms_sSingletonName;

    explicit RenderWindowManager(Core& core);
    ~RenderWindowManager() override;

    // Replaces the creator.
    void SetCreator(Creator creator);
    // A new window from the creator, added to the core's device configuration.
    // Throws std::runtime_error when no creator is set or the creator returns null.
    RenderWindow* CreateRenderWindow(const RenderWindowDesc& desc);
    // The same window, not yet added to the configuration (a load adds it once all it reads is made).
    RenderWindow* MakeRenderWindow(const RenderWindowDesc& desc);

private:
    Creator m_Creator;
};
} // namespace GFX
} // namespace Ulvo
