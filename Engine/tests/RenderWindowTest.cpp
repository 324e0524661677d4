// Render windows: names, listeners, observers and ownership of the window handler.
#include "Engine/RenderWindow.h"

#include "support/GraphicsTestDoubles.h"

#include <gtest/gtest.h>

using namespace Ulvo::GFX;
using UlvoTest::EventLog;

namespace
{
// Tests a window on its own, without a configuration: its name and description, its listener
// lists, its handler and the notice of its end. The listeners and the observer here record what
// they are told, and the stub window and handler write to a shared log, so both the order and the
// number of calls can be compared. Listeners may be entered twice and are then called twice,
// whereas an observer hears the close once however often it registers.
struct CountingMouseListener : RenderWindowMouseListener
{
    // Listeners of one test write to the same vector, which has to outlive them; that gives one
    // order across all of them.
    CountingMouseListener(std::vector<std::string>& calls, const std::string& name) : m_pCalls(&calls), m_sName(name) {}
    void OnLeftDown(const RenderWindowMouseEvent& event) override
    {
        m_pCalls->push_back(m_sName + ":" + std::to_string(event.x) + "," + std::to_string(event.y));
    }
    void OnMouseWheel(const RenderWindowMouseEvent& event) override
    {
        m_pCalls->push_back(m_sName + ":wheel " + std::to_string(event.wheel));
    }
    std::vector<std::string>* m_pCalls;
    std::string m_sName;
};

struct CountingKeyListener : RenderWindowKeyboardListener
{
    void OnKeyDown(const RenderWindowKeyEvent& event) override { m_Down.push_back(event.keyCode); }
    void OnKeyUp(const RenderWindowKeyEvent& event) override { m_Up.push_back(event.keyCode); }
    std::vector<int> m_Down;
    std::vector<int> m_Up;
};

// Stores the bare pointer, which the tests compare after the window is gone but do not
// dereference.
struct ClosingObserver : RenderWindowObserver
{
    void OnRenderWindowClosed(RenderWindow* window) override { m_Closed.push_back(window); }
    std::vector<RenderWindow*> m_Closed;
};
} // namespace

TEST(RenderWindowTest, NameAndDescriptionFollowEachOther)
{
    EventLog log;
    RenderWindowDesc desc = UlvoTest::MakeDesc(L"Fen\u00eatre \u6f22");
    desc.Size[0] = 64;
    desc.Position[1] = 7;
    UlvoTest::StubWindow window(log, desc);

    // GetName gives UTF-8 for the wide name: U+00EA becomes C3 AA and U+6F22 becomes E6 BC A2.
    EXPECT_EQ(window.GetName(), "Fen\xc3\xaatre \xe6\xbc\xa2");
    EXPECT_EQ(window.GetRenderWindowDesc().Size[0], 64);
    EXPECT_EQ(window.GetRenderWindowDesc().Position[1], 7);
    EXPECT_EQ(window.GetWindowHandle(), 0u);
    EXPECT_EQ(window.GetWindowHandler(), nullptr);
    // The position asked of the stub is separate from the description, where Position[1] is 7.
    EXPECT_EQ(window.GetPosition(), (Ulvo::VectorT<int, 2>{{0, 0}}));

    window.SetName("\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(window.GetName(), "\xc3\xa9t\xc3\xa9");
    // SetName takes UTF-8 and also updates the wide name in the description, so the two cannot
    // drift apart.
    EXPECT_EQ(window.GetRenderWindowDesc().Name, L"\u00e9t\u00e9");
}

TEST(RenderWindowTest, DefaultDescriptionIsTheReadersStartingPoint)
{
    const RenderWindowDesc desc;
    EXPECT_FALSE(desc.AllowEmbedding);
    EXPECT_EQ(desc.Size, (Ulvo::VectorT<int, 2>{{800, 600}}));
    EXPECT_EQ(desc.Position, (Ulvo::VectorT<int, 2>{{20, 20}}));
    EXPECT_TRUE(desc.Name.empty());
    EXPECT_FALSE(desc.IsFullScreen);
    EXPECT_EQ(desc.Bpp, 32);
}

TEST(RenderWindowTest, ListenersAreDeliveredInEntryOrder)
{
    EventLog log;
    UlvoTest::StubWindow window(log, UlvoTest::MakeDesc(L"W"));
    std::vector<std::string> calls;
    CountingMouseListener a(calls, "a"), b(calls, "b"), c(calls, "c");

    window.AddMouseListener(&a);
    // Null is accepted but takes no entry, which is why three entries are counted further down.
    window.AddMouseListener(nullptr);
    window.AddMouseListener(&b);
    window.AddMouseListener(&a); // twice: delivered twice
    RenderWindowMouseEvent event;
    event.x = 3;
    event.y = 4;
    window.FireMouseEvent(&RenderWindowMouseListener::OnLeftDown, event);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3,4", "b:3,4", "a:3,4"}));

    // c takes the entry b freed, so it hears before the second a.
    window.RemoveMouseListener(&b);
    window.AddMouseListener(&c);
    calls.clear();
    event.wheel = -120;
    window.FireMouseEvent(&RenderWindowMouseListener::OnMouseWheel, event);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:wheel -120", "c:wheel -120", "a:wheel -120"}));
    EXPECT_EQ(window.GetMouseListeners().size(), 3u);

    CountingKeyListener keys;
    window.AddKeyboardListener(&keys);
    RenderWindowKeyEvent key;
    key.keyCode = 139;
    window.FireKeyEvent(&RenderWindowKeyboardListener::OnKeyDown, key);
    // Removed between the two events, so the key-down arrives and the key-up does not.
    window.RemoveKeyboardListener(&keys);
    window.FireKeyEvent(&RenderWindowKeyboardListener::OnKeyUp, key);
    EXPECT_EQ(keys.m_Down, std::vector<int>{139});
    EXPECT_TRUE(keys.m_Up.empty());
    // The freed entry remains as null, so code that walks the list has to skip nulls.
    EXPECT_EQ(window.GetKeyboardListeners(), std::vector<RenderWindowKeyboardListener*>{nullptr});
}

TEST(RenderWindowTest, WindowOwnsItsHandler)
{
    EventLog log;
    {
        UlvoTest::StubWindow window(log, UlvoTest::MakeDesc(L"W"));
        window.SetWindowHandler(std::make_unique<UlvoTest::StubWindowHandler>(log, "first"));
        // Setting a second handler deletes the first at once, while the window is still alive.
        window.SetWindowHandler(std::make_unique<UlvoTest::StubWindowHandler>(log, "second"));
        EXPECT_EQ(log.m_Events, std::vector<std::string>{"handler-deleted:first"});
        EXPECT_TRUE(window.GetWindowHandler()->IsClassDerivedFromOrSame("Ulvo::GFX::RenderWindowHandler"));
        EXPECT_EQ(window.GetWindowHandler()->GetNameOfBaseClass(), "Ulvo::GFX::RenderWindowHandler");
    }
    // The second handler goes with the window at the end of the block, and exactly once.
    EXPECT_EQ(log.Count("handler-deleted:second"), 1u);

    // Destroy releases the handler at once, after the observers have heard.
    log.m_Events.clear();
    UlvoTest::StubWindow window(log, UlvoTest::MakeDesc(L"W"));
    window.SetWindowHandler(std::make_unique<UlvoTest::StubWindowHandler>(log, "third"));
    window.Destroy();
    // The handler is deleted before the stub logs its own destruction, and the window object
    // itself still exists afterwards.
    EXPECT_EQ(log.m_Events, (std::vector<std::string>{"handler-deleted:third", "window-destroyed:W"}));
    EXPECT_EQ(window.GetWindowHandler(), nullptr);
}

TEST(RenderWindowTest, ObserversHearTheCloseOnce)
{
    EventLog log;
    ClosingObserver first, second;
    auto window = std::make_unique<UlvoTest::StubWindow>(log, UlvoTest::MakeDesc(L"W"));
    window->RegisterObserver(&first);
    window->RegisterObserver(&second);
    // Registers the same observer a second time; one entry in m_Closed is still expected.
    window->RegisterObserver(&first);

    window->Destroy();
    // Neither this repeated call nor the deletion below may tell the observers again.
    window->Destroy();
    // The address is taken before the reset, since the expected value is needed after the window
    // is deleted.
    RenderWindow* raw = window.get();
    window.reset();

    EXPECT_EQ(first.m_Closed, std::vector<RenderWindow*>{raw});
    EXPECT_EQ(second.m_Closed, std::vector<RenderWindow*>{raw});

    // A window deleted without Destroy still tells whoever observes it.
    ClosingObserver third;
    auto other = std::make_unique<UlvoTest::StubWindow>(log, UlvoTest::MakeDesc(L"X"));
    other->RegisterObserver(&third);
    raw = other.get();
    // No Destroy was called, so the notice has to come from the deletion itself.
    other.reset();
    EXPECT_EQ(third.m_Closed, std::vector<RenderWindow*>{raw});
}
