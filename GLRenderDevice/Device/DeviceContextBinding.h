// The device and context that a GL filter or window handler works with, dropped when the
// device configuration removes them.
#pragma once

#include "Singleton/Core.h"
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
// null instead of freed memory. The binding leaves the configuration when it goes; when
// the configuration goes first (core shut-down), both pointers become null and the
// binding forgets it.
class DeviceContextBinding : public GFX::ConfigurationObserver
{
public:
    // Holds a pair of its own.
    explicit DeviceContextBinding(Core& core);
    // Watches the holder's own pair of fields (a GL filter's device and context), which
    // must outlive the binding.
    DeviceContextBinding(Core& core, Device*& device, Context*& context);
    ~DeviceContextBinding() override;
    DeviceContextBinding(const DeviceContextBinding&) = delete;
    DeviceContextBinding& operator=(const DeviceContextBinding&) = delete;

    Device* GetDevice() const { return *m_ppDevice; }
    Context* GetContext() const { return *m_ppContext; }
    void SetDevice(Device* device) { *m_ppDevice = device; }
    void SetContext(Context* context) { *m_ppContext = context; }

    void OnRenderDeviceRemoved(GFX::RenderDevice* device) override;
    void OnContextRemoved(GFX::BaseContext* context) override;
    void OnConfigurationDestroyed(GFX::DeviceConfiguration* configuration) override;

private:
    GFX::DeviceConfiguration* m_pConfiguration;
    Device* m_pOwnDevice = nullptr;
    Context* m_pOwnContext = nullptr;
    Device** m_ppDevice;
    Context** m_ppContext;
};
} // namespace OpenGL
} // namespace Ulvo
