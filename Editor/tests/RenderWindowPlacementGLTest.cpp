// Where the editor opens new render windows: clear of the main frame's tool bar and of each other,
// on the screen, as the X server shows them.
#include "support/FileDialogChooser.h"
#include "support/WxTestApp.h"

#include "Editor/MainFrame.h"
#include "EditorKit/RenderWindowFrame.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindowManager.h"
#include "Platform/X11GL.h"

#include <wx/aui/auibar.h>
#include <wx/display.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_RenderWindowPlacementEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

// The rectangle the X server gives the top-level window: its origin on the root window and its size.
wxRect ShownRect(wxWindow* topLevel)
{
    const Ulvo::Platform::NativeWindow window = UlvoEditor::GetNativeWindowId(topLevel);
    int x = 0, y = 0, width = 0, height = 0;
    if (!Ulvo::Platform::ScreenToWindow(window, x, y) || !Ulvo::Platform::GetNativeWindowSize(window, width, height))
        return wxRect();
    return wxRect(-x, -y, width, height);
}

std::string Text(const wxRect& rect)
{
    return "(" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ") " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

// The editor's main frame, made once as the application's initialisation makes it.
class RenderWindowPlacement : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        UlvoTest::FileDialogAnswers answers; // the start-up file dialog, cancelled
        ASSERT_TRUE(UlvoTest::Editor().OnInit());
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(wxTheApp->GetTopWindow()));
    }
    void TearDown() override
    {
        Configuration().Clear();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }

    Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(UlvoTest::Editor().GetCore());
    }

    wxWindow* Open(const wxRect& wanted)
    {
        Ulvo::GFX::RenderWindowDesc desc;
        desc.Name = L"Window " + std::to_wstring(++m_iOpened);
        desc.Position = {{wanted.x, wanted.y}};
        desc.Size = {{wanted.width, wanted.height}};
        auto* window = dynamic_cast<Ulvo::RenderWindowWx*>(
            Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(UlvoTest::Editor().GetCore())
                .CreateRenderWindow(desc));
        EXPECT_NE(nullptr, window);
        return window ? window->GetParent() : nullptr;
    }

    int m_iOpened = 0;
};

TEST_F(RenderWindowPlacement, NewWindowsCoverNeitherTheToolBarNorEachOther)
{
    auto* frame = dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow());
    ASSERT_NE(nullptr, frame);
    std::vector<wxRect> toolBars;
    std::function<void(wxWindow&)> findToolBars = [&](wxWindow& window) {
        for (wxWindow* child : window.GetChildren())
        {
            if (dynamic_cast<wxAuiToolBar*>(child) && child->IsShownOnScreen())
                toolBars.push_back(child->GetScreenRect());
            findToolBars(*child);
        }
    };
    findToolBars(*frame);
    ASSERT_FALSE(toolBars.empty()) << "the graph pane's tool bar";
    const wxRect screen = wxDisplay(0u).GetGeometry();

    // Client sizes and wanted places as files give them: four on one spot over the tool bar, one
    // reaching past the screen's right edge (a sample made for a larger screen), one below its bottom.
    const wxRect wanted[] = {{0, 0, 320, 240}, {0, 0, 320, 240}, {0, 0, 320, 240}, {0, 0, 320, 240}, {1100, 0, 400, 300}, {30, screen.height - 100, 300, 200}};
    std::vector<wxWindow*> windows;
    for (const wxRect& rect : wanted)
    {
        windows.push_back(Open(rect));
        ASSERT_NE(nullptr, windows.back());
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(windows.back()));
    }
    // The X server's rectangles, once each window has its own size there.
    std::vector<wxRect> shown(windows.size());
    ASSERT_TRUE(UlvoTest::WaitFor([&] {
        for (size_t i = 0; i < windows.size(); ++i)
        {
            shown[i] = ShownRect(windows[i]);
            if (shown[i].GetSize() != windows[i]->GetSize())
                return false;
        }
        return true;
    }));

    for (size_t i = 0; i < shown.size(); ++i)
    {
        SCOPED_TRACE("window " + std::to_string(i) + " at " + Text(shown[i]));
        EXPECT_TRUE(screen.Contains(shown[i])) << "on the screen " << Text(screen);
        for (const wxRect& toolBar : toolBars)
            EXPECT_FALSE(shown[i].Intersects(toolBar)) << "the tool bar at " << Text(toolBar);
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(shown[i].Intersects(shown[j])) << "window " << j << " at " << Text(shown[j]);
    }
}

// A pane opens right of the pointer when it fits there up to the screen's last column, else left of
// it; its top a little above the pointer.
TEST_F(RenderWindowPlacement, APaneBesideThePointerGoesRightWhenItFitsToTheLastColumnElseLeft)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxSize size(200, 150);
    const int gap = 16;
    const int fitting = screen.GetRight() + 1 - size.x - gap;
    const struct
    {
        const char* what;
        wxPoint pointer;
        wxRect expected;
    } cases[] = {
        {"fits to the last column: right", {fitting, screen.y + 100}, {fitting + gap, screen.y + 100 - gap, 200, 150}},
        {"one column short: left", {fitting + 1, screen.y + 100}, {fitting + 1 - gap - 200, screen.y + 100 - gap, 200, 150}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, UlvoEditor::PlaceBesidePointer(size, c.pointer)) << c.what;
}
} // namespace
