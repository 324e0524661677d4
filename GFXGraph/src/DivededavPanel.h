// The editor's "Flow Graph" pane: the graph canvas, the edited blueprint and the pane's tool bar.
#pragma once

#include "Engine/ConfigurationObserver.h"

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/string.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TiXmlDocument;
class wxAuiManager;
class wxAuiToolBar;
class wxButton;
class wxCheckBox;

namespace Ulvo
{
class Core;
class LoggerInterface;
struct LoadWaysOut;
namespace GFX
{
class DeviceConfiguration;
} // namespace GFX
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;
class BlueprintView;
class ShaderReloader;

// A graph canvas in the parent with its controller and an empty blueprint (its global scope
// made), as the "Flow Graph" pane holds them; the parent owns the canvas, the canvas the
// controller. The command-line run holds its graph in one too, in a frame that is never shown.
BlueprintView* CreateGraphCanvas(wxWindow* parent, Ulvo::Core& core, wxAuiManager* manager,
                                 Ulvo::LoggerInterface* logger);

// Where the editor's refusals and load summaries send the user: its panes and the Error List.
const Ulvo::LoadWaysOut& EditorLoadWaysOut();

// The model's load steps (Engine/BlueprintLoading.h) as the editor takes them: with its ways out,
// and with the render windows that a configuration load replaces off the screen while it builds.
void ReadBlueprintFile(TiXmlDocument& document, const std::wstring& path);
void LoadBlueprintConfiguration(TiXmlDocument& document, const std::wstring& path,
                                Ulvo::GFX::DeviceConfiguration& configuration);
void LoadConfigurationFile(Ulvo::GFX::DeviceConfiguration& configuration, const std::wstring& path);

// Creates the one blueprint the editor edits, with its canvas and controller, and docks a
// tool bar of its own in the main frame. Its construction ends by asking for a blueprint
// file and loading it; a cancelled dialog leaves an empty graph. No handler lets an
// exception out: it is logged and shown in a message box over the pane.
class DivededavPanel : public wxPanel, public Ulvo::GFX::ConfigurationObserver
{
public:
    // The tool bar's controls.
    enum ToolId
    {
        ID_NEW = 6000,
        ID_LOAD = 6001,
        ID_SAVE = 6002,
        ID_SAVE_AS = 6003,
        ID_ENABLE_GUI = 6004,
        ID_LOAD_STORE_CONFIGURATION = 6005,
        ID_START_STOP = 6007,
        ID_UNDO = 6008,
        ID_REDO = 6009,
        ID_CLEAR_HISTORY = 6010,
        ID_RUN_EVERY_FRAME = 6011
    };

    // Observes the core's device configuration from construction until it is destroyed.
    DivededavPanel(wxWindow* parent, wxAuiManager* manager, Ulvo::Core& core, Ulvo::LoggerInterface* logger);
    ~DivededavPanel() override;

    void OnNew(wxCommandEvent& event);
    void Load(wxCommandEvent& event);
    void Save(wxCommandEvent& event);
    void SaveAs(wxCommandEvent& event);
    void OnEnableGUI(wxCommandEvent& event);
    void OnLoadStoreConfiguration(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnClearHistory(wxCommandEvent& event);
    void OnStartStop(wxCommandEvent& event);
    // "Run every frame": the graph runs in every frame of the display, as for timing it, or only
    // when a run is due. Kept in the editor's settings, not in the blueprint.
    void OnRunEveryFrame(wxCommandEvent& event);
    // Keeps the start/stop button's label in step with the controller's stop flag.
    void OnToolBarIdle(wxIdleEvent& event);
    // Ctrl+O loads and Ctrl+S saves; every other key goes on to the canvas.
    void OnCanvasKeyDown(wxKeyEvent& event);
    // Ctrl+Z undoes, Ctrl+Y redoes and Ctrl+S saves, as the tools do, for a key that reached
    // another window of the editor's frame; false, doing nothing, for every other key.
    bool OnEditKey(const wxKeyEvent& event);

    // Reads the file into the graph (and, with the configuration option on, the device
    // configuration it holds) and makes it the current file; throws what the readers throw.
    // A document without a blueprint, one the blueprint's check refuses and one whose
    // configuration cannot be built whole are refused (RefusalText) before anything is replaced:
    // graph, configuration, file name and modified flag stay as they were. From the moment the
    // configuration is replaced until the graph has loaded whole the graph has no file name, so
    // that a half-read graph is never saved over another file without asking. A file whose items did
    // not all load stays the current file, but "Save" asks before it replaces it (below).
    void LoadBlueprintFile(const wxString& path);

    // Whether the graph is a load of the current file that skipped items: until a save into it
    // is confirmed, "Save As", a load that reads a file whole or "New", "Save" asks before it
    // replaces the file with the items that loaded (No saves nothing).
    bool IsPartialLoad() const { return m_PartialLoadItems.has_value(); }

    // When the graph has unsaved changes, asks whether to save them first (yes: save, no:
    // discard, cancel). True when the caller may go on and replace or drop the graph; throws
    // nothing.
    bool ConfirmDiscardChanges();

    // "Reload Shaders": every program built from shader files is built again from its files.
    void ReloadShaders();
    // Watches the shader files of the graph's programs from the start (ShaderReloader.h).
    ShaderReloader& GetShaderReloader() const { return *m_pShaderReloader; }

    // The device configuration changed (every addition and removal it tells): with the
    // configuration option on, Save would write something else, so the change is a step on the
    // command stack (CommandConfiguration), unless the graph is empty. Outside an action each
    // notice is a step of its own (a render window closed by its frame's close button).
    void ConfigurationChanged();
    // Runs an action of the user on the configuration (a load, a clear, a wizard's creation, a
    // window closed from the tree) as one step: a macro on the command stack around it, which ends
    // with the configuration's change since the action began (a window made by the wizard gets its
    // handler after its notice). What the action throws passes, after its change is recorded.
    void RunConfigurationAction(const std::function<void()>& action);
    void OnRenderWindowAdded(Ulvo::GFX::RenderWindow* window) override;
    void OnRenderWindowRemoved(Ulvo::GFX::RenderWindow* window) override;
    void OnRenderDeviceAdded(Ulvo::GFX::RenderDevice* device) override;
    void OnRenderDeviceRemoved(Ulvo::GFX::RenderDevice* device) override;
    void OnContextAdded(Ulvo::GFX::BaseContext* context) override;
    void OnContextRemoved(Ulvo::GFX::BaseContext* context) override;
    void OnConfigurationDestroyed(Ulvo::GFX::DeviceConfiguration* configuration) override;

    BlueprintView* GetCanvas() const { return m_pCanvas; }
    BlueprintController* GetController() const { return m_pController; }
    wxAuiToolBar* GetToolBar() const { return m_pToolBar; }
    wxButton* GetStartStopButton() const { return m_pStartStopButton; }
    wxCheckBox* GetRunEveryFrameBox() const { return m_pRunEveryFrame; }
    const wxString& GetFileName() const { return m_sFileName; }
    bool IsLoadStoreConfiguration() const { return m_bLoadStoreConfiguration; }

private:
    void CreateToolBar();
    // The open dialog; an empty name when it was cancelled.
    wxString AskForBlueprintFile();
    // Writes the graph (and the configuration, with the option on) to the path; a failed
    // write is logged and shown, and gives false. A configuration that lacks what the filters
    // name is written only when the user says so (DescribeSaveProblems); "Cancel", the default,
    // writes nothing and gives false.
    bool WriteBlueprintFile(const wxString& path);
    // Save and Save As; true when the graph was written.
    bool SaveToCurrentFile();
    bool SaveToChosenFile();
    // The question before a partial load replaces its file; true when the user said Yes.
    bool ConfirmReplacingPartialFile();
    // The configuration as Save writes it; none while it cannot be saved (a window whose handler
    // is not made yet).
    std::optional<std::string> StoredConfiguration() const;
    // Takes the configuration as it is now as the one the next change starts from.
    void RememberConfiguration();
    // Pushes the change since the remembered configuration as a step (see ConfigurationChanged).
    void RecordConfigurationChange();
    // An undo or redo of a configuration step: loads the stored configuration whole.
    void LoadConfigurationStep(const std::string& stored);

    BlueprintView* m_pCanvas = nullptr;
    BlueprintController* m_pController = nullptr;
    wxAuiManager* m_pAuiManager;
    Ulvo::Core* m_pCore;
    bool m_bLoadStoreConfiguration = true;
    wxButton* m_pStartStopButton = nullptr;
    wxCheckBox* m_pRunEveryFrame = nullptr;
    wxAuiToolBar* m_pToolBar = nullptr;
    wxString m_sFileName;
    // While the graph is a partial load of the current file: how many items loaded.
    std::optional<std::size_t> m_PartialLoadItems;
    Ulvo::LoggerInterface* m_pLogger;
    std::unique_ptr<ShaderReloader> m_pShaderReloader;
    // Cleared when the configuration goes before the pane (core shut-down).
    bool m_bObservingConfiguration = true;
    // The configuration as saved after the last recorded change (or load, save, "New").
    std::string m_sRememberedConfiguration;
    // While not zero, an action on the configuration runs (RunConfigurationAction): notices
    // record nothing until it ends.
    unsigned m_uiConfigurationActions = 0;
    // Set while the pane itself replaces the configuration (a blueprint's load, an undo or redo):
    // those changes are no new steps.
    bool m_bReplacingConfiguration = false;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
