// The editor's main window: docked panes, menus and the status bar.
#pragma once

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

namespace UlvoEditor
{
class Editor;
class DeviceResourcesCtrl;
class ErrorOutputNotebook;
class DebugOutputMirror;
namespace DiveDedavEditor
{
class DivededavPanel;
} // namespace DiveDedavEditor

// Menu commands of the Views menu, and "Reload Shaders" of the File menu.
enum MainFrameCommand
{
    ID_VIEW_CONFIGURATION = 0,
    ID_VIEW_FLOW_GRAPH = 1,
    ID_VIEW_INFO = 2,
    ID_RELOAD_SHADERS = 10
};

class MainFrame : public wxFrame
{
public:
    MainFrame(Editor* application, const wxString& title, const wxSize& size);
    // Clears the core's device configuration first, so its windows, contexts and devices
    // go (with their notifications) while the panes that observe them still exist.
    ~MainFrame() override;

    // The pane commands: the first call creates the pane, later calls show it again.
    void OnViewInfo(wxCommandEvent& event);
    void OnViewConfiguration(wxCommandEvent& event);
    void OnViewFlowGraph(wxCommandEvent& event);
    // "Reload Shaders" (F5): the graph's programs built again from their shader files.
    void OnReloadShaders(wxCommandEvent& event);

    ErrorOutputNotebook* GetErrorOutputNotebook() const { return m_pErrorOutputNotebook; }
    DeviceResourcesCtrl* GetDeviceResourcesCtrl() const { return m_pDeviceResourcesCtrl; }
    DiveDedavEditor::DivededavPanel* GetDivededavPanel() const { return m_pDivededavPanel; }
    wxAuiManager& GetAuiManager() { return m_AuiManager; }

private:
    void OnClose(wxCloseEvent& event);
    // Ctrl+Z, Ctrl+Y and Ctrl+S reach the graph pane wherever the keyboard is in the frame (the
    // Configuration tree keeps it after a window was dragged from it, say); a text field keeps
    // its keys.
    void OnCharHook(wxKeyEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void CreateMenuBar();
    // Shows an existing pane again; returns false when the pane has yet to be made.
    bool ShowExistingPane(wxWindow* pane);

    Editor* m_pApplication;
    wxAuiManager m_AuiManager;
    wxPanel* m_pContentPanel = nullptr;
    DeviceResourcesCtrl* m_pDeviceResourcesCtrl = nullptr;
    DiveDedavEditor::DivededavPanel* m_pDivededavPanel = nullptr;
    ErrorOutputNotebook* m_pErrorOutputNotebook = nullptr;
    // The debug channel's text (the log filters write there) also in the Info pane's output.
    std::unique_ptr<DebugOutputMirror> m_pDebugOutputMirror;

    wxDECLARE_EVENT_TABLE();
};
} // namespace UlvoEditor
