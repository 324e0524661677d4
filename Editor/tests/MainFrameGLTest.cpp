// The main frame, its panes, the logger, the drag-and-drop data and the editor's last line against
// exceptions, in a real toolkit under X.
#include "support/EditCommandDouble.h"
#include "support/CapturedDebugOutput.h"
#include "support/FileDialogChooser.h"
#include "support/ShaderFileUserDouble.h"
#include "support/TestFiles.h"
#include "support/WxTestApp.h"

#include "DiveDedav/DebugLog.h"
#include "Editor/DeviceResourcesCtrl.h"
#include "Editor/InfoDialog.h"
#include "Editor/MainFrame.h"
#include "Engine/ShaderFileRegistry.h"
#include "EditorKit/DropContainerDivededavFilter.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/Logger.h"
#include "Platform/Utf8.h"

#include <wx/aui/framemanager.h>
#include <wx/uiaction.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
::testing::Environment* const g_MainFrameEnvironment = ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

const char* const kTitle = "SampleApp01 - UlvoEditor - Powered by UlvoEngine (R) 0.4.3";

// What the toolkit reported to the assertion handler, recorded on its way to the editor's own.
struct ReportedAssertion
{
    std::string file;
    int line;
    std::string function;
    std::string condition;
    std::string message;
};

std::vector<ReportedAssertion>& ReportedAssertions()
{
    static std::vector<ReportedAssertion> s_Reported;
    return s_Reported;
}

void RecordThenReport(const wxString& file, int line, const wxString& function, const wxString& condition,
                      const wxString& message)
{
    ReportedAssertions().push_back({file.utf8_string(), line, function.utf8_string(), condition.utf8_string(),
                                    message.utf8_string()});
    UlvoTest::TestEditor::OnToolkitAssertion(file, line, function, condition, message);
}

// The toolkit's own wording of a failed assertion: assert "condition" failed in function(): message
std::string AssertionText(const ReportedAssertion& reported)
{
    std::string text = "assert \"" + reported.condition + "\" failed";
    if (!reported.function.empty())
        text += " in " + reported.function + "()";
    if (!reported.message.empty())
        text += ": " + reported.message;
    return text + "\n";
}

// With the editor's handler and no main frame (none yet, or gone with the logger's pane): a
// failed assertion is written to the debug log, with its file and line, and the program goes on.
void ExpectAssertionOnlyInTheDebugLog()
{
    UlvoTest::CapturedDebugOutput debug;
    ReportedAssertions().clear();
    wxSetAssertHandler(&RecordThenReport);
    wxFAIL_MSG("A slip without the Info pane.");
    UlvoTest::FailOnToolkitAsserts();
    ASSERT_EQ(1u, ReportedAssertions().size());
    const ReportedAssertion& reported = ReportedAssertions().front();
    EXPECT_EQ(__FILE__, reported.file);
    EXPECT_EQ("A slip without the Info pane.", reported.message);
    EXPECT_EQ(reported.file + "(" + std::to_string(reported.line) + "): " + AssertionText(reported), debug.Text());
}

UlvoEditor::MainFrame* GetMainFrame()
{
    return dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow());
}

// Builds the main window once, as the application's initialisation does.
class MainFrameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EXPECT_THROW(UlvoTest::Editor().GetLogger(), std::runtime_error);
        ExpectAssertionOnlyInTheDebugLog();
        {
            // The graph pane asks for a blueprint file at start-up; cancelled, the editor runs on.
            UlvoTest::FileDialogAnswers answers;
            ASSERT_TRUE(UlvoTest::Editor().OnInit());
            ASSERT_EQ(1u, answers.FileDialogs().size());
            EXPECT_EQ("Load Blueprint", answers.FileDialogs().front().message);
            EXPECT_TRUE(answers.MessageBoxes().empty());
        }
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(GetMainFrame()));
    }

    UlvoEditor::MainFrame& Frame()
    {
        UlvoEditor::MainFrame* frame = GetMainFrame();
        EXPECT_NE(nullptr, frame);
        return *frame;
    }

    UlvoEditor::ErrorListCtrl& ErrorList() { return *Frame().GetErrorOutputNotebook()->GetErrorListCtrl(); }
    UlvoEditor::OutputCtrl& Output() { return *Frame().GetErrorOutputNotebook()->GetOutputCtrl(); }
    Ulvo::LoggerInterface& Log() { return *UlvoTest::Editor().GetLogger(); }

    struct Row
    {
        wxIcon icon;
        std::string message;
        std::string file;
        std::string line;
    };
    Row LastRow()
    {
        const int row = ErrorList().GetItemCount() - 1;
        wxVariant value;
        ErrorList().GetValue(value, row, 0);
        wxDataViewIconText iconText;
        iconText << value;
        return {iconText.GetIcon(), ErrorList().GetTextValue(row, 1).utf8_string(),
                ErrorList().GetTextValue(row, 2).utf8_string(), ErrorList().GetTextValue(row, 3).utf8_string()};
    }
};

TEST_F(MainFrameTest, TitleStatusBarAndPanes)
{
    EXPECT_EQ(kTitle, Frame().GetTitle().utf8_string());
    ASSERT_NE(nullptr, Frame().GetStatusBar());
    EXPECT_EQ("Welcome to UlvoEditor!", Frame().GetStatusBar()->GetStatusText(0).utf8_string());
    EXPECT_TRUE(Frame().IsShown());

    std::set<std::string> captions;
    wxAuiPaneInfoArray& panes = Frame().GetAuiManager().GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        captions.insert(panes[i].caption.utf8_string());
    EXPECT_EQ((std::set<std::string>{"Info", "Configuration", "Flow Graph", "Divededav Toolbar"}), captions);

    wxMenuBar* menus = Frame().GetMenuBar();
    ASSERT_NE(nullptr, menus);
    EXPECT_EQ(4u, menus->GetMenuCount());
    EXPECT_NE(wxNOT_FOUND, menus->FindMenuItem("&Views", "Output/Error List"));
    // Without render windows the "Windows" menu says so in an item that does nothing.
    const int noWindows = menus->FindMenuItem("&Windows", "No render windows");
    ASSERT_NE(wxNOT_FOUND, noWindows);
    EXPECT_FALSE(menus->IsEnabled(noWindows));
}

// Every menu item has an empty help text, so highlighting one leaves the status bar empty;
// the toolkit would show stock texts for the standard exit and about identifiers.
TEST_F(MainFrameTest, HighlightedMenuItemsShowNoHelpText)
{
    wxMenuBar* menus = Frame().GetMenuBar();
    ASSERT_NE(nullptr, menus);
    int items = 0;
    for (size_t m = 0; m < menus->GetMenuCount(); ++m)
        for (wxMenuItem* item : menus->GetMenu(m)->GetMenuItems())
        {
            if (item->IsSeparator())
                continue;
            ++items;
            const std::string label = item->GetItemLabelText().utf8_string();
            EXPECT_EQ("", item->GetHelp().utf8_string()) << label;
            Frame().SetStatusText("before", 0);
            wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, item->GetId());
            highlight.SetEventObject(&Frame());
            Frame().GetEventHandler()->ProcessEvent(highlight);
            EXPECT_EQ("", Frame().GetStatusBar()->GetStatusText(0).utf8_string()) << label;
        }
    EXPECT_EQ(7, items);
    Frame().SetStatusText("Welcome to UlvoEditor!", 0);
}

// "Reload Shaders" in the File menu, and its key F5 pressed over the canvas, build every program
// that was built from shader files again: a failure is a row that turns past when it builds.
TEST_F(MainFrameTest, ReloadShadersAndF5BuildEveryProgramAgain)
{
    wxMenuBar* menus = Frame().GetMenuBar();
    ASSERT_NE(nullptr, menus);
    const int id = menus->FindMenuItem("&File", "Reload Shaders");
    ASSERT_NE(wxNOT_FOUND, id);
    std::unique_ptr<wxAcceleratorEntry> key(menus->FindItem(id)->GetAccel());
    ASSERT_TRUE(key);
    EXPECT_EQ(WXK_F5, key->GetKeyCode());
    EXPECT_EQ(wxACCEL_NORMAL, key->GetFlags());

    Ulvo::Core& core = UlvoTest::Editor().GetCore();
    auto& registry = Ulvo::DependentSingleton<Ulvo::GFX::ShaderFileRegistry>::GetInstance(core);
    UlvoTest::TestFiles files("ulvo-reload");
    UlvoTest::ShaderFileUserDouble user(core, "Test.Shaded");
    const std::wstring shaded = files.Write("Shaded.frag", "");
    registry.SetFiles(user, {shaded});
    // A user the registry would still name after the test is none of the editor's.
    struct Unregister
    {
        Ulvo::GFX::ShaderFileRegistry& registry;
        Ulvo::GFX::ShaderFileUser& user;
        ~Unregister() { registry.Remove(user); }
    } unregister{registry, user};
    user.m_Outcome = Ulvo::GFX::ShaderRebuild::Failed;
    user.m_Messages = {{Ulvo::Platform::EncodeUtf8(shaded), 7, "0:7(3): error: something is wrong", std::string()}};
    const int rows = ErrorList().GetItemCount();

    wxCommandEvent chosen(wxEVT_MENU, id);
    Frame().ProcessWindowEvent(chosen);
    EXPECT_EQ(1, user.m_iRebuilds);
    ASSERT_EQ(rows + 1, ErrorList().GetItemCount());
    EXPECT_EQ("0:7(3): error: something is wrong", LastRow().message);
    EXPECT_EQ(Ulvo::Platform::EncodeUtf8(Ulvo::Platform::CanonicalPath(shaded)), LastRow().file);
    EXPECT_EQ("7", LastRow().line);

    // F5 over the canvas, typed as a user does.
    user.m_Outcome = Ulvo::GFX::ShaderRebuild::Built;
    Frame().Raise();
    wxWindow* canvas = Frame().GetDivededavPanel()->GetCanvas();
    canvas->SetFocus();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxWindow::FindFocus() == canvas; }));
    wxUIActionSimulator().Char(WXK_F5);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return user.m_iRebuilds == 2; }));
    EXPECT_TRUE(ErrorList().IsPastRow(static_cast<unsigned>(rows)));
    EXPECT_EQ(rows + 1, ErrorList().GetItemCount());
}

TEST_F(MainFrameTest, ScreenshotShowsTheFrameDrawn)
{
    Frame().Raise();
    // Menus, captions, status text and the tree draw in many colours; an undrawn frame has one.
    const int drawnColours = 16;
    auto colours = [&](const wxImage& screen) {
        const wxRect frame = Frame().GetScreenRect().Intersect(wxRect(0, 0, screen.GetWidth(), screen.GetHeight()));
        return frame.IsEmpty() ? 0 : UlvoTest::CountColours(screen, frame);
    };
    const wxImage screen = UlvoTest::TakeScreenshotWhen(
        "MainFrame", [&](const wxImage& shown) { return colours(shown) > drawnColours; });
    ASSERT_TRUE(screen.IsOk());
    EXPECT_GT(colours(screen), drawnColours);
}

TEST_F(MainFrameTest, WarningsAndErrorsBecomeRowsAndText)
{
    Output().Clear();
    const int rows = ErrorList().GetItemCount();

    Log().LogWarning("careful");
    Row warning = LastRow();
    EXPECT_EQ(rows + 1, ErrorList().GetItemCount());
    EXPECT_EQ("careful", warning.message);
    EXPECT_EQ("", warning.file);
    EXPECT_EQ("-1", warning.line);
    EXPECT_TRUE(warning.icon.IsSameAs(ErrorList().GetWarningIcon()));

    Log().LogErrorAt("shader.glsl", 12, "broken");
    Row error = LastRow();
    EXPECT_EQ("broken", error.message);
    EXPECT_EQ("shader.glsl", error.file);
    EXPECT_EQ("12", error.line);
    EXPECT_TRUE(error.icon.IsSameAs(ErrorList().GetErrorIcon()));

    Log().LogWarningAt("a.xml", 3, "w");
    EXPECT_EQ("3", LastRow().line);
    EXPECT_TRUE(LastRow().icon.IsSameAs(ErrorList().GetWarningIcon()));
    Log().LogError("e");
    EXPECT_EQ("-1", LastRow().line);
    EXPECT_TRUE(LastRow().icon.IsSameAs(ErrorList().GetErrorIcon()));

    const int rowsBeforeMessages = ErrorList().GetItemCount();
    Log().LogMessage("one");
    Log().LogMessage("two\n");
    EXPECT_EQ(rowsBeforeMessages, ErrorList().GetItemCount());
    // Each message on a line of its own, as "Reset" pressed twice on a filter without a device
    // shows it.
    Log().LogError("Missing OpenGL Device.");
    Log().LogError("Missing OpenGL Device.");
    EXPECT_EQ("careful\nbroken\nw\ne\none\ntwo\nMissing OpenGL Device.\nMissing OpenGL Device.\n",
              Output().GetValue().utf8_string());
}

// A failed toolkit assertion while the editor runs, handled as the program handles it: an error
// row with the assertion's file and line, its text in the output and in the debug log, and the
// editor goes on handling events.
TEST_F(MainFrameTest, AFailedToolkitAssertionIsAnErrorRowAndTheEditorRunsOn)
{
    struct Slip
    {
        const char* name;
        std::function<void(UlvoEditor::MainFrame&)> slip;
        bool here; // the assertion is in this file, not in the toolkit's sources
    };
    const Slip slips[] = {
        {"a failed check in an event handler", [](UlvoEditor::MainFrame&) { wxFAIL_MSG("The test's own slip."); }, true},
        {"a toolkit call with a bad argument",
         [](UlvoEditor::MainFrame& frame) { frame.GetStatusBar()->SetStatusText("nowhere", 7); }, false},
    };
    wxSetAssertHandler(&RecordThenReport);
    for (const Slip& slip : slips)
    {
        SCOPED_TRACE(slip.name);
        ReportedAssertions().clear();
        UlvoTest::CapturedDebugOutput debug;
        Output().Clear();
        const int rows = ErrorList().GetItemCount();
        // Queued: the event loop handles it as any event that the user's input makes.
        Frame().CallAfter([&] { slip.slip(Frame()); });
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return ErrorList().GetItemCount() > rows; }));

        ASSERT_EQ(1u, ReportedAssertions().size());
        const ReportedAssertion& reported = ReportedAssertions().front();
        EXPECT_EQ(slip.here, reported.file == __FILE__) << reported.file;
        EXPECT_FALSE(reported.message.empty());
        ASSERT_EQ(rows + 1, ErrorList().GetItemCount());
        const Row row = LastRow();
        EXPECT_TRUE(row.icon.IsSameAs(ErrorList().GetErrorIcon()));
        EXPECT_EQ(AssertionText(reported), row.message);
        EXPECT_EQ(reported.file, row.file);
        EXPECT_EQ(std::to_string(reported.line), row.line);
        EXPECT_EQ(AssertionText(reported), Output().GetValue().utf8_string());
        EXPECT_EQ(reported.file + "(" + std::to_string(reported.line) + "): " + AssertionText(reported), debug.Text());
    }
    {
        // On another thread: standard error only, as the debug log and the logger are the GUI
        // thread's.
        SCOPED_TRACE("another thread");
        UlvoTest::CapturedDebugOutput debug;
        ReportedAssertions().clear();
        const int rows = ErrorList().GetItemCount();
        std::thread([] { wxFAIL_MSG("A slip on another thread."); }).join();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_EQ(1u, ReportedAssertions().size());
        EXPECT_EQ("", debug.Text());
        EXPECT_EQ(rows, ErrorList().GetItemCount());
    }
    UlvoTest::FailOnToolkitAsserts();
    bool handled = false;
    Frame().CallAfter([&] { handled = true; });
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return handled; }));
    EXPECT_TRUE(Frame().IsShown());
    EXPECT_EQ("Welcome to UlvoEditor!", Frame().GetStatusBar()->GetStatusText(0).utf8_string());
}

// A report that fails (the debug channel throws) ends the report all the same: the next assertion
// is reported in the debug log and the error list again, not on standard error alone.
TEST_F(MainFrameTest, AnAssertionWhoseReportThrowsLeavesTheNextOneReportedAsUsual)
{
    {
        UlvoTest::CapturedDebugOutput previous;
        Ulvo::Platform::SetDebugOutputSink([](const std::wstring&) { throw std::runtime_error("the channel broke"); });
        EXPECT_THROW(UlvoTest::TestEditor::OnToolkitAssertion(__FILE__, __LINE__, "Report", "first", "broken"),
                     std::runtime_error);
    }
    UlvoTest::CapturedDebugOutput debug;
    const int rows = ErrorList().GetItemCount();
    UlvoTest::TestEditor::OnToolkitAssertion(__FILE__, 7, "Report", "second", "reported");
    EXPECT_EQ(std::string(__FILE__) + "(7): assert \"second\" failed in Report(): reported\n", debug.Text());
    EXPECT_EQ(rows + 1, ErrorList().GetItemCount());
}

TEST_F(MainFrameTest, TextThatIsNoAsciiIsKept)
{
    Output().Clear();
    Log().LogErrorAt("Schattierung/\xC3\xBC"
                     "ber.glsl",
                     1, "Fehler \xE2\x80\x94 ");
    Log().LogMessage("bytes \xFF\xFE");
    EXPECT_EQ("Schattierung/\xC3\xBC"
              "ber.glsl",
              LastRow().file);
    EXPECT_EQ(wxString::FromUTF8("Fehler \xE2\x80\x94 \n") + wxString("bytes \xFF\xFE\n", wxConvISO8859_1),
              Output().GetValue());

    // Text that is UTF-8 only in part (a driver's log quoting a Latin-1 source, say): what is UTF-8
    // shows as its characters, every other byte as the character of its value, and no surrogate
    // (which the toolkit cannot show) comes out of a byte sequence that would encode one.
    const struct
    {
        const char* bytes;
        const wchar_t* shown;
    } mixed[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xFF",
         L"Gr\u00FC\u00DFe \u00FF"},
        {"a\xED\xA0\x80"
         "b",
         L"a\u00ED\u00A0\u0080b"},
        {"\xC0\x80"
         "c\xE2\x80\x94",
         L"\u00C0\u0080c\u2014"},
    };
    for (const auto& text : mixed)
    {
        Log().LogError(text.bytes);
        EXPECT_EQ(wxString(text.shown), ErrorList().GetTextValue(ErrorList().GetItemCount() - 1, 1)) << text.bytes;
    }
}

TEST_F(MainFrameTest, TheErrorListScrollsToItsNewestRow)
{
    // The list's page in front, as a user looking at it has it.
    UlvoEditor::ErrorOutputNotebook& notebook = *Frame().GetErrorOutputNotebook();
    for (size_t page = 0; page < notebook.GetPageCount(); ++page)
        if (notebook.GetPage(page)->IsDescendant(&ErrorList()))
            notebook.SetSelection(page);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ErrorList().IsShownOnScreen(); }));
    for (int i = 0; i < 100; ++i)
        Log().LogError("row " + std::to_string(i));
    const int last = ErrorList().GetItemCount() - 1;
    // The newest row lies within the list's visible area, the first one above it.
    const auto visible = [&](int row) {
        const wxRect rect = ErrorList().GetItemRect(ErrorList().RowToItem(row));
        return !rect.IsEmpty() && rect.GetTop() >= 0 && rect.GetBottom() <= ErrorList().GetClientSize().y;
    };
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return visible(last) && !visible(0); }))
        << "last row at " << ErrorList().GetItemRect(ErrorList().RowToItem(last)).GetTop() << " of "
        << ErrorList().GetClientSize().y;
}

TEST_F(MainFrameTest, WhatTheLogFiltersWriteAlsoAppearsInTheOutput)
{
    Output().Clear();
    // The log filters write through a debug log of their own to the debug channel.
    Ulvo::DebugLog log;
    log << "Building found!" << 2.5f << "\n";
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Output().GetValue() == "Building found!2.5\n"; }))
        << Output().GetValue();
}

TEST_F(MainFrameTest, ClosedInfoPaneComesBackWithItsRows)
{
    Log().LogWarning("kept");
    UlvoEditor::ErrorOutputNotebook* notebook = Frame().GetErrorOutputNotebook();
    const int rows = ErrorList().GetItemCount();
    Frame().GetAuiManager().ClosePane(Frame().GetAuiManager().GetPane(notebook));
    Frame().GetAuiManager().Update();
    EXPECT_FALSE(Frame().GetAuiManager().GetPane(notebook).IsShown());

    wxCommandEvent command(wxEVT_MENU, UlvoEditor::ID_VIEW_INFO);
    Frame().GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(notebook, Frame().GetErrorOutputNotebook());
    EXPECT_TRUE(Frame().GetAuiManager().GetPane(notebook).IsShown());
    EXPECT_EQ(rows, ErrorList().GetItemCount());
}

// Ctrl+Z, Ctrl+Y and Ctrl+S reach the graph wherever the keyboard is in the frame: the
// Configuration tree keeps it after a window was dragged from it onto the canvas, the Info pane's
// list after a click on a row. A text field keeps them.
TEST_F(MainFrameTest, UndoRedoAndSaveKeysWorkWhereverTheKeyboardIsInTheFrame)
{
    UlvoEditor::DiveDedavEditor::DivededavPanel& panel = *Frame().GetDivededavPanel();
    UlvoEditor::DiveDedavEditor::BlueprintController& controller = *panel.GetController();
    controller.ClearCommands();
    UlvoTest::MarkEdited(controller);
    UlvoTest::MarkEdited(controller);
    auto* field = new wxTextCtrl(Frame().GetDeviceResourcesCtrl()->GetParent(), wxID_ANY, "text", wxPoint(0, 0), wxSize(80, 24));
    const std::pair<const char*, wxWindow*> places[] = {
        {"the Configuration tree", Frame().GetDeviceResourcesCtrl()},
        {"the Info pane's error list", &ErrorList()},
        {"the canvas", panel.GetCanvas()},
        {"a text field", field},
    };
    wxUIActionSimulator simulator;
    for (const auto& place : places)
    {
        SCOPED_TRACE(place.first);
        wxWindow& window = *place.second;
        const bool textField = &window == field;
        // Without a window manager the keys go to the window under the pointer.
        const wxPoint inside = window.GetScreenPosition() + wxPoint(5, 5);
        simulator.MouseMove(inside);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == inside; }));
        window.SetFocus();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxWindow::FindFocus() == &window; }));
        ASSERT_EQ(2u, controller.GetUndoStack().size());

        simulator.Char('Z', wxMOD_CONTROL);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_EQ(textField ? 2u : 1u, controller.GetUndoStack().size());
        simulator.Char('Y', wxMOD_CONTROL);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_EQ(2u, controller.GetUndoStack().size());
        EXPECT_TRUE(controller.GetRedoStack().empty());
        // The graph has no file yet: a save asks for one (here: cancelled).
        UlvoTest::FileDialogAnswers answers({wxString()});
        simulator.Char('S', wxMOD_CONTROL);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_EQ(textField ? 0u : 1u, answers.FileDialogs().size());
        EXPECT_EQ(&window, wxWindow::FindFocus());
    }
    field->Destroy();
    controller.ClearCommands();
    controller.MarkSaved();
}

TEST_F(MainFrameTest, InfoDialogTakesContentAboveItsButton)
{
    UlvoEditor::InfoDialog dialog(&Frame(), "Info");
    ASSERT_NE(nullptr, dialog.GetMainSizer());
    EXPECT_EQ(dialog.GetMainSizer(), dialog.GetSizer());
    ASSERT_EQ(1u, dialog.GetMainSizer()->GetItemCount());
    dialog.GetMainSizer()->Insert(0, new wxStaticText(&dialog, wxID_ANY, "content"));
    dialog.Fit();
    EXPECT_NE(nullptr, dialog.FindWindow(wxID_OK));
    EXPECT_EQ(2u, dialog.GetMainSizer()->GetItemCount());
}
} // namespace

namespace
{
// The data object only shares ownership of its filter and never looks at it, so any owned
// object serves as the filter here.
std::shared_ptr<Ulvo::DiveDedav::Filter> MakeFilter()
{
    auto owner = std::make_shared<int>(0);
    return std::shared_ptr<Ulvo::DiveDedav::Filter>(owner, reinterpret_cast<Ulvo::DiveDedav::Filter*>(owner.get()));
}

TEST(DropContainerDivededavFilter, DropSharesTheFilterAndLeavesItsCountAsBefore)
{
    auto filter = MakeFilter();
    {
        UlvoEditor::DropContainerDivededavFilter source(filter);
        EXPECT_EQ("DropContainerData_DivededavFilter", source.GetFormat().GetId().utf8_string());
        ASSERT_EQ(8u, source.GetDataSize());
        unsigned char buffer[8] = {};
        ASSERT_TRUE(source.GetDataHere(buffer));

        UlvoEditor::DropContainerDivededavFilter target;
        ASSERT_TRUE(target.SetData(sizeof(buffer), buffer));
        EXPECT_EQ(filter, target.GetFilter());
        EXPECT_EQ(3, filter.use_count());
    }
    EXPECT_EQ(1, filter.use_count());
}

TEST(DropContainerDivededavFilter, UnknownTokensAreRefused)
{
    auto filter = MakeFilter();
    unsigned char stale[8] = {};
    {
        UlvoEditor::DropContainerDivededavFilter source(filter);
        ASSERT_TRUE(source.GetDataHere(stale));
    }
    auto held = MakeFilter();
    UlvoEditor::DropContainerDivededavFilter target(held);
    // The source is gone, a forged token and a wrong length: all refused, nothing replaced.
    EXPECT_FALSE(target.SetData(sizeof(stale), stale));
    const unsigned char forged[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(target.SetData(sizeof(forged), forged));
    EXPECT_FALSE(target.SetData(4, forged));
    EXPECT_FALSE(target.SetData(8, nullptr));
    EXPECT_EQ(held, target.GetFilter());
    EXPECT_EQ(1, filter.use_count());
}
// Last in this file: its end closes the main frame.
TEST_F(MainFrameTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheEditorOpen)
{
    std::vector<UlvoEditor::DiveDedavEditor::DivededavPanel*> panes;
    for (wxWindow* window : Frame().GetChildren())
        for (wxWindow* child : window->GetChildren())
            if (auto* pane = dynamic_cast<UlvoEditor::DiveDedavEditor::DivededavPanel*>(child))
                panes.push_back(pane);
    ASSERT_EQ(1u, panes.size());
    UlvoEditor::DiveDedavEditor::BlueprintController& controller = *panes.front()->GetController();
    // What every command does (no filter type is registered in this program).
    UlvoTest::MarkEdited(controller);
    UlvoEditor::MainFrame* frame = &Frame();

    struct Answer
    {
        const char* name;
        int answer;
        bool closes;
    };
    // Yes with the save dialog cancelled saves nothing and closes nothing.
    for (const Answer& answer : {Answer{"Cancel", wxID_CANCEL, false}, Answer{"Yes, then no file", wxID_YES, false},
                                 Answer{"No", wxID_NO, true}})
    {
        SCOPED_TRACE(answer.name);
        UlvoTest::FileDialogAnswers answers({wxString()});
        answers.SetOtherAnswer(answer.answer);
        frame->Close();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_EQ(1u, answers.MessageBoxes().size());
        EXPECT_NE(std::string::npos, answers.MessageBoxes().front().message.find("unsaved changes"));
        if (answer.closes)
        {
            EXPECT_TRUE(UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(frame); }));
            break;
        }
        EXPECT_TRUE(wxTopLevelWindows.Find(frame));
        EXPECT_FALSE(frame->IsBeingDeleted());
        EXPECT_TRUE(frame->IsShown());
    }
    // The logger's pane went with the frame.
    ExpectAssertionOnlyInTheDebugLog();
}
// The editor's last line behind the handlers of the parameter panes and the canvas: an exception
// that still reaches the toolkit's event loop is logged, and the editor runs on.
TEST(ParameterPane, AnExceptionThatStillReachesTheEventLoopIsLoggedAndTheEditorRunsOn)
{
    struct FailureCase
    {
        const char* name;
        std::function<void()> failure;
        const char* text;
    };
    for (const FailureCase& failureCase :
         {FailureCase{"standard exception", [] { throw std::runtime_error("Left a handler."); }, "Left a handler."},
          FailureCase{"other exception", [] { throw 42; }, "Unknown exception."}})
    {
        SCOPED_TRACE(failureCase.name);
        UlvoTest::CapturedDebugOutput output;
        bool goesOn = false;
        try
        {
            failureCase.failure();
        }
        catch (...)
        {
            goesOn = UlvoTest::Editor().OnExceptionInMainLoop();
        }
        EXPECT_TRUE(goesOn);
        EXPECT_NE(std::string::npos, output.Text().find(std::string("Unhandled exception: ") + failureCase.text))
            << output.Text();
    }
}
} // namespace
