// The device and context that a GL filter or window handler works with, dropped when the
// device configuration removes them.
#pragma once

#include "DiveDedav/Core.h"
#include "Engine/ConfigurationObserver.h"

namespace Ulvo
{
namespace GFX
{
class DeviceConfiguration;
}

namespace OpenGL
{
class Context;
class Device;

// Holds the two pointers without owning them and observes the core's device
// configuration: when the configuration removes the device or the context (Clear, Load,
// shut-down), the pointer becomes null before the object is freed, so its holder finds
// null instead of freed memory. The binding leaves the configuration when it goes; it
// must go before the configuration does (filters go with their graphs, window handlers
// with their windows, both earlier).
class DeviceContextBinding : public GFX::ConfigurationObserver
{
public:
    explicit DeviceContextBinding(Core& core);
    ~DeviceContextBinding() override;
    DeviceContextBinding(const DeviceContextBinding&) = delete;
    DeviceContextBinding& operator=(const DeviceContextBinding&) = delete;

    Device* GetDevice() const { return m_pDevice; }
    Context* GetContext() const { return m_pContext; }
    void SetDevice(Device* device) { m_pDevice = device; }
    void SetContext(Context* context) { m_pContext = context; }

    void OnRenderDeviceRemoved(GFX::RenderDevice* device) override;
    void OnContextRemoved(GFX::BaseContext* context) override;

private:
    GFX::DeviceConfiguration* m_pConfiguration;
    Device* m_pDevice = nullptr;
    Context* m_pContext = nullptr;
};
} // namespace OpenGL
} // namespace Ulvo
