// The interface of those who follow the device configuration's additions and removals.
#pragma once

namespace Ulvo
{
namespace GFX
{
class BaseContext;
class DeviceConfiguration;
class RenderDevice;
class RenderWindow;

// An observer removes itself from the configuration before it is destroyed.
class ConfigurationObserver
{
public:
    virtual ~ConfigurationObserver() {}
    virtual void OnRenderWindowAdded(RenderWindow* /*window*/) {}
    virtual void OnRenderWindowRemoved(RenderWindow* /*window*/) {}
    // One of its windows was resized or handed an event to its listeners
    // (RenderWindowObserver::OnRenderWindowChanged).
    virtual void OnRenderWindowChanged(RenderWindow* /*window*/) {}
    virtual void OnRenderDeviceAdded(RenderDevice* /*device*/) {}
    virtual void OnRenderDeviceRemoved(RenderDevice* /*device*/) {}
    virtual void OnContextAdded(BaseContext* /*context*/) {}
    virtual void OnContextRemoved(BaseContext* /*context*/) {}
    // The configuration is being destroyed (core shut-down): an observer still registered
    // must not touch it afterwards.
    virtual void OnConfigurationDestroyed(DeviceConfiguration* /*configuration*/) {}
};
} // namespace GFX
} // namespace Ulvo
