// The interface of those who follow the device configuration's additions and removals.
#pragma once

namespace Ulvo
{
namespace GFX
{
class BaseContext;
class RenderDevice;
class RenderWindow;

// An observer removes itself from the configuration before it is destroyed.
class ConfigurationObserver
{
public:
    virtual ~ConfigurationObserver() {}
    virtual void OnRenderWindowAdded(RenderWindow* /*window*/) {}
    virtual void OnRenderWindowRemoved(RenderWindow* /*window*/) {}
    virtual void OnRenderDeviceAdded(RenderDevice* /*device*/) {}
    virtual void OnRenderDeviceRemoved(RenderDevice* /*device*/) {}
    virtual void OnContextAdded(BaseContext* /*context*/) {}
    virtual void OnContextRemoved(BaseContext* /*context*/) {}
};
} // namespace GFX
} // namespace Ulvo
