// The device and context that a GL filter or window handler works with, kept by name.
#include "GLRenderDevice/Device/DeviceContextBinding.h"

#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/Device.h"

namespace Ulvo
{
namespace OpenGL
{
namespace
{
const char* const DeviceClassName = "Ulvo::OpenGL::Device";
const char* const ContextClassName = "Ulvo::OpenGL::Context";

// The object as the OpenGL class when it is of the class or derives from it; the cast guards
// against an object that only claims the name.
template <typename GL, typename Base>
GL* AsGL(Base* object, const std::string& className)
{
    if (!object || !object->IsClassDerivedFromOrSame(className))
        return nullptr;
    return dynamic_cast<GL*>(object);
}

template <typename GL>
Detail::Reference ReferenceTo(const GL& object)
{
    return Detail::Reference{object.GetNameOfClass(), object.GetName()};
}

// The reference as kept: a name without a class stands for an object of the OpenGL class.
Detail::Reference Kept(const Detail::Reference& reference, const char* glClassName)
{
    return reference.className.empty() ? Detail::Reference{glClassName, reference.resourceName} : reference;
}

// Whether the added object is the one the reference waits for: of its name and class, or any
// OpenGL one while no name is kept.
template <typename GL, typename Base>
GL* Awaited(Base* added, const Detail::Reference& reference, const char* glClassName)
{
    if (reference.resourceName.empty())
        return AsGL<GL>(added, glClassName);
    if (!added || added->GetName() != reference.resourceName || !AsGL<GL>(added, glClassName))
        return nullptr;
    return AsGL<GL>(added, reference.className);
}
} // namespace

// Not delegating: the own pair is taken by address only once this object's members exist.
DeviceContextBinding::DeviceContextBinding(Core& core)
    : m_pConfiguration(&DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core)),
      m_ppDevice(&m_pOwnDevice),
      m_ppContext(&m_pOwnContext)
{
    m_pConfiguration->RegisterObserver(this);
}

DeviceContextBinding::DeviceContextBinding(Core& core, Device*& device, Context*& context)
    : m_pConfiguration(&DependentSingleton<GFX::DeviceConfiguration>::GetInstance(core)),
      m_ppDevice(&device),
      m_ppContext(&context)
{
    m_pConfiguration->RegisterObserver(this);
}

DeviceContextBinding::~DeviceContextBinding()
{
    if (m_pConfiguration)
        m_pConfiguration->UnregisterObserver(this);
}

void DeviceContextBinding::SetDevice(Device* device)
{
    *m_ppDevice = device;
    if (device)
        m_DeviceReference = ReferenceTo(*device);
}

void DeviceContextBinding::SetContext(Context* context)
{
    *m_ppContext = context;
    if (context)
        m_ContextReference = ReferenceTo(*context);
}

void DeviceContextBinding::SetDeviceReference(const Detail::Reference& reference)
{
    if (reference.resourceName.empty())
        return;
    m_DeviceReference = Kept(reference, DeviceClassName);
    *m_ppDevice = m_pConfiguration ? AsGL<Device>(m_pConfiguration->FindRenderDevice(reference.resourceName),
                                                  m_DeviceReference.className)
                                   : nullptr;
}

void DeviceContextBinding::SetContextReference(const Detail::Reference& reference)
{
    if (reference.resourceName.empty())
        return;
    m_ContextReference = Kept(reference, ContextClassName);
    *m_ppContext = m_pConfiguration ? AsGL<Context>(m_pConfiguration->FindContext(reference.resourceName),
                                                    m_ContextReference.className)
                                    : nullptr;
}

void DeviceContextBinding::BindLast()
{
    if (!m_pConfiguration)
        return;
    Device* device = nullptr;
    for (GFX::RenderDevice* candidate : m_pConfiguration->GetRenderDevices())
        if (Device* gl = AsGL<Device>(candidate, DeviceClassName))
            device = gl;
    Context* context = nullptr;
    for (GFX::BaseContext* candidate : m_pConfiguration->GetContexts())
        if (Context* gl = AsGL<Context>(candidate, ContextClassName))
            context = gl;
    if (device)
        SetDevice(device);
    if (context)
        SetContext(context);
}

bool DeviceContextBinding::TakeRebound()
{
    const bool rebound = m_bRebound;
    m_bRebound = false;
    return rebound;
}

void DeviceContextBinding::OnRenderDeviceAdded(GFX::RenderDevice* device)
{
    if (*m_ppDevice)
        return;
    if (Device* awaited = Awaited<Device>(device, m_DeviceReference, DeviceClassName))
    {
        SetDevice(awaited);
        m_bRebound = true;
    }
}

void DeviceContextBinding::OnRenderDeviceRemoved(GFX::RenderDevice* device)
{
    if (device && device == static_cast<GFX::RenderDevice*>(*m_ppDevice))
        *m_ppDevice = nullptr;
}

void DeviceContextBinding::OnContextAdded(GFX::BaseContext* context)
{
    if (*m_ppContext)
        return;
    if (Context* awaited = Awaited<Context>(context, m_ContextReference, ContextClassName))
    {
        SetContext(awaited);
        m_bRebound = true;
    }
}

void DeviceContextBinding::OnContextRemoved(GFX::BaseContext* context)
{
    if (context && context == static_cast<GFX::BaseContext*>(*m_ppContext))
        *m_ppContext = nullptr;
}

void DeviceContextBinding::OnConfigurationDestroyed(GFX::DeviceConfiguration* configuration)
{
    if (configuration != m_pConfiguration)
        return;
    *m_ppDevice = nullptr;
    *m_ppContext = nullptr;
    m_pConfiguration = nullptr;
}
} // namespace OpenGL
} // namespace Ulvo
