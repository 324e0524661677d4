// What the two OpenGL window handlers share: device and context, window, settings, pane and filter.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/FilterDesc.h"
#include "Engine/RenderWindowHandler.h"
#include "GLRenderDevice/Device/DeviceContextBinding.h"

#include <memory>
#include <string>

namespace Ulvo
{
namespace GFX
{
class RenderWindow;
}

namespace OpenGL
{
class Context;
class Device;

// A handler paints its window with its main context, which it neither owns nor keeps past
// the device configuration's removal of it. It owns its internal filter; the filter, which a
// graph may keep longer than the window keeps the handler, reaches the handler only through
// the handler's link, which the handler empties when it goes.
class WindowHandlerBase : public GFX::RenderWindowHandler
{
public:
    // The handler while it lives and null afterwards, and the name of the window it was given,
    // which stays: a filter whose window closed still saves the window's name.
    struct LinkTarget
    {
        WindowHandlerBase* m_pHandler;
        std::string m_sWindowName;
    };
    using Link = std::shared_ptr<LinkTarget>;

    // The main device starts as the device that made the handler; there is no main context.
    WindowHandlerBase(Core& core, Device& device);
    ~WindowHandlerBase() override;
    WindowHandlerBase(const WindowHandlerBase&) = delete;
    WindowHandlerBase& operator=(const WindowHandlerBase&) = delete;

    // Also keeps the window's name in the link.
    void SetRenderWindow(GFX::RenderWindow* window) override;
    void OnResize(int, int) override {}
    // "MainDevice" and "MainContext", each with "ClassName" and "ResourceName". Reading takes
    // the named objects when the configuration has them with a fitting class, otherwise keeps
    // the current ones, and then throws std::runtime_error "Wrong Device" or "Wrong Context"
    // unless the result is an OpenGL device or context.
    void Serialize(DiveDedav::Serialization::Serializer& serializer) override;
    // Checks the main context and device and registers the window with the context.
    void Initialize() override;
    void RefreshRenderWindow() override;
    void RedrawRenderWindow() override;
    // The lists "Device:" and "Context"; the first suitable entries are taken at once and
    // every choice is taken when it is made.
    void Instrument(Instrumenter& instrumenter) override;
    // The internal filter, made through the core's filter registry on the first call.
    std::shared_ptr<DiveDedav::Filter> GetFilter() override;
    // The device that made the handler.
    GFX::RenderDevice* GetRenderDevice() const override;

    // The registered name of the handler's internal filter type.
    virtual std::string GetFilterTypeName() const = 0;

    GFX::RenderWindow* GetRenderWindow() const { return m_pWindow; }
    Device* GetMainDevice() const { return m_Binding.GetDevice(); }
    Context* GetMainContext() const { return m_Binding.GetContext(); }
    Core& GetCore() const { return *m_pCore; }
    const Link& GetLink() const { return m_pLink; }

protected:
    // Registers the internal filter type by name and factory with the core's filter
    // registry, replacing an earlier registration; derived classes call it when the device is
    // made (so that a file's window filter loads whether or not a window was made before) and
    // from their constructors.
    static void RegisterFilterType(Core& core, const std::string& filterTypeName,
                                   DiveDedav::FilterDesc::Factory factory);

private:
    Core* m_pCore;
    Device* m_pDevice;
    GFX::RenderWindow* m_pWindow = nullptr;
    DeviceContextBinding m_Binding;
    std::shared_ptr<DiveDedav::Filter> m_pFilter;
    Link m_pLink;
};
} // namespace OpenGL
} // namespace Ulvo
