// The shared part of the window handlers' internal filters.
#include "GLRenderDevice/WindowHandlers/WindowHandlerFilter.h"

#include "DiveDedav/Serializer.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "Singleton/DependentSingleton.h"

#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
// Ties an internal filter to a window handler that may vanish and return. The link gives the live
// handler or, after it has gone, the window's name. That name is matched again when the
// configuration adds a window, when a run asks for its handler and when a file is read. The filter
// observes the configuration from construction until either of them is destroyed.
WindowHandlerFilter::WindowHandlerFilter(Core& core, const std::string& typeName)
    : Filter(core, typeName, typeName), m_pConfiguration(&DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core))
{
    m_pConfiguration->RegisterObserver(this);
}

WindowHandlerFilter::~WindowHandlerFilter()
{
    if (m_pConfiguration)
        m_pConfiguration->UnregisterObserver(this);
}

void WindowHandlerFilter::OnRenderWindowAdded(GFX::RenderWindow* window)
{
    if (!GetHandler() && window && !GetWindowName().empty() && window->GetName() == GetWindowName())
        LinkToHandlerOf(window);
}

void WindowHandlerFilter::OnConfigurationDestroyed(GFX::DeviceConfiguration* configuration)
{
    // Forgetting the pointer keeps the destructor and later lookups from using a destroyed
    // configuration.
    if (configuration == m_pConfiguration)
        m_pConfiguration = nullptr;
}

bool WindowHandlerFilter::LinkToHandlerOf(GFX::RenderWindow* window)
{
    // A window painted by another kind of handler is not linked: this filter would hand it
    // values it does not expect.
    auto* found = window ? dynamic_cast<WindowHandlerBase*>(window->GetWindowHandler()) : nullptr;
    if (!found || found->GetFilterTypeName() != GetTypeName())
        return false;
    // Replaces the whole link, including a name kept from a closed window.
    SetHandler(found);
    return true;
}

void WindowHandlerFilter::SetHandler(WindowHandlerBase* handler)
{
    m_pLink = handler ? handler->GetLink() : nullptr;
}

std::string WindowHandlerFilter::GetWindowName() const
{
    const WindowHandlerBase* handler = GetHandler();
    if (handler && handler->GetRenderWindow())
        return handler->GetRenderWindow()->GetName();
    // The link's name serves once the handler has gone or has no window.
    return m_pLink ? m_pLink->m_sWindowName : std::string();
}

WindowHandlerBase* WindowHandlerFilter::HandlerForRun()
{
    if (!GetHandler() && m_pConfiguration)
    {
        const std::string windowName = GetWindowName();
        if (!windowName.empty())
            LinkToHandlerOf(m_pConfiguration->FindRenderWindow(windowName));
    }
    return GetHandler();
}

void WindowHandlerFilter::SerializeHandler(DiveDedav::Serialization::Serializer& serializer)
{
    std::string windowName = GetWindowName();
    // A filter made for no window has none to refer to.
    if (serializer.IsWriter() && windowName.empty())
        throw std::runtime_error("No window handler available.");
    // Puts the serializer's current node back on leaving, also by an exception, so the caller's
    // ports are not written inside "WindowHandler".
    Serialization::CurrentNodeGuard<DiveDedav::Serialization::Serializer> guard(serializer);
    serializer.SetCurrentNode(
        Serialization::GetOrCreateChildElement(serializer.GetCurrentNode(), "WindowHandler", serializer.IsWriter()));
    serializer.SerializeRenderWindowName("RenderWindow", windowName);
    if (serializer.IsWriter())
        return;
    GFX::RenderWindow* window = m_pConfiguration ? m_pConfiguration->FindRenderWindow(windowName) : nullptr;
    // Reading "Main" before that window exists stores a null handler with "Main", which
    // OnRenderWindowAdded or HandlerForRun can link later. A new target is made because others may
    // share the old one.
    if (!LinkToHandlerOf(window) && !GetHandler())
        m_pLink = std::make_shared<WindowHandlerBase::LinkTarget>(WindowHandlerBase::LinkTarget{nullptr, windowName});
}
} // namespace OpenGL
} // namespace Ulvo
