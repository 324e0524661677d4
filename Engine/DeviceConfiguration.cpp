// The engine core's registry of devices, contexts and render windows.
#include "Engine/DeviceConfiguration.h"

#include <algorithm>

namespace Ulvo
{
namespace GFX
{
namespace
{
// The object of a device or context entry, or a window.
template <typename Entry>
auto ObjectOf(const Entry& entry) -> decltype(entry.Object())
{
    return entry.Object();
}
// Windows are held as bare pointers, so this overload lets the templates below treat all three
// lists alike.
RenderWindow* ObjectOf(RenderWindow* window)
{
    return window;
}

// Copies the pointers in list order, so a caller can go through the result while the list itself
// changes. An empty list gives an empty result: front() only names a type inside decltype and is
// not called.
template <typename List>
auto Objects(const List& list)
{
    std::vector<decltype(ObjectOf(list.front()))> objects;
    objects.reserve(list.size());
    for (const auto& entry : list)
        objects.push_back(ObjectOf(entry));
    return objects;
}

template <typename List, typename Object>
bool Holds(const List& list, Object* object)
{
    return std::any_of(list.begin(), list.end(), [object](const auto& entry) { return ObjectOf(entry) == object; });
}

template <typename List>
auto FindByName(const List& list, const std::string& name) -> decltype(ObjectOf(list.front()))
{
    for (const auto& entry : list)
        if (ObjectOf(entry)->GetName() == name)
            return ObjectOf(entry);
    return nullptr;
}
} // namespace

const std::string DeviceConfiguration::ms_sSingletonName = "Ulvo::GFX::DeviceConfiguration";

DeviceConfiguration::DeviceConfiguration(Core& core) : DependentSingleton<DeviceConfiguration>(core) {}

DeviceConfiguration::~DeviceConfiguration()
{
    NotifyObservers([this](ConfigurationObserver& observer) { observer.OnConfigurationDestroyed(this); });
    // Reset before the list is cleared, each context goes while its options still exist; clearing
    // alone would destroy an entry's options first, as members go in reverse order of declaration.
    for (ContextEntry& entry : m_Contexts)
        entry.m_pContext.reset();
    m_Contexts.clear();
    // A handler keeps pointers to its device and context: it must not outlive them.
    for (RenderWindow* window : m_RenderWindows)
        window->SetWindowHandler(nullptr);
    // Without this a window that lives on would report its closing to a destroyed configuration.
    ForgetRenderWindows();
    for (DeviceEntry& entry : m_Devices)
        entry.m_pDevice.reset();
    m_Devices.clear();
}

void DeviceConfiguration::AddDevice(const std::string& moduleName, const Dictionary& settings,
                                    RenderDevicePtr device)
{
    if (!device)
        return;
    // Kept because the move below empties the parameter, and the observers need the pointer.
    RenderDevice* key = device.get();
    if (Holds(m_Devices, key))
    {
        // Already owned: a second owner would destroy it twice.
        device.release();
        return;
    }
    m_Devices.push_back(DeviceEntry{std::move(device), settings, moduleName});
    // Comes after the push, so an observer can already find the device by name.
    NotifyObservers([key](ConfigurationObserver& observer) { observer.OnRenderDeviceAdded(key); });
}

void DeviceConfiguration::AddContext(const std::string& moduleName, std::unique_ptr<ContextOptions> options,
                                     BaseContextPtr context)
{
    if (!context)
        return;
    BaseContext* key = context.get();
    if (Holds(m_Contexts, key))
    {
        // Already owned: a second owner would destroy it twice.
        context.release();
        return;
    }
    // The options are kept beside the context because Save writes them and refuses a context
    // without them.
    m_Contexts.push_back(ContextEntry{std::move(context), std::move(options), moduleName});
    NotifyObservers([key](ConfigurationObserver& observer) { observer.OnContextAdded(key); });
}

void DeviceConfiguration::AddRenderWindow(RenderWindow* window)
{
    if (!window)
        return;
    if (!Holds(m_RenderWindows, window))
        m_RenderWindows.push_back(window);
    // From here on the window reports to OnRenderWindowClosed and OnRenderWindowChanged.
    window->RegisterObserver(this);
    NotifyObservers([window](ConfigurationObserver& observer) { observer.OnRenderWindowAdded(window); });
}

std::vector<RenderDevice*> DeviceConfiguration::GetRenderDevices() const
{
    return Objects(m_Devices);
}

std::vector<RenderWindow*> DeviceConfiguration::GetRenderWindows() const
{
    return Objects(m_RenderWindows);
}

std::vector<BaseContext*> DeviceConfiguration::GetContexts() const
{
    return Objects(m_Contexts);
}

RenderDevice* DeviceConfiguration::FindRenderDevice(const std::string& name) const
{
    // Outside a load nothing is staged and the configuration's own list alone is searched; during
    // one, a staged device hides an older one of the same name.
    RenderDevice* staged = m_pStaged ? FindByName(m_pStaged->m_Devices, name) : nullptr;
    return staged ? staged : FindByName(m_Devices, name);
}

BaseContext* DeviceConfiguration::FindContext(const std::string& name) const
{
    BaseContext* staged = m_pStaged ? FindByName(m_pStaged->m_Contexts, name) : nullptr;
    return staged ? staged : FindByName(m_Contexts, name);
}

RenderWindow* DeviceConfiguration::FindRenderWindow(const std::string& name) const
{
    RenderWindow* staged = m_pStaged ? FindByName(m_pStaged->m_Windows, name) : nullptr;
    return staged ? staged : FindByName(m_RenderWindows, name);
}

void DeviceConfiguration::Clear()
{
    // A copy, because a window that closes is erased from m_RenderWindows by OnRenderWindowClosed
    // while these loops run.
    const std::vector<RenderWindow*> windows = GetRenderWindows();
    // All windows are announced before the first is destroyed. An observer may hear of a window
    // again from OnRenderWindowClosed, so it must bear a second call.
    for (RenderWindow* window : windows)
        NotifyObservers([window](ConfigurationObserver& observer) { observer.OnRenderWindowRemoved(window); });
    // Each window tells its observers, this configuration among them, that it closes.
    for (RenderWindow* window : windows)
        window->Destroy();

    // Every context is announced while all of them still exist, and the contexts go before the
    // devices further down.
    for (const ContextEntry& entry : m_Contexts)
    {
        BaseContext* context = entry.Object();
        NotifyObservers([context](ConfigurationObserver& observer) { observer.OnContextRemoved(context); });
    }
    for (ContextEntry& entry : m_Contexts)
        entry.m_pContext.reset();
    m_Contexts.clear();

    for (const DeviceEntry& entry : m_Devices)
    {
        RenderDevice* device = entry.Object();
        NotifyObservers([device](ConfigurationObserver& observer) { observer.OnRenderDeviceRemoved(device); });
    }
    // Catches windows still in the list after Destroy, so that none keeps this configuration as an
    // observer.
    ForgetRenderWindows();
    for (DeviceEntry& entry : m_Devices)
        entry.m_pDevice.reset();
    m_Devices.clear();
}

void DeviceConfiguration::OnRenderWindowClosed(RenderWindow* window)
{
    // A window already forgotten is ignored, which also makes sure the find below has a match to
    // erase.
    if (!Holds(m_RenderWindows, window))
        return;
    window->UnregisterObserver(this);
    m_RenderWindows.erase(std::find(m_RenderWindows.begin(), m_RenderWindows.end(), window));
    // Told once the window has left: what the configuration saves then lacks it.
    NotifyObservers([window](ConfigurationObserver& observer) { observer.OnRenderWindowRemoved(window); });
}

void DeviceConfiguration::OnRenderWindowChanged(RenderWindow* window)
{
    NotifyObservers([window](ConfigurationObserver& observer) { observer.OnRenderWindowChanged(window); });
}

void DeviceConfiguration::ForgetRenderWindows()
{
    // Only the links are cut: no observer is told, and the windows are not destroyed.
    for (RenderWindow* window : m_RenderWindows)
        window->UnregisterObserver(this);
    m_RenderWindows.clear();
}
} // namespace GFX
} // namespace Ulvo
