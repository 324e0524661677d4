// The blueprint controller's graph run and the canvas's key table.
#include "GFXGraph/src/BlueprintController.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/LoggerInterface.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/FilterWizard.h"
#include "Singleton/DependentSingleton.h"

#include <wx/display.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
void LogError(Ulvo::LoggerInterface* logger, const std::string& text)
{
    if (logger)
        logger->LogError(text);
}

// What the row and the box of an interrupted run say: the limit and the loop that was running.
std::string InterruptionText(const std::string& loopName)
{
    const long long milliseconds = RunWatchdog::GetLimit().count();
    const std::string limit = milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                                       : std::to_string(milliseconds) + " ms";
    return "The run did not return within " + limit + " and was interrupted" +
           (loopName.empty() ? std::string(".") : " in the loop \"" + loopName + "\".");
}

// Runs a preparation step; what it throws is logged as a preparation error and gives false.
template <typename Step>
bool LogPreparationErrors(Ulvo::LoggerInterface* logger, Step&& step)
{
    try
    {
        return step();
    }
    catch (const std::exception& exception)
    {
        LogError(logger, std::string("Exception during graph execution:\n") + exception.what());
    }
    catch (...)
    {
        LogError(logger, "Unknown exception during graph execution.\n");
    }
    return false;
}
} // namespace

bool BlueprintController::ValidateBlueprint()
{
    // The bracket closes also when the validation throws: the rows it reported until then hold.
    struct Rows
    {
        explicit Rows(Ulvo::LoggerInterface* logger) : m_pLogger(dynamic_cast<ValidationRowsLogger*>(logger))
        {
            if (m_pLogger)
                m_pLogger->BeginValidationRows();
        }
        ~Rows()
        {
            if (m_pLogger)
                m_pLogger->EndValidationRows();
        }
        ValidationRowsLogger* m_pLogger;
    } rows(m_pLogger);
    return m_pBlueprint->Validate(m_pLogger);
}

bool BlueprintController::ValidateForRun()
{
    if (!m_pBlueprint)
        return false;
    if (m_pBlueprint->IsValidated())
        return true;
    // A blueprint whose validation threw throws again until it changes: once is enough.
    if (m_bValidationFailed)
        return false;
    const bool validated = LogPreparationErrors(m_pLogger, [&] {
        m_bValidationFailed = true;
        const bool done = ValidateBlueprint();
        m_bValidationFailed = false;
        return done;
    });
    return validated;
}

bool BlueprintController::PrepareContinuousRun()
{
    if (!ValidateForRun() || m_bStopExecution)
        return false;
    // An empty graph, or one whose every item validation left out, has nothing to run.
    const Ulvo::DiveDedav::Blueprint::ExecutionOrder& order = m_pBlueprint->GetExecutionOrder();
    const auto global = order.find(m_pBlueprint->GetGlobalScope().GetScope());
    return global != order.end() && !global->second.empty();
}

std::optional<BlueprintController::RunFailure> BlueprintController::RunBlueprintOnce()
{
    if (!m_pBlueprint || !m_pBlueprint->IsValidated())
        return std::nullopt;
    ++m_ulRuns;
    if (!m_pRunWatchdog)
        m_pRunWatchdog = std::make_unique<RunWatchdog>();
    RunFailure failure;
    try
    {
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        executer.SetInterruptionFlag(&m_pRunWatchdog->GetFlag());
        const RunWatchdog::Watch watch(*m_pRunWatchdog);
        executer.ExecuteBlueprint(m_pBlueprint);
        return std::nullopt;
    }
    catch (const Ulvo::DiveDedav::RunInterrupted& interrupted)
    {
        failure.m_sText = InterruptionText(interrupted.GetLoopName());
        failure.m_sRow = "Graph execution stopped. Exception thrown:\n" + failure.m_sText + "\n";
        failure.m_bInterrupted = true;
    }
    catch (const std::exception& exception)
    {
        failure.m_sText = exception.what();
        failure.m_sRow = std::string("Graph execution stopped. Exception thrown:\n") + exception.what() + "\n";
    }
    catch (...)
    {
        failure.m_sRow = "Graph execution stopped. Unknown exception thrown.\n";
    }
    LogError(m_pLogger, failure.m_sRow);
    return failure;
}

void BlueprintController::ExecuteGraph()
{
    const std::optional<RunFailure> failure = RunBlueprintOnce();
    if (!failure)
        return;
    // Set before the box opens, so no run starts while it is shown.
    m_bStopExecution = true;
    wxMessageBox(failure->m_bInterrupted ? "Graph execution stopped: " + failure->m_sText
                                         : wxString("Graph execution stopped. See Log."),
                 "Error", wxOK | wxICON_EXCLAMATION, m_pCanvas);
}

void BlueprintController::PrepareAndRunOnce()
{
    if (!m_pBlueprint)
        return;
    LogPreparationErrors(m_pLogger, [&] {
        ValidateBlueprint();
        ExecuteGraph();
        return true;
    });
}

void BlueprintController::OnKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const bool exactlyControl = event.GetModifiers() == wxMOD_CONTROL;
    switch (code)
    {
    case WXK_SPACE:
        if (m_pCanvas)
        {
            const wxPoint window = event.GetPosition();
            OpenFilterWizard(m_pCanvas->ClientToScreen(window), m_pCanvas->GetStyle().ToWorld(window));
        }
        return;
    case WXK_DELETE:
        DeleteSelection();
        return;
    case 'A':
    case 'D':
        if (!exactlyControl)
            break;
        SelectAll(code == 'A');
        RefreshCanvas();
        return;
    case 'O':
        ClearCommands();
        return;
    case 'R':
        PrepareAndRunOnce();
        return;
    case 'C':
        CreateFilterAtMouse("Float.Const");
        return;
    case 'V':
        CreateFilterAtMouse("Vec3f.Const");
        return;
    case 'B':
        CreateFilterAtMouse("Color.Const");
        return;
    case 'Z':
        if (!exactlyControl)
            break;
        Undo();
        return;
    case 'Y':
        if (!exactlyControl)
            break;
        Redo();
        return;
    default:
        break;
    }
    // Codes below 32 and above 127, other keys, and the Ctrl keys with other modifiers.
    event.Skip();
}

void BlueprintController::OpenFilterWizard(const wxPoint& screen, const wxPoint& world)
{
    if (!m_pCanvas)
        return;
    // Every opening makes a new popup; it deletes itself when it closes.
    auto* wizard = new FilterWizard(m_pCanvas, this,
                                    &Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(*m_pCore),
                                    "FilterWizard");
    wizard->SetSize(400, 300);
    wizard->SetWorldPosition(world);
    // The corner at the point, unless that would leave a part of the popup off the screen.
    const int display = wxDisplay::GetFromPoint(screen);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
    const wxSize size = wizard->GetSize();
    wizard->Move(std::max(area.x, std::min(screen.x, area.GetRight() + 1 - size.x)),
                 std::max(area.y, std::min(screen.y, area.GetBottom() + 1 - size.y)));
    wizard->Show();
    // A window manager maps a new frame without making it the active one: asked to, it lets the
    // keys reach the search field, which has the frame's focus, rather than the canvas.
    wizard->Raise();
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
