// The device and context that a GL filter or window handler works with, kept by name: dropped
// when the device configuration removes them and taken again when objects of those names come.
#pragma once

#include "Singleton/Core.h"
#include "Engine/ConfigurationObserver.h"

#include <string>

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

namespace Detail
{
// An object named by class and resource name, as saved.
struct Reference
{
    std::string className;
    std::string resourceName;
};
} // namespace Detail

// Holds the two pointers without owning them, with the class and resource name of each object
// it was bound to or read, and observes the core's device configuration. When the configuration
// removes the device or the context (Clear, Load, shut-down), the pointer becomes null before the
// object is freed, so its holder finds null instead of freed memory; the name stays. When the
// configuration adds an OpenGL device (context) of the kept name whose class is or derives from
// the kept class, the binding takes it; one that keeps no name takes the OpenGL device (context)
// added, as a new filter takes the last one. The binding leaves the configuration when it goes;
// when the configuration goes first (core shut-down), both pointers become null and the binding
// forgets it.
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
    // Binds to the object and keeps its class and name; null unbinds and keeps the name.
    void SetDevice(Device* device);
    void SetContext(Context* context);

    // The class and name kept: the bound object's, else those last bound or read; empty when none.
    const Detail::Reference& GetDeviceReference() const { return m_DeviceReference; }
    const Detail::Reference& GetContextReference() const { return m_ContextReference; }
    // Keeps the reference and binds to the configuration's object of that name when it is an
    // OpenGL device (context) whose class is or derives from the reference's; otherwise the
    // pointer is null. A reference with an empty name changes nothing.
    void SetDeviceReference(const Detail::Reference& reference);
    void SetContextReference(const Detail::Reference& reference);
    // Binds to the last OpenGL device and the last OpenGL context in the configuration's order;
    // where there is none, that pointer and its name stay as they are.
    void BindLast();

    // Whether the configuration's additions bound the device or the context anew since the last
    // call: what the holder made in the context it had is gone with that context.
    bool TakeRebound();

    void OnRenderDeviceAdded(GFX::RenderDevice* device) override;
    void OnRenderDeviceRemoved(GFX::RenderDevice* device) override;
    void OnContextAdded(GFX::BaseContext* context) override;
    void OnContextRemoved(GFX::BaseContext* context) override;
    void OnConfigurationDestroyed(GFX::DeviceConfiguration* configuration) override;

private:
    GFX::DeviceConfiguration* m_pConfiguration;
    Device* m_pOwnDevice = nullptr;
    Context* m_pOwnContext = nullptr;
    Device** m_ppDevice;
    Context** m_ppContext;
    Detail::Reference m_DeviceReference;
    Detail::Reference m_ContextReference;
    bool m_bRebound = false;
};
} // namespace OpenGL
} // namespace Ulvo
