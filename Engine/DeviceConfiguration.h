// The engine core's registry of everything that renders: devices, contexts and render windows.
#pragma once

#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/Dictionary.h"
#include "Engine/BaseContext.h"
#include "Engine/ConfigurationObserver.h"
#include "Engine/ContextOptions.h"
#include "Engine/RenderDevice.h"
#include "Engine/RenderWindow.h"
#include "Engine/RenderWindowObserver.h"
#include "Singleton/DependentSingleton.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace Ulvo
{
namespace GFX
{
// Owns the devices and contexts and frees each through the deleter that came with it;
// knows the windows (each keeps its own description) and forgets a window when it closes.
// Every list comes out in the order the objects were added, so "the first" or "the last" device
// or context is the same in every run.
class DeviceConfiguration : public DependentSingleton<DeviceConfiguration>,
                            public BaseSubjectT<ConfigurationObserver>,
                            public RenderWindowObserver
{
public:
    static const std::string ms_sSingletonName;

    explicit DeviceConfiguration(Core& core);
    // Tells the observers still registered that it goes (OnConfigurationDestroyed), then
    // nothing more. Destroys the remaining contexts, then forgets the windows (leaving
    // their observer lists and destroying their handlers), then destroys the devices.
    ~DeviceConfiguration() override;

    // Stores a non-null device with a copy of the settings, then tells the observers.
    // A null device, or one already held, is not added again.
    void AddDevice(const std::string& moduleName, const Dictionary& settings, RenderDevicePtr device);
    // Stores a non-null context with its options, then tells the observers. With a null
    // context (or one already held) nothing is stored and the options are deleted.
    void AddContext(const std::string& moduleName, std::unique_ptr<ContextOptions> options, BaseContextPtr context);
    // Stores the window, observes it, then tells the observers.
    void AddRenderWindow(RenderWindow* window);

    std::vector<RenderDevice*> GetRenderDevices() const;
    std::vector<RenderWindow*> GetRenderWindows() const;
    std::vector<BaseContext*> GetContexts() const;

    // The first object in list order whose resource name equals the name exactly; else null.
    // While a load builds, the objects it made so far come first.
    RenderDevice* FindRenderDevice(const std::string& name) const;
    BaseContext* FindContext(const std::string& name) const;
    RenderWindow* FindRenderWindow(const std::string& name) const;

    // Destroys every window, then every context, then every device, telling the
    // observers of each removal.
    void Clear();

    // Tells the observers the window is removed, then forgets it.
    void OnRenderWindowClosed(RenderWindow* window) override;
    // Tells the observers that one of its windows was resized or took input.
    void OnRenderWindowChanged(RenderWindow* window) override;

    // Writes every device, context and window under the document's "root" and its
    // "Configuration" element (both made when missing), numbering them in list order; a
    // window is written where it is now, without changing its description. Every context
    // needs its options, and every window a handler made by one of the devices, whose number
    // is written beside it.
    void Save(TiXmlNode& document);
    // Replaces the configuration with the document's: builds its devices through their module,
    // its contexts after the contexts they share with and its windows through the render-window
    // manager with their handlers aside, and only when all of it is made clears the configuration
    // and adds them (telling the observers). At the first error what was made aside goes and the
    // configuration stays as it was. A document without "root" / "Configuration" is refused
    // (std::invalid_argument "XML Element does not exist", described), and so is a module name
    // that is no known render-device module (ExceptionFileMissing naming it), before anything is made.
    void Load(TiXmlNode& document);
    // Save into a new document written to the path, whole or not at all; ExceptionFileIO naming
    // the path and the system's reason when the file cannot be written (it keeps its old bytes).
    void SaveToFile(const std::wstring& path);
    // Load from the document in the file; ExceptionXML when it cannot be read or parsed,
    // leaving the configuration as it was.
    void LoadFromFile(const std::wstring& path);

private:
    struct DeviceEntry
    {
        RenderDevice* Object() const { return m_pDevice.get(); }

        RenderDevicePtr m_pDevice;
        Dictionary m_Settings;
        std::string m_sModuleName;
    };

    struct ContextEntry
    {
        BaseContext* Object() const { return m_pContext.get(); }

        BaseContextPtr m_pContext;
        std::unique_ptr<ContextOptions> m_pOptions;
        std::string m_sModuleName;
    };

    // What a load made before it replaces the configuration's own; whatever it still holds goes
    // with it (windows, then contexts, then devices).
    struct Staged
    {
        Staged() = default;
        Staged(const Staged&) = delete;
        Staged& operator=(const Staged&) = delete;
        ~Staged();
        std::vector<DeviceEntry> m_Devices;
        std::vector<ContextEntry> m_Contexts;
        std::vector<RenderWindow*> m_Windows;
    };
    void Build(TiXmlNode& document, TiXmlElement& configuration, Staged& staged);
    // Clears the configuration, then adds what was staged, in order.
    void Replace(Staged& staged);

    // Leaves the observer lists of the windows still held and forgets them.
    void ForgetRenderWindows();

    // In the order added; a configuration holds a handful of each, so lookups walk the lists.
    std::vector<DeviceEntry> m_Devices;
    std::vector<RenderWindow*> m_RenderWindows;
    std::vector<ContextEntry> m_Contexts;
    // While set, the lookups by name (FindRenderDevice, FindContext, FindRenderWindow) find what a
    // load has staged so far before the configuration's own, so that the objects a load builds
    // find each other. Set by the load for the length of Build and cleared when it returns or
    // throws.
    const Staged* m_pStaged = nullptr;
};
} // namespace GFX
} // namespace Ulvo
