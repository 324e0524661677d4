// The editor's render-window frame and its native render window, in a real toolkit under X.
#include "support/GraphicsTestDoubles.h"
#include "support/WxTestApp.h"

#include "EditorKit/RenderWindowFrame.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindowManager.h"

#include <wx/toplevel.h>

#include <algorithm>

namespace
{
::testing::Environment* const g_RenderWindowEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

// The render count goes up before the throw, so a test can tell that a failing handler was called
// at all.
class PaintingHandler : public UlvoTest::StubWindowHandler
{
public:
    PaintingHandler(UlvoTest::EventLog& log, bool throwOnRender)
        : UlvoTest::StubWindowHandler(log, "painter"), m_bThrow(throwOnRender)
    {
    }
    void Render() override
    {
        ++m_iRenders;
        if (m_bThrow)
            throw std::runtime_error("render failed");
    }
    void OnResize(int width, int height) override { m_Resizes.push_back({width, height}); }

    int m_iRenders = 0;
    std::vector<std::pair<int, int>> m_Resizes;

private:
    bool m_bThrow;
};

// Counts the calls instead of setting a flag, so that a second notification for the same close
// shows up as 2.
class CountingObserver : public Ulvo::GFX::RenderWindowObserver
{
public:
    void OnRenderWindowClosed(Ulvo::GFX::RenderWindow*) override { ++m_iClosed; }
    int m_iClosed = 0;
};

// Mouse events are stored as copies, with their names in step: m_Names[i] tells which callback
// delivered m_Mouse[i]. Key presses and releases share one list without a name, so only their
// order tells them apart.
struct Listener : public Ulvo::GFX::RenderWindowMouseListener, public Ulvo::GFX::RenderWindowKeyboardListener
{
    void OnLeftDown(const Ulvo::GFX::RenderWindowMouseEvent& event) override { Record("left-down", event); }
    void OnMouseWheel(const Ulvo::GFX::RenderWindowMouseEvent& event) override { Record("wheel", event); }
    void OnRightUp(const Ulvo::GFX::RenderWindowMouseEvent& event) override { Record("right-up", event); }
    void OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent& event) override { m_Keys.push_back(event); }
    void OnKeyUp(const Ulvo::GFX::RenderWindowKeyEvent& event) override { m_Keys.push_back(event); }
    void Record(const std::string& what, const Ulvo::GFX::RenderWindowMouseEvent& event)
    {
        m_Names.push_back(what);
        m_Mouse.push_back(event);
    }
    std::vector<std::string> m_Names;
    std::vector<Ulvo::GFX::RenderWindowMouseEvent> m_Mouse;
    std::vector<Ulvo::GFX::RenderWindowKeyEvent> m_Keys;
};

// Compares pointers without dereferencing the argument, so it can be asked about a frame that has
// already been deleted. The toolkit takes a frame off this list when the frame is destroyed.
bool IsTopLevelWindow(wxWindow* window)
{
    return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), window) != wxTopLevelWindows.end();
}

// A render window made as the editor makes them: through the core's manager, with the
// editor's creator installed at start-up.
class RenderWindowTest : public ::testing::Test
{
protected:
    Ulvo::Core& Core() { return UlvoTest::Editor().GetCore(); }
    Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(Core());
    }

    // The result is null when the manager's window is not a RenderWindowWx. The expectations here
    // do not end the test, as fatal assertions need a function returning void, so callers assert
    // on the pointer before using it.
    Ulvo::RenderWindowWx* Create(int width, int height, const std::wstring& name = L"Render")
    {
        Ulvo::GFX::RenderWindowDesc desc;
        desc.Name = name;
        desc.Size = {{width, height}};
        desc.Position = {{30, 40}};
        Ulvo::GFX::RenderWindow* window =
            Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(Core()).CreateRenderWindow(desc);
        auto* native = dynamic_cast<Ulvo::RenderWindowWx*>(window);
        EXPECT_NE(nullptr, native);
        EXPECT_TRUE(native && UlvoTest::WaitUntilMapped(native->GetParent()));
        return native;
    }

    // Null when the window's parent is not a wxFrame.
    wxFrame* FrameOf(Ulvo::RenderWindowWx* window) { return dynamic_cast<wxFrame*>(window->GetParent()); }

    // The configuration belongs to the editor's core and outlives the fixture, so windows left in
    // it would be seen by the next test. Waiting afterwards lets the frames' deferred destruction
    // finish first.
    void TearDown() override
    {
        Configuration().Clear();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }

    UlvoTest::EventLog m_Log;
};

TEST_F(RenderWindowTest, ManagerMakesAShownFrameAroundANativeWindow)
{
    Ulvo::RenderWindowWx* window = Create(64, 48, L"Fenster \u00fc");
    ASSERT_NE(nullptr, window);
    wxFrame* frame = FrameOf(window);
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->IsShown());
    // The size in the description is that of the client area, without the frame's borders and
    // title bar.
    EXPECT_EQ(wxSize(64, 48), frame->GetClientSize());
    EXPECT_EQ(wxString(L"Fenster \u00fc"), frame->GetTitle());
    EXPECT_NE(0u, window->GetWindowHandle());
    const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
    EXPECT_EQ(1u, std::count(windows.begin(), windows.end(), window));

    // The reported position is compared with where the frame really is, not with the requested
    // (30, 40), because a window manager may place a frame elsewhere.
    const Ulvo::VectorT<int, 2> position = window->GetPosition();
    EXPECT_EQ(frame->GetPosition().x, position[0]);
    EXPECT_EQ(frame->GetPosition().y, position[1]);
}

TEST_F(RenderWindowTest, WithoutHandlerTheMessageIsDrawn)
{
    Ulvo::RenderWindowWx* window = Create(320, 24);
    ASSERT_NE(nullptr, window);
    // The picture is taken from the screen, so a window lying on top would hide the text.
    FrameOf(window)->Raise();
    const wxColour background = window->GetBackgroundColour();
    const wxRect client(window->GetScreenPosition(), window->GetClientSize());
    // The pixels of the window that differ from its background: the text's.
    auto differing = [&](const wxImage& screen) {
        // The window may reach past the screen's edge, where the image has no pixels to read. If
        // nothing of it is on the screen, the intersection is empty, the loops do not run and the
        // count is 0. GetBottom and GetRight are the last row and column inside the area, hence
        // the <= in the loops.
        const wxRect area = client.Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
        int count = 0;
        for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
            for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
                if (screen.GetRed(x, y) != background.Red() || screen.GetGreen(x, y) != background.Green() ||
                    screen.GetBlue(x, y) != background.Blue())
                    ++count;
        return count;
    };
    const int textPixels = 50;
    const wxImage screen = UlvoTest::TakeScreenshotWhen(
        "RenderWindowWithoutHandler", [&](const wxImage& shown) { return differing(shown) > textPixels; });
    ASSERT_TRUE(screen.IsOk());
    EXPECT_GT(differing(screen), textPixels);
    // The upper bound rejects a window filled with some other colour: of 320 x 24 = 7680 pixels,
    // fewer than 3840 may differ.
    EXPECT_LT(differing(screen), client.GetWidth() * client.GetHeight() / 2);
}

TEST_F(RenderWindowTest, ResizeUpdatesTheDescriptionAndTellsTheHandler)
{
    Ulvo::RenderWindowWx* window = Create(64, 48);
    ASSERT_NE(nullptr, window);
    auto handler = std::make_unique<PaintingHandler>(m_Log, false);
    // The window takes ownership of the handler below; this pointer is good only as long as the
    // window keeps it.
    PaintingHandler* painter = handler.get();
    window->SetWindowHandler(std::move(handler));

    FrameOf(window)->SetClientSize(100, 50);
    // Resizing and painting arrive as separate events, so the wait covers both. If it times out,
    // the checks after it tell which part is missing.
    EXPECT_TRUE(UlvoTest::WaitFor([&] {
        return window->GetRenderWindowDesc().Size[0] == 100 && window->GetRenderWindowDesc().Size[1] == 50 &&
               !painter->m_Resizes.empty() && painter->m_iRenders > 0;
    }));
    EXPECT_EQ(100, window->GetRenderWindowDesc().Size[0]);
    EXPECT_EQ(50, window->GetRenderWindowDesc().Size[1]);
    ASSERT_FALSE(painter->m_Resizes.empty());
    // Just the last size counts, since the handler may be told of other sizes on the way.
    EXPECT_EQ(std::make_pair(100, 50), painter->m_Resizes.back());
    EXPECT_GT(painter->m_iRenders, 0);
}

// The window keeps no paint from its handler: one that threw is called at the next paint again.
TEST_F(RenderWindowTest, AHandlerThatThrowsIsCalledAgain)
{
    Ulvo::RenderWindowWx* window = Create(32, 32);
    ASSERT_NE(nullptr, window);
    auto handler = std::make_unique<PaintingHandler>(m_Log, true);
    PaintingHandler* painter = handler.get();
    window->SetWindowHandler(std::move(handler));
    window->Refresh();
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return painter->m_iRenders > 0; }));
    // Paints still pending must be done before the count is taken, or they would add to the exact
    // total checked at the end.
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    const int painted = painter->m_iRenders;
    window->Refresh();
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return painter->m_iRenders > painted; }));
    EXPECT_NO_THROW(window->Redraw());
    // One render comes from the Refresh and one from Redraw, so a count of 1 before them must now
    // be 3. No events are processed after Redraw, which therefore has to call the handler before
    // it returns, and must keep its exception from the caller.
    EXPECT_EQ(painted + 2, painter->m_iRenders);
}

TEST_F(RenderWindowTest, CloseButtonDestroysTheWindowAndTellsObserversOnce)
{
    Ulvo::RenderWindowWx* window = Create(32, 32);
    ASSERT_NE(nullptr, window);
    wxFrame* frame = FrameOf(window);
    CountingObserver observer;
    window->RegisterObserver(&observer);
    window->SetWindowHandler(std::make_unique<UlvoTest::StubWindowHandler>(m_Log, "closing"));

    EXPECT_TRUE(frame->Close());
    // Observers are told and the handler is deleted before Close returns. The frame itself goes
    // later, when the toolkit handles its pending deletions, so that is waited for.
    EXPECT_EQ(1, observer.m_iClosed);
    EXPECT_EQ(1u, m_Log.Count("handler-deleted:closing"));
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !IsTopLevelWindow(frame); }));
    // Checked again because the frame's destruction could have notified the observer a second
    // time.
    EXPECT_EQ(1, observer.m_iClosed);
}

TEST_F(RenderWindowTest, DestroyClosesTheFrameAndShowFollows)
{
    Ulvo::RenderWindowWx* window = Create(32, 32);
    ASSERT_NE(nullptr, window);
    wxFrame* frame = FrameOf(window);
    // wxWindow has Show and Destroy of its own; calling through this pointer tests the engine's
    // interface.
    Ulvo::GFX::RenderWindow* renderWindow = window;

    renderWindow->Show(false);
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_FALSE(frame->IsShown());
    // IsShown is the toolkit's own record, and the X server may follow later, so its state is
    // polled.
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !UlvoTest::IsViewable(window->GetWindowHandle()); }));
    renderWindow->Show(true);
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return UlvoTest::IsViewable(window->GetWindowHandle()); }));

    CountingObserver observer;
    window->RegisterObserver(&observer);
    renderWindow->Destroy();
    EXPECT_EQ(1, observer.m_iClosed);
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !IsTopLevelWindow(frame); }));
}

TEST_F(RenderWindowTest, MouseAndKeyEventsReachTheListeners)
{
    Ulvo::RenderWindowWx* window = Create(32, 32);
    ASSERT_NE(nullptr, window);
    Listener listener;
    window->AddMouseListener(&listener);
    window->AddKeyboardListener(&listener);

    // The events go straight to the window's handler and are processed before ProcessEvent
    // returns, so neither the real pointer nor the focus matters and no wait is needed.
    wxMouseEvent left(wxEVT_LEFT_DOWN);
    left.m_x = 5;
    left.m_y = 6;
    left.m_leftDown = true;
    left.SetShiftDown(true);
    window->GetEventHandler()->ProcessEvent(left);
    wxMouseEvent forward(wxEVT_MOUSEWHEEL);
    forward.m_wheelRotation = 240;
    forward.m_wheelDelta = 120;
    window->GetEventHandler()->ProcessEvent(forward);
    wxMouseEvent backward(wxEVT_MOUSEWHEEL);
    backward.m_wheelRotation = -120;
    backward.m_wheelDelta = 120;
    window->GetEventHandler()->ProcessEvent(backward);
    wxMouseEvent rightUp(wxEVT_RIGHT_UP);
    window->GetEventHandler()->ProcessEvent(rightUp);

    // Besides the order, this secures the indices used below.
    ASSERT_EQ((std::vector<std::string>{"left-down", "wheel", "wheel", "right-up"}), listener.m_Names);
    EXPECT_EQ(5, listener.m_Mouse[0].x);
    EXPECT_EQ(6, listener.m_Mouse[0].y);
    EXPECT_TRUE(listener.m_Mouse[0].left);
    EXPECT_TRUE(listener.m_Mouse[0].shift);
    EXPECT_FALSE(listener.m_Mouse[0].control);
    EXPECT_EQ(0, listener.m_Mouse[0].wheel);
    // The listener learns the direction of the wheel, not how far it turned: a rotation of 240,
    // two notches of 120, arrives as 120, and -120 stays -120.
    EXPECT_EQ(120, listener.m_Mouse[1].wheel);
    EXPECT_EQ(-120, listener.m_Mouse[2].wheel);

    wxKeyEvent left_key(wxEVT_KEY_DOWN);
    left_key.m_keyCode = WXK_LEFT;
    left_key.SetControlDown(true);
    window->GetEventHandler()->ProcessEvent(left_key);
    wxKeyEvent a_key(wxEVT_KEY_UP);
    a_key.m_keyCode = 'A';
    a_key.m_uniChar = 'a';
    window->GetEventHandler()->ProcessEvent(a_key);
    ASSERT_EQ(2u, listener.m_Keys.size());
    // WXK_LEFT is translated to a code other than the toolkit's own, whereas the letter key keeps
    // its value, 'A' being 65. The typed character travels separately and stays lower case.
    EXPECT_EQ(139, listener.m_Keys[0].keyCode);
    EXPECT_TRUE(listener.m_Keys[0].control);
    EXPECT_EQ(65, listener.m_Keys[1].keyCode);
    EXPECT_EQ(u'a', listener.m_Keys[1].unicode);

    // The window lives until TearDown, longer than this local listener, so leaving it registered
    // would leave the window with dangling pointers.
    window->RemoveMouseListener(&listener);
    window->RemoveKeyboardListener(&listener);
}
} // namespace
