// The editor started with a file that holds render windows: the windows, made before the main
// frame is shown, are on top of it once it is on the screen, clear of its tool bar, its
// "Configuration" tree and the graph's canvas.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/FileDialogChooser.h"
#include "support/WxTestApp.h"

#include "Editor/MainFrame.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "GFXGraph/src/BlueprintView.h"

#include <wx/aui/auibar.h>
#include <wx/treectrl.h>

#include <functional>

namespace
{
::testing::Environment* const g_StartupWindowsEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

// Whether the screen shows the window's own pixels (the sample's board: every pixel black or
// white) rather than the editor's frame over it.
bool ShowsBoard(const wxImage& screen, const wxRect& area)
{
    for (int y = area.GetTop() + 2; y < area.GetBottom() - 1; y += 4)
        for (int x = area.GetLeft() + 2; x < area.GetRight() - 1; x += 4)
        {
            const unsigned char r = screen.GetRed(x, y);
            if ((r != 0 && r != 255) || screen.GetGreen(x, y) != r || screen.GetBlue(x, y) != r)
                return false;
        }
    return true;
}
} // namespace

TEST(StartupWindows, TheStartUpFilesWindowsAreRaisedAboveTheMainFrame)
{
    UlvoTest::TestFiles files{"ulvo-startup-windows"};
    const std::wstring path = PanelTest::WriteCheckerboardInOneFile(files);
    {
        UlvoTest::FileDialogAnswers answers({wxString(path)});
        ASSERT_TRUE(UlvoTest::Editor().OnInit());
    }
    wxWindow* frame = wxTheApp->GetTopWindow();
    ASSERT_NE(nullptr, dynamic_cast<UlvoEditor::MainFrame*>(frame));
    ASSERT_TRUE(UlvoTest::WaitUntilMapped(frame));
    const std::vector<Ulvo::GFX::RenderWindow*> windows =
        Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(UlvoTest::Editor().GetCore())
            .GetRenderWindows();
    ASSERT_EQ(1u, windows.size());
    auto& window = dynamic_cast<Ulvo::RenderWindowWx&>(*windows.front());
    const wxRect area(window.GetScreenPosition(), window.GetClientSize());
    ASSERT_TRUE(frame->GetScreenRect().Contains(area)) << "the window lies where the frame can cover it";
    // The file puts it over the graph pane's tool bar, the "Configuration" tree and the canvas,
    // which it must leave free.
    int kept = 0;
    std::function<void(wxWindow&)> expectClearOfToolBars = [&](wxWindow& parent) {
        for (wxWindow* child : parent.GetChildren())
        {
            if (dynamic_cast<wxAuiToolBar*>(child) || dynamic_cast<wxTreeCtrl*>(child) ||
                dynamic_cast<UlvoEditor::DiveDedavEditor::BlueprintView*>(child))
            {
                ++kept;
                const wxRect toolBar = child->GetScreenRect();
                const wxRect shown = window.GetParent()->GetScreenRect();
                EXPECT_FALSE(toolBar.Intersects(shown))
                    << child->GetClassInfo()->GetClassName() << " at " << toolBar.x << ", " << toolBar.y << " "
                    << toolBar.width << "x" << toolBar.height << "; window at " << shown.x << ", " << shown.y << " "
                    << shown.width << "x" << shown.height;
            }
            expectClearOfToolBars(*child);
        }
    };
    expectClearOfToolBars(*frame);
    EXPECT_EQ(3, kept); // the graph pane's tool bar, the tree and the canvas

    const wxImage screen = UlvoTest::TakeScreenshotWhen("StartupWindowsRaised", [&](const wxImage& shot) {
        return ShowsBoard(shot, area);
    });
    EXPECT_TRUE(ShowsBoard(screen, area));
    frame->Destroy();
    UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(frame); });
}
