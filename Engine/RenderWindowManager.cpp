// The per-core maker of render windows.
#include "Engine/RenderWindowManager.h"

#include "Engine/DeviceConfiguration.h"

#include <stdexcept>

namespace Ulvo
{
namespace GFX
{
// Makes render windows from descriptions by calling an installed creator function.
// CreateRenderWindow builds on MakeRenderWindow and then registers the result with the core's
// device configuration, so a creator has to be set before either is used.
const std::string RenderWindowManager::ms_sSingletonName = "Ulvo::GFX::RenderWindowManager";

RenderWindowManager::RenderWindowManager(Core& core) : DependentSingleton<RenderWindowManager>(core) {}

RenderWindowManager::~RenderWindowManager() {}

void RenderWindowManager::SetCreator(Creator creator)
{
    m_Creator = std::move(creator);
}

RenderWindow* RenderWindowManager::CreateRenderWindow(const RenderWindowDesc& desc)
{
    // Throws before the configuration is touched, so a failed creation adds nothing.
    RenderWindow* window = MakeRenderWindow(desc);
    DependentSingleton<DeviceConfiguration>::GetInstance(*m_pCore).AddRenderWindow(window);
    return window;
}

RenderWindow* RenderWindowManager::MakeRenderWindow(const RenderWindowDesc& desc)
{
    // Checked here because calling an empty std::function would throw std::bad_function_call
    // instead.
    if (!m_Creator)
        throw std::runtime_error("No creational method for rendering window set.");
    RenderWindow* window = m_Creator(desc);
    if (!window)
        throw std::runtime_error("Failed to create Rendering Window");
    return window;
}
} // namespace GFX
} // namespace Ulvo
