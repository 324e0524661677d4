// Test support of the plug-in's window-bound filters: render windows in the core's device
// configuration.
#pragma once

#include "Engine/DeviceConfiguration.h"
#include "Plugins/Divededav/SceneFilterPack/tests/support/SceneFilterPackTestSupport.h"
#include "support/GraphicsTestDoubles.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace SceneFilterPackTest
{
// The scene fixture with windows without a native part in the core's device configuration. The
// windows outlive the blueprint and the configuration, which the fixture's TearDown releases.
class WindowFilterTest : public SceneFilterPackTest
{
protected:
    Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
    }

    // A window of the name and recorded size, added to the configuration.
    Ulvo::GFX::RenderWindow* AddWindow(const std::wstring& name, int width = 800, int height = 600)
    {
        Ulvo::GFX::RenderWindowDesc desc = UlvoTest::MakeDesc(name);
        desc.Size = Ulvo::VectorT<int, 2>{{width, height}};
        m_Windows.push_back(std::make_unique<UlvoTest::StubWindow>(m_Log, desc));
        Configuration().AddRenderWindow(m_Windows.back().get());
        return m_Windows.back().get();
    }

    // The window's place in the configuration's list (what a "Window" choice selects).
    int IndexOf(Ulvo::GFX::RenderWindow* window)
    {
        const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
        return int(std::find(windows.begin(), windows.end(), window) - windows.begin());
    }

    // The blueprint saved (not reloaded), to read what its filters store.
    void Save(TiXmlDocument& document)
    {
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
    }

    // The "WindowName" saved for the filter of the type.
    static std::string SavedWindowName(const TiXmlDocument& document, const std::string& type)
    {
        return SavedUserData(document, type).FirstChildElement("WindowName")->Attribute("value");
    }

    UlvoTest::EventLog m_Log;
    std::vector<std::unique_ptr<UlvoTest::StubWindow>> m_Windows;
};
} // namespace SceneFilterPackTest
