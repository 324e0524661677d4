// A render-device library for the tests: the four entry points over devices, contexts,
// options and window handlers that record every call in the shared test record.
// STUB_DEVICE_KIND_full exports all four entry points; STUB_DEVICE_KIND_creatoronly
// exports only CreateRenderDevice; STUB_DEVICE_KIND_nulldevice exports all four but
// makes no device.
#include "DiveDedav/Serializer.h"
#include "Engine/BaseContextFactory.h"
#include "Engine/BaseWindowHandlerFactory.h"
#include "Engine/ConfigurationSerializer.h"
#include "Engine/RenderDevice.h"
#include "Engine/RenderDeviceEntryPoints.h"
#include "Engine/tests/plugins/PluginTestRecorder.h"
#include "Engine/tests/stubdevice/StubRenderDeviceNames.h"

#include <stdexcept>

// Calls to the exported functions and to the objects they hand out are noted as text such as
// "CreateContextFactory" in the shared record, so a test can check which calls came and in what
// order. The device owns the factory of its window handlers, while contexts come from a separate
// context factory and carry their own deleter. What an export creates goes back through its
// counterpart, so that it is deleted by this library's code. Methods with empty bodies leave no
// entry.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using UlvoTest::RecordCall;

// Static construction runs when the library is loaded.
struct LoadRecorder
{
    // The recorder keeps its list in a function-local static, so it can be called this early,
    // whatever the order of static construction.
    LoadRecorder() { RecordCall("Stub.load"); }
} g_LoadRecorder;

class StubLibraryOptions : public Ulvo::GFX::ContextOptions
{
public:
    void Serialize(Ulvo::GFX::ConfigurationSerializer& serializer) override;

    // Starts at 4, a value the tests share, so they can tell untouched options from ones that were
    // read over.
    int m_iSamples = UlvoTest::g_iStubDefaultSamples;
};

class StubLibraryContext : public Ulvo::GFX::BaseContext
{
public:
    StubLibraryContext(const std::string& name, Ulvo::GFX::BaseContext* shared) : m_pShared(shared) { SetName(name); }

    std::string GetNameOfClass() const override { return UlvoTest::g_sStubContextClass; }
    Ulvo::GFX::BaseContext* GetSharedContext() const override { return m_pShared; }
    Ulvo::GFX::BaseContext* GetSharedContext() override { return m_pShared; }
    std::unique_ptr<Ulvo::GFX::ContextOptions> CreateOptions() override
    {
        return std::make_unique<StubLibraryOptions>();
    }
    // The cast gives null both for null options and for options of another type; either way the
    // default is recorded, as in "Context.Create:main:4" for a context named main.
    void Create(const Ulvo::GFX::ContextOptions* options) override
    {
        const auto* stubOptions = dynamic_cast<const StubLibraryOptions*>(options);
        RecordCall("Context.Create:" + GetName() + ":" +
                   std::to_string(stubOptions ? stubOptions->m_iSamples : UlvoTest::g_iStubDefaultSamples));
    }
    void RegisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void UnregisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void Activate(Ulvo::GFX::RenderWindow&) override {}
    void SwapBuffers(Ulvo::GFX::RenderWindow&) override {}

private:
    // Not owned and never dereferenced here; null when the context shares with no other.
    Ulvo::GFX::BaseContext* m_pShared;
};

void StubLibraryOptions::Serialize(Ulvo::GFX::ConfigurationSerializer& serializer)
{
    // The member itself is handed over, so a value read under this key replaces the default and
    // shows up in the entry that Create records.
    serializer.Serialize("iSamples", m_iSamples);
}

class StubLibraryHandler : public Ulvo::GFX::RenderWindowHandler
{
public:
    explicit StubLibraryHandler(Ulvo::GFX::RenderDevice& device) : m_pDevice(&device) {}
    // The colour in the entry tells handlers apart: one whose colour was never changed leaves
    // "Handler.Deleted:1".
    ~StubLibraryHandler() override { RecordCall("Handler.Deleted:" + std::to_string(m_iColour)); }

    std::string GetNameOfClass() const override { return UlvoTest::g_sStubHandlerClass; }
    void SetRenderWindow(Ulvo::GFX::RenderWindow* window) override { m_pWindow = window; }
    void Render() override {}
    void OnResize(int, int) override {}
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void Initialize() override
    {
        // SetRenderWindow has to come first. The throw precedes the recording, so a failed call
        // leaves no "Handler.Initialize" entry.
        if (!m_pWindow)
            throw std::runtime_error("Stub handler without window");
        RecordCall("Handler.Initialize:" + std::to_string(m_iColour));
    }
    void RefreshRenderWindow() override {}
    void RedrawRenderWindow() override {}
    std::shared_ptr<Ulvo::DiveDedav::Filter> GetFilter() override { return nullptr; }
    Ulvo::GFX::RenderDevice* GetRenderDevice() const override { return m_pDevice; }

private:
    Ulvo::GFX::RenderDevice* m_pDevice;
    Ulvo::GFX::RenderWindow* m_pWindow = nullptr;
    int m_iColour = UlvoTest::g_iStubDefaultColour;
};

void StubLibraryHandler::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("iColour", m_iColour);
}

class StubLibraryHandlerFactory : public Ulvo::GFX::BaseWindowHandlerFactory
{
public:
    explicit StubLibraryHandlerFactory(Ulvo::GFX::RenderDevice& device) : m_pDevice(&device) {}
    std::unique_ptr<Ulvo::GFX::RenderWindowHandler> Create(const std::string& name) override
    {
        // Compares the text with the one class name that GetAllCreators lists; any other name
        // throws instead of returning null.
        if (name != UlvoTest::g_sStubHandlerClass)
            throw std::runtime_error("Could not find matching creator for WindowHandler.");
        return std::make_unique<StubLibraryHandler>(*m_pDevice);
    }
    std::vector<std::string> GetAllCreators() const override { return {UlvoTest::g_sStubHandlerClass}; }

private:
    Ulvo::GFX::RenderDevice* m_pDevice;
};

class StubLibraryDevice : public Ulvo::GFX::RenderDevice
{
public:
    // The factory receives a device still under construction, which works because its constructor
    // only stores the address.
    explicit StubLibraryDevice(const std::string& name) : m_Factory(*this) { SetName(name); }

    std::string GetNameOfClass() const override { return "UlvoTest::StubLibraryDevice"; }
    std::vector<std::pair<std::wstring, std::wstring>> GetDescription() const override { return {}; }
    Ulvo::GFX::BaseWindowHandlerFactory* GetWindowHandlerFactory() override { return &m_Factory; }

private:
    // Held by value, so the pointer from GetWindowHandlerFactory is valid just as long as the
    // device and must not be deleted by the caller.
    StubLibraryHandlerFactory m_Factory;
};

void DeleteContext(Ulvo::GFX::BaseContext* context)
{
    // The name has to be read before the delete.
    RecordCall("DeleteContext:" + context->GetName());
    delete context;
}

class StubLibraryContextFactory : public Ulvo::GFX::BaseContextFactory
{
public:
    Ulvo::GFX::BaseContextPtr CreateContext(const std::string& name, const std::string& moduleName,
                                            Ulvo::GFX::BaseContext* sharedContext) override
    {
        // A missing shared context is written as "-", for example "CreateContext:main:GL:-".
        RecordCall("CreateContext:" + name + ":" + moduleName + ":" + (sharedContext ? sharedContext->GetName() : "-"));
        // The deleter travels with the pointer and is code of this library, so the library must
        // stay loaded until the last context is gone.
        return Ulvo::GFX::BaseContextPtr(new StubLibraryContext(name, sharedContext), &DeleteContext);
    }
};
} // namespace

STUB_EXPORT Ulvo::GFX::RenderDevice* CreateRenderDevice(Ulvo::Core&, const std::string& name,
                                                        const Ulvo::Dictionary& settings)
{
    // Recorded ahead of the variants' split, so the call shows even where no device is made. Of
    // the settings only their number is kept: two of them give an entry ending in ":2".
    RecordCall("CreateRenderDevice:" + name + ":" + std::to_string(settings.size()));
#if defined(STUB_DEVICE_KIND_nulldevice)
    return nullptr;
#else
    return new StubLibraryDevice(name);
#endif
}

#if !defined(STUB_DEVICE_KIND_creatoronly)
STUB_EXPORT void DestroyRenderDevice(Ulvo::GFX::RenderDevice* device)
{
    // Null is accepted and leaves no entry, so the record counts only devices really destroyed.
    if (!device)
        return;
    RecordCall("DestroyRenderDevice:" + device->GetName());
    delete device;
}

STUB_EXPORT Ulvo::GFX::BaseContextFactory* CreateContextFactory()
{
    RecordCall("CreateContextFactory");
    return new StubLibraryContextFactory();
}

STUB_EXPORT void DeleteContextFactory(Ulvo::GFX::BaseContextFactory* factory)
{
    // As with the device, null is ignored without an entry.
    if (!factory)
        return;
    RecordCall("DeleteContextFactory");
    delete factory;
}
#endif

// The entry points keep the signatures the host binds them with.
static_assert(std::is_same<decltype(&CreateRenderDevice), Ulvo::GFX::CreateRenderDeviceFunction>::value, "");
#if !defined(STUB_DEVICE_KIND_creatoronly)
// A symbol looked up by name carries no type, so a changed signature would otherwise show only
// when called through the wrong pointer type. The creator-only variant lacks these three
// functions, hence the condition.
static_assert(std::is_same<decltype(&DestroyRenderDevice), Ulvo::GFX::DestroyRenderDeviceFunction>::value, "");
static_assert(std::is_same<decltype(&CreateContextFactory), Ulvo::GFX::CreateContextFactoryFunction>::value, "");
static_assert(std::is_same<decltype(&DeleteContextFactory), Ulvo::GFX::DeleteContextFactoryFunction>::value, "");
#endif
