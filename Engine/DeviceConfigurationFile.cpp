// The device configuration's XML form: saving and loading devices, contexts and windows.
#include "Engine/DeviceConfiguration.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StringConversion.h"
#include "DiveDedav/XMLDocumentFile.h"
#include "Engine/BaseWindowHandlerFactory.h"
#include "Engine/ConfigurationSerializer.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceBinding.h"
#include "Engine/RenderWindowManager.h"

#include <tinyxml.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <stdexcept>

namespace Ulvo
{
namespace GFX
{
namespace
{
using Serialization::GetOrCreateChildElement;

// The "Configuration" element below the document's "root", both made when missing.
TiXmlElement* ConfigurationElement(TiXmlNode& document)
{
    Serialization::EnsureXMLDeclaration(&document);
    return GetOrCreateChildElement(GetOrCreateChildElement(&document, "root", true), "Configuration", true);
}

// The device that made the handler; for a handler that does not know it, the first device
// whose window-handler factory makes handlers of the handler's class.
RenderDevice* DeviceOfHandler(const std::vector<RenderDevice*>& devices, const RenderWindowHandler& handler)
{
    RenderDevice* maker = handler.GetRenderDevice();
    if (maker && std::find(devices.begin(), devices.end(), maker) != devices.end())
        return maker;
    const std::string className = handler.GetNameOfClass();
    for (RenderDevice* device : devices)
    {
        BaseWindowHandlerFactory* factory = device->GetWindowHandlerFactory();
        if (factory && !FindCreatorOfClass(*factory, className).empty())
            return device;
    }
    throw std::runtime_error("No render device of the configuration makes the window handler " + className);
}

template <typename T>
unsigned int NumberOf(const std::map<T*, unsigned int>& numbers, T* object, const char* what)
{
    auto found = numbers.find(object);
    if (found == numbers.end())
        throw std::runtime_error(std::string(what) + " is not part of the configuration");
    return found->second;
}

template <typename T>
T* ObjectOf(const std::map<unsigned int, T*>& objects, unsigned int number, const char* what)
{
    auto found = objects.find(number);
    if (found == objects.end())
        throw std::runtime_error(std::string(what) + " " + std::to_string(number) + " is not part of the configuration");
    return found->second;
}

// The "BaseContext" elements ordered so that every context comes after the context it
// shares with; contexts without a shared context first, in document order.
std::vector<TiXmlElement*> OrderBySharedContexts(TiXmlNode& document, TiXmlElement& configuration)
{
    ConfigurationSerializer serializer(false, &document, &configuration);
    std::map<unsigned int, TiXmlElement*> elements;
    std::map<unsigned int, unsigned int> waiting; // a context's ID to the ID it shares with
    std::deque<unsigned int> ready;
    for (TiXmlElement* element = configuration.FirstChildElement("BaseContext"); element;
         element = element->NextSiblingElement("BaseContext"))
    {
        serializer.SetCurrentNode(element);
        unsigned int id = 0;
        serializer.Serialize("ID", id);
        elements[id] = element;
        if (serializer.HasNodeElement("SharedID"))
        {
            unsigned int sharedId = 0;
            serializer.Serialize("SharedID", sharedId);
            waiting[id] = sharedId;
        }
        else
            ready.push_back(id);
    }

    std::vector<TiXmlElement*> ordered;
    while (!ready.empty())
    {
        const unsigned int id = ready.front();
        ready.pop_front();
        ordered.push_back(elements[id]);
        for (auto entry = waiting.begin(); entry != waiting.end();)
        {
            if (entry->second == id)
            {
                ready.push_back(entry->first);
                entry = waiting.erase(entry);
            }
            else
                ++entry;
        }
    }
    if (!waiting.empty())
        throw std::runtime_error("Cycle found in shared contexts");
    return ordered;
}

// What a "RenderDevice" element stores, read in one place for the check and the load.
struct StoredDevice
{
    unsigned int id = 0;
    std::string moduleName;
    std::string resourceName;
    Dictionary settings;
};

StoredDevice ReadDevice(ConfigurationSerializer& serializer)
{
    StoredDevice device;
    serializer.Serialize("ID", device.id);
    serializer.Serialize("ModuleName", device.moduleName);
    serializer.Serialize("ResourceName", device.resourceName);
    Serialization::Serialize(serializer, "Settings", device.settings);
    return device;
}

// What a "RenderWindow" element stores of its own; the handler's settings are the handler's.
struct StoredWindow
{
    unsigned int id = 0;
    RenderWindowDesc desc;
    unsigned int deviceId = 0;
    std::string handlerClass;
};

StoredWindow ReadWindow(ConfigurationSerializer& serializer)
{
    StoredWindow window;
    serializer.Serialize("ID", window.id);
    Serialization::Serialize(serializer, "RenderWindowDescription", window.desc);
    serializer.Serialize("DeviceID", window.deviceId);
    serializer.Serialize("WindowHandler", window.handlerClass);
    return window;
}

// The module name of a device or context element, checked: a name that is no render-device
// module is refused as CheckRenderDeviceModule refuses it, saying where and what was expected.
void CheckModuleOf(const TiXmlElement& element, const std::string& moduleName)
{
    if (IsRenderDeviceModule(moduleName))
        return;
    std::string known;
    for (const std::string& module : GetRenderDeviceModules())
        known += (known.empty() ? "\"" : ", \"") + module + "\"";
    throw DescribedException<ExceptionFileMissing>(
        moduleName, ElementText(element.FirstChildElement("ModuleName"),
                                "\"" + moduleName + "\" is no render-device module; expected " + known + "."));
}

// Filters find their device, context and window by name: a second object of a kind with the name
// of an earlier one is refused, naming the element that gives it again.
class NamesOfAKind
{
public:
    explicit NamesOfAKind(const char* kind) : m_sKind(kind) {}

    void Add(const std::string& name, const TiXmlElement* nameElement)
    {
        if (m_Names.insert(name).second)
            return;
        throw DescribedException<std::runtime_error>(
            "Two " + m_sKind + "s are named \"" + name + "\"",
            ElementText(nameElement, "a second " + m_sKind + " named \"" + name +
                                         "\"; filters find their " + m_sKind + " by name, so each name is given once."));
    }

private:
    std::string m_sKind;
    std::set<std::string> m_Names;
};

// Reads every value of the devices, contexts and windows that Load reads itself, checks that
// each "ModuleName" names a known render-device module, that no two objects of a kind share a
// name, that contexts share only with contexts of the file and windows name devices of the file;
// run before anything is cleared or loaded, so a file refused for any of these changes nothing.
// What the options and handlers read of their own settings is checked when they read them.
void CheckLoadable(TiXmlNode& document, TiXmlElement& configuration)
{
    ConfigurationSerializer serializer(false, &document, &configuration);
    const auto forEach = [&](const char* kind, const auto& check) {
        for (TiXmlElement* element = configuration.FirstChildElement(kind); element;
             element = element->NextSiblingElement(kind))
        {
            serializer.SetCurrentNode(element);
            check(*element);
        }
    };
    std::set<unsigned int> deviceIds;
    NamesOfAKind deviceNames("render device");
    forEach("RenderDevice", [&](TiXmlElement& element) {
        const StoredDevice device = ReadDevice(serializer);
        CheckModuleOf(element, device.moduleName);
        deviceNames.Add(device.resourceName, element.FirstChildElement("ResourceName"));
        deviceIds.insert(device.id);
    });
    OrderBySharedContexts(document, configuration);
    NamesOfAKind contextNames("context");
    forEach("BaseContext", [&](TiXmlElement& element) {
        std::string className;
        std::string moduleName;
        std::string resourceName;
        serializer.Serialize("ClassName", className);
        serializer.Serialize("ModuleName", moduleName);
        serializer.Serialize("ResourceName", resourceName);
        CheckModuleOf(element, moduleName);
        contextNames.Add(resourceName, element.FirstChildElement("ResourceName"));
        GetOrCreateChildElement(&element, "ContextOptions", false);
    });
    NamesOfAKind windowNames("render window");
    forEach("RenderWindow", [&](TiXmlElement& element) {
        const StoredWindow window = ReadWindow(serializer);
        const TiXmlElement* description = element.FirstChildElement("RenderWindowDescription");
        windowNames.Add(WStringToString(window.desc.Name), description ? description->FirstChildElement("Name") : &element);
        const unsigned int deviceId = window.deviceId;
        if (!deviceIds.count(deviceId))
            throw DescribedException<std::runtime_error>(
                "Render device " + std::to_string(deviceId) + " is not part of the configuration",
                ElementText(element.FirstChildElement("DeviceID"), "names no render device of the file."));
        GetOrCreateChildElement(&element, "WindowHandlerSettings", false);
    });
}
} // namespace

void DeviceConfiguration::Save(TiXmlNode& document)
{
    TiXmlElement* configuration = ConfigurationElement(document);
    ConfigurationSerializer serializer(true, &document, configuration);
    DiveDedav::Serialization::SaveInfo handlerSaveInfo;
    DiveDedav::Serialization::Serializer handlerSerializer(true, &document, configuration, &handlerSaveInfo);

    std::map<RenderDevice*, unsigned int> deviceNumbers;
    std::map<BaseContext*, unsigned int> contextNumbers;
    for (const DeviceEntry& entry : m_Devices)
        deviceNumbers.emplace(entry.Object(), static_cast<unsigned int>(deviceNumbers.size()));
    for (const ContextEntry& entry : m_Contexts)
        contextNumbers.emplace(entry.Object(), static_cast<unsigned int>(contextNumbers.size()));

    // Each object gets a new element of its own, made current while its values are written.
    auto appendElement = [&](const char* name) {
        TiXmlElement* element = configuration->InsertEndChild(TiXmlElement(name))->ToElement();
        serializer.SetCurrentNode(element);
        return element;
    };

    for (const DeviceEntry& entry : m_Devices)
    {
        appendElement("RenderDevice");
        unsigned int id = deviceNumbers[entry.Object()];
        std::string moduleName = entry.m_sModuleName;
        std::string resourceName = entry.Object()->GetName();
        Dictionary settings = entry.m_Settings;
        serializer.Serialize("ID", id);
        serializer.Serialize("ModuleName", moduleName);
        serializer.Serialize("ResourceName", resourceName);
        Serialization::Serialize(serializer, "Settings", settings);
    }

    for (const ContextEntry& entry : m_Contexts)
    {
        BaseContext* context = entry.Object();
        if (!entry.m_pOptions)
            throw std::runtime_error("Context " + context->GetName() + " has no options to save");
        TiXmlElement* element = appendElement("BaseContext");
        unsigned int id = contextNumbers[context];
        std::string className = context->GetNameOfClass();
        std::string resourceName = context->GetName();
        std::string moduleName = entry.m_sModuleName;
        serializer.Serialize("ID", id);
        serializer.Serialize("ClassName", className);
        if (BaseContext* shared = context->GetSharedContext())
        {
            unsigned int sharedId = NumberOf(contextNumbers, shared, "Shared context");
            serializer.Serialize("SharedID", sharedId);
        }
        serializer.Serialize("ResourceName", resourceName);
        serializer.Serialize("ModuleName", moduleName);
        serializer.SetCurrentNode(GetOrCreateChildElement(element, "ContextOptions", true));
        entry.m_pOptions->Serialize(serializer);
    }

    const std::vector<RenderDevice*> devices = GetRenderDevices();
    unsigned int windowNumber = 0;
    for (RenderWindow* window : m_RenderWindows)
    {
        RenderWindowHandler* handler = window->GetWindowHandler();
        if (!handler)
            throw std::runtime_error("Render window " + window->GetName() + " has no window handler to save");
        unsigned int deviceId = NumberOf(deviceNumbers, DeviceOfHandler(devices, *handler), "Render device");

        TiXmlElement* element = appendElement("RenderWindow");
        unsigned int id = windowNumber++;
        serializer.Serialize("ID", id);
        // A moved window is saved where it is now; its own description stays as it is.
        RenderWindowDesc desc = window->GetRenderWindowDesc();
        desc.Position = window->GetPosition();
        Serialization::Serialize(serializer, "RenderWindowDescription", desc);
        std::string handlerClass = handler->GetNameOfClass();
        serializer.Serialize("DeviceID", deviceId);
        serializer.Serialize("WindowHandler", handlerClass);
        handlerSerializer.SetCurrentNode(GetOrCreateChildElement(element, "WindowHandlerSettings", true));
        handler->Serialize(handlerSerializer);
    }
}

DeviceConfiguration::Staged::~Staged()
{
    // A handler keeps pointers to its device and context: it goes first.
    for (RenderWindow* window : m_Windows)
    {
        window->SetWindowHandler(nullptr);
        window->Destroy();
    }
    for (ContextEntry& entry : m_Contexts)
        entry.m_pContext.reset();
    for (DeviceEntry& entry : m_Devices)
        entry.m_pDevice.reset();
}

void DeviceConfiguration::Load(TiXmlNode& document)
{
    // Reading an empty configuration would clear the one there: a file that holds none (a
    // blueprint file, say) is refused.
    TiXmlElement* root = document.FirstChildElement("root");
    if (!root)
        throw DescribedException<std::invalid_argument>(
            "XML Element does not exist", MissingElementText(&document, "root") + " A configuration is kept as <Configuration> inside it.");
    TiXmlElement* configuration = root->FirstChildElement("Configuration");
    if (!configuration)
        throw DescribedException<std::invalid_argument>("XML Element does not exist",
                                                        MissingElementText(root, "Configuration"));
    CheckLoadable(document, *configuration);
    Staged staged;
    {
        // Handlers read while the load builds find the objects it made by name (FindRenderDevice,
        // FindContext), not those of the configuration they replace.
        struct Staging
        {
            const Staged*& m_pStaged;
            ~Staging() { m_pStaged = nullptr; }
        } staging{m_pStaged};
        m_pStaged = &staged;
        Build(document, *configuration, staged);
    }
    Replace(staged);
}

void DeviceConfiguration::Build(TiXmlNode& document, TiXmlElement& configuration, Staged& staged)
{
    ConfigurationSerializer serializer(false, &document, &configuration);

    std::map<unsigned int, RenderDevice*> devices;
    for (TiXmlElement* element = configuration.FirstChildElement("RenderDevice"); element;
         element = element->NextSiblingElement("RenderDevice"))
    {
        serializer.SetCurrentNode(element);
        const StoredDevice device = ReadDevice(serializer);
        CheckRenderDeviceModule(device.moduleName);
        RenderDevicePtr made = MakeRenderDeviceFromModule(*m_pCore, device.resourceName, device.moduleName,
                                                          device.settings);
        devices[device.id] = made.get();
        staged.m_Devices.push_back(DeviceEntry{std::move(made), device.settings, device.moduleName});
    }

    std::map<unsigned int, BaseContext*> contexts;
    for (TiXmlElement* element : OrderBySharedContexts(document, configuration))
    {
        serializer.SetCurrentNode(element);
        unsigned int id = 0;
        std::string className;
        serializer.Serialize("ID", id);
        serializer.Serialize("ClassName", className); // the factory decides the class
        BaseContext* shared = nullptr;
        if (serializer.HasNodeElement("SharedID"))
        {
            unsigned int sharedId = 0;
            serializer.Serialize("SharedID", sharedId);
            shared = ObjectOf(contexts, sharedId, "Shared context");
        }
        std::string moduleName;
        std::string resourceName;
        serializer.Serialize("ModuleName", moduleName);
        serializer.Serialize("ResourceName", resourceName);
        CheckRenderDeviceModule(moduleName);

        // The factory goes at the end of this one creation, also when it fails.
        ContextFactoryPtr factory =
            LoadContextFactory(DependentSingleton<ModuleManager>::GetInstance(*m_pCore), moduleName);
        BaseContextPtr context = factory->CreateContext(resourceName, moduleName, shared);
        if (!context)
            throw std::runtime_error("Failed to create context " + resourceName);
        std::unique_ptr<ContextOptions> options = context->CreateOptions();
        TiXmlElement* optionsElement = GetOrCreateChildElement(element, "ContextOptions", false);
        if (options)
        {
            serializer.SetCurrentNode(optionsElement);
            options->Serialize(serializer);
        }
        BaseContext* created = context.get();
        staged.m_Contexts.push_back(ContextEntry{std::move(context), std::move(options), moduleName});
        created->Create(staged.m_Contexts.back().m_pOptions.get());
        contexts[id] = created;
    }

    DiveDedav::Serialization::SaveInfo handlerSaveInfo;
    DiveDedav::Serialization::Serializer handlerSerializer(false, &document, &configuration, &handlerSaveInfo);
    RenderWindowManager& windowManager = DependentSingleton<RenderWindowManager>::GetInstance(*m_pCore);
    for (TiXmlElement* element = configuration.FirstChildElement("RenderWindow"); element;
         element = element->NextSiblingElement("RenderWindow"))
    {
        serializer.SetCurrentNode(element);
        const StoredWindow stored = ReadWindow(serializer);
        RenderDevice* device = ObjectOf(devices, stored.deviceId, "Render device");
        BaseWindowHandlerFactory* factory = device->GetWindowHandlerFactory();
        if (!factory)
            throw std::runtime_error("Render device " + device->GetName() + " makes no window handlers");

        RenderWindow* window = windowManager.MakeRenderWindow(stored.desc);
        staged.m_Windows.push_back(window);
        std::unique_ptr<RenderWindowHandler> handler = CreateHandlerOfClass(*factory, stored.handlerClass);
        if (!handler)
            throw std::runtime_error("Failed to create window handler " + stored.handlerClass);
        RenderWindowHandler* windowHandler = handler.get();
        window->SetWindowHandler(std::move(handler));
        windowHandler->SetRenderWindow(window);
        handlerSerializer.SetCurrentNode(GetOrCreateChildElement(element, "WindowHandlerSettings", false));
        windowHandler->Serialize(handlerSerializer);
        windowHandler->Initialize();
    }
}

void DeviceConfiguration::Replace(Staged& staged)
{
    Clear();
    for (DeviceEntry& entry : staged.m_Devices)
        AddDevice(entry.m_sModuleName, entry.m_Settings, std::move(entry.m_pDevice));
    staged.m_Devices.clear();
    for (ContextEntry& entry : staged.m_Contexts)
        AddContext(entry.m_sModuleName, std::move(entry.m_pOptions), std::move(entry.m_pContext));
    staged.m_Contexts.clear();
    const std::vector<RenderWindow*> windows = std::move(staged.m_Windows);
    staged.m_Windows.clear();
    for (RenderWindow* window : windows)
        AddRenderWindow(window);
}

void DeviceConfiguration::SaveToFile(const std::wstring& path)
{
    TiXmlDocument document;
    Save(document);
    Serialization::SaveXMLDocument(document, path);
}

void DeviceConfiguration::LoadFromFile(const std::wstring& path)
{
    TiXmlDocument document;
    if (!Serialization::LoadXMLDocument(document, path))
        throw ExceptionXML("Error loading xml file.", &document);
    Load(document);
}
} // namespace GFX
} // namespace Ulvo
