// The "Flow Graph" pane: canvas, blueprint and controller, the tool bar, and blueprint files.
#include "GFXGraph/src/DivededavPanel.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/XMLDocumentFile.h"
#include "Engine/BlueprintLoading.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/LoadSummary.h"
#include "Engine/RenderWindow.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "GFXGraph/src/FileNamesForFolder.h"
#include "GFXGraph/src/ShaderReloader.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <tinyxml.h>
#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
const wxString& BlueprintWildcard()
{
    static const wxString wildcard = wxString::Format("XML Files (*.xml)|*.xml|All files (%s)|%s", "*.*", "*.*");
    return wildcard;
}

// The staged sample graphs ("Content/Samples/" of the engine root, two levels above the program),
// where the open dialog starts so that a user picks a sample at once; empty (the toolkit's choice)
// when the tree has none.
wxString SampleDirectory()
{
    const wxFileName program{wxString(Ulvo::Platform::GetProgramPath())};
    wxFileName samples = wxFileName::DirName(program.GetPath() + "/../../Content/Samples");
    samples.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return samples.DirExists() ? samples.GetPath() : wxString();
}

Ulvo::GFX::DeviceConfiguration& ConfigurationOf(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
}
// Loads into the configuration through the function given. A window is placed clear of the windows
// shown when it is made: those that the load replaces leave the screen while it builds, so that its
// own take the places stored for them; they come back when the load fails.
template <typename Load>
void ReplaceConfiguration(Ulvo::GFX::DeviceConfiguration& configuration, Load&& load)
{
    std::vector<wxWindow*> hidden;
    for (Ulvo::GFX::RenderWindow* window : configuration.GetRenderWindows())
    {
        wxWindow* frame = wxGetTopLevelParent(dynamic_cast<wxWindow*>(window));
        if (frame && frame->IsShown())
        {
            frame->Hide();
            hidden.push_back(frame);
        }
    }
    try
    {
        load();
    }
    catch (...)
    {
        for (wxWindow* frame : hidden)
            frame->Show();
        throw;
    }
}

// Where the editor's settings (the toolkit's configuration of the application) keep "Run every frame".
const char* const RunEveryFrameKey = "/Graph/RunEveryFrame";

// Set while the pane replaces the configuration itself.
class ReplacingConfiguration
{
public:
    explicit ReplacingConfiguration(bool& flag) : m_bFlag(flag) { m_bFlag = true; }
    ReplacingConfiguration(const ReplacingConfiguration&) = delete;
    ReplacingConfiguration& operator=(const ReplacingConfiguration&) = delete;
    ~ReplacingConfiguration() { m_bFlag = false; }

private:
    bool& m_bFlag;
};
} // namespace

BlueprintView* CreateGraphCanvas(wxWindow* parent, Ulvo::Core& core, wxAuiManager* manager,
                                 Ulvo::LoggerInterface* logger)
{
    auto* canvas = new BlueprintView(parent, wxDefaultPosition, wxSize(640, 480));
    auto controller = std::make_unique<BlueprintController>(core, manager, logger);
    auto blueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(
        &Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core), logger);
    blueprint->CreateGlobalScope();
    BlueprintController* owned = controller.get();
    canvas->SetController(std::move(controller));
    canvas->SetBlueprint(blueprint);
    owned->SetCanvas(canvas);
    owned->SetBlueprint(blueprint);
    owned->Initialize();
    return canvas;
}

const Ulvo::LoadWaysOut& EditorLoadWaysOut()
{
    static const Ulvo::LoadWaysOut waysOut{
        "open it in the Configuration pane", "see the Error List",
        "Load its configuration first (the Configuration pane's right-click menu, \"Load Configuration\"), then "
        "open the blueprint again."};
    return waysOut;
}

DivededavPanel::DivededavPanel(wxWindow* parent, wxAuiManager* manager, Ulvo::Core& core,
                               Ulvo::LoggerInterface* logger)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_pAuiManager(manager),
      m_pCore(&core),
      m_pLogger(logger)
{
    m_pCanvas = CreateGraphCanvas(this, core, manager, logger);
    m_pCanvas->Bind(wxEVT_KEY_DOWN, &DivededavPanel::OnCanvasKeyDown, this);
    m_pController = m_pCanvas->GetController();
    m_pShaderReloader = std::make_unique<ShaderReloader>(core, *m_pController, logger);
    m_pController->SetRunEveryFrame(wxConfigBase::Get()->ReadBool(RunEveryFrameKey, false));

    CreateToolBar();

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_pCanvas, 1, wxEXPAND, 0);
    SetSizer(sizer);

    m_pToolBar->Bind(wxEVT_IDLE, &DivededavPanel::OnToolBarIdle, this);
    ConfigurationOf(core).RegisterObserver(this);
    RememberConfiguration();

    // The start-up file; a cancelled dialog leaves the graph empty.
    const wxString path = AskForBlueprintFile();
    if (!path.empty())
        GuardEventHandler(this, m_pLogger, [&] { LoadBlueprintFile(path); });
}

// The reloader leaves the shader file registry before the canvas and the graph it holds go, so the
// filters that go with them tell no one who has gone.
DivededavPanel::~DivededavPanel()
{
    if (m_bObservingConfiguration)
        ConfigurationOf(*m_pCore).UnregisterObserver(this);
}

void DivededavPanel::ReloadShaders()
{
    m_pShaderReloader->ReloadAll();
}

void DivededavPanel::CreateToolBar()
{
    const wxSize iconSize(16, 16);
    const auto icon = [&iconSize](const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, iconSize); };

    m_pToolBar = new wxAuiToolBar(GetParent(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_HORZ_TEXT);
    m_pToolBar->SetToolBitmapSize(iconSize);
    m_pToolBar->AddTool(ID_NEW, "New", icon(wxART_NEW), wxEmptyString, wxITEM_NORMAL);
    m_pToolBar->AddTool(ID_LOAD, "Load", icon(wxART_FILE_OPEN), wxEmptyString, wxITEM_NORMAL);
    m_pToolBar->AddTool(ID_SAVE, "Save", icon(wxART_FILE_SAVE), wxEmptyString, wxITEM_NORMAL);
    m_pToolBar->AddTool(ID_SAVE_AS, "Save As", icon(wxART_FILE_SAVE_AS), wxEmptyString, wxITEM_NORMAL);
    m_pToolBar->AddSeparator();

    auto* enableGUI = new wxCheckBox(m_pToolBar, ID_ENABLE_GUI, "Enable-GUI", wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "check");
    enableGUI->SetValue(m_pCanvas->IsGUIEnabled());
    m_pToolBar->AddControl(enableGUI, wxEmptyString);
    auto* loadStoreConfiguration = new wxCheckBox(m_pToolBar, ID_LOAD_STORE_CONFIGURATION, "Load/Store Cfg",
                                                  wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    loadStoreConfiguration->SetValue(m_bLoadStoreConfiguration);
    m_pToolBar->AddControl(loadStoreConfiguration, wxEmptyString);
    m_pToolBar->AddSeparator();

    m_pToolBar->AddTool(ID_UNDO, "Undo", icon(wxART_UNDO), wxEmptyString, wxITEM_NORMAL);
    m_pToolBar->AddTool(ID_REDO, "Redo", icon(wxART_REDO), wxEmptyString, wxITEM_NORMAL);
    m_pToolBar->AddTool(ID_CLEAR_HISTORY, wxEmptyString, icon(wxART_DELETE),
                        "Clear the undo and redo history (O on the canvas)", wxITEM_NORMAL);
    m_pToolBar->AddSeparator();

    m_pStartStopButton =
        new wxButton(m_pToolBar, ID_START_STOP, "Stop", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    m_pToolBar->AddControl(m_pStartStopButton, wxEmptyString);
    m_pRunEveryFrame = new wxCheckBox(m_pToolBar, ID_RUN_EVERY_FRAME, "Run every frame", wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "check");
    m_pRunEveryFrame->SetValue(m_pController->IsRunEveryFrame());
    m_pToolBar->AddControl(m_pRunEveryFrame, wxEmptyString);

    m_pToolBar->Bind(wxEVT_TOOL, &DivededavPanel::OnNew, this, ID_NEW);
    m_pToolBar->Bind(wxEVT_TOOL, &DivededavPanel::Load, this, ID_LOAD);
    m_pToolBar->Bind(wxEVT_TOOL, &DivededavPanel::Save, this, ID_SAVE);
    m_pToolBar->Bind(wxEVT_TOOL, &DivededavPanel::SaveAs, this, ID_SAVE_AS);
    m_pToolBar->Bind(wxEVT_CHECKBOX, &DivededavPanel::OnEnableGUI, this, ID_ENABLE_GUI);
    m_pToolBar->Bind(wxEVT_CHECKBOX, &DivededavPanel::OnLoadStoreConfiguration, this, ID_LOAD_STORE_CONFIGURATION);
    m_pToolBar->Bind(wxEVT_TOOL, &DivededavPanel::OnUndo, this, ID_UNDO);
    m_pToolBar->Bind(wxEVT_TOOL, &DivededavPanel::OnRedo, this, ID_REDO);
    m_pToolBar->Bind(wxEVT_TOOL, &DivededavPanel::OnClearHistory, this, ID_CLEAR_HISTORY);
    m_pToolBar->Bind(wxEVT_BUTTON, &DivededavPanel::OnStartStop, this, ID_START_STOP);
    m_pToolBar->Bind(wxEVT_CHECKBOX, &DivededavPanel::OnRunEveryFrame, this, ID_RUN_EVERY_FRAME);
    m_pToolBar->Realize();

    if (m_pAuiManager)
        m_pAuiManager->AddPane(
            m_pToolBar,
            wxAuiPaneInfo().Name("DivededavToolbar").Caption("Divededav Toolbar").ToolbarPane().Top().Row(2));
}

wxString DivededavPanel::AskForBlueprintFile()
{
    // The current folder stays: a graph's file names are taken from its blueprint's folder.
    return wxFileSelector("Load Blueprint", SampleDirectory(), wxEmptyString, wxEmptyString, BlueprintWildcard(),
                          wxFD_OPEN | wxFD_PREVIEW, this);
}

void ReadBlueprintFile(TiXmlDocument& document, const std::wstring& path)
{
    Ulvo::ReadBlueprintFile(document, path, EditorLoadWaysOut());
}

void LoadBlueprintConfiguration(TiXmlDocument& document, const std::wstring& path,
                                Ulvo::GFX::DeviceConfiguration& configuration)
{
    // A document without a configuration replaces no window.
    if (Ulvo::HasConfiguration(document))
        ReplaceConfiguration(configuration, [&] { Ulvo::LoadBlueprintConfiguration(document, path, configuration); });
}

void LoadConfigurationFile(Ulvo::GFX::DeviceConfiguration& configuration, const std::wstring& path)
{
    ReplaceConfiguration(configuration, [&] { Ulvo::LoadConfigurationFile(configuration, path); });
}

void DivededavPanel::LoadBlueprintFile(const wxString& path)
{
    // Everything that would stop the load is checked once, and the configuration is built aside
    // and swapped in whole, before the graph is replaced: a refused file changes nothing.
    TiXmlDocument document;
    ReadBlueprintFile(document, path.ToStdWstring());
    if (m_bLoadStoreConfiguration)
    {
        // The configuration comes with the graph: no step of the graph that goes.
        const ReplacingConfiguration replacing(m_bReplacingConfiguration);
        DiveDedavEditor::LoadBlueprintConfiguration(document, path.ToStdWstring(), ConfigurationOf(*m_pCore));
    }
    RememberConfiguration();

    // Until the graph has loaded whole it has no file name, so that a graph read in half is never
    // saved over another file without asking.
    m_sFileName.clear();
    m_PartialLoadItems.reset();
    // The commands hold items of the graph that the load replaces.
    m_pController->ClearCommands();
    Ulvo::TakeFileNamesFrom(*m_pCore, path.ToStdWstring());
    m_pController->LoadChecked(&document);
    // A stored view that leaves the graph outside the canvas (a file written on a larger screen,
    // say) would show the user nothing to work on. The view is no edit: the graph stays unmodified.
    m_pCanvas->BringGraphIntoViewWhenShown();
    m_pController->MarkSaved();
    m_sFileName = path;

    // Items the load skipped were logged one by one; one box says so where the user acted.
    const std::size_t loaded = m_pController->GetFilterMap().size() + m_pController->GetControlFlowFilterMap().size() +
                               m_pController->GetEdgeMap().size();
    if (loaded < Ulvo::CountStoredItems(document))
        m_PartialLoadItems = loaded;
    const std::string problems =
        Ulvo::DescribeLoadProblems(path.utf8_string(), document, loaded, ConfigurationOf(*m_pCore), EditorLoadWaysOut());
    if (!problems.empty())
        wxMessageBox(wxString::FromUTF8(problems), "Load Blueprint", wxOK | wxICON_WARNING, this);
}

void DivededavPanel::ConfigurationChanged()
{
    // An action's changes are recorded once, at its end.
    if (!m_pController || m_bReplacingConfiguration || m_uiConfigurationActions > 0)
        return;
    RecordConfigurationChange();
}

void DivededavPanel::RunConfigurationAction(const std::function<void()>& action)
{
    if (!m_pController)
    {
        action();
        return;
    }
    CommandHistory& history = m_pController->GetCommandHistory();
    history.BeginMacro();
    ++m_uiConfigurationActions;
    // What an action that failed half-way changed is a step as well.
    const auto end = [&] {
        --m_uiConfigurationActions;
        RecordConfigurationChange();
        history.EndMacro();
    };
    try
    {
        action();
    }
    catch (...)
    {
        end();
        throw;
    }
    end();
}

std::optional<std::string> DivededavPanel::StoredConfiguration() const
{
    TiXmlDocument document;
    try
    {
        ConfigurationOf(*m_pCore).Save(document);
    }
    catch (const std::exception&)
    {
        return std::nullopt;
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return std::string(printer.CStr());
}

void DivededavPanel::RememberConfiguration()
{
    if (std::optional<std::string> stored = StoredConfiguration())
        m_sRememberedConfiguration = std::move(*stored);
}

void DivededavPanel::RecordConfigurationChange()
{
    std::optional<std::string> now = StoredConfiguration();
    if (!now || *now == m_sRememberedConfiguration)
        return;
    std::string before = std::exchange(m_sRememberedConfiguration, *now);
    // What Save writes changed only where it writes the configuration. An empty graph holds
    // nothing that a load could lose: the way to open a pair of files, "Load Configuration" and
    // then "Load", asks nothing (also after a first try without the configuration loaded nothing).
    if (!m_bLoadStoreConfiguration ||
        (m_pController->GetFilterMap().empty() && m_pController->GetControlFlowFilterMap().empty()))
        return;
    m_pController->PushCommand(std::make_unique<CommandConfiguration>(
        [this](const std::string& stored) { LoadConfigurationStep(stored); }, std::move(before), std::move(*now)));
}

void DivededavPanel::LoadConfigurationStep(const std::string& stored)
{
    TiXmlDocument document;
    document.Parse(stored.c_str());
    {
        const ReplacingConfiguration replacing(m_bReplacingConfiguration);
        Ulvo::GFX::DeviceConfiguration& configuration = ConfigurationOf(*m_pCore);
        ReplaceConfiguration(configuration, [&] { configuration.Load(document); });
    }
    RememberConfiguration();
}

void DivededavPanel::OnRenderWindowAdded(Ulvo::GFX::RenderWindow*)
{
    ConfigurationChanged();
}

void DivededavPanel::OnRenderWindowRemoved(Ulvo::GFX::RenderWindow*)
{
    ConfigurationChanged();
}

void DivededavPanel::OnRenderDeviceAdded(Ulvo::GFX::RenderDevice*)
{
    ConfigurationChanged();
}

void DivededavPanel::OnRenderDeviceRemoved(Ulvo::GFX::RenderDevice*)
{
    ConfigurationChanged();
}

void DivededavPanel::OnContextAdded(Ulvo::GFX::BaseContext*)
{
    ConfigurationChanged();
}

void DivededavPanel::OnContextRemoved(Ulvo::GFX::BaseContext*)
{
    ConfigurationChanged();
}

void DivededavPanel::OnConfigurationDestroyed(Ulvo::GFX::DeviceConfiguration*)
{
    m_bObservingConfiguration = false;
}

bool DivededavPanel::ConfirmDiscardChanges()
{
    if (!m_pController || !m_pController->IsModified())
        return true;
    const wxString name = m_sFileName.empty() ? wxString("The graph") : wxFileName(m_sFileName).GetFullName();
    switch (wxMessageBox(name + " has unsaved changes. Save them first?", "Flow Graph",
                         wxYES_NO | wxCANCEL | wxICON_QUESTION, this))
    {
    case wxYES:
    {
        // A save that fails is reported here and keeps the graph.
        bool saved = false;
        GuardEventHandler(this, m_pLogger, [&] { saved = SaveToCurrentFile(); });
        return saved;
    }
    case wxNO:
        return true;
    default:
        return false;
    }
}

bool DivededavPanel::WriteBlueprintFile(const wxString& path)
{
    TiXmlDocument document;
    if (m_bLoadStoreConfiguration)
        ConfigurationOf(*m_pCore).Save(document);
    m_pController->Save(&document);
    // The graph's file names are taken from the folder it was loaded from; opened again, this
    // file's names are taken from its own folder: they must lead to the same files from there.
    const std::wstring wide = path.ToStdWstring();
    ExpressFileNamesForFolder(document,
                              Ulvo::DependentSingleton<Ulvo::BlueprintFolder>::GetInstance(*m_pCore).Get(),
                              Ulvo::Platform::PathFromWide(wide).parent_path());
    // A window closed since the file was opened is no longer part of the configuration a save
    // writes: the user says whether to save the graph so; the default keeps the file as it is.
    const std::string problems =
        m_bLoadStoreConfiguration ? Ulvo::DescribeSaveProblems(path.utf8_string(), document, ConfigurationOf(*m_pCore))
                                  : std::string();
    if (!problems.empty() && wxMessageBox(wxString::FromUTF8(problems), "Save Blueprint",
                                          wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING, this) != wxOK)
        return false;
    try
    {
        Ulvo::Serialization::SaveXMLDocument(document, wide);
    }
    catch (const Ulvo::ExceptionFileIO& error)
    {
        // The text is the path and why it failed; the file kept its old bytes.
        ReportHandlerError(this, m_pLogger, std::string("Failed to save Blueprint: ") + error.what());
        return false;
    }
    m_pController->MarkSaved();
    RememberConfiguration();
    return true;
}

void DivededavPanel::OnNew(wxCommandEvent& /*event*/)
{
    if (!m_pController)
        return;
    GuardEventHandler(this, m_pLogger, [&] {
        if (!ConfirmDiscardChanges())
            return;
        m_pController->NewGraph();
        Ulvo::TakeFileNamesFrom(*m_pCore, std::wstring());
        m_pController->ClearCommands();
        m_pController->MarkSaved();
        m_sFileName.clear();
        m_PartialLoadItems.reset();
    });
}

void DivededavPanel::Load(wxCommandEvent& /*event*/)
{
    GuardEventHandler(this, m_pLogger, [&] {
        if (!ConfirmDiscardChanges())
            return;
        const wxString path = AskForBlueprintFile();
        if (path.empty())
            return;
        wxBusyCursor busy;
        LoadBlueprintFile(path);
    });
}

void DivededavPanel::Save(wxCommandEvent& /*event*/)
{
    GuardEventHandler(this, m_pLogger, [&] { SaveToCurrentFile(); });
}

void DivededavPanel::SaveAs(wxCommandEvent& /*event*/)
{
    GuardEventHandler(this, m_pLogger, [&] { SaveToChosenFile(); });
}

bool DivededavPanel::SaveToCurrentFile()
{
    if (m_sFileName.empty())
        return SaveToChosenFile();
    if (m_PartialLoadItems && !ConfirmReplacingPartialFile())
        return false;
    if (!WriteBlueprintFile(m_sFileName))
        return false;
    // The file now holds the graph as it is.
    m_PartialLoadItems.reset();
    return true;
}

// Asked rather than turning "Save" into "Save As": the user meant this file, and the question
// names what the save would lose, which the save dialog's overwrite prompt would not.
bool DivededavPanel::ConfirmReplacingPartialFile()
{
    const std::string question = "\"" + m_sFileName.utf8_string() + "\" did not load whole; saving replaces it with the " +
                                 std::to_string(*m_PartialLoadItems) + " items that loaded. Save anyway?";
    return wxMessageBox(wxString::FromUTF8(question), "Save Blueprint", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING,
                        this) == wxYES;
}

bool DivededavPanel::SaveToChosenFile()
{
    const wxString defaultName = m_sFileName.empty() ? wxString("NewBlueprint.xml") : m_sFileName;
    wxFileDialog dialog(this, "Save Blueprint", wxEmptyString, defaultName, BlueprintWildcard(),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxString path = dialog.GetPath();
    // A failed write keeps the old file name.
    if (!WriteBlueprintFile(path))
        return false;
    m_sFileName = path;
    m_PartialLoadItems.reset();
    return true;
}

void DivededavPanel::OnEnableGUI(wxCommandEvent& event)
{
    if (!m_pCanvas)
        return;
    m_pCanvas->SetGUIEnabled(event.IsChecked());
    m_pCanvas->Refresh();
}

void DivededavPanel::OnLoadStoreConfiguration(wxCommandEvent& event)
{
    m_bLoadStoreConfiguration = event.IsChecked();
}

void DivededavPanel::OnRunEveryFrame(wxCommandEvent& event)
{
    if (m_pController)
        m_pController->SetRunEveryFrame(event.IsChecked());
    wxConfigBase* settings = wxConfigBase::Get();
    settings->Write(RunEveryFrameKey, event.IsChecked());
    settings->Flush();
}

void DivededavPanel::OnUndo(wxCommandEvent& /*event*/)
{
    if (m_pController)
        GuardEventHandler(this, m_pLogger, [&] { m_pController->Undo(); });
}

void DivededavPanel::OnRedo(wxCommandEvent& /*event*/)
{
    if (m_pController)
        GuardEventHandler(this, m_pLogger, [&] { m_pController->Redo(); });
}

void DivededavPanel::OnClearHistory(wxCommandEvent& /*event*/)
{
    if (m_pController)
        m_pController->ClearCommands();
}

void DivededavPanel::OnStartStop(wxCommandEvent& /*event*/)
{
    if (!m_pController)
        return;
    const bool stopped = !m_pController->IsExecutionStopped();
    m_pController->SetExecutionStopped(stopped);
    m_pStartStopButton->SetLabel(stopped ? "Start" : "Stop");
}

void DivededavPanel::OnToolBarIdle(wxIdleEvent& event)
{
    // The tool bar's own idle work goes on.
    event.Skip();
    if (!m_pController || !m_pStartStopButton)
        return;
    const wxString label = m_pController->IsExecutionStopped() ? "Start" : "Stop";
    if (m_pStartStopButton->GetLabel() != label)
        m_pStartStopButton->SetLabel(label);
}

bool DivededavPanel::OnEditKey(const wxKeyEvent& event)
{
    if (event.GetModifiers() != wxMOD_CONTROL)
        return false;
    wxCommandEvent command;
    switch (event.GetKeyCode())
    {
    case 'Z': OnUndo(command); return true;
    case 'Y': OnRedo(command); return true;
    case 'S': Save(command); return true;
    default: return false;
    }
}

void DivededavPanel::OnCanvasKeyDown(wxKeyEvent& event)
{
    if (event.GetModifiers() == wxMOD_CONTROL)
    {
        wxCommandEvent command;
        if (event.GetKeyCode() == 'O')
        {
            Load(command);
            return;
        }
        if (event.GetKeyCode() == 'S')
        {
            Save(command);
            return;
        }
    }
    event.Skip();
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
