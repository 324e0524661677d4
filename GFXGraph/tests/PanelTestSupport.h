// Shared fixture of the graph pane's tests: a frame with a docking manager, the editor's error
// list and the "Flow Graph" pane built as the main frame builds it, in the editor's core with
// the staged plug-ins, and a registered test filter type with ports.
#pragma once

#include "support/FileDialogChooser.h"
#include "support/FlowGraphTestSupport.h"
#include "support/PointerPath.h"
#include "support/SamplePath.h"
#include "support/TestFiles.h"
#include "support/WxTestEnvironment.h"

#include "DiveDedav/FilterRegistry.h"
#include "Engine/DeviceConfiguration.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/Logger.h"
#include "GFXGraph/tests/CanvasTestSupport.h"
#include "Platform/Process.h"

#include <tinyxml.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace PanelTest
{
using namespace UlvoEditor::DiveDedavEditor;
using namespace Ulvo::DiveDedav;

// The registered type of the tests' filters: one optional receiving and one source port.
constexpr const char* kFilterType = "Test.Pane.Number";

inline void RegisterTestFilterType(Ulvo::Core& core)
{
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
    RegisterPortType<FlowGraphTest::NumberPort>(registry);
    registry.RegisterFilter(kFilterType, [](Ulvo::Core& owner, const std::string& name) {
        return new CanvasTest::PortFilter(owner, name, name, {"In?"}, {"Out"});
    });
}

// The main frame's part that the pane needs: a docking manager and the error list the logger writes to.
class PaneFrame : public wxFrame
{
public:
    PaneFrame() : wxFrame(nullptr, wxID_ANY, "Flow Graph", wxPoint(0, 0), wxSize(1000, 700))
    {
        m_pContent = new wxPanel(this, wxID_ANY);
        m_Manager.SetManagedWindow(m_pContent);
        m_pInfo = new UlvoEditor::ErrorOutputNotebook(m_pContent);
        m_Manager.AddPane(m_pInfo, wxAuiPaneInfo().Right().Caption("Info").MinSize(300, 200));
        m_pLogger = std::make_unique<UlvoEditor::Logger>(m_pInfo);
    }
    ~PaneFrame() override { m_Manager.UnInit(); }

    // Builds the pane as the main frame does; its start-up dialog is answered by the caller's hook.
    DivededavPanel* CreatePanel(Ulvo::Core& core)
    {
        m_pPanel = new DivededavPanel(m_pContent, &m_Manager, core, m_pLogger.get());
        m_Manager.AddPane(m_pPanel, wxAuiPaneInfo().CenterPane().Layer(0).Caption("Flow Graph").MinSize(90, 90));
        m_Manager.Update();
        return m_pPanel;
    }

    wxAuiManager& Manager() { return m_Manager; }
    UlvoEditor::ErrorOutputNotebook& Info() { return *m_pInfo; }
    UlvoEditor::Logger& Log() { return *m_pLogger; }

private:
    wxAuiManager m_Manager;
    wxPanel* m_pContent = nullptr;
    UlvoEditor::ErrorOutputNotebook* m_pInfo = nullptr;
    std::unique_ptr<UlvoEditor::Logger> m_pLogger;
    DivededavPanel* m_pPanel = nullptr;
};

using UlvoTest::SamplePath;

inline std::string ReadFile(const std::wstring& path)
{
    std::ifstream file(Ulvo::Platform::PathFromWide(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The sample graph with the sample device configuration beside it, in one file of the scratch
// directory, as a user saves them with "Load/Store Cfg" on.
inline std::wstring WriteCheckerboardInOneFile(UlvoTest::TestFiles& files)
{
    TiXmlDocument graph;
    EXPECT_TRUE(graph.LoadFile(Ulvo::Platform::PathFromWide(SamplePath(L"CheckerboardBlueprint.xml")).c_str()));
    TiXmlDocument configuration;
    EXPECT_TRUE(
        configuration.LoadFile(Ulvo::Platform::PathFromWide(SamplePath(L"Configurations/CheckerboardConfiguration.xml")).c_str()));
    graph.FirstChildElement("root")->InsertEndChild(
        *configuration.FirstChildElement("root")->FirstChildElement("Configuration"));
    TiXmlPrinter printer;
    graph.Accept(&printer);
    return files.Write("Checkerboard.xml", printer.CStr());
}

// A window that drags a data object when the mouse is dragged over it, as the device tree
// drags a render window's filter.
class DragSource : public wxFrame
{
public:
    DragSource() : wxFrame(nullptr, wxID_ANY, "Drag source", wxPoint(1060, 40), wxSize(160, 160))
    {
        m_pArea = new wxPanel(this);
        m_pArea->Bind(wxEVT_MOTION, &DragSource::OnMotion, this);
        m_Path.EndDragsFrom(*m_pArea);
    }

    // Presses the mouse here, drags the data to the screen point and releases it there. (The
    // source learns the action the target offered while dragging over it, not what the drop did.)
    void DragTo(wxDataObject& data, const wxPoint& target)
    {
        m_pData = &data;
        m_Target = target;
        m_bDone = false;
        const wxPoint start = m_pArea->GetScreenRect().GetPosition() + wxPoint(40, 40);
        wxUIActionSimulator simulator;
        simulator.MouseMove(start);
        UlvoTest::WaitFor([&] { return wxGetMousePosition() == start; }, 1000);
        simulator.MouseDown();
        simulator.MouseMove(start + wxPoint(10, 10));
        simulator.MouseMove(start + wxPoint(20, 20));
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_bDone; }, 10000));
    }

private:
    void OnMotion(wxMouseEvent& event)
    {
        if (!event.Dragging() || !m_pData || m_bDragging)
            return;
        m_bDragging = true;
        // The pointer moves on from a timer of its own while the drag runs its loop, which it
        // ends if the release goes astray.
        m_Path.Start({m_Target - wxPoint(20, 20), m_Target - wxPoint(5, 5), m_Target});
        wxDropSource source(*m_pData, m_pArea);
        source.DoDragDrop(wxDrag_CopyOnly);
        m_bDragging = false;
        m_pData = nullptr;
        m_bDone = true;
    }

    wxPanel* m_pArea;
    UlvoTest::PointerPath m_Path;
    wxDataObject* m_pData = nullptr;
    wxPoint m_Target;
    bool m_bDragging = false;
    bool m_bDone = false;
};

class PaneFixture : public ::testing::Test
{
protected:
    static Ulvo::Core& Core() { return UlvoTest::StartedApplication::Core(); }
    static Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(Core());
    }

    static void SetUpTestSuite() { RegisterTestFilterType(Core()); }

    void SetUp() override
    {
        UlvoTest::FailOnToolkitAsserts();
        m_sWorkingDirectory = wxGetCwd();
        m_pFrame = new PaneFrame();
    }

    void TearDown() override
    {
        PaneFrame* frame = m_pFrame;
        frame->Destroy();
        UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(frame); });
        Configuration().Clear();
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
        // The open dialog changes the working directory to the chosen file's.
        wxSetWorkingDirectory(m_sWorkingDirectory);
    }

    // Builds the pane; the start-up dialog gets the path (empty: cancelled).
    DivededavPanel& CreatePanel(const wxString& startupFile = wxString())
    {
        UlvoTest::FileDialogAnswers answers({startupFile});
        m_pPanel = m_pFrame->CreatePanel(Core());
        m_StartupDialogs = answers.GetShown();
        m_pFrame->Show();
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_pPanel->GetCanvas()->IsShownOnScreen(); }));
        // Shown for the toolkit is not yet on the X server's screen: a pointer moved there before the
        // server maps the frame lands on the root window, and the canvas never sees that motion.
        EXPECT_TRUE(UlvoTest::WaitUntilMapped(m_pFrame));
        return *m_pPanel;
    }

    DivededavPanel& Panel() { return *m_pPanel; }
    BlueprintController& Controller() { return *m_pPanel->GetController(); }
    BlueprintView& Canvas() { return *m_pPanel->GetCanvas(); }
    ViewStyle& Style() { return Canvas().GetStyle(); }

    int ErrorRows() { return m_pFrame->Info().GetErrorListCtrl()->GetItemCount(); }
    std::string ErrorRow(int row)
    {
        return m_pFrame->Info().GetErrorListCtrl()->GetTextValue(row, 1).utf8_string();
    }
    // Whether the row is shown as past: a validation's row whose cause a later validation no longer found.
    bool ErrorRowIsPast(int row) { return m_pFrame->Info().GetErrorListCtrl()->IsPastRow(static_cast<unsigned>(row)); }
    std::string OutputText() { return m_pFrame->Info().GetOutputCtrl()->GetValue().utf8_string(); }
    std::vector<std::string> ErrorRowsFrom(int first)
    {
        std::vector<std::string> rows;
        for (int row = first; row < ErrorRows(); ++row)
            rows.push_back(ErrorRow(row));
        return rows;
    }

    // A filter of the test type at the world point.
    std::shared_ptr<Filter> AddFilter(const wxPoint& world)
    {
        return Controller().CreateFilterAt(kFilterType, world);
    }
    std::vector<std::shared_ptr<Filter>> Filters()
    {
        std::vector<std::shared_ptr<Filter>> filters;
        for (const auto& entry : Controller().GetFilterMap())
            filters.push_back(entry.first);
        return filters;
    }
    wxPoint PositionOf(const std::shared_ptr<Filter>& filter)
    {
        return Controller().GetFilterMap().at(filter).first->GetPosition();
    }
    // The points ordered by x, then y.
    static std::vector<wxPoint> Sorted(std::vector<wxPoint> points)
    {
        std::sort(points.begin(), points.end(),
                  [](const wxPoint& a, const wxPoint& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        return points;
    }
    // The positions of the filters' views, ordered by x, then y.
    std::vector<wxPoint> Positions()
    {
        std::vector<wxPoint> positions;
        for (const auto& filter : Filters())
            positions.push_back(PositionOf(filter));
        return Sorted(positions);
    }

    // Closes the configuration and the graph as a user does: the configuration cleared (a save of
    // the graph would have written it, so the graph is modified afterwards), then "New", its
    // question ("Save them first?") answered No.
    void CloseGraphAndConfiguration()
    {
        Configuration().Clear();
        UlvoTest::FileDialogAnswers answers;
        answers.SetOtherAnswer(wxID_NO);
        ProcessTool(DivededavPanel::ID_NEW);
        EXPECT_FALSE(Panel().GetController()->IsModified());
    }

    // What a press of the tool sends, handled at once.
    void ProcessTool(int id)
    {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(Panel().GetToolBar());
        Panel().GetToolBar()->ProcessWindowEvent(event);
    }
    // The tool with its file dialog answered by the path (empty: cancelled); the dialogs shown.
    std::vector<UlvoTest::ModalDialogRecorder::Shown> UseFileTool(int id, const wxString& path)
    {
        UlvoTest::FileDialogAnswers answers({path});
        ProcessTool(id);
        return answers.GetShown();
    }

    // Presses a tool of the pane's tool bar with the input simulator and lets the toolkit handle it.
    void ClickTool(int id)
    {
        wxAuiToolBar* bar = Panel().GetToolBar();
        const wxRect rect = bar->GetToolRect(id);
        ASSERT_FALSE(rect.IsEmpty()) << id;
        ClickAt(bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
    }
    void ClickWindow(wxWindow* window) { ClickAt(window->GetScreenRect().GetPosition() + wxPoint(6, window->GetSize().y / 2)); }
    void ClickAt(const wxPoint& screen, int button = wxMOUSE_BTN_LEFT)
    {
        wxUIActionSimulator simulator;
        simulator.MouseMove(screen);
        UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }, 1000);
        simulator.MouseClick(button);
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 300);
    }

    PaneFrame* m_pFrame = nullptr;
    DivededavPanel* m_pPanel = nullptr;
    std::vector<UlvoTest::ModalDialogRecorder::Shown> m_StartupDialogs;
    wxString m_sWorkingDirectory;
    UlvoTest::TestFiles m_Files{"ulvo-pane"};
};
} // namespace PanelTest
