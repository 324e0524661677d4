// Device configuration: ownership, notification order, clearing and lookups.
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindowManager.h"

#include "support/GraphicsTestDoubles.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Ulvo::GFX;
using UlvoTest::EventLog;

namespace
{
// The base fixture supplies the configuration, the observer, the windows and one shared log.
// Because the test doubles and the observer write to the same log, a test can check the order of
// notifications and deletions against each other, not just whether they happened.
class DeviceConfigurationTest : public UlvoTest::ConfigurationTest
{
protected:
    // A window made and registered as the render-window manager does it, with a handler.
    UlvoTest::StubWindow* AddWindow(const std::string& name)
    {
        // The name is widened character by character, which is enough for the plain ASCII names
        // used here. The fixture keeps ownership of the window in m_Windows, so the returned
        // pointer stays usable after the configuration has dropped the window.
        UlvoTest::StubWindow* window = MakeWindow(UlvoTest::MakeDesc(std::wstring(name.begin(), name.end())));
        window->SetWindowHandler(std::make_unique<UlvoTest::StubWindowHandler>(m_Log, name));
        m_Configuration.AddRenderWindow(window);
        return window;
    }
};

// Asks the window, not the configuration, because the registration is kept on the window's side.
// This shows whether the link was really cut when a window left the configuration's list.
bool HoldsObserver(const RenderWindow& window, const RenderWindowObserver* observer)
{
    return window.IsObserverRegistered(observer);
}
} // namespace

// Fills the configuration with one device, one context and two windows, then compares the whole
// log after Clear. The comparison is exact, so an extra, missing or reordered event fails the
// test.
TEST_F(DeviceConfigurationTest, ClearRemovesWindowsThenContextsThenDevicesTellingEachStep)
{
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), UlvoTest::MakeDevice(m_Log, "D"));
    m_Configuration.AddContext("GLRenderDevice", std::make_unique<UlvoTest::StubOptions>(m_Log, "C"),
                               UlvoTest::MakeContext(m_Log, "C"));
    AddWindow("W1");
    AddWindow("W2");
    // A copy taken before Clear, which empties the configuration's own list. The expected events
    // and the checks on the detached windows both need it.
    const std::vector<RenderWindow*> windows = m_Configuration.GetRenderWindows();
    ASSERT_EQ(windows.size(), 2u);
    m_Log.m_Events.clear();

    m_Configuration.Clear();

    // Windows are announced in two passes: first "window-removed" for W1 and W2 together, then for
    // each window the same event again, followed by its handler's deletion and its own
    // destruction. With two windows that makes eight window events before the first context event.
    std::vector<std::string> expected;
    for (RenderWindow* window : windows)
        expected.push_back("window-removed:" + window->GetName());
    for (RenderWindow* window : windows)
    {
        expected.push_back("window-removed:" + window->GetName());
        expected.push_back("handler-deleted:" + window->GetName());
        expected.push_back("window-destroyed:" + window->GetName());
    }
    // Contexts go before devices, and each object is announced as removed before it is deleted.
    // The options outlive the context they were added with.
    expected.insert(expected.end(), {"context-removed:C", "context-deleted:C", "options-deleted:C",
                                     "device-removed:D", "device-deleted:D"});
    EXPECT_EQ(m_Log.m_Events, expected);

    EXPECT_TRUE(m_Configuration.GetRenderWindows().empty());
    EXPECT_TRUE(m_Configuration.GetContexts().empty());
    EXPECT_TRUE(m_Configuration.GetRenderDevices().empty());
    // The window objects still exist here because the fixture owns them; Clear only destroys them
    // in the sense of Destroy and detaches them.
    for (RenderWindow* window : windows)
    {
        EXPECT_FALSE(HoldsObserver(*window, &m_Configuration));
        EXPECT_EQ(window->GetWindowHandler(), nullptr);
    }

    // Nothing is left to free twice.
    m_Log.m_Events.clear();
    // The observer goes before the configuration it watches. Releasing the configuration then
    // works on lists that Clear already emptied, so a single logged event would mean something was
    // still held.
    m_pObserver.reset();
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    EXPECT_TRUE(m_Log.m_Events.empty());
}

// Unlike Clear, destroying a window directly announces its removal once. The other window must
// keep its place in the list and its registration.
TEST_F(DeviceConfigurationTest, DestroyingOneWindowTellsOnceAndForgetsIt)
{
    RenderWindow* first = AddWindow("W1");
    RenderWindow* second = AddWindow("W2");
    m_Log.m_Events.clear();

    first->Destroy();
    // The second call must change nothing: the counts below stay at one only if the first call
    // already cut the link to the configuration and gave up the handler.
    first->Destroy();

    EXPECT_EQ(m_Log.Count("window-removed:W1"), 1u);
    EXPECT_EQ(m_Log.Count("handler-deleted:W1"), 1u);
    EXPECT_EQ(m_Configuration.GetRenderWindows(), std::vector<RenderWindow*>{second});
    EXPECT_EQ(m_Configuration.FindRenderWindow("W1"), nullptr);
    EXPECT_FALSE(HoldsObserver(*first, &m_Configuration));
    EXPECT_TRUE(HoldsObserver(*second, &m_Configuration));
}

// Covers a window whose owner deletes it without calling Destroy first. The configuration holds
// plain pointers to windows, so it has to hear of the deletion or its list would keep a dangling
// one.
TEST_F(DeviceConfigurationTest, AWindowDeletedWithoutDestroyIsForgotten)
{
    AddWindow("W1");
    RenderWindow* kept = AddWindow("W2");
    m_Windows.front().reset();

    EXPECT_EQ(m_Log.Count("window-removed:W1"), 1u);
    EXPECT_EQ(m_Configuration.GetRenderWindows(), std::vector<RenderWindow*>{kept});
    // Clear walks the remaining windows; W1's count staying at one shows that the deleted window
    // was not visited again.
    m_Configuration.Clear();
    EXPECT_EQ(m_Log.Count("window-removed:W1"), 1u);
}

// Null objects are ignored without a notification, but ownership of the options has already passed
// to AddContext, so they must still be deleted. That deletion is the only event expected.
TEST_F(DeviceConfigurationTest, NullContextDeletesItsOptionsAndTellsNoOne)
{
    m_Configuration.AddContext("GLRenderDevice", std::make_unique<UlvoTest::StubOptions>(m_Log, "C"), nullptr);
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), nullptr);
    m_Configuration.AddRenderWindow(nullptr);

    EXPECT_EQ(m_Log.m_Events, std::vector<std::string>{"options-deleted:C"});
    EXPECT_TRUE(m_Configuration.GetContexts().empty());
    EXPECT_TRUE(m_Configuration.GetRenderDevices().empty());
    EXPECT_TRUE(m_Configuration.GetRenderWindows().empty());
}

TEST_F(DeviceConfigurationTest, ObserversHearOfAnAdditionAfterItTookEffect)
{
    // Looks the new object up by name from inside the callback. The flags start as false, so the
    // test fails both when the callback never comes and when it comes before the object is listed.
    struct ListingObserver : ConfigurationObserver
    {
        explicit ListingObserver(DeviceConfiguration& configuration) : m_pConfig(&configuration)
        {
            configuration.RegisterObserver(this);
        }
        // Unregisters while the configuration is still alive: the observer is local to the test
        // body and is destroyed before the fixture is.
        ~ListingObserver() override { m_pConfig->UnregisterObserver(this); }
        void OnRenderDeviceAdded(RenderDevice* device) override
        {
            m_bDeviceListed = m_pConfig->FindRenderDevice(device->GetName()) == device;
        }
        void OnContextAdded(BaseContext* context) override
        {
            m_bContextListed = m_pConfig->FindContext(context->GetName()) == context;
        }
        DeviceConfiguration* m_pConfig;
        bool m_bDeviceListed = false;
        bool m_bContextListed = false;
    };
    ListingObserver observer(m_Configuration);

    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), UlvoTest::MakeDevice(m_Log, "D"));
    // Null options are accepted along with a real context, and the log shows just the two
    // additions.
    m_Configuration.AddContext("GLRenderDevice", nullptr, UlvoTest::MakeContext(m_Log, "C"));

    EXPECT_TRUE(observer.m_bDeviceListed);
    EXPECT_TRUE(observer.m_bContextListed);
    EXPECT_EQ(m_Log.m_Events, (std::vector<std::string>{"device-added:D", "context-added:C"}));
}

// Two distinct devices share the name "Same"; both are listed, and the lookup has to settle on the
// one added first.
TEST_F(DeviceConfigurationTest, FindReturnsTheFirstExactNameInTheOrderAdded)
{
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), UlvoTest::MakeDevice(m_Log, "Same"));
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), UlvoTest::MakeDevice(m_Log, "Same"));
    m_Configuration.AddContext("GLRenderDevice", nullptr, UlvoTest::MakeContext(m_Log, "Context"));
    AddWindow("Window");

    const std::vector<RenderDevice*> devices = m_Configuration.GetRenderDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(m_Configuration.FindRenderDevice("Same"), devices[0]);
    EXPECT_EQ(m_Configuration.FindContext("Context"), m_Configuration.GetContexts().at(0));
    EXPECT_EQ(m_Configuration.FindRenderWindow("Window"), m_Windows.at(0).get());

    // Exact comparison only: no prefix, no other case, no other kind of object.
    EXPECT_EQ(m_Configuration.FindRenderDevice("Sam"), nullptr);
    EXPECT_EQ(m_Configuration.FindRenderDevice("same"), nullptr);
    // "Window" and "Context" do exist, but as the other kind of object, so each lookup must search
    // its own list only.
    EXPECT_EQ(m_Configuration.FindContext("Window"), nullptr);
    EXPECT_EQ(m_Configuration.FindRenderWindow("Context"), nullptr);
}

// Devices, contexts and windows are listed, found and saved in the order they were added, whatever
// their addresses: here each comes at a lower address than the one added before it, and a window
// closed in the middle leaves the others in order.
TEST_F(DeviceConfigurationTest, ListsFindsAndSavesInTheOrderAddedNotByAddress)
{
    // All the objects are created before any is added, so they exist at the same time, have
    // distinct addresses and can be sorted.
    constexpr int count = 12;
    std::vector<Ulvo::GFX::RenderDevicePtr> devices;
    std::vector<Ulvo::GFX::BaseContextPtr> contexts;
    std::vector<UlvoTest::StubWindow*> windows;
    for (int i = 0; i < count; ++i)
    {
        devices.push_back(UlvoTest::MakeDevice(m_Log, "Same"));
        contexts.push_back(UlvoTest::MakeContext(m_Log, "Same"));
        windows.push_back(MakeWindow(UlvoTest::MakeDesc(L"Same")));
    }
    // Taking the address of the dereferenced element works for both the owning pointers and the
    // plain window pointers. The highest address comes first, so a container ordered by address
    // would list everything backwards.
    auto downwards = [](const auto& a, const auto& b) { return &*a > &*b; };
    std::sort(devices.begin(), devices.end(), downwards);
    std::sort(contexts.begin(), contexts.end(), downwards);
    std::sort(windows.begin(), windows.end(), downwards);

    std::vector<RenderDevice*> addedDevices;
    std::vector<BaseContext*> addedContexts;
    std::vector<RenderWindow*> addedWindows;
    for (int i = 0; i < count; ++i)
    {
        // The plain pointer is noted before ownership moves into the configuration, since the
        // moved-from element no longer gives it.
        addedDevices.push_back(devices[size_t(i)].get());
        // Devices get distinct names so the saved file can tell them apart. Contexts and windows
        // all stay "Same", so looking one up must return the first added, which has the highest
        // address.
        addedDevices.back()->SetName("Device" + std::to_string(i));
        m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), std::move(devices[size_t(i)]));
        addedContexts.push_back(contexts[size_t(i)].get());
        m_Configuration.AddContext("GLRenderDevice", std::make_unique<UlvoTest::StubOptions>(m_Log, "C"),
                                   std::move(contexts[size_t(i)]));
        addedWindows.push_back(windows[size_t(i)]);
        m_Configuration.AddRenderWindow(windows[size_t(i)]);
    }
    EXPECT_EQ(addedDevices, m_Configuration.GetRenderDevices());
    EXPECT_EQ(addedContexts, m_Configuration.GetContexts());
    EXPECT_EQ(addedWindows, m_Configuration.GetRenderWindows());
    EXPECT_EQ(addedContexts.front(), m_Configuration.FindContext("Same"));
    EXPECT_EQ(addedWindows.front(), m_Configuration.FindRenderWindow("Same"));

    // Index 5 is the sixth window. Afterwards the windows numbered 0 to 4 and 6 to 11 must remain,
    // eleven in all, in unchanged order.
    addedWindows[5]->Destroy();
    addedWindows.erase(addedWindows.begin() + 5);
    EXPECT_EQ(addedWindows, m_Configuration.GetRenderWindows());

    // A saved configuration numbers the devices and contexts in that order too.
    for (RenderWindow* window : addedWindows)
        window->Destroy();
    TiXmlDocument document;
    m_Configuration.Save(document);
    const TiXmlElement* configuration = document.FirstChildElement("root")->FirstChildElement("Configuration");
    // Each saved device becomes "ID:ResourceName". IDs count from zero in the order added, so the
    // fourth device reads "3:Device3" and the last "11:Device11".
    std::vector<std::string> saved;
    for (const TiXmlElement* device = configuration->FirstChildElement("RenderDevice"); device;
         device = device->NextSiblingElement("RenderDevice"))
        saved.push_back(device->FirstChildElement("ID")->Attribute("value") + std::string(":") +
                        device->FirstChildElement("ResourceName")->Attribute("value"));
    std::vector<std::string> expected;
    for (int i = 0; i < count; ++i)
        expected.push_back(std::to_string(i) + ":Device" + std::to_string(i));
    EXPECT_EQ(expected, saved);
}

// The second pointer wraps the same object with a deleter that only writes to the log. If the
// configuration ran that deleter for the duplicate, the log would show it without the test itself
// freeing the object twice.
TEST_F(DeviceConfigurationTest, AnObjectAddedTwiceIsDestroyedOnce)
{
    Ulvo::GFX::RenderDevicePtr device = UlvoTest::MakeDevice(m_Log, "D");
    RenderDevice* raw = device.get();
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), std::move(device));
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(),
                              Ulvo::GFX::RenderDevicePtr(raw, [this](RenderDevice*) { m_Log.Add("second-deleter", "D"); }));
    Ulvo::GFX::BaseContextPtr context = UlvoTest::MakeContext(m_Log, "C");
    BaseContext* rawContext = context.get();
    m_Configuration.AddContext("GLRenderDevice", nullptr, std::move(context));
    // The duplicate context is turned away, but the options that came with it are new and must
    // still be deleted exactly once.
    m_Configuration.AddContext("GLRenderDevice", std::make_unique<UlvoTest::StubOptions>(m_Log, "second"),
                               Ulvo::GFX::BaseContextPtr(rawContext, [this](BaseContext*) { m_Log.Add("second-deleter", "C"); }));

    m_Configuration.Clear();

    EXPECT_EQ(m_Log.Count("device-added:D"), 1u);
    EXPECT_EQ(m_Log.Count("context-added:C"), 1u);
    EXPECT_EQ(m_Log.Count("device-deleted:D"), 1u);
    EXPECT_EQ(m_Log.Count("context-deleted:C"), 1u);
    EXPECT_EQ(m_Log.Count("options-deleted:second"), 1u);
    EXPECT_EQ(m_Log.Count("second-deleter:D") + m_Log.Count("second-deleter:C"), 0u);
}

// Release differs from Clear: no removal is announced and the windows are not destroyed. Only what
// the configuration owns is deleted, including the handler it takes from the window.
TEST_F(DeviceConfigurationTest, ReleasingTheConfigurationTellsNoOneAndLeavesTheWindows)
{
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), UlvoTest::MakeDevice(m_Log, "D"));
    m_Configuration.AddContext("GLRenderDevice", std::make_unique<UlvoTest::StubOptions>(m_Log, "C"),
                               UlvoTest::MakeContext(m_Log, "C"));
    RenderWindow* window = AddWindow("W");
    m_pObserver.reset();
    m_Log.m_Events.clear();

    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);

    // Contexts before devices; a handler before the device it was made for.
    EXPECT_EQ(m_Log.m_Events, (std::vector<std::string>{"context-deleted:C", "options-deleted:C",
                                                        "handler-deleted:W", "device-deleted:D"}));
    // The window no longer points at the released configuration.
    for (RenderWindowObserver* observer : window->GetObservers())
        EXPECT_EQ(observer, nullptr);
    // The window outlives the configuration and must still close normally. A pointer left among
    // its observers would be used after release here.
    window->Destroy();
    EXPECT_EQ(m_Log.m_Events.back(), "window-destroyed:W");
}

TEST_F(DeviceConfigurationTest, AnObserverThatLeftHearsNothing)
{
    // A separate log for the departed observer, so its events cannot mix with those of the
    // fixture's own observer.
    EventLog log;
    {
        UlvoTest::RecordingObserver gone(m_Configuration, log);
    }
    m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), UlvoTest::MakeDevice(m_Log, "D"));
    AddWindow("W");
    m_Configuration.Clear();
    EXPECT_TRUE(log.m_Events.empty());
    // The fixture's observer did hear of the device, which proves that notifications were sent
    // while the other log stayed empty.
    EXPECT_EQ(m_Log.Count("device-added:D"), 1u);
}
