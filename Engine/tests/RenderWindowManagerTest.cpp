// The render-window manager: its creator and the registration of new windows.
#include "Engine/RenderWindowManager.h"

#include "Engine/DeviceConfiguration.h"

#include "support/GraphicsTestDoubles.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Ulvo::GFX;

namespace
{
// Checks that windows are made by a creator function handed to the manager, and what becomes of
// the result. A window is added to the configuration, which then observes it; a missing creator or
// a null result ends in a runtime_error and adds nothing.
class RenderWindowManagerTest : public UlvoTest::ConfigurationTest
{
protected:
    // Turns the outcome into one string to compare. Exceptions of other types pass through and
    // fail the test.
    std::string CreateError(const RenderWindowDesc& desc)
    {
        try
        {
            m_Manager.CreateRenderWindow(desc);
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return "no error";
    }

    RenderWindowManager& m_Manager = Ulvo::DependentSingleton<RenderWindowManager>::GetInstance(m_Core);
};
} // namespace

TEST_F(RenderWindowManagerTest, FailuresRegisterNothing)
{
    EXPECT_EQ(CreateError(RenderWindowDesc()), "No creational method for rendering window set.");

    int calls = 0;
    m_Manager.SetCreator([&calls](const RenderWindowDesc&) -> RenderWindow* {
        ++calls;
        return nullptr;
    });
    EXPECT_EQ(CreateError(RenderWindowDesc()), "Failed to create Rendering Window");
    // One call shows that this error comes from the creator's null result, not from a missing
    // creator.
    EXPECT_EQ(calls, 1);

    EXPECT_TRUE(m_Configuration.GetRenderWindows().empty());
    EXPECT_TRUE(m_Log.m_Events.empty());
}

TEST_F(RenderWindowManagerTest, NewWindowIsAddedToTheConfigurationWhichObservesIt)
{
    RenderWindowDesc seen;
    m_Manager.SetCreator([this, &seen](const RenderWindowDesc& desc) -> RenderWindow* {
        seen = desc;
        // MakeWindow leaves the ownership with m_Windows, so the manager passes on a plain
        // pointer.
        return MakeWindow(desc);
    });
    RenderWindowDesc desc = UlvoTest::MakeDesc(L"Main");
    desc.Size[0] = 32;
    desc.Size[1] = 16;

    RenderWindow* window = m_Manager.CreateRenderWindow(desc);

    // An ASSERT, because the lines below dereference the window.
    ASSERT_EQ(window, m_Windows.at(0).get());
    EXPECT_EQ(seen.Name, L"Main");
    EXPECT_EQ(seen.Size, (Ulvo::VectorT<int, 2>{{32, 16}}));
    EXPECT_EQ(m_Configuration.GetRenderWindows(), std::vector<RenderWindow*>{window});
    EXPECT_TRUE(window->IsObserverRegistered(&m_Configuration));
    EXPECT_EQ(m_Log.m_Events, std::vector<std::string>{"window-added:Main"});

    // A later creator replaces the first.
    m_Manager.SetCreator([](const RenderWindowDesc&) -> RenderWindow* { return nullptr; });
    EXPECT_EQ(CreateError(desc), "Failed to create Rendering Window");
    // The failed creation leaves the earlier window in place.
    EXPECT_EQ(m_Configuration.GetRenderWindows().size(), 1u);
}
