// The device and context that a GL filter or window handler works with.
#include "GLRenderDevice/Device/DeviceContextBinding.h"

#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/Device.h"

namespace Ulvo
{
namespace OpenGL
{
// Not delegating: the own pair is taken by address only once this object's members exist.
DeviceContextBinding::DeviceContextBinding(Core& core)
    : m_pConfiguration(&DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core)),
      m_ppDevice(&m_pOwnDevice),
      m_ppContext(&m_pOwnContext)
{
    m_pConfiguration->RegisterObserver(this);
}

DeviceContextBinding::DeviceContextBinding(Core& core, Device*& device, Context*& context)
    : m_pConfiguration(&DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core)),
      m_ppDevice(&device),
      m_ppContext(&context)
{
    m_pConfiguration->RegisterObserver(this);
}

DeviceContextBinding::~DeviceContextBinding()
{
    if (m_pConfiguration)
        m_pConfiguration->UnregisterObserver(this);
}

void DeviceContextBinding::OnRenderDeviceRemoved(GFX::RenderDevice* device)
{
    if (device && device == static_cast<GFX::RenderDevice*>(*m_ppDevice))
        *m_ppDevice = nullptr;
}

void DeviceContextBinding::OnContextRemoved(GFX::BaseContext* context)
{
    if (context && context == static_cast<GFX::BaseContext*>(*m_ppContext))
        *m_ppContext = nullptr;
}

void DeviceContextBinding::OnConfigurationDestroyed(GFX::DeviceConfiguration* configuration)
{
    if (configuration != m_pConfiguration)
        return;
    *m_ppDevice = nullptr;
    *m_ppContext = nullptr;
    m_pConfiguration = nullptr;
}
} // namespace OpenGL
} // namespace Ulvo
