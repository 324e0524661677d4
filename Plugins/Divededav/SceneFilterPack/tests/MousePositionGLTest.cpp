// "Mouse.ScreenPos" and "Mouse.WindowPos" under the X server: the pointer warped to known screen
// positions over a native 64x48 window at (100, 50), read on the screen and in the window's rows,
// from the top or (with "Flip Y") from the bottom, flagged only when the cursor moved.
#include "Platform/X11GL.h"
#include "Plugins/Divededav/SceneFilterPack/tests/support/WindowFilterTestSupport.h"
#include "support/ErrorText.h"

namespace
{
using namespace SceneFilterPackTest;
using IntProbe = ProbeFilterT<int>;

// A render window with a native window of its own, a child of the screen's root, that goes with
// the render window.
class NativeWindow : public Ulvo::GFX::RenderWindow
{
public:
    NativeWindow(const Ulvo::GFX::RenderWindowDesc& desc) : RenderWindow(desc)
    {
        m_hWnd = Ulvo::Platform::CreateChildWindow(0, 0, desc.Position[0], desc.Position[1], desc.Size[0], desc.Size[1]);
    }
    ~NativeWindow() override { Destroy(); }
    void Destroy() override
    {
        RenderWindow::Destroy();
        Ulvo::Platform::DestroyNativeWindow(m_hWnd);
        m_hWnd = 0;
    }
};

class MousePosition : public WindowFilterTest
{
protected:
    void SetUp() override
    {
        WindowFilterTest::SetUp();
        ASSERT_TRUE(Ulvo::Platform::HasDisplay());
        Ulvo::GFX::RenderWindowDesc desc = UlvoTest::MakeDesc(L"Native");
        desc.Position = Ulvo::VectorT<int, 2>{{100, 50}};
        desc.Size = Ulvo::VectorT<int, 2>{{64, 48}};
        m_pWindow = std::make_unique<NativeWindow>(desc);
        ASSERT_NE(0u, m_pWindow->GetWindowHandle());
        Configuration().AddRenderWindow(m_pWindow.get());
    }

    // The filter of the type with probes on "PosX" and "PosY".
    struct Staged
    {
        std::shared_ptr<Filter> filter;
        std::shared_ptr<IntProbe> x, y;
    };
    Staged Stage(const std::string& type)
    {
        Staged staged{Add(type), nullptr, nullptr};
        staged.x = ProbeOn<IntProbe>(*staged.filter, "PosX", "Int");
        staged.y = ProbeOn<IntProbe>(*staged.filter, "PosY", "Int");
        return staged;
    }

    // Warps the pointer to the screen position, runs, and tells what the probes saw: x, y and
    // whether both were flagged (-1 when only one was).
    std::vector<int> RunAt(const Staged& staged, int screenX, int screenY)
    {
        EXPECT_TRUE(Ulvo::Platform::WarpPointer(screenX, screenY));
        Run();
        const auto& x = staged.x->m_vSeen.back();
        const auto& y = staged.y->m_vSeen.back();
        return {x.m_Value, y.m_Value, x.m_bValid == y.m_bValid ? int(x.m_bValid) : -1};
    }

    std::unique_ptr<NativeWindow> m_pWindow;
};

TEST_F(MousePosition, OnTheScreenFlaggedOnlyWhenTheCursorMoved)
{
    Staged screen = Stage("Mouse.ScreenPos");
    EXPECT_EQ((std::vector<int>{110, 70, 1}), RunAt(screen, 110, 70));
    EXPECT_EQ((std::vector<int>{110, 70, 0}), RunAt(screen, 110, 70)) << "not moved";
    ASSERT_TRUE(Ulvo::Platform::WarpPointer(300, 200));
    EXPECT_EQ((std::vector<int>{110, 70, 0}), RunAt(screen, 110, 70)) << "moved back before the run";
    EXPECT_EQ((std::vector<int>{0, 0, 1}), RunAt(screen, 0, 0));
}

// The rows from the top, or with "Flip Y" from the bottom: the top row is 47, the bottom row 0.
TEST_F(MousePosition, InTheWindowFromTheTopOrFromTheBottom)
{
    Staged window = Stage("Mouse.WindowPos");
    std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*window.filter);
    const struct
    {
        int screenX, screenY;
        bool flip;
        int x, y;
    } cases[] = {
        // Each case's position differs from the one before, so each run moves the outputs.
        {110, 70, true, 10, 27},
        {110, 70, false, 10, 20},
        {100, 50, true, 0, 47},
        {163, 50, false, 63, 0},
        {100, 97, false, 0, 47},
        {163, 97, true, 63, 0},
        {90, 40, false, -10, -10},
        {90, 40, true, -10, 57},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.screenX) + ", " + std::to_string(c.screenY) + (c.flip ? " flipped" : ""));
        pane->Set<bool>("Flip Y", c.flip);
        EXPECT_EQ((std::vector<int>{c.x, c.y, 1}), RunAt(window, c.screenX, c.screenY));
        EXPECT_EQ((std::vector<int>{c.x, c.y, 0}), RunAt(window, c.screenX, c.screenY)) << "not moved";
    }
}

// Save, load and run: the loaded filter finds its window by name and keeps "Flip Y"; when the
// window closes it is without one.
TEST_F(MousePosition, ALoadedFilterFindsItsWindowUntilItCloses)
{
    AddWindow(L"Stub");
    Staged staged = Stage("Mouse.WindowPos");
    std::unique_ptr<UlvoTest::RecordingInstrumenter> pane = PaneOf(*staged.filter);
    pane->Choose("Window", IndexOf(m_pWindow.get()));
    pane->Set<bool>("Flip Y", false);
    RunAt(staged, 110, 70);
    staged = Staged();
    pane.reset();

    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"WindowName", "hOutX", "hOutY", "bFlipY"}),
              SavedKeys(document, "Mouse.WindowPos"));
    EXPECT_EQ("Native", SavedWindowName(document, "Mouse.WindowPos"));
    auto filter = FilterOfType("Mouse.WindowPos");
    Staged loaded{filter, LoadedProbeOn<IntProbe>(*filter, "PosX"), LoadedProbeOn<IntProbe>(*filter, "PosY")};
    EXPECT_EQ((std::vector<int>{11, 22, 1}), RunAt(loaded, 111, 72)) << "not flipped";

    // The stub window, without a native part, cannot convert a position.
    PaneOf(*filter)->Choose("Window", IndexOf(m_Windows.front().get()));
    EXPECT_EQ("Failed to convert mouse position", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));

    PaneOf(*filter)->Choose("Window", IndexOf(m_pWindow.get()));
    m_pWindow->Destroy();
    EXPECT_EQ("Failed to retrieve mouse position", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
}
} // namespace
