// Dragging a render window's item from the device tree onto the graph canvas, with the input
// simulator, over the real OpenGL render device: the window's own filter joins the graph and,
// fed by the sample checkerboard, shows it in the window while the canvas runs the graph. A
// graph whose window filter lost its window, or never had one, still saves.
#include "ConfigurationPaneTestSupport.h"
#include "WindowCellsSupport.h"

#include "support/FileDialogChooser.h"
#include "support/PluginTestSupport.h"
#include "support/PointerPath.h"
#include "support/ToolkitDebugLog.h"

#include "Editor/WindowWizard.h"
#include "Engine/RenderWindowManager.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerFilter.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <set>

namespace
{
::testing::Environment* const g_WindowDragEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace ConfigurationPaneTest;
using namespace WindowCells;

// A filter that counts the runs of the graph it is in.
class CountingFilter : public CanvasTest::PortFilter
{
public:
    CountingFilter(Ulvo::Core& core) : PortFilter(core, "Test.Drag.Counter", "Counter") {}
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override { ++m_iRuns; }
    int m_iRuns = 0;
};

// What the tree writes when a drag it started ends.
std::vector<std::string> DragResults(const UlvoTest::ToolkitDebugLog& log)
{
    static const std::vector<std::string> results = {"Error!", "Nothing", "Copied", "Moved", "Cancelled", "Huh?"};
    std::vector<std::string> written;
    for (const std::string& message : log.GetMessages())
        if (std::find(results.begin(), results.end(), message) != results.end())
            written.push_back(message);
    return written;
}

// The device tree (top left) beside the "Flow Graph" pane, over a device and a context.
class WindowDragTest : public ConfigurationPaneFixture
{
protected:
    void SetUp() override
    {
        ConfigurationPaneFixture::SetUp();
        m_sWorkingDirectory = wxGetCwd();
        MakeDevice("MainDevice");
        MakeContext("MainContext");
        // Bound after the tree's own handler, so it runs first: it sees the offer before a
        // drag runs its loop.
        Tree().Bind(wxEVT_TREE_BEGIN_DRAG, [this](wxTreeEvent& event) {
            ++m_iDragsOffered;
            event.Skip();
        });
        m_pPaneFrame = new PanelTest::PaneFrame();
        m_pPaneFrame->SetSize(wxRect(440, 0, 820, 620));
        {
            UlvoTest::FileDialogAnswers startup({wxString()});
            m_pPanel = m_pPaneFrame->CreatePanel(Core());
        }
        m_pPaneFrame->Show();
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(m_pPaneFrame));
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Canvas().IsShownOnScreen(); }));
        Style().m_fZoom = 2.0f;
        Style().m_iOffsetX = 10;
        Style().m_iOffsetY = 20;
    }

    void TearDown() override
    {
        PanelTest::PaneFrame* frame = m_pPaneFrame;
        frame->Destroy();
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(frame); }));
        ConfigurationPaneFixture::TearDown();
        wxSetWorkingDirectory(m_sWorkingDirectory);
    }

    UlvoEditor::DiveDedavEditor::BlueprintController& Controller() { return *m_pPanel->GetController(); }
    UlvoEditor::DiveDedavEditor::BlueprintView& Canvas() { return *m_pPanel->GetCanvas(); }
    UlvoEditor::DiveDedavEditor::ViewStyle& Style() { return Canvas().GetStyle(); }
    // The rows of the "Info" pane's error list.
    std::vector<std::string> ErrorRows()
    {
        UlvoEditor::ErrorListCtrl& list = *m_pPaneFrame->Info().GetErrorListCtrl();
        std::vector<std::string> rows;
        for (int row = 0; row < list.GetItemCount(); ++row)
            rows.push_back(list.GetTextValue(row, 1).utf8_string());
        return rows;
    }

    // A 64 x 64 window with the default handler, made by the window wizard, below the tree.
    Ulvo::RenderWindowWx* MakeWindowByWizard()
    {
        UlvoTest::ModalDialogRecorder recorder;
        {
            UlvoEditor::WindowWizard wizard(&Tree(), Core(), wxString());
            UlvoEditor::WindowWizardPages& pages = *wizard.GetPages();
            auto& desc = const_cast<Ulvo::GFX::RenderWindowDesc&>(pages.m_pDescPage->GetDesc());
            desc.Size = {{WindowSize, WindowSize}};
            desc.Position = {{40, 400}};
            wizard.ShowPage(pages.m_pModulePage);
            wizard.ShowPage(pages.m_pDescPage);
            wizard.ShowPage(pages.m_pHandlerSelectionPage);
            wxListBox& handlers = *pages.m_pHandlerSelectionPage->GetHandlerList();
            handlers.SetSelection(handlers.FindString("Ulvo::OpenGL::WindowHandlerDefault"));
            wizard.ShowPage(pages.m_pHandlerPage);
            Finish(wizard);
            wizard.ReleasePages();
        }
        EXPECT_TRUE(recorder.GetShown().empty()) << recorder.GetShown().front().message;
        const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
        auto* window = windows.size() == 1 ? dynamic_cast<Ulvo::RenderWindowWx*>(windows.front()) : nullptr;
        EXPECT_TRUE(window && UlvoTest::WaitUntilMapped(window->GetParent()));
        return window;
    }

    // Presses the button on the item and drags it to the canvas point with the input
    // simulator; a timer moves the pointer on while a drag runs its loop, and ends that loop
    // if the release goes astray.
    void DragItemTo(const wxTreeItemId& item, const wxPoint& canvasPoint)
    {
        // The tree expands nothing itself: the user opens the categories first.
        Tree().ExpandAll();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        wxRect rect;
        ASSERT_TRUE(Tree().GetBoundingRect(item, rect, true));
        const wxPoint start = Tree().ClientToScreen(rect.GetPosition() + wxPoint(std::min(20, rect.width / 2), rect.height / 2));
        const wxPoint target = Canvas().ClientToScreen(canvasPoint);
        ASSERT_EQ(item, Tree().HitTest(Tree().ScreenToClient(start))) << "the item is where the press goes";
        wxUIActionSimulator simulator;
        simulator.MouseMove(start);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == start; }, 2000));
        // A drag must start before the pointer leaves for the canvas: the tree offers one
        // after a few motions with the button down, which a loaded toolkit may be slow to see.
        const int offered = m_iDragsOffered;
        UlvoTest::PointerPath path;
        path.EndDragsFrom(Tree());
        simulator.MouseDown();
        path.Start(
            {start + wxPoint(3, 3), start + wxPoint(6, 6), start + wxPoint(10, 10), start + wxPoint(16, 16),
             target - wxPoint(20, 20), target - wxPoint(5, 5), target},
            [&] { return m_iDragsOffered > offered; }, 4);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return path.IsDone(); }, 20000));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_EQ(offered + 1, m_iDragsOffered) << "the tree offers one drag";
    }

    std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>> Filters()
    {
        std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>> filters;
        for (const auto& entry : Controller().GetFilterMap())
            filters.push_back(entry.first);
        return filters;
    }
    wxPoint PositionOf(const std::shared_ptr<Ulvo::DiveDedav::Filter>& filter)
    {
        return Controller().GetFilterMap().at(filter).first->GetPosition();
    }

    PanelTest::PaneFrame* m_pPaneFrame = nullptr;
    UlvoEditor::DiveDedavEditor::DivededavPanel* m_pPanel = nullptr;
    wxString m_sWorkingDirectory;
    int m_iDragsOffered = 0;
};

TEST_F(WindowDragTest, TheDroppedWindowFilterShowsTheCheckerboardAndTheRunOutlivesTheWindow)
{
    Ulvo::RenderWindowWx* window = MakeWindowByWizard();
    ASSERT_NE(nullptr, window);
    auto* renderWindow = static_cast<Ulvo::GFX::RenderWindow*>(window);
    const std::shared_ptr<Ulvo::DiveDedav::Filter> windowFilter = renderWindow->GetWindowHandler()->GetFilter();
    ASSERT_NE(nullptr, windowFilter);
    const wxTreeItemId item = Tree().FindWindowItem(renderWindow);
    ASSERT_TRUE(item.IsOk());

    // Canvas (310, 220) at zoom 2 from offset (10, 20) is the world point (150, 100).
    UlvoTest::ToolkitDebugLog log;
    DragItemTo(item, wxPoint(310, 220));
    EXPECT_EQ(std::vector<std::string>{"Copied"}, DragResults(log));
    ASSERT_EQ(std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>>{windowFilter}, Filters());
    EXPECT_EQ(wxPoint(150, 100), PositionOf(windowFilter));
    EXPECT_EQ(1u, Controller().GetUndoStack().size()) << "a drop is one command";

    // The same filter dropped again stays where it is, once, and makes no command.
    DragItemTo(item, wxPoint(500, 400));
    EXPECT_EQ(std::vector<std::shared_ptr<Ulvo::DiveDedav::Filter>>{windowFilter}, Filters());
    EXPECT_EQ(wxPoint(150, 100), PositionOf(windowFilter));
    EXPECT_EQ(1u, Controller().GetUndoStack().size());

    // The canvas validates the graph at every idle event and says once that the window's
    // filter waits for its texture.
    const std::vector<std::string> unconnected = {
        "Test.FilterWindowHandlerDefault: Port \"Texture\" requires a connection to run.\n"};
    EXPECT_EQ(unconnected, ErrorRows());

    // Connected, it runs: the checkerboard reaches the window.
    std::shared_ptr<Ulvo::DiveDedav::Filter> board = Controller().CreateFilterAt("Test.Checkerboard", wxPoint(10, 10));
    ASSERT_NE(nullptr, board);
    auto counter = std::make_shared<CountingFilter>(Core());
    counter->CreatePorts();
    Controller().AddFilterAt(wxPoint(10, 200), counter);
    ASSERT_TRUE(Controller().GetBlueprint()->Connect(UlvoTest::FindPort(*board, "Texture", true),
                                                     UlvoTest::FindPort(*windowFilter, "Texture", false)));
    ExpectWindowShows(*window, "DraggedWindowFilterShowsTheCheckerboard", Checkerboard);
    Canvas().Refresh();
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());

    // Closing the window through its item leaves its filter in the graph, which runs on.
    OpenItemMenu(item);
    Choose(UlvoEditor::DeviceResourcesCtrl::CloseWindowCommand);
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    EXPECT_TRUE(ChildTexts(Tree(), Tree().GetWindowsItem()).empty());
    const int runs = counter->m_iRuns;
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return counter->m_iRuns > runs + 5; }));
    EXPECT_FALSE(Controller().IsExecutionStopped());
    EXPECT_EQ(3u, Filters().size());
    EXPECT_EQ(unconnected, ErrorRows()) << "nothing more went wrong";
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

// Only a window item whose window has a handler starts a drag: the others write no result
// and the canvas stays empty.
TEST_F(WindowDragTest, ItemsOtherThanAWindowWithAHandlerStartNoDrag)
{
    Ulvo::GFX::RenderWindowDesc desc;
    desc.Name = L"Bare";
    desc.Size = {{32, 24}};
    desc.Position = {{40, 400}};
    Ulvo::GFX::RenderWindow* bare =
        Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(Core()).CreateRenderWindow(desc);
    ASSERT_EQ(nullptr, bare->GetWindowHandler());
    const wxTreeItemId deviceItem = Tree().FindDeviceItem(Configuration().GetRenderDevices().front());
    const wxTreeItemId contextItem = Tree().FindContextItem(Configuration().GetContexts().front());
    const struct
    {
        const char* what;
        wxTreeItemId item;
    } cases[] = {{"device", deviceItem},
                 {"context", contextItem},
                 {"Render Devices", Tree().GetDevicesItem()},
                 {"Contexts", Tree().GetContextsItem()},
                 {"Render Windows", Tree().GetWindowsItem()},
                 {"window without a handler", Tree().FindWindowItem(bare)}};
    UlvoTest::ToolkitDebugLog log;
    for (const auto& c : cases)
    {
        ASSERT_TRUE(c.item.IsOk()) << c.what;
        DragItemTo(c.item, wxPoint(200, 200));
        EXPECT_TRUE(DragResults(log).empty()) << c.what;
        EXPECT_TRUE(Filters().empty()) << c.what;
        EXPECT_TRUE(ErrorRows().empty()) << c.what;
    }
}

// The graph pane's files, and a graph that feeds a window's filter with the sample checkerboard.
class WindowFilterSaveTest : public WindowDragTest
{
protected:
    using Panel = UlvoEditor::DiveDedavEditor::DivededavPanel;

    // The blueprint files leave the configuration alone ("Load/Store Cfg" off), so that a window
    // made here is there when a file is opened.
    void SetUp() override
    {
        WindowDragTest::SetUp();
        const int option = Panel::ID_LOAD_STORE_CONFIGURATION;
        auto* box = wxDynamicCast(m_pPanel->GetToolBar()->FindControl(option), wxCheckBox);
        ASSERT_NE(nullptr, box);
        box->SetValue(false);
        wxCommandEvent unchecked(wxEVT_CHECKBOX, option);
        unchecked.SetInt(0);
        m_pPanel->GetToolBar()->ProcessWindowEvent(unchecked);
        ASSERT_FALSE(m_pPanel->IsLoadStoreConfiguration());
    }

    // The pane's tool with its file dialog answered by the path; the texts of the boxes shown.
    std::vector<std::string> UseFileTool(int tool, const std::wstring& path)
    {
        UlvoTest::FileDialogAnswers answers({wxString(path)});
        wxCommandEvent event(wxEVT_TOOL, tool);
        event.SetEventObject(m_pPanel->GetToolBar());
        m_pPanel->GetToolBar()->ProcessWindowEvent(event);
        std::vector<std::string> boxes;
        for (const auto& shown : answers.GetShown())
            if (shown.isMessageBox)
                boxes.push_back(shown.message);
        return boxes;
    }

    // The checkerboard joined to the window filter's texture.
    void Feed(const std::shared_ptr<Ulvo::DiveDedav::Filter>& windowFilter)
    {
        std::shared_ptr<Ulvo::DiveDedav::Filter> board =
            Controller().CreateFilterAt("Test.Checkerboard", wxPoint(10, 10));
        ASSERT_NE(nullptr, board);
        ASSERT_TRUE(Controller().GetBlueprint()->Connect(UlvoTest::FindPort(*board, "Texture", true),
                                                         UlvoTest::FindPort(*windowFilter, "Texture", false)));
    }

    std::shared_ptr<Ulvo::DiveDedav::Filter> WindowFilter()
    {
        for (const auto& filter : Filters())
            if (filter->GetTypeName() == "Test.FilterWindowHandlerDefault")
                return filter;
        return nullptr;
    }
    Ulvo::OpenGL::WindowHandlerBase* HandlerOf(const std::shared_ptr<Ulvo::DiveDedav::Filter>& filter)
    {
        auto* windowFilter = dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter*>(filter.get());
        return windowFilter ? windowFilter->GetHandler() : nullptr;
    }

    UlvoTest::TestFiles m_Files{"ulvo-window-filter"};
};

// The window goes while the graph runs (its close box), or with the whole configuration ("Clear
// Configuration"): the graph saves with the window's name. The file finds the window again once
// one of that name exists, and loads as any file whose window is missing while none does.
TEST_F(WindowFilterSaveTest, AGraphWhoseWindowWentSavesAndFindsTheWindowAgain)
{
    const struct
    {
        const char* way;
        bool clearConfiguration;
    } ways[] = {{"closing the window while the graph runs", false}, {"Clear Configuration", true}};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.way);
        Ulvo::RenderWindowWx* window = MakeWindowByWizard();
        ASSERT_NE(nullptr, window);
        const std::string windowName = static_cast<Ulvo::GFX::RenderWindow*>(window)->GetName();
        std::shared_ptr<Ulvo::DiveDedav::Filter> windowFilter =
            static_cast<Ulvo::GFX::RenderWindow*>(window)->GetWindowHandler()->GetFilter();
        ASSERT_TRUE(Controller().DropFilterAt(wxPoint(310, 220), windowFilter));
        Feed(windowFilter);
        ExpectWindowShows(*window, "WindowFilterSaveRuns", Checkerboard);

        if (way.clearConfiguration)
        {
            Choose(UlvoEditor::DeviceResourcesCtrl::ClearConfigurationCommand);
            MakeDevice("MainDevice");
            MakeContext("MainContext");
        }
        else
            window->GetParent()->Close();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Configuration().GetRenderWindows().empty(); }));
        ASSERT_EQ(nullptr, HandlerOf(windowFilter));

        const std::size_t rows = ErrorRows().size();
        const std::wstring path = m_Files.Path(std::string(way.clearConfiguration ? "Cleared" : "Closed") + ".xml");
        EXPECT_EQ(std::vector<std::string>(), UseFileTool(Panel::ID_SAVE_AS, path));
        EXPECT_EQ(rows, ErrorRows().size());
        EXPECT_EQ(path, m_pPanel->GetFileName().ToStdWstring());
        EXPECT_FALSE(Controller().IsModified());
        const std::string text = PanelTest::ReadFile(path);
        EXPECT_NE(std::string::npos, text.find("<ResourceName value=\"" + windowName + "\" />")) << text;
        EXPECT_NE(std::string::npos, text.find("<InTexture")) << text;

        // A window of that name again: the file's filter is its window's, and shows the board.
        Ulvo::RenderWindowWx* again = MakeWindowByWizard();
        ASSERT_NE(nullptr, again);
        ASSERT_EQ(windowName, static_cast<Ulvo::GFX::RenderWindow*>(again)->GetName());
        const std::vector<std::string> loadBoxes = UseFileTool(Panel::ID_LOAD, path);
        ASSERT_NE(nullptr, WindowFilter());
        EXPECT_EQ(static_cast<Ulvo::GFX::RenderWindow*>(again)->GetWindowHandler(), HandlerOf(WindowFilter()));
        EXPECT_EQ("Window: " + windowName, WindowFilter()->GetName());
        // The checkerboard kept the names of its device and context, which went with a cleared
        // configuration and came back under the same names: it loads whole, with its edge.
        EXPECT_EQ(std::vector<std::string>(), loadBoxes);
        EXPECT_EQ(1u, Controller().GetEdgeMap().size());
        ExpectWindowShows(*again, "WindowFilterSaveFoundAgain", Checkerboard);

        // No window of that name: the load says which window is missing.
        again->GetParent()->Close();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Configuration().GetRenderWindows().empty(); }));
        const std::vector<std::string> boxes = UseFileTool(Panel::ID_LOAD, path);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_NE(std::string::npos, boxes.front().find("window \"" + windowName + "\"")) << boxes.front();
        ASSERT_NE(nullptr, WindowFilter());
        EXPECT_EQ(nullptr, HandlerOf(WindowFilter()));
        EXPECT_EQ(2u, Filters().size());
        // The window filter waits for a window of its name with its edge.
        EXPECT_EQ(1u, Controller().GetEdgeMap().size());

        Controller().NewGraph();
    }
}

// The window filter added from the search popup has no window: the graph saves all the same,
// and one error row names the filter whose settings are left out; the file loads with it.
TEST_F(WindowFilterSaveTest, AWindowFilterMadeForNoWindowDoesNotStopTheSave)
{
    Controller().ExecuteCommand(std::make_unique<UlvoEditor::DiveDedavEditor::CommandCreateFilter>(
                                    Controller(), "Test.FilterWindowHandlerDefault", wxPoint(150, 100)),
                                &Canvas());
    ASSERT_NE(nullptr, WindowFilter());
    Feed(WindowFilter());
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());

    const std::size_t rows = ErrorRows().size();
    const std::wstring path = m_Files.Path("FromThePopup.xml");
    EXPECT_EQ(std::vector<std::string>(), UseFileTool(Panel::ID_SAVE_AS, path));
    const std::vector<std::string> all = ErrorRows();
    EXPECT_EQ((std::vector<std::string>{
                  "Exception during serialization (save) of filter \"Test.FilterWindowHandlerDefault\":\n"
                  "No window handler available.\nIts settings are not saved: it loads with off-the-shelf settings.\n"}),
              std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(rows), all.end()));
    EXPECT_EQ(path, m_pPanel->GetFileName().ToStdWstring());
    EXPECT_FALSE(Controller().IsModified());

    Controller().NewGraph();
    UseFileTool(Panel::ID_LOAD, path);
    std::set<std::string> types;
    for (const auto& filter : Filters())
        types.insert(filter->GetTypeName());
    EXPECT_EQ((std::set<std::string>{"Test.Checkerboard", "Test.FilterWindowHandlerDefault"}), types);
    EXPECT_EQ(path, m_pPanel->GetFileName().ToStdWstring());
}
} // namespace
