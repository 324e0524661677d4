// Binding a render-device library by module name: devices with the library's deleter,
// context factories that live for one creation, and every refusal.
#include "DiveDedav/Exceptions.h"
#include "Engine/tests/StubRenderDeviceFixture.h"

#include <gtest/gtest.h>

using namespace Ulvo::GFX;
using Calls = std::vector<std::string>;

namespace
{
// Binds stub libraries under the module name GLRenderDevice and checks devices, context factories
// and refusals. StartWith chooses which built library stands behind that name; the binding
// functions then look up its entry points and call them. The recorded calls show what the library
// was asked to do, and the event log shows what the configuration announced. Devices and contexts
// belong to the configuration and are freed by library code, so they have to go before the core
// releases the library.
class RenderDeviceBindingTest : public UlvoTest::StubRenderDeviceTest
{
};

TEST_F(RenderDeviceBindingTest, KnowsOnlyTheOpenGLModule)
{
    EXPECT_EQ(GetRenderDeviceModules(), (std::vector<std::string>{"GLRenderDevice"}));
    // The name must match exactly: a path, another case, an added extension and the empty string
    // are all refused. The query answers false, while the check throws with the refused name as
    // its message.
    for (const char* refused : {"../GLRenderDevice", "/tmp/GLRenderDevice", "glrenderdevice", "GLRenderDevice.so", ""})
    {
        EXPECT_FALSE(IsRenderDeviceModule(refused)) << refused;
        try
        {
            CheckRenderDeviceModule(refused);
            ADD_FAILURE() << refused;
        }
        catch (const Ulvo::ExceptionFileMissing& error)
        {
            EXPECT_STREQ(error.what(), refused);
        }
    }
    EXPECT_NO_THROW(CheckRenderDeviceModule("GLRenderDevice"));
}

TEST_F(RenderDeviceBindingTest, DeviceIsOwnedByTheConfigurationAndFreedThroughTheLibrary)
{
    StartWith(TEST_FILE_StubRenderDevice);
    Ulvo::Dictionary settings;
    settings[L"Key"] = L"Value";

    RenderDevice* device = CreateRenderDeviceFromModule(m_Core, "Device", "GLRenderDevice", settings);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetName(), "Device");
    EXPECT_EQ(m_Configuration.GetRenderDevices(), std::vector<RenderDevice*>{device});
    EXPECT_EQ(m_Log.m_Events, (std::vector<std::string>{"device-added:Device"}));
    // The last number follows the settings: 1 here with one entry, 0 in RefusedDevicesAddNothing
    // with an empty dictionary.
    EXPECT_EQ(CountCalls("CreateRenderDevice:Device:1"), 1u);

    // Clear frees the device while the library is still loaded. The observer goes next, since it
    // is attached to the configuration, and the singletons come last.
    m_Configuration.Clear();
    m_pObserver.reset();
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    EXPECT_EQ(CountCalls("DestroyRenderDevice:Device"), 1u);
    EXPECT_EQ(CountCalls("Stub.load"), 1u);
}

TEST_F(RenderDeviceBindingTest, RefusedDevicesAddNothing)
{
    const struct
    {
        const char* library;
        const char* message;
        // Each missing entry point adds a line to the message. The null-device library has both,
        // so its creator runs once, returns no device, and the message names no cause.
        size_t creatorCalls;
    } cases[] = {
        // The creator is never called when the deleter is missing.
        {TEST_FILE_StubRenderDeviceCreatorOnly, "Failed to create renderer from Module GLRenderDevice\nDeleter is empty.\n", 0},
        {TEST_FILE_PluginA, "Failed to create renderer from Module GLRenderDevice\nCreator is empty.\nDeleter is empty.\n", 0},
        {TEST_FILE_StubRenderDeviceNullDevice, "Failed to create renderer from Module GLRenderDevice\n", 1},
    };
    for (const auto& c : cases)
    {
        UlvoTest::ClearRecordedCalls();
        // Each row has a core of its own, so the same module name can stand for a different
        // library.
        Ulvo::Core core;
        StartCore(core, c.library);
        {
            // The scope ends the observer before the core below releases the configuration it
            // watches.
            UlvoTest::EventLog log;
            auto& configuration = Ulvo::DependentSingleton<DeviceConfiguration>::GetInstance(core);
            UlvoTest::RecordingObserver observer(configuration, log);
            try
            {
                CreateRenderDeviceFromModule(core, "Device", "GLRenderDevice", Ulvo::Dictionary());
                ADD_FAILURE() << c.message;
            }
            catch (const Ulvo::ExceptionFileIO& error)
            {
                EXPECT_STREQ(error.what(), c.message);
            }
            EXPECT_EQ(CountCalls("CreateRenderDevice:Device:0"), c.creatorCalls) << c.message;
            EXPECT_TRUE(configuration.GetRenderDevices().empty());
            EXPECT_TRUE(log.m_Events.empty());
        }
        Ulvo::DependentSingletonBase::ReleaseInstances(core);
    }
}

TEST_F(RenderDeviceBindingTest, MissingLibraryIsNamed)
{
    // No library is laid for the module, so the name is accepted but the search finds no file.
    StartWith(nullptr);
    try
    {
        CreateRenderDeviceFromModule(m_Core, "Device", "GLRenderDevice", Ulvo::Dictionary());
        ADD_FAILURE();
    }
    catch (const Ulvo::ExceptionFileMissing& error)
    {
        EXPECT_STREQ(error.what(), "GLRenderDevice");
    }
    EXPECT_THROW(LoadContextFactory(Modules(), "GLRenderDevice"), Ulvo::ExceptionFileMissing);
    EXPECT_TRUE(m_Configuration.GetRenderDevices().empty());
}

TEST_F(RenderDeviceBindingTest, FactoryEntriesMissing)
{
    // This library can create a device but has no factory entries; both are required, and the
    // message is the text of the failed condition.
    StartWith(TEST_FILE_StubRenderDeviceCreatorOnly);
    try
    {
        LoadContextFactory(Modules(), "GLRenderDevice");
        ADD_FAILURE();
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "entryCreate && entryDelete");
    }
}

TEST_F(RenderDeviceBindingTest, EachContextCreationHasAFactoryOfItsOwn)
{
    StartWith(TEST_FILE_StubRenderDevice);
    for (const char* name : {"First", "Second"})
    {
        // The factory lives for one pass of the loop, so its deletion is recorded before the next
        // one is created.
        ContextFactoryPtr factory = LoadContextFactory(Modules(), "GLRenderDevice");
        // In the first pass no context "First" exists yet, recorded as "-"; in the second pass it
        // is found and handed over.
        BaseContextPtr context = factory->CreateContext(name, "GLRenderDevice", m_Configuration.FindContext("First"));
        std::unique_ptr<ContextOptions> options = context->CreateOptions();
        context->Create(options.get());
        // The configuration takes over options and context, so both outlive the factory that goes
        // at the end of this pass.
        m_Configuration.AddContext("GLRenderDevice", std::move(options), std::move(context));
    }
    // "Stub.load" appears once: the second factory comes from the library that is already loaded.
    EXPECT_EQ(UlvoTest::GetRecordedCalls(),
              (Calls{"Stub.load", "CreateContextFactory", "CreateContext:First:GLRenderDevice:-",
                     "Context.Create:First:4", "DeleteContextFactory", "CreateContextFactory",
                     "CreateContext:Second:GLRenderDevice:First", "Context.Create:Second:4", "DeleteContextFactory"}));
    EXPECT_EQ(m_Configuration.GetContexts().size(), 2u);

    // The contexts are deleted only here, each once, long after their factories have gone.
    m_Configuration.Clear();
    EXPECT_EQ(CountCalls("DeleteContext:First"), 1u);
    EXPECT_EQ(CountCalls("DeleteContext:Second"), 1u);
}
} // namespace
