// The device and context that a GL filter or window handler works with.
#include "GLRenderDevice/DeviceContextBinding.h"

#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Context.h"
#include "GLRenderDevice/Device.h"

namespace Ulvo
{
namespace OpenGL
{
DeviceContextBinding::DeviceContextBinding(Core& core)
    : m_pConfiguration(&DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core))
{
    m_pConfiguration->RegisterObserver(this);
}

DeviceContextBinding::~DeviceContextBinding()
{
    m_pConfiguration->UnregisterObserver(this);
}

void DeviceContextBinding::OnRenderDeviceRemoved(GFX::RenderDevice* device)
{
    if (device && device == static_cast<GFX::RenderDevice*>(m_pDevice))
        m_pDevice = nullptr;
}

void DeviceContextBinding::OnContextRemoved(GFX::BaseContext* context)
{
    if (context && context == static_cast<GFX::BaseContext*>(m_pContext))
        m_pContext = nullptr;
}
} // namespace OpenGL
} // namespace Ulvo
