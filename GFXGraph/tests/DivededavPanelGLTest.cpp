// The "Flow Graph" pane in a real frame: its tool bar, the start-up dialog, and the tools that
// act on the graph, driven by the input simulator and answered through the modal-dialog hook.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "EditorKit/DropContainerDivededavFilter.h"
#include "GFXGraph/src/BaseCommand.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/FilterWizard.h"
#include "support/GtkWarnings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <tinyxml.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace
{
::testing::Environment* const g_DivededavPanelEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;

class PaneTools : public PaneFixture
{
};

// The kind the tool bar gives a control (a check box or button) it holds.
constexpr int kControl = wxITEM_MAX;

struct ToolRow
{
    int id;
    int kind;
    const char* label;
    const char* windowName; // of a control
};

TEST_F(PaneTools, ToolBarHoldsItsControlsInOrderDockedAtTheTop)
{
    CreatePanel();
    const ToolRow rows[] = {
        {6000, wxITEM_NORMAL, "New", ""},
        {6001, wxITEM_NORMAL, "Load", ""},
        {6002, wxITEM_NORMAL, "Save", ""},
        {6003, wxITEM_NORMAL, "Save As", ""},
        {-1, wxITEM_SEPARATOR, "", ""},
        {6004, kControl, "Enable-GUI", "check"},
        {6005, kControl, "Load/Store Cfg", "check"},
        {-1, wxITEM_SEPARATOR, "", ""},
        {6008, wxITEM_NORMAL, "Undo", ""},
        {6009, wxITEM_NORMAL, "Redo", ""},
        {6010, wxITEM_NORMAL, "", ""},
        {-1, wxITEM_SEPARATOR, "", ""},
        {6007, kControl, "Stop", "button"},
        {6011, kControl, "Run every frame", "check"},
    };
    wxAuiToolBar* bar = Panel().GetToolBar();
    ASSERT_EQ(std::size(rows), bar->GetToolCount());
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        wxAuiToolBarItem* item = bar->FindToolByIndex(static_cast<int>(i));
        ASSERT_NE(nullptr, item) << i;
        EXPECT_EQ(rows[i].kind, item->GetKind()) << i;
        if (rows[i].kind == wxITEM_SEPARATOR)
            continue;
        EXPECT_EQ(rows[i].id, item->GetId()) << i;
        if (rows[i].kind == kControl)
        {
            ASSERT_NE(nullptr, item->GetWindow()) << i;
            EXPECT_EQ(rows[i].label, item->GetWindow()->GetLabel().utf8_string()) << i;
            EXPECT_EQ(rows[i].windowName, item->GetWindow()->GetName().utf8_string()) << i;
            EXPECT_EQ("", item->GetLabel().utf8_string()) << i;
        }
        else
        {
            EXPECT_EQ(rows[i].label, item->GetLabel().utf8_string()) << i;
            const wxBitmap icon = item->GetBitmapFor(bar);
            EXPECT_TRUE(icon.IsOk()) << i;
            EXPECT_EQ(wxSize(16, 16), icon.GetSize()) << i;
        }
    }
    // Only the tool without a label has a tooltip, which says what it does.
    for (int id : {6000, 6001, 6002, 6003, 6008, 6009})
        EXPECT_EQ("", bar->FindTool(id)->GetShortHelp().utf8_string()) << id;
    EXPECT_EQ("Clear the undo and redo history (O on the canvas)", bar->FindTool(6010)->GetShortHelp().utf8_string());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(bar->FindControl(6004))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(bar->FindControl(6005))->GetValue());
    EXPECT_TRUE(Panel().IsLoadStoreConfiguration());

    const wxAuiPaneInfo& pane = m_pFrame->Manager().GetPane("DivededavToolbar");
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(bar, pane.window);
    EXPECT_EQ("Divededav Toolbar", pane.caption.utf8_string());
    EXPECT_TRUE(pane.IsToolbar());
    // The docking manager hands the gripper to the tool bar, which draws its own.
    EXPECT_TRUE(bar->GetGripperVisible());
    EXPECT_FALSE(pane.HasCaption());
    EXPECT_FALSE(pane.IsResizable());
    EXPECT_EQ(wxAUI_DOCK_TOP, pane.dock_direction);
    EXPECT_EQ(2, pane.dock_row);
    EXPECT_EQ(10, pane.dock_layer);
    // The canvas was made 640 x 480.
    EXPECT_EQ(wxSize(640, 480), Canvas().GetMinSize());
}

TEST_F(PaneTools, EnableGUISwitchesTheCanvasAndLoadStoreTheOption)
{
    CreatePanel();
    auto* enable = dynamic_cast<wxCheckBox*>(Panel().GetToolBar()->FindControl(6004));
    auto* configuration = dynamic_cast<wxCheckBox*>(Panel().GetToolBar()->FindControl(6005));
    ASSERT_NE(nullptr, enable);
    ASSERT_NE(nullptr, configuration);

    ClickWindow(enable);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !Canvas().IsGUIEnabled(); }));
    EXPECT_FALSE(enable->GetValue());
    ClickWindow(enable);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Canvas().IsGUIEnabled(); }));

    ClickWindow(configuration);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !Panel().IsLoadStoreConfiguration(); }));
    ClickWindow(configuration);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Panel().IsLoadStoreConfiguration(); }));
}

TEST_F(PaneTools, StartStopTogglesTheFlagAndIdleKeepsTheLabelInStep)
{
    CreatePanel();
    wxButton* button = Panel().GetStartStopButton();
    EXPECT_FALSE(Controller().IsExecutionStopped());
    EXPECT_EQ("Stop", button->GetLabel().utf8_string());

    ClickWindow(button);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().IsExecutionStopped(); }));
    EXPECT_EQ("Start", button->GetLabel().utf8_string());
    ClickWindow(button);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !Controller().IsExecutionStopped(); }));
    EXPECT_EQ("Stop", button->GetLabel().utf8_string());

    // A failed run sets the flag; the next idle event of the tool bar shows "Start".
    Controller().SetExecutionStopped(true);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return button->GetLabel() == "Start"; }));
    Controller().SetExecutionStopped(false);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return button->GetLabel() == "Stop"; }));
}

// Counts how often it is done and undone; throws when told to.
class CountingCommand : public BaseCommand
{
public:
    CountingCommand(int& executed, int& undone, bool throws = false)
        : m_Executed(executed), m_Undone(undone), m_bThrows(throws)
    {
    }
    void Execute() override
    {
        if (m_bThrows)
            throw std::runtime_error("redo refused");
        ++m_Executed;
    }
    void Undo() override
    {
        if (m_bThrows)
            throw std::runtime_error("undo refused");
        ++m_Undone;
    }

private:
    int& m_Executed;
    int& m_Undone;
    bool m_bThrows;
};

TEST_F(PaneTools, UndoRedoAndClearHistoryToolsWorkTheStacks)
{
    CreatePanel();
    int executed = 0, undone = 0;
    Controller().GetUndoStack().push_back(std::make_unique<CountingCommand>(executed, undone));
    Controller().GetUndoStack().push_back(std::make_unique<CountingCommand>(executed, undone));

    ClickTool(6008);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return undone == 1; }));
    EXPECT_EQ(1u, Controller().GetUndoStack().size());
    EXPECT_EQ(1u, Controller().GetRedoStack().size());
    ClickTool(6009);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return executed == 1; }));
    EXPECT_EQ(2u, Controller().GetUndoStack().size());
    EXPECT_TRUE(Controller().GetRedoStack().empty());
    ClickTool(6009); // nothing to redo
    EXPECT_EQ(1, executed);

    // A command that fails is logged and leaves the stacks.
    const int rows = ErrorRows();
    int unused = 0;
    Controller().GetUndoStack().push_back(std::make_unique<CountingCommand>(unused, unused, true));
    ClickTool(6008);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ErrorRows() == rows + 2; }));
    EXPECT_EQ((std::vector<std::string>{"Exception during Command Undo:\n", "undo refused"}), ErrorRowsFrom(rows));
    EXPECT_EQ(2u, Controller().GetUndoStack().size());
    EXPECT_TRUE(Controller().GetRedoStack().empty());

    ClickTool(6008);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetRedoStack().size() == 1; }));
    ClickTool(6010);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetUndoStack().empty(); }));
    EXPECT_TRUE(Controller().GetRedoStack().empty());
}

// The start-up dialog, answered as a user would: the chosen file loads, a cancelled dialog or
// a file that cannot be loaded leaves an empty graph and a working pane.
class StartupDialog : public PaneFixture
{
};

TEST_F(StartupDialog, IsTheOpenDialogOfBlueprintFiles)
{
    CreatePanel();
    ASSERT_EQ(1u, m_StartupDialogs.size());
    const UlvoTest::ModalDialogRecorder::Shown& dialog = m_StartupDialogs.front();
    EXPECT_TRUE(dialog.isFileDialog);
    EXPECT_EQ("Load Blueprint", dialog.message);
    EXPECT_EQ("XML Files (*.xml)|*.xml|All files (*.*)|*.*", dialog.wildcard);
    EXPECT_EQ("", dialog.fileName);
    EXPECT_TRUE(dialog.style & wxFD_OPEN);
    // The current folder stays: a graph's file names are taken from its blueprint's folder.
    EXPECT_FALSE(dialog.style & wxFD_CHANGE_DIR);
}

// The start-up dialog and the "Load" tool both start in the staged sample graphs, so that a
// user who has just started the editor picks a sample at once.
TEST_F(StartupDialog, TheOpenDialogsStartInTheStagedSamples)
{
    std::string samples = std::filesystem::path(Ulvo::Platform::PathFromWide(SamplePath(L""))).lexically_normal();
    if (!samples.empty() && samples.back() == '/')
        samples.pop_back();
    ASSERT_TRUE(std::filesystem::is_directory(samples)) << samples;

    CreatePanel();
    ASSERT_EQ(1u, m_StartupDialogs.size());
    const struct
    {
        const char* m_sWhich;
        std::vector<UlvoTest::ModalDialogRecorder::Shown> m_Shown;
    } cases[] = {
        {"start-up", m_StartupDialogs},
        {"Load", UseFileTool(DivededavPanel::ID_LOAD, wxString())},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(1u, c.m_Shown.size()) << c.m_sWhich;
        EXPECT_TRUE(c.m_Shown.front().isFileDialog) << c.m_sWhich;
        EXPECT_EQ(samples, c.m_Shown.front().directory) << c.m_sWhich;
    }
}

TEST_F(StartupDialog, CancelLeavesAnEmptyGraphWithoutErrors)
{
    CreatePanel();
    EXPECT_TRUE(Controller().GetFilterMap().empty());
    EXPECT_EQ(0, ErrorRows());
    EXPECT_EQ("", Panel().GetFileName().utf8_string());
    // The pane works: a filter can be added and the graph saved later.
    AddFilter(wxPoint(10, 10));
    EXPECT_EQ(1u, Controller().GetFilterMap().size());
}

TEST_F(StartupDialog, AChosenFileLoadsAndBecomesTheCurrentFile)
{
    std::wstring path;
    {
        // A graph saved by another pane.
        CreatePanel();
        AddFilter(wxPoint(120, 40));
        TiXmlDocument document;
        Controller().Save(&document);
        path = m_Files.Path("Startup.xml");
        ASSERT_TRUE(document.SaveFile(Ulvo::Platform::PathFromWide(path).c_str()));
    }
    PaneFrame* first = m_pFrame;
    first->Destroy();
    UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(first); });
    m_pFrame = new PaneFrame();

    CreatePanel(path);
    ASSERT_EQ(1u, Controller().GetFilterMap().size());
    EXPECT_EQ(wxPoint(120, 40), PositionOf(Filters().front()));
    EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
    EXPECT_EQ(0, ErrorRows());
}

// Each file is not a document: one cut off, one of 26 bytes that ends inside a UTF-8 sequence
// (read with padding after its last byte, so the parser's step over the sequence stays in the buffer).
class BrokenStartupFile : public StartupDialog, public ::testing::WithParamInterface<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(Files, BrokenStartupFile,
                         ::testing::Values("<root><DiveDedav>", "<?xml version=\"1.0\"?><ro>\xF0"));

TEST_P(BrokenStartupFile, IsLoggedAndShownAndTheGraphStaysEmpty)
{
    const std::wstring path = m_Files.Write("Broken.xml", GetParam());
    UlvoTest::FileDialogAnswers answers({path});
    m_pPanel = m_pFrame->CreatePanel(Core());
    ASSERT_NE(nullptr, m_pPanel);
    const std::vector<UlvoTest::ModalDialogRecorder::Shown> boxes = answers.MessageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Error", boxes.front().title);
    EXPECT_EQ(0u, boxes.front().message.find("Could not load \"" + wxString(path).utf8_string() + "\": "))
        << boxes.front().message;
    ASSERT_EQ(1, ErrorRows());
    EXPECT_EQ(boxes.front().message, ErrorRow(0));
    EXPECT_TRUE(Controller().GetFilterMap().empty());
    EXPECT_EQ("", Panel().GetFileName().utf8_string());
}
} // namespace

namespace
{
// Data of the filter format with the given bytes in place of a pending drag's token.
class ForgedFilterData : public wxDataObjectSimple
{
public:
    explicit ForgedFilterData(std::string bytes)
        : wxDataObjectSimple(wxDataFormat(UlvoEditor::DropContainerDivededavFilter::ms_sFormatName)),
          m_Bytes(std::move(bytes))
    {
    }
    size_t GetDataSize() const override { return m_Bytes.size(); }
    bool GetDataHere(void* buffer) const override
    {
        std::memcpy(buffer, m_Bytes.data(), m_Bytes.size());
        return true;
    }

private:
    std::string m_Bytes;
};

class PaneDrop : public PaneFixture
{
protected:
    void TearDown() override
    {
        if (m_pSource)
            m_pSource->Destroy();
        PaneFixture::TearDown();
    }
    // Drags the data onto the canvas point; the drop target fetched the data there, for the
    // target starts every drop with a data object of its own.
    void Drop(wxDataObject& data, const wxPoint& canvasPoint)
    {
        const wxDataObject* before = Canvas().GetDropTarget()->GetDataObject();
        m_pSource->DragTo(data, Canvas().ClientToScreen(canvasPoint));
        EXPECT_NE(before, Canvas().GetDropTarget()->GetDataObject());
    }
    DragSource* m_pSource = nullptr;
};

TEST_F(PaneDrop, ADroppedFilterJoinsAtItsWorldPointOnceAndForgedDataAddsNothing)
{
    CreatePanel();
    m_pSource = new DragSource();
    m_pSource->Show();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pSource->IsShownOnScreen(); }));
    Style().m_fZoom = 2.0f;
    Style().m_iOffsetX = 10;
    Style().m_iOffsetY = 20;

    // The window handler's filter, say: a filter no graph holds yet (its input optional, so
    // the idle run reports nothing).
    auto filter = std::make_shared<CanvasTest::PortFilter>(Core(), kFilterType, "Window: Dropped",
                                                           std::vector<std::string>{"Texture?"});
    filter->CreatePorts();
    {
        UlvoEditor::DropContainerDivededavFilter data(filter);
        Drop(data, wxPoint(110, 220));
    }
    ASSERT_EQ(1u, Controller().GetFilterMap().count(filter));
    EXPECT_EQ(wxPoint(50, 100), PositionOf(filter));
    // One command: undone, the filter leaves the graph; redone, it is back where it was dropped.
    ASSERT_EQ(1u, Controller().GetUndoStack().size());
    Controller().Undo();
    EXPECT_TRUE(Controller().GetFilterMap().empty());
    Controller().Redo();
    ASSERT_EQ(1u, Controller().GetFilterMap().count(filter));
    EXPECT_EQ(wxPoint(50, 100), PositionOf(filter));

    {
        // A second drop of the same filter is refused: it stays where it is, once, and no
        // command is made.
        UlvoEditor::DropContainerDivededavFilter data(filter);
        Drop(data, wxPoint(300, 300));
    }
    EXPECT_EQ(1u, Controller().GetFilterMap().size());
    EXPECT_EQ(wxPoint(50, 100), PositionOf(filter));
    EXPECT_EQ(1u, Controller().GetUndoStack().size());

    // Data whose token no drag has: nothing, also after the dropped filter left the graph.
    ForgedFilterData forged(std::string(8, '\x5A'));
    Drop(forged, wxPoint(200, 120));
    EXPECT_EQ(1u, Controller().GetFilterMap().size());
    Controller().RemoveFilter(filter);
    Drop(forged, wxPoint(200, 120));
    EXPECT_TRUE(Controller().GetFilterMap().empty());

    // The token of a pending drag with a byte more or a byte less: nothing either.
    auto pending = std::make_shared<CanvasTest::PortFilter>(Core(), kFilterType, "Window: Pending",
                                                            std::vector<std::string>{"Texture?"});
    pending->CreatePorts();
    const UlvoEditor::DropContainerDivededavFilter pendingData(pending);
    std::string token(pendingData.GetDataSize(), '\0');
    ASSERT_TRUE(pendingData.GetDataHere(&token[0]));
    for (const std::string& bytes : {token + '\x01', token.substr(0, token.size() - 1)})
    {
        ForgedFilterData altered(bytes);
        Drop(altered, wxPoint(200, 120));
        EXPECT_TRUE(Controller().GetFilterMap().empty()) << bytes.size() << " bytes";
    }
    EXPECT_EQ(0, ErrorRows());
}
// A click outside the filter search popup closes it and reaches the window under the pointer as a
// whole click: no capture outlives the popup, whichever window the click lands on.
class PopupDismissal : public PaneFixture
{
protected:
    // Opens the search popup with a right click on the canvas's empty point, then points at the
    // screen point outside it and waits until the popup holds the mouse there.
    FilterWizard* OpenPopupThenPointAt(const wxPoint& screen)
    {
        wxUIActionSimulator simulator;
        const wxPoint canvas = Canvas().ClientToScreen(wxPoint(420, 300));
        simulator.MouseMove(canvas);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == canvas; }));
        simulator.MouseClick(wxMOUSE_BTN_RIGHT);
        FilterWizard* wizard = nullptr;
        EXPECT_TRUE(UlvoTest::WaitFor([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<FilterWizard*>(window))
                    wizard = found;
            return wizard && wizard->IsShownOnScreen();
        }));
        if (!wizard)
            return nullptr;
        simulator.MouseMove(screen);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen && wizard->HoldsPointer(); }));
        return wizard;
    }

    wxPoint ToolPoint(int id)
    {
        const wxRect rect = Panel().GetToolBar()->GetToolRect(id);
        return Panel().GetToolBar()->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    }

    void ClickHere()
    {
        wxUIActionSimulator().MouseClick();
        EXPECT_TRUE(UlvoTest::WaitFor([] { return !wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY); }));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }

    static bool NoPopup()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<FilterWizard*>(window))
                return false;
        return true;
    }
};

TEST_F(PopupDismissal, AClickOnAToolRunsTheToolAndLeavesNoCapture)
{
    CreatePanel();
    Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kFilterType, wxPoint(40, 40)));
    ASSERT_EQ(1u, Controller().GetFilterMap().size());

    ASSERT_TRUE(OpenPopupThenPointAt(ToolPoint(DivededavPanel::ID_UNDO)));
    ClickHere();
    ASSERT_TRUE(UlvoTest::WaitFor([] { return NoPopup(); }));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetFilterMap().empty(); }));
    EXPECT_EQ(nullptr, wxWindow::GetCapture());
    EXPECT_FALSE(Panel().GetToolBar()->HasCapture());

    // The next tool click works as any click does (a capture left behind would be taken again).
    ClickTool(DivededavPanel::ID_REDO);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetFilterMap().size() == 1; }));
    EXPECT_EQ(nullptr, wxWindow::GetCapture());
}

TEST_F(PopupDismissal, AClickOnTheMenuBarOrTheInfoPaneLeavesNoCapture)
{
    CreatePanel();
    auto* bar = new wxMenuBar();
    auto* menu = new wxMenu();
    menu->Append(wxID_ABOUT, "About");
    bar->Append(menu, "Help");
    m_pFrame->SetMenuBar(bar);
    int menusOpened = 0, menusClosed = 0;
    m_pFrame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menusOpened;
        event.Skip();
    });
    m_pFrame->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
        ++menusClosed;
        event.Skip();
    });
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return bar->IsShownOnScreen(); }));
    const std::vector<wxWindow*> targets = {bar, &m_pFrame->Info()};
    for (wxWindow* target : targets)
    {
        // On the bar, the point is on its only menu's title at its left end: the bar's empty rest
        // opens nothing (and the bar may still be taking the frame's width).
        const wxRect rect = target->GetScreenRect();
        const int x = target == bar ? 15 : rect.width - 20;
        ASSERT_TRUE(OpenPopupThenPointAt(rect.GetPosition() + wxPoint(x, rect.height / 2)));
        ClickHere();
        ASSERT_TRUE(UlvoTest::WaitFor([] { return NoPopup(); }));
        EXPECT_EQ(nullptr, wxWindow::GetCapture());
        if (target == bar)
        {
            // The click reached the menu bar's menu, which opened as a click there opens it;
            // Escape closes it.
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return menusOpened == 1; }));
            wxUIActionSimulator().Char(WXK_ESCAPE);
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return menusClosed == 1; }));
        }
    }
    // The canvas gets the next click.
    ClickAt(Canvas().ClientToScreen(wxPoint(333, 222)));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetLeftPressPosition() == wxPoint(333, 222); }));
}

// Two editing runs that ended the editor: the search popup opened by a right click adds a filter
// with Enter while the editor is busy, and the user goes on at once. The choice is made once,
// and the popup closes once (a second close is a toolkit assertion, a failure here).
class PopupChoiceWhileBusy : public PaneFixture
{
protected:
    // A right click on the canvas point opens the popup there; the pointer stays at its corner,
    // outside the popup's client area, and the keys go to its search field.
    FilterWizard* OpenPopupAt(const wxPoint& point)
    {
        ClickAt(Canvas().ClientToScreen(point), wxMOUSE_BTN_RIGHT);
        FilterWizard* wizard = nullptr;
        EXPECT_TRUE(UlvoTest::WaitFor([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<FilterWizard*>(window); found && found->IsShown())
                    wizard = found;
            return wizard != nullptr;
        }));
        if (!wizard || !UlvoTest::WaitUntilMapped(wizard))
            return nullptr;
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return wizard->GetSearchField()->HasFocus(); }));
        return wizard;
    }

    void Type(FilterWizard& wizard, const std::string& text)
    {
        m_Simulator.Text(text.c_str());
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return wizard.GetSearchField()->GetValue().utf8_string() == text; }));
    }

    // Enter while the editor is busy; what the user does next comes at once after.
    void ReturnWhileBusy(FilterWizard& wizard)
    {
        m_Simulator.Char(WXK_RETURN);
        ASSERT_TRUE(CanvasTest::StayBusyWhileThePopupCloses(wizard));
    }

    // A few edits first, as in the runs.
    void EditAFewTimes()
    {
        for (const wxPoint& at : {wxPoint(20, 20), wxPoint(20, 120)})
            Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kFilterType, at));
        Controller().Undo();
        Controller().Redo();
        ASSERT_EQ(2u, Controller().GetUndoStack().size());
    }

    std::vector<std::string> AddedTypes(size_t before)
    {
        std::vector<std::string> types;
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() != kFilterType)
                types.push_back(entry.first->GetTypeName());
        for (const auto& entry : Controller().GetControlFlowFilterMap())
            types.push_back(entry.first->GetTypeName());
        EXPECT_EQ(before + types.size(), Controller().GetUndoStack().size());
        return types;
    }

    wxUIActionSimulator m_Simulator;
};

TEST_F(PopupChoiceWhileBusy, FloatConstTypedReturnThenEscape)
{
    CreatePanel();
    EditAFewTimes();
    const size_t commands = Controller().GetUndoStack().size();
    const int rows = ErrorRows();
    FilterWizard* wizard = OpenPopupAt(wxPoint(300, 200));
    ASSERT_NE(nullptr, wizard);
    Type(*wizard, "Float.Const");
    ReturnWhileBusy(*wizard);
    m_Simulator.Char(WXK_ESCAPE);
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());

    EXPECT_EQ(std::vector<std::string>{"Float.Const"}, AddedTypes(commands));
    EXPECT_EQ(rows, ErrorRows());
    EXPECT_TRUE(UlvoTest::WaitFor([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<FilterWizard*>(window))
                return false;
        return true;
    }));
}

TEST_F(PopupChoiceWhileBusy, TimingTypedDownReturnThenSave)
{
    CreatePanel();
    EditAFewTimes();
    const size_t commands = Controller().GetUndoStack().size();
    FilterWizard* wizard = OpenPopupAt(wxPoint(300, 200));
    ASSERT_NE(nullptr, wizard);
    Type(*wizard, "Timing");
    ASSERT_GT(wizard->GetList()->GetItemCount(), 0);
    const std::string first = wizard->GetList()->GetItemText(0, 0).utf8_string();
    m_Simulator.Char(WXK_DOWN);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return wizard->GetList()->GetSelectedItemCount() == 1; }));
    const std::wstring saved = m_Files.Path("timing.xml");
    UlvoTest::FileDialogAnswers answers({wxString(saved)});
    ReturnWhileBusy(*wizard);
    ClickTool(DivededavPanel::ID_SAVE);
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());

    EXPECT_EQ(std::vector<std::string>{first}, AddedTypes(commands));
    EXPECT_EQ(saved, Panel().GetFileName().ToStdWstring());
    EXPECT_NE(std::string::npos, ReadFile(saved).find(first));
}
} // namespace

namespace
{
// A window manager (openbox) on the test's own X server while it lives, as users run the editor.
class WindowManager
{
public:
    WindowManager()
    {
        m_Pid = fork();
        if (m_Pid == 0)
        {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
        // The frames come back to the root window, unmanaged.
        UlvoTest::WaitUntilSettled();
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Whether it has started and manages the screen: it names its own window on the root window.
    bool Manages() const
    {
        if (m_Pid <= 0)
            return false;
        FILE* property = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
        if (!property)
            return false;
        char line[256] = {};
        const bool named = fgets(line, sizeof(line), property) && std::strstr(line, "window id");
        pclose(property);
        return named;
    }

private:
    pid_t m_Pid = -1;
};

// How the popup is opened: a right click on the canvas, or Space with the pointer over it.
struct PopupOpening
{
    const char* name;
    bool space;
};

// How the user leaves it, and what that leaves behind.
struct PopupLeaving
{
    const char* name;
    const char* typed;
    int key; // 0: a click
    bool onTheToolBar; // the click's place: the "Undo" tool, else the canvas
};

const PopupOpening kPopupOpenings[] = {{"a right click", false}, {"Space", true}};
const PopupLeaving kPopupLeavings[] = {
    {"Escape", "", WXK_ESCAPE, false},
    {"typing, then Escape", "Float", WXK_ESCAPE, false},
    {"Return on a typed name", "Float.Const", WXK_RETURN, false},
    {"a click on the canvas", "Float", 0, false},
    {"a click on a tool", "Float", 0, true},
};

// The search popup as a user meets it: opened by a right click or by Space with the pointer left
// where it was (at the popup's corner, outside it) or moved into it, then left by Escape, by
// typing and Escape, by Return, by a click outside on the canvas or on a tool. Every way leaves
// no popup and no capture, chooses at most once, and gives the keyboard back to the canvas.
class PopupAsAUserMeetsIt : public PaneFixture, protected CanvasTest::CanvasPointer
{
protected:
    void RunTheTable()
    {
        if (!m_pPanel)
            CreatePanel();
        WatchCanvas(Canvas());
        Controller().SetExecutionStopped(true);
        int column = 0;
        for (const PopupOpening& opening : kPopupOpenings)
            for (const bool inside : {false, true})
                for (const PopupLeaving& leaving : kPopupLeavings)
                {
                    SCOPED_TRACE(std::string(opening.name) + (inside ? ", pointer inside, " : ", pointer outside, ") +
                                 leaving.name);
                    RunCase(opening, inside, leaving, column++);
                    if (HasFailure())
                        return;
                }
    }

    void RunCase(const PopupOpening& opening, bool inside, const PopupLeaving& leaving, int column)
    {
        // One filter made before, which the "Undo" tool takes away.
        Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kFilterType, wxPoint(600, 500)));
        const size_t commands = Controller().GetUndoStack().size();
        const size_t filters = Controller().GetFilterMap().size();
        // Apart, so that the toolkit never joins two cases' clicks into a double click.
        const wxPoint corner(40 + 13 * (column % 20), 40 + 9 * (column % 20));
        MoveTo(corner);
        if (opening.space)
        {
            Canvas().SetFocus();
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return Canvas().HasFocus(); }));
            m_Simulator.Char(' ');
        }
        else
            Click(corner, false, wxMOUSE_BTN_RIGHT);
        FilterWizard* wizard = nullptr;
        ASSERT_TRUE(UlvoTest::WaitFor([&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<FilterWizard*>(window); found && found->IsShown())
                    wizard = found;
            return wizard != nullptr;
        }));
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(wizard));
        // Its frame holds what it holds: the field, the list and the button at the sizes they ask for.
        const wxSize holds = wizard->GetSizer()->GetMinSize();
        EXPECT_TRUE(UlvoTest::WaitFor([&] {
            const wxSize client = wizard->GetClientSize();
            return client.x >= holds.x && client.y >= holds.y;
        })) << wizard->GetClientSize().x
            << " x " << wizard->GetClientSize().y << " for " << holds.x << " x " << holds.y;
        const wxWeakRef<wxWindow> popup(wizard);
        const wxPoint world = wizard->GetWorldPosition();
        EXPECT_EQ(Style().ToWorld(corner), world);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wizard->GetSearchField()->HasFocus(); }));
        if (inside)
        {
            const wxRect list = wizard->GetList()->GetScreenRect();
            const wxPoint middle = list.GetPosition() + wxPoint(list.width / 2, list.height - 10);
            m_Simulator.MouseMove(middle);
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == middle; }));
        }
        else
            EXPECT_FALSE(wizard->GetClientRect().Contains(wizard->ScreenToClient(wxGetMousePosition())));

        if (*leaving.typed)
        {
            m_Simulator.Text(leaving.typed);
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return wizard->GetSearchField()->GetValue() == leaving.typed; }));
        }
        // Above and left of the popup's corner, on the canvas.
        const wxPoint clicked = corner - wxPoint(25, 25);
        if (leaving.key)
            m_Simulator.Char(leaving.key);
        else
        {
            const wxRect tool = Panel().GetToolBar()->GetToolRect(DivededavPanel::ID_UNDO);
            const wxPoint target = leaving.onTheToolBar ? Panel().GetToolBar()->ClientToScreen(tool.GetPosition() +
                                                                                               wxPoint(tool.width / 2, tool.height / 2))
                                                        : Canvas().ClientToScreen(clicked);
            m_Simulator.MouseMove(target);
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == target; }));
            ASSERT_TRUE(wizard->IsShown());
            m_Simulator.MouseClick();
        }
        ASSERT_TRUE(CanvasTest::StayBusyWhileThePopupCloses(*wizard));
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_EQ(nullptr, wxWindow::GetCapture());
        for (wxWindow* window : wxTopLevelWindows)
            EXPECT_EQ(nullptr, dynamic_cast<FilterWizard*>(window));

        if (leaving.key == WXK_RETURN)
        {
            // Chosen once: one command, one new filter where the popup was opened.
            EXPECT_EQ(commands + 1, Controller().GetUndoStack().size());
            EXPECT_EQ(filters + 1, Controller().GetFilterMap().size());
            const auto made = std::find_if(Controller().GetFilterMap().begin(), Controller().GetFilterMap().end(),
                                           [](const auto& entry) { return entry.first->GetTypeName() == "Float.Const"; });
            ASSERT_NE(Controller().GetFilterMap().end(), made);
            EXPECT_EQ(world, made->second.first->GetPosition());
        }
        else if (leaving.onTheToolBar)
        {
            // The tool ran: the filter made before is gone again.
            EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetFilterMap().size() == filters - 1; }));
        }
        else if (!leaving.key)
        {
            // The canvas had the click: a press of its own on empty canvas, nothing made.
            EXPECT_EQ(clicked, Controller().GetLeftPressPosition());
            EXPECT_EQ(filters, Controller().GetFilterMap().size());
        }
        else
        {
            EXPECT_EQ(commands, Controller().GetUndoStack().size());
            EXPECT_EQ(filters, Controller().GetFilterMap().size());
            // The canvas has the keyboard again: Space there opens the next popup.
            EXPECT_TRUE(UlvoTest::WaitFor([&] { return Canvas().HasFocus(); }));
        }
        // The next case starts from an empty graph.
        Controller().NewGraph();
        Controller().ClearCommands();
        Controller().MarkSaved();
    }
};

TEST_F(PopupAsAUserMeetsIt, WithoutAWindowManager)
{
    RunTheTable();
}

// Under a title bar too the popup holds its field, list and button at their sizes: the toolkit
// reports no allocation smaller than they ask for.
TEST_F(PopupAsAUserMeetsIt, UnderAWindowManager)
{
    CreatePanel();
    const wxPoint unmanaged = Canvas().GetScreenPosition();
    WindowManager manager;
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return manager.Manages(); }));
    // The manager frames the editor's window, which moves the canvas on the screen.
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Canvas().GetScreenPosition() != unmanaged; }));
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    const UlvoTest::GtkWarnings warnings;
    RunTheTable();
    EXPECT_EQ(std::vector<std::string>(), warnings.GetMessages());
}
} // namespace
