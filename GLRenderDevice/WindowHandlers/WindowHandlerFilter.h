// The part the internal filters of the OpenGL window handlers share: the link to their handler.
#pragma once

#include "DiveDedav/Filter.h"
#include "Engine/ConfigurationObserver.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerBase.h"

#include <string>

namespace Ulvo
{
namespace OpenGL
{
// The filter reaches its handler through the handler's link, so it finds none once the
// handler is gone (its window closed) instead of a freed one. A filter without a handler links to
// the handler of a window of its window's name that the configuration adds (a configuration loaded
// again), when that handler drives filters of its type.
class WindowHandlerFilter : public DiveDedav::Filter, public GFX::ConfigurationObserver
{
public:
    bool ChangesByItself() const override { return false; }
    WindowHandlerFilter(Core& core, const std::string& typeName);
    ~WindowHandlerFilter() override;

    // Links the filter to the handler; null unlinks.
    void SetHandler(WindowHandlerBase* handler);
    // The linked handler while it lives, else null.
    WindowHandlerBase* GetHandler() const { return m_pLink ? m_pLink->m_pHandler : nullptr; }
    // The name of the window the filter was made for: its handler's window, or the window that
    // closed with its handler, or the window its file named; empty when it never had one.
    std::string GetWindowName() const;
    // The handler a run hands its values to: the linked one, or for an unlinked filter that keeps a
    // window's name the handler of the configuration's window of that name (a window made again
    // with the wizard gets its handler after the configuration added it); null when there is none.
    WindowHandlerBase* HandlerForRun();

protected:
    // The element "WindowHandler" holding the reference "RenderWindow" to the filter's window by
    // its name, also when the window has closed; std::runtime_error "No window handler
    // available." when writing a filter that never had a window. Reading links the filter to the
    // handler of the window of that name when that handler drives filters of this type;
    // otherwise the link stays as it was, and an unlinked filter keeps the name for its next save.
    void SerializeHandler(DiveDedav::Serialization::Serializer& serializer);

public:
    void OnRenderWindowAdded(GFX::RenderWindow* window) override;
    void OnConfigurationDestroyed(GFX::DeviceConfiguration* configuration) override;

private:
    // Links to the window's handler when it drives filters of this type; false otherwise.
    bool LinkToHandlerOf(GFX::RenderWindow* window);

    WindowHandlerBase::Link m_pLink;
    GFX::DeviceConfiguration* m_pConfiguration;
};
} // namespace OpenGL
} // namespace Ulvo
