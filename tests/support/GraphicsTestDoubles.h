// Test doubles of the device-independent graphics interfaces: devices, contexts,
// options, window handlers and windows that write what happens to them into one log.
#pragma once

#include "Engine/BaseContext.h"
#include "Engine/BaseWindowHandlerFactory.h"
#include "Engine/ConfigurationObserver.h"
#include "Engine/ContextOptions.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderDevice.h"
#include "Engine/RenderWindow.h"
#include "Engine/RenderWindowHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace UlvoTest
{
// Events in the order they happened, each "what:name".
struct EventLog
{
    // Kept in call order, so tests can compare positions as well as counts.
    std::vector<std::string> m_Events;

    // Add("window-added", "Main") stores "window-added:Main"; Count and IndexOf expect that joined
    // form.
    void Add(const std::string& what, const std::string& name) { m_Events.push_back(what + ":" + name); }
    size_t Count(const std::string& event) const
    {
        // Compares whole strings, so "window-added" without its name matches no entry such as
        // "window-added:Main".
        return static_cast<size_t>(std::count(m_Events.begin(), m_Events.end(), event));
    }
    // Position of the first occurrence; the size of the log when there is none.
    size_t IndexOf(const std::string& event) const
    {
        // A missing event compares as later than one that was logged, so a test of the order of
        // two events should also check that the second one is there.
        return static_cast<size_t>(std::find(m_Events.begin(), m_Events.end(), event) - m_Events.begin());
    }
};

// Keeps a pointer to the log and writes to it on destruction, so the log must outlive the handler.
class StubWindowHandler : public Ulvo::GFX::RenderWindowHandler
{
public:
    StubWindowHandler(EventLog& log, const std::string& name) : m_pLog(&log), m_sName(name) {}
    ~StubWindowHandler() override { m_pLog->Add("handler-deleted", m_sName); }

    std::string GetNameOfClass() const override { return "UlvoTest::StubWindowHandler"; }
    // Remembers the window without owning it; the member is public so that a test can see which
    // window was set last, or null.
    void SetRenderWindow(Ulvo::GFX::RenderWindow* window) override { m_pWindow = window; }
    void Render() override {}
    void OnResize(int, int) override {}
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer&) override {}
    void Initialize() override {}
    void RefreshRenderWindow() override {}
    void RedrawRenderWindow() override {}
    std::shared_ptr<Ulvo::DiveDedav::Filter> GetFilter() override { return nullptr; }

    Ulvo::GFX::RenderWindow* m_pWindow = nullptr;

private:
    EventLog* m_pLog;
    std::string m_sName;
};

class StubWindowHandlerFactory : public Ulvo::GFX::BaseWindowHandlerFactory
{
public:
    explicit StubWindowHandlerFactory(EventLog& log) : m_pLog(&log) {}
    std::unique_ptr<Ulvo::GFX::RenderWindowHandler> Create(const std::string& name) override
    {
        // The name is not checked against GetAllCreators: a handler is made for whatever name is
        // asked, and its "handler-deleted" event carries that name.
        return std::make_unique<StubWindowHandler>(*m_pLog, name);
    }
    std::vector<std::string> GetAllCreators() const override { return {"UlvoTest::StubWindowHandler"}; }

private:
    EventLog* m_pLog;
};

// Its own deletion is not logged here but by the deleter that MakeDevice attaches; a StubDevice
// made directly leaves no "device-deleted" event.
class StubDevice : public Ulvo::GFX::RenderDevice
{
public:
    StubDevice(EventLog& log, const std::string& name) : m_Factory(log) { SetName(name); }

    std::string GetNameOfClass() const override { return "UlvoTest::StubDevice"; }
    std::vector<std::pair<std::wstring, std::wstring>> GetDescription() const override
    {
        return {{L"Class Name", L"UlvoTest::StubDevice"}};
    }
    // The factory is a member, so the pointer stays owned by the device and is valid only while
    // the device lives.
    Ulvo::GFX::BaseWindowHandlerFactory* GetWindowHandlerFactory() override { return &m_Factory; }

private:
    StubWindowHandlerFactory m_Factory;
};

// Logs its deletion from its own destructor, so "options-deleted" appears whoever owns the
// options, provided the log still exists.
class StubOptions : public Ulvo::GFX::ContextOptions
{
public:
    StubOptions(EventLog& log, const std::string& name) : m_pLog(&log), m_sName(name) {}
    ~StubOptions() override { m_pLog->Add("options-deleted", m_sName); }
    void Serialize(Ulvo::GFX::ConfigurationSerializer&) override {}

private:
    EventLog* m_pLog;
    std::string m_sName;
};

// Has no log of its own; MakeContext's deleter reports its end. The window calls do nothing, so no
// GL context is needed.
class StubContext : public Ulvo::GFX::BaseContext
{
public:
    StubContext(const std::string& name, Ulvo::GFX::BaseContext* shared) : m_pShared(shared) { SetName(name); }

    Ulvo::GFX::BaseContext* GetSharedContext() const override { return m_pShared; }
    Ulvo::GFX::BaseContext* GetSharedContext() override { return m_pShared; }
    void RegisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void UnregisterWindow(Ulvo::GFX::RenderWindow&) override {}
    void Activate(Ulvo::GFX::RenderWindow&) override {}
    void SwapBuffers(Ulvo::GFX::RenderWindow&) override {}

private:
    // Not owned: the shared context must stay alive as long as this pointer is used. Null means
    // that nothing is shared.
    Ulvo::GFX::BaseContext* m_pShared;
};

// A window without a native part; Destroy does what a native window's Destroy does
// before it destroys its native window.
class StubWindow : public Ulvo::GFX::RenderWindow
{
public:
    StubWindow(EventLog& log, const Ulvo::GFX::RenderWindowDesc& desc) : RenderWindow(desc), m_pLog(&log) {}
    void Destroy() override
    {
        // The base part runs first, so whatever observers log during it stands before
        // "window-destroyed" in the log.
        RenderWindow::Destroy();
        m_pLog->Add("window-destroyed", GetName());
    }

private:
    EventLog* m_pLog;
};

// Devices and contexts held with deleters that log, as a render-device library's would.
inline Ulvo::GFX::RenderDevicePtr MakeDevice(EventLog& log, const std::string& name)
{
    // The deleter holds the log by reference, so the log must still exist when the device is
    // released, even if that happens long after this function returned.
    return Ulvo::GFX::RenderDevicePtr(new StubDevice(log, name), [&log](Ulvo::GFX::RenderDevice* device) {
        // The name is read before the delete, while the device still exists.
        log.Add("device-deleted", device->GetName());
        delete device;
    });
}

inline Ulvo::GFX::BaseContextPtr MakeContext(EventLog& log, const std::string& name,
                                             Ulvo::GFX::BaseContext* shared = nullptr)
{
    // Same scheme as MakeDevice: the event is logged just before the context is deleted, and the
    // log must outlive the context. The shared context is passed on as a plain pointer and is not
    // kept alive by this one.
    return Ulvo::GFX::BaseContextPtr(new StubContext(name, shared), [&log](Ulvo::GFX::BaseContext* context) {
        log.Add("context-deleted", context->GetName());
        delete context;
    });
}

// A mouse event at the client position, with the wheel value (0 for events of other kinds).
inline Ulvo::GFX::RenderWindowMouseEvent MouseEventAt(int x, int y, int wheel = 0)
{
    // Fields other than these three keep what the event's default construction gives them.
    Ulvo::GFX::RenderWindowMouseEvent event;
    event.x = x;
    event.y = y;
    event.wheel = wheel;
    return event;
}

// A key event of the engine key code.
inline Ulvo::GFX::RenderWindowKeyEvent KeyEventOf(int code)
{
    Ulvo::GFX::RenderWindowKeyEvent event;
    event.keyCode = code;
    return event;
}

// Sets the name alone; a test that needs other settings changes the returned description before it
// makes a window from it.
inline Ulvo::GFX::RenderWindowDesc MakeDesc(const std::wstring& name)
{
    Ulvo::GFX::RenderWindowDesc desc;
    desc.Name = name;
    return desc;
}

// Joins the configuration on construction and leaves it on destruction.
class RecordingObserver : public Ulvo::GFX::ConfigurationObserver
{
public:
    RecordingObserver(Ulvo::GFX::DeviceConfiguration& configuration, EventLog& log)
        : m_pConfiguration(&configuration), m_pLog(&log)
    {
        // Both pointers are set before this call, so a notification would find the log ready as
        // soon as the observer is registered.
        configuration.RegisterObserver(this);
    }
    // The configuration must still exist here, which is why ConfigurationTest drops its observer
    // before it releases the singletons.
    ~RecordingObserver() override { m_pConfiguration->UnregisterObserver(this); }

    // The callbacks copy the name into the log and keep no pointer, so entries stay readable after
    // the object is gone.
    void OnRenderWindowAdded(Ulvo::GFX::RenderWindow* window) override { m_pLog->Add("window-added", window->GetName()); }
    void OnRenderWindowRemoved(Ulvo::GFX::RenderWindow* window) override
    {
        m_pLog->Add("window-removed", window->GetName());
    }
    void OnRenderDeviceAdded(Ulvo::GFX::RenderDevice* device) override { m_pLog->Add("device-added", device->GetName()); }
    void OnRenderDeviceRemoved(Ulvo::GFX::RenderDevice* device) override
    {
        m_pLog->Add("device-removed", device->GetName());
    }
    void OnContextAdded(Ulvo::GFX::BaseContext* context) override { m_pLog->Add("context-added", context->GetName()); }
    void OnContextRemoved(Ulvo::GFX::BaseContext* context) override
    {
        m_pLog->Add("context-removed", context->GetName());
    }

private:
    Ulvo::GFX::DeviceConfiguration* m_pConfiguration;
    EventLog* m_pLog;
};

// A core with its device configuration, one recording observer of it, and the
// windows a test makes; the core's singletons are released at the end.
class ConfigurationTest : public ::testing::Test
{
protected:
    // Members are built in the order of their declaration: the log and the core first, then the
    // configuration taken from that core, then the observer that needs both configuration and log.
    ConfigurationTest()
        : m_Configuration(Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core)),
          m_pObserver(std::make_unique<RecordingObserver>(m_Configuration, m_Log))
    {
    }
    ~ConfigurationTest() override
    {
        // The observer unregisters from the configuration, so it has to go while the configuration
        // is alive. Removals during the release below therefore no longer reach the log through
        // it, while the stubs' own deletion events still do.
        m_pObserver.reset();
        // Runs before the members are destroyed, so the windows in m_Windows still exist while the
        // configuration is released.
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    StubWindow* MakeWindow(const Ulvo::GFX::RenderWindowDesc& desc)
    {
        m_Windows.push_back(std::make_unique<StubWindow>(m_Log, desc));
        // The fixture keeps ownership. The pointer stays valid when later calls make the vector
        // grow, because the vector moves the owning pointers and not the windows.
        return m_Windows.back().get();
    }

    // Declared first and so destroyed last, since the windows, the observer and the stubs hold
    // pointers or references to it.
    EventLog m_Log;
    Ulvo::Core m_Core;
    Ulvo::GFX::DeviceConfiguration& m_Configuration;
    std::unique_ptr<RecordingObserver> m_pObserver;
    std::vector<std::unique_ptr<StubWindow>> m_Windows;
};
} // namespace UlvoTest
