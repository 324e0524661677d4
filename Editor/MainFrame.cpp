// The editor's main window.
#include "Editor/MainFrame.h"

#include "Editor/DeviceResourcesCtrl.h"
#include "Editor/Editor.h"
#include "Editor/WindowsMenu.h"
#include "EditorKit/RenderWindowFrame.h"
#include "Engine/EngineStart.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"

#include <wx/menu.h>
#include <wx/textentry.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

namespace UlvoEditor
{
namespace
{
// A plain menu item with an empty help text. The toolkit fills an empty help text with a
// stock one for its standard identifiers (exit, about), which the status bar would show.
class PlainMenuItem : public wxMenuItem
{
public:
    PlainMenuItem(wxMenu* menu, int id, const wxString& text) : wxMenuItem(menu, id, text, wxEmptyString, wxITEM_NORMAL)
    {
        m_help.clear();
    }
};

// The menu takes ownership of the new item, so nothing here deletes it.
void AppendPlainItem(wxMenu* menu, int id, const wxString& text)
{
    menu->Append(new PlainMenuItem(menu, id, text));
}
} // namespace

// Connects the menu ids to their handlers. An id used in CreateMenuBar without an entry here would
// give a menu item that does nothing in this frame.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::OnClose)
    EVT_MENU(ID_VIEW_CONFIGURATION, MainFrame::OnViewConfiguration)
    EVT_MENU(ID_VIEW_FLOW_GRAPH, MainFrame::OnViewFlowGraph)
    EVT_MENU(ID_VIEW_INFO, MainFrame::OnViewInfo)
    EVT_MENU(ID_RELOAD_SHADERS, MainFrame::OnReloadShaders)
    EVT_MENU(wxID_EXIT, MainFrame::OnExit)
    EVT_MENU(wxID_ABOUT, MainFrame::OnAbout)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(Editor* application, const wxString& title, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE | wxRAISED_BORDER, "frame"),
      m_pApplication(application),
      m_AuiManager(nullptr, wxAUI_MGR_DEFAULT)
{
    m_pContentPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                                  "panel");
    // The manager was built without a window and lays out the content panel, not the frame. Panes
    // must therefore be created as children of m_pContentPanel, as the OnView handlers do.
    m_AuiManager.SetManagedWindow(m_pContentPanel);
    m_AuiManager.Update();

    CreateMenuBar();
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "statusBar");
    SetStatusText("Welcome to UlvoEditor!", 0);

    Maximize(true);
    m_AuiManager.Update();
    Bind(wxEVT_CHAR_HOOK, &MainFrame::OnCharHook, this);
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        // Skipping lets the toolkit's own activation handling run as well. The render windows are
        // raised only on gaining activation, not on losing it.
        event.Skip();
        if (event.GetActive())
            KeepRenderWindowsAbove(*this);
    });
}

MainFrame::~MainFrame()
{
    // This runs in the destructor's body, before the base class deletes the child windows, so the
    // panes are still there to be notified.
    Ulvo::ClearDeviceConfiguration(m_pApplication->GetCore());
    // The manager must let go of the content panel while that panel still exists, hence before the
    // base destructor runs.
    m_AuiManager.UnInit();
}

void MainFrame::CreateMenuBar()
{
    wxMenuBar* menuBar = new wxMenuBar();

    wxMenu* fileMenu = new wxMenu();
    // The text after the tab becomes the item's accelerator, so F5 raises the same command as a
    // click.
    AppendPlainItem(fileMenu, ID_RELOAD_SHADERS, "Reload Shaders\tF5");
    fileMenu->AppendSeparator();
    AppendPlainItem(fileMenu, wxID_EXIT, "E&xit");
    menuBar->Append(fileMenu, "&File");

    wxMenu* viewsMenu = new wxMenu();
    AppendPlainItem(viewsMenu, ID_VIEW_CONFIGURATION, "Device Configuration");
    AppendPlainItem(viewsMenu, ID_VIEW_FLOW_GRAPH, "Divededav Editor");
    viewsMenu->AppendSeparator();
    AppendPlainItem(viewsMenu, ID_VIEW_INFO, "Output/Error List");
    menuBar->Append(viewsMenu, "&Views");

    // The menu bar owns the menus appended to it, this one included.
    menuBar->Append(new WindowsMenu(m_pApplication->GetCore()), "&Windows");

    wxMenu* helpMenu = new wxMenu();
    AppendPlainItem(helpMenu, wxID_ABOUT, "&About");
    menuBar->Append(helpMenu, "&Help");

    menuBar->SetBackgroundColour(wxColour(250, 0, 0, 255));
    SetMenuBar(menuBar);
}

bool MainFrame::ShowExistingPane(wxWindow* pane)
{
    // A null pointer means the pane was never made. Closing a pane with its button only hides it,
    // because none is added with the destroy-on-close flag, so a pointer once set can be shown
    // again.
    if (!pane)
        return false;
    // This only marks the pane as shown; the caller's Update performs the layout.
    m_AuiManager.GetPane(pane).Show(true);
    return true;
}

void MainFrame::OnViewInfo(wxCommandEvent&)
{
    wxBusyCursor busy;
    if (!ShowExistingPane(m_pErrorOutputNotebook))
    {
        m_pErrorOutputNotebook = new ErrorOutputNotebook(m_pContentPanel);
        // The mirror writes into the notebook's output control, so the notebook comes first. As a
        // member it is destroyed before the base class deletes the child windows, and so before
        // that control.
        m_pDebugOutputMirror = std::make_unique<DebugOutputMirror>(m_pErrorOutputNotebook->GetOutputCtrl());
        // Below the canvas, across the frame's width: docked beside it, the pane's smallest
        // width would leave the graph a strip of a frame of the start-up size.
        m_AuiManager.AddPane(m_pErrorOutputNotebook, wxAuiPaneInfo()
                                                         .Bottom()
                                                         .PinButton(true)
                                                         .Caption("Info")
                                                         .MinSize(550, 200)
                                                         .MinimizeButton(true)
                                                         .MaximizeButton(true));
    }
    // Needed on both paths: a new pane and one shown again appear only once the manager lays them
    // out.
    m_AuiManager.Update();
}

void MainFrame::OnViewConfiguration(wxCommandEvent&)
{
    wxBusyCursor busy;
    if (!ShowExistingPane(m_pDeviceResourcesCtrl))
    {
        m_pDeviceResourcesCtrl =
            new DeviceResourcesCtrl(m_pContentPanel, m_pApplication->GetCore(), m_pApplication->GetLogger());
        // The graph pane is looked up when an action runs, not when this is set. A graph pane
        // opened after the configuration pane is therefore used from then on; without one the work
        // runs directly.
        m_pDeviceResourcesCtrl->SetConfigurationAction([this](const std::function<void()>& work) {
            if (m_pDivededavPanel)
                m_pDivededavPanel->RunConfigurationAction(work);
            else
                work();
        });
        m_AuiManager.AddPane(m_pDeviceResourcesCtrl,
                             wxAuiPaneInfo().Left().PinButton(true).Caption("Configuration").MinSize(200, 100));
    }
    m_AuiManager.Update();
}

void MainFrame::OnViewFlowGraph(wxCommandEvent&)
{
    wxBusyCursor busy;
    if (!ShowExistingPane(m_pDivededavPanel))
    {
        // The panel also receives the frame's docking manager, which outlives it as a member only
        // until the base destructor; UnInit has detached it by then.
        m_pDivededavPanel = new DiveDedavEditor::DivededavPanel(m_pContentPanel, &m_AuiManager,
                                                                m_pApplication->GetCore(),
                                                                m_pApplication->GetLogger());
        // A centre pane: every default flag cleared, then border and resizable.
        m_AuiManager.AddPane(m_pDivededavPanel,
                             wxAuiPaneInfo().CenterPane().Layer(0).Caption("Flow Graph").MinSize(90, 90));
    }
    m_AuiManager.Update();
}

void MainFrame::OnReloadShaders(wxCommandEvent&)
{
    // What a rebuild throws is reported inside it.
    if (m_pDivededavPanel)
        m_pDivededavPanel->ReloadShaders();
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    // Unsaved changes of the graph are saved or dropped as the user says, or the frame stays.
    if (event.CanVeto() && m_pDivededavPanel && !m_pDivededavPanel->ConfirmDiscardChanges())
    {
        // Reached only when the close may be refused and the user did not agree to go on. A forced
        // close skips the question and destroys the frame.
        event.Veto();
        return;
    }
    // Deletion of a top-level window is deferred, so this handler can still return normally.
    Destroy();
}

void MainFrame::OnCharHook(wxKeyEvent& event)
{
    // The focus is tested before the key is offered, so that undo or save typed in a text field is
    // not taken by the graph. With no focused window the cast gives null and the graph pane gets
    // its chance.
    if (m_pDivededavPanel && !dynamic_cast<wxTextEntry*>(wxWindow::FindFocus()) && m_pDivededavPanel->OnEditKey(event))
        return;
    // An unused key must be skipped, or the char hook would swallow it before the focused control
    // and the accelerators see it.
    event.Skip();
}

void MainFrame::OnExit(wxCommandEvent&)
{
    // Goes through the close event, so leaving by the menu asks about unsaved changes just as the
    // window's close button does.
    Close();
}

void MainFrame::OnAbout(wxCommandEvent&)
{
    wxMessageBox(_("UlvoEditor, the editor of the UlvoEngine research workbench.\nPowered by UlvoEngine (R)."),
                 "About UlvoEditor", wxOK, this);
}
} // namespace UlvoEditor
