// The engine core's registry of devices, contexts and render windows.
#include "Engine/DeviceConfiguration.h"

namespace Ulvo
{
namespace GFX
{
namespace
{
// The object of a map entry or of a set element.
template <typename K, typename V>
K KeyOf(const std::pair<const K, V>& entry)
{
    return entry.first;
}
template <typename K>
K KeyOf(K key)
{
    return key;
}

template <typename Container>
std::vector<typename Container::key_type> Keys(const Container& container)
{
    std::vector<typename Container::key_type> keys;
    keys.reserve(container.size());
    for (const auto& entry : container)
        keys.push_back(KeyOf(entry));
    return keys;
}

template <typename Container>
typename Container::key_type FindByName(const Container& container, const std::string& name)
{
    for (const auto& entry : container)
        if (KeyOf(entry)->GetName() == name)
            return KeyOf(entry);
    return nullptr;
}
} // namespace

const std::string DeviceConfiguration::ms_sSingletonName = "Ulvo::GFX::DeviceConfiguration";

DeviceConfiguration::DeviceConfiguration(Core& core) : DependentSingleton<DeviceConfiguration>(core) {}

DeviceConfiguration::~DeviceConfiguration()
{
    NotifyObservers([this](ConfigurationObserver& observer) { observer.OnConfigurationDestroyed(this); });
    for (auto& entry : m_Contexts)
        entry.second.m_pContext.reset();
    m_Contexts.clear();
    // A handler keeps pointers to its device and context: it must not outlive them.
    for (RenderWindow* window : m_RenderWindows)
        window->SetWindowHandler(nullptr);
    ForgetRenderWindows();
    for (auto& entry : m_Devices)
        entry.second.m_pDevice.reset();
    m_Devices.clear();
}

void DeviceConfiguration::AddDevice(const std::string& moduleName, const Dictionary& settings,
                                    RenderDevicePtr device)
{
    if (!device)
        return;
    RenderDevice* key = device.get();
    if (m_Devices.count(key))
    {
        // Already owned: a second owner would destroy it twice.
        device.release();
        return;
    }
    m_Devices.emplace(key, DeviceEntry{std::move(device), settings, moduleName});
    NotifyObservers([key](ConfigurationObserver& observer) { observer.OnRenderDeviceAdded(key); });
}

void DeviceConfiguration::AddContext(const std::string& moduleName, std::unique_ptr<ContextOptions> options,
                                     BaseContextPtr context)
{
    if (!context)
        return;
    BaseContext* key = context.get();
    if (m_Contexts.count(key))
    {
        // Already owned: a second owner would destroy it twice.
        context.release();
        return;
    }
    m_Contexts.emplace(key, ContextEntry{std::move(context), std::move(options), moduleName});
    NotifyObservers([key](ConfigurationObserver& observer) { observer.OnContextAdded(key); });
}

void DeviceConfiguration::AddRenderWindow(RenderWindow* window)
{
    if (!window)
        return;
    m_RenderWindows.insert(window);
    window->RegisterObserver(this);
    NotifyObservers([window](ConfigurationObserver& observer) { observer.OnRenderWindowAdded(window); });
}

std::vector<RenderDevice*> DeviceConfiguration::GetRenderDevices() const
{
    return Keys(m_Devices);
}

std::vector<RenderWindow*> DeviceConfiguration::GetRenderWindows() const
{
    return Keys(m_RenderWindows);
}

std::vector<BaseContext*> DeviceConfiguration::GetContexts() const
{
    return Keys(m_Contexts);
}

RenderDevice* DeviceConfiguration::FindRenderDevice(const std::string& name) const
{
    return FindByName(m_Devices, name);
}

BaseContext* DeviceConfiguration::FindContext(const std::string& name) const
{
    return FindByName(m_Contexts, name);
}

RenderWindow* DeviceConfiguration::FindRenderWindow(const std::string& name) const
{
    return FindByName(m_RenderWindows, name);
}

void DeviceConfiguration::Clear()
{
    const std::vector<RenderWindow*> windows = GetRenderWindows();
    for (RenderWindow* window : windows)
        NotifyObservers([window](ConfigurationObserver& observer) { observer.OnRenderWindowRemoved(window); });
    // Each window tells its observers, this configuration among them, that it closes.
    for (RenderWindow* window : windows)
        window->Destroy();

    for (auto& entry : m_Contexts)
    {
        BaseContext* context = entry.first;
        NotifyObservers([context](ConfigurationObserver& observer) { observer.OnContextRemoved(context); });
    }
    for (auto& entry : m_Contexts)
        entry.second.m_pContext.reset();
    m_Contexts.clear();

    for (auto& entry : m_Devices)
    {
        RenderDevice* device = entry.first;
        NotifyObservers([device](ConfigurationObserver& observer) { observer.OnRenderDeviceRemoved(device); });
    }
    ForgetRenderWindows();
    for (auto& entry : m_Devices)
        entry.second.m_pDevice.reset();
    m_Devices.clear();
}

void DeviceConfiguration::OnRenderWindowClosed(RenderWindow* window)
{
    if (!m_RenderWindows.count(window))
        return;
    NotifyObservers([window](ConfigurationObserver& observer) { observer.OnRenderWindowRemoved(window); });
    window->UnregisterObserver(this);
    m_RenderWindows.erase(window);
}

void DeviceConfiguration::ForgetRenderWindows()
{
    for (RenderWindow* window : m_RenderWindows)
        window->UnregisterObserver(this);
    m_RenderWindows.clear();
}
} // namespace GFX
} // namespace Ulvo
