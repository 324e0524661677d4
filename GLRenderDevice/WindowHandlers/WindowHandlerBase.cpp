// The shared part of the OpenGL window handlers.
#include "GLRenderDevice/WindowHandlers/WindowHandlerBase.h"

#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/FilterKit/GLFilterSupport.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerFilter.h"
#include "Singleton/DependentSingleton.h"

#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// The named object when the configuration holds it with the class read or a class derived
// from it; otherwise the current one.
template <typename Base, typename Find>
Base* Candidate(const Detail::Reference& reference, Base* current, Find find)
{
    // The class is tested only on an object that was found. The current one is returned unchecked
    // and may be null, so Serialize still tests the result.
    Base* found = find(reference.resourceName);
    return found && found->IsClassDerivedFromOrSame(reference.className) ? found : current;
}

} // namespace

// The link is made here, so GetLink is usable at once, with an empty window name until
// SetRenderWindow gets a window. The binding has no context yet; Serialize or a choice in the pane
// has to supply one before Initialize.
WindowHandlerBase::WindowHandlerBase(Core& core, Device& device)
    : m_pCore(&core),
      m_pDevice(&device),
      m_Binding(core),
      m_pLink(std::make_shared<LinkTarget>(LinkTarget{this, std::string()}))
{
    m_Binding.SetDevice(&device);
}

WindowHandlerBase::~WindowHandlerBase()
{
    // Filters and pane choices share this one target, so a single write unlinks them all.
    m_pLink->m_pHandler = nullptr;
}

void WindowHandlerBase::SetRenderWindow(GFX::RenderWindow* window)
{
    m_pWindow = window;
    // A null window leaves the name alone: after "Main" is detached, the filter's GetWindowName
    // still returns "Main".
    if (window)
        m_pLink->m_sWindowName = window->GetName();
}

void WindowHandlerBase::RegisterFilterType(Core& core, const std::string& filterTypeName,
                                           DiveDedav::FilterDesc::Factory factory)
{
    DependentSingleton<DiveDedav::FilterRegistry>::GetInstance(core).RegisterFilter(filterTypeName, std::move(factory));
}

void WindowHandlerBase::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    if (serializer.IsWriter())
    {
        Detail::WriteReference(serializer, "MainDevice", m_Binding.GetDeviceReference());
        Detail::WriteReference(serializer, "MainContext", m_Binding.GetContextReference());
        return;
    }
    auto& configuration = DependentSingleton<GFX::DeviceConfiguration>::GetInstance(*m_pCore);
    // Both candidates are worked out before the binding changes, so the fallbacks are the device
    // and context bound before the read.
    GFX::RenderDevice* deviceCandidate =
        Candidate<GFX::RenderDevice>(Detail::ReadReference(serializer, "MainDevice"), GetMainDevice(),
                                     [&](const std::string& name) { return configuration.FindRenderDevice(name); });
    GFX::BaseContext* contextCandidate =
        Candidate<GFX::BaseContext>(Detail::ReadReference(serializer, "MainContext"), GetMainContext(),
                                    [&](const std::string& name) { return configuration.FindContext(name); });

    Device* device = Detail::AsGLDevice(deviceCandidate, "Ulvo::OpenGL::Device");
    if (!device)
        throw std::runtime_error("Wrong Device");
    // From here the new device is bound, even if the context then proves wrong; "Wrong Device"
    // leaves the binding untouched.
    m_Binding.SetDevice(device);
    Context* context = Detail::AsGLContext(contextCandidate, "Ulvo::OpenGL::Context");
    if (!context)
        throw std::runtime_error("Wrong Context");
    m_Binding.SetContext(context);
}

void WindowHandlerBase::Initialize()
{
    if (!GetMainContext())
        throw std::runtime_error("Missing Context for WindowHandlerDefault");
    if (!GetMainDevice())
        throw std::runtime_error("Missing RenderDevice for WindowHandlerDefault");
    // A window set after this call is not registered here, so SetRenderWindow belongs before
    // Initialize.
    if (m_pWindow)
        GetMainContext()->RegisterWindow(*m_pWindow);
}

void WindowHandlerBase::RefreshRenderWindow()
{
    if (m_pWindow)
        m_pWindow->Refresh();
}

void WindowHandlerBase::RedrawRenderWindow()
{
    if (m_pWindow)
        m_pWindow->Redraw();
}

void WindowHandlerBase::Instrument(Instrumenter& instrumenter)
{
    // Reached through the link: the pane may outlive the handler.
    const Link link = m_pLink;
    // The lambda holds its own share of the link, so a choice made after the handler has gone
    // finds null and changes nothing.
    Detail::AddDeviceChoice(*m_pCore, instrumenter, "Device:", [link](Device* device) {
        if (link->m_pHandler)
            link->m_pHandler->m_Binding.SetDevice(device);
    });
    Detail::AddContextChoice(*m_pCore, instrumenter, "Context", [link](Context* context) {
        if (link->m_pHandler)
            link->m_pHandler->m_Binding.SetContext(context);
    });
}

GFX::RenderDevice* WindowHandlerBase::GetRenderDevice() const
{
    // Stays the constructor's device even when Serialize or the pane binds another main device.
    return m_pDevice;
}

std::shared_ptr<DiveDedav::Filter> WindowHandlerBase::GetFilter()
{
    if (!m_pFilter)
    {
        // The type name comes from a virtual method, so this works only once the derived class is
        // constructed. A null result is not remembered: the next call asks the registry again.
        std::shared_ptr<DiveDedav::Filter> filter =
            DependentSingleton<DiveDedav::FilterRegistry>::GetInstance(*m_pCore).CreateFilter(GetFilterTypeName(), 0);
        // The filter stores the link, not an owning pointer, so handler and filter do not keep
        // each other alive.
        if (auto* handlerFilter = dynamic_cast<WindowHandlerFilter*>(filter.get()))
            handlerFilter->SetHandler(this);
        m_pFilter = std::move(filter);
    }
    return m_pFilter;
}
} // namespace OpenGL
} // namespace Ulvo
