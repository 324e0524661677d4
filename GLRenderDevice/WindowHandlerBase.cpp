// The shared part of the OpenGL window handlers.
#include "GLRenderDevice/WindowHandlerBase.h"

#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/TemporaryInstrumentData.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "GLRenderDevice/Context.h"
#include "GLRenderDevice/Device.h"
#include "GLRenderDevice/WindowHandlerFilter.h"
#include "Singleton/DependentSingleton.h"

#include <stdexcept>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// Ties a window handler to an OpenGL device and context, which are held in a binding. They can be
// chosen by the constructor (device only), by reading saved references, or by picking from option
// lists; the last two look among the objects of the core's device configuration and accept only
// those of the OpenGL classes. Initialize needs both to be set before it registers the window with
// the context. The handler also creates its internal filter on first demand and gives it a pointer
// back to itself.
const char* const DeviceClassName = "Ulvo::OpenGL::Device";
const char* const ContextClassName = "Ulvo::OpenGL::Context";

using HandlerSerializer = DiveDedav::Serialization::Serializer;

GFX::DeviceConfiguration& ConfigurationOf(Core& core)
{
    return DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core);
}

// The object as the OpenGL class when it is of that class or derives from it.
template <typename GL, typename Base>
GL* AsGL(Base* object, const char* className)
{
    // A null object gives null, so callers can pass a lookup result straight in and test only the
    // outcome.
    if (!object || !object->IsClassDerivedFromOrSame(className))
        return nullptr;
    return dynamic_cast<GL*>(object);
}

void WriteReference(HandlerSerializer& serializer, const char* elementName, const NamedResource* object,
                    const IClass* objectClass)
{
    Serialization::CurrentNodeGuard<HandlerSerializer> guard(serializer);
    serializer.SetCurrentNode(Serialization::GetOrCreateChildElement(serializer.GetCurrentNode(), elementName, true));
    // A missing object is written as two empty strings, so both values are present in the element
    // either way.
    std::string className = objectClass ? objectClass->GetNameOfClass() : std::string();
    std::string resourceName = object ? object->GetName() : std::string();
    serializer.Serialize("ClassName", className);
    serializer.Serialize("ResourceName", resourceName);
}

// The object named in the element when the configuration holds it with the class read or a
// class derived from it; otherwise the current one.
template <typename Base, typename Find>
Base* ReadReference(HandlerSerializer& serializer, const char* elementName, Base* current, Find find)
{
    Serialization::CurrentNodeGuard<HandlerSerializer> guard(serializer);
    serializer.SetCurrentNode(Serialization::GetOrCreateChildElement(serializer.GetCurrentNode(), elementName, false));
    std::string className;
    std::string resourceName;
    serializer.Serialize("ClassName", className);
    serializer.Serialize("ResourceName", resourceName);
    Base* found = find(resourceName);
    // An unknown name or an object of another class leaves the current object in place, which may
    // itself be null. Serialize checks the outcome afterwards with AsGL.
    return found && found->IsClassDerivedFromOrSame(className) ? found : current;
}

// An option list over the suitable objects, labelled "class - name", the first preselected
// and taken at once. The handler is reached through its link, since the pane may outlive it.
template <typename GL, typename Base>
void AddChoice(Instrumenter& instrumenter, const std::string& name, const std::vector<Base*>& objects,
               const char* className, const char* noneText, const WindowHandlerBase::Link& link,
               void (DeviceContextBinding::*set)(GL*), DeviceContextBinding& binding)
{
    std::vector<GL*> suitable;
    for (Base* object : objects)
        if (GL* gl = AsGL<GL>(object, className))
            suitable.push_back(gl);
    // Thrown before the binding is touched or an option is added, so a failed call changes
    // nothing.
    if (suitable.empty())
        throw std::runtime_error(noneText);
    std::vector<std::string> labels;
    // Labels follow the order of suitable, so the index chosen in the list is also the index of
    // the object.
    for (GL* object : suitable)
        labels.push_back(object->GetNameOfClass() + " - " + object->GetName());
    (binding.*set)(suitable.front());
    DeviceContextBinding* target = &binding;
    // The callback owns copies of the object list and the link, while target points into the
    // handler. The link must be tested first, because target dangles once the handler is gone. An
    // index outside the list, such as -1, sets null.
    instrumenter.AddOption(name, labels, 0, [suitable, link, set, target](int index) {
        if (*link)
            (target->*set)(index >= 0 && static_cast<size_t>(index) < suitable.size() ? suitable[index] : nullptr);
    });
}
} // namespace

// The link is a shared cell that holds this handler's address. Option callbacks keep the cell
// alive and look into it to learn whether the handler still exists.
WindowHandlerBase::WindowHandlerBase(Core& core, Device& device)
    : m_pCore(&core), m_pDevice(&device), m_Binding(core), m_pLink(std::make_shared<WindowHandlerBase*>(this))
{
    m_Binding.SetDevice(&device);
}

// Empties the shared cell, so callbacks that outlive the handler find null and leave the destroyed
// binding alone.
WindowHandlerBase::~WindowHandlerBase()
{
    *m_pLink = nullptr;
}

// Stores the factory in the same registry of the core from which GetFilter creates its filter by
// type name.
void WindowHandlerBase::RegisterFilterType(const std::string& filterTypeName, DiveDedav::FilterDesc::Factory factory)
{
    DependentSingleton<DiveDedav::FilterRegistry>::GetInstance(*m_pCore).RegisterFilter(filterTypeName,
                                                                                       std::move(factory));
}

void WindowHandlerBase::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    Device* device = GetMainDevice();
    Context* context = GetMainContext();
    if (serializer.IsWriter())
    {
        WriteReference(serializer, "MainDevice", device, device);
        WriteReference(serializer, "MainContext", context, context);
        return;
    }
    // From here on the serializer is reading. The present device and context serve as fallbacks,
    // so a reference that cannot be resolved keeps the present choice, and the exceptions below
    // arise only when no object of the OpenGL class results.
    GFX::DeviceConfiguration& configuration = ConfigurationOf(*m_pCore);
    GFX::RenderDevice* deviceCandidate = ReadReference<GFX::RenderDevice>(
        serializer, "MainDevice", device, [&](const std::string& name) { return configuration.FindRenderDevice(name); });
    GFX::BaseContext* contextCandidate = ReadReference<GFX::BaseContext>(
        serializer, "MainContext", context, [&](const std::string& name) { return configuration.FindContext(name); });

    Device* glDevice = AsGL<Device>(deviceCandidate, DeviceClassName);
    if (!glDevice)
        throw std::runtime_error("Wrong Device");
    m_Binding.SetDevice(glDevice);
    Context* glContext = AsGL<Context>(contextCandidate, ContextClassName);
    if (!glContext)
        throw std::runtime_error("Wrong Context");
    m_Binding.SetContext(glContext);
}

void WindowHandlerBase::Initialize()
{
    if (!GetMainContext())
        throw std::runtime_error("Missing Context for WindowHandlerDefault");
    if (!GetMainDevice())
        throw std::runtime_error("Missing RenderDevice for WindowHandlerDefault");
    // The window is optional: without one the handler still initializes, but registers nothing.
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

// Beyond filling the pane, this rebinds the handler to the first suitable device and context. The
// device comes first, so when only a context is missing, its option is already added by the time
// the exception leaves.
void WindowHandlerBase::Instrument(Instrumenter& instrumenter)
{
    GFX::DeviceConfiguration& configuration = ConfigurationOf(*m_pCore);
    AddChoice<Device>(instrumenter, "Device:", configuration.GetRenderDevices(), DeviceClassName,
                      "No suitable device found. Please add one and retry.", m_pLink, &DeviceContextBinding::SetDevice,
                      m_Binding);
    AddChoice<Context>(instrumenter, "Context", configuration.GetContexts(), ContextClassName,
                       "No suitable context found. Please add a suitable context and retry.", m_pLink,
                       &DeviceContextBinding::SetContext, m_Binding);
}

std::shared_ptr<DiveDedav::Filter> WindowHandlerBase::GetFilter()
{
    // Created once and then shared by all callers. The member is set last, so if creation throws
    // or yields null, the next call tries again.
    if (!m_pFilter)
    {
        std::shared_ptr<DiveDedav::Filter> filter =
            DependentSingleton<DiveDedav::FilterRegistry>::GetInstance(*m_pCore).CreateFilter(GetFilterTypeName(), 0);
        // Only filters derived from WindowHandlerFilter take the handler; others are kept without
        // it. The link is made before the filter is handed out.
        if (auto* handlerFilter = dynamic_cast<WindowHandlerFilter*>(filter.get()))
            handlerFilter->SetHandler(this);
        m_pFilter = std::move(filter);
    }
    return m_pFilter;
}
} // namespace OpenGL
} // namespace Ulvo
