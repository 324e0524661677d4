// The blueprint controller's graph run and the canvas's key table.
#include "GFXGraph/src/BlueprintController.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/FilterRegistry.h"
#include "Engine/DeviceConfiguration.h"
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
bool BlueprintController::ValidateBlueprint()
{
    return m_BlueprintRun.Validate(*m_pBlueprint);
}

bool BlueprintController::ValidateForRun()
{
    return m_pBlueprint && m_BlueprintRun.ValidateForRun(*m_pBlueprint);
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
    return m_BlueprintRun.RunOnce(m_pBlueprint);
}

void BlueprintController::SetExecutionStopped(bool stopped)
{
    m_bStopExecution = stopped;
    if (!stopped)
        MarkRunDue();
}

void BlueprintController::MarkRunDue()
{
    m_bRunDue = true;
    if (m_pCanvas)
        m_pCanvas->AskForRun();
}

bool BlueprintController::IsRunDue() const
{
    return m_bRunDue || m_bRunEveryFrame || (m_pBlueprint && m_pBlueprint->ChangesByItself());
}

void BlueprintController::SetRunEveryFrame(bool everyFrame)
{
    m_bRunEveryFrame = everyFrame;
    MarkRunDue();
}

BlueprintController::ConfigurationWatch::ConfigurationWatch(BlueprintController& controller)
    : m_Controller(controller),
      m_pConfiguration(&Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(*controller.m_pCore))
{
    m_pConfiguration->RegisterObserver(this);
}

BlueprintController::ConfigurationWatch::~ConfigurationWatch()
{
    if (m_pConfiguration)
        m_pConfiguration->UnregisterObserver(this);
}

void BlueprintController::ExecuteGraph()
{
    // What changes while the graph runs makes the next run due.
    m_bRunDue = false;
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
    m_BlueprintRun.LogPreparationErrors([&] {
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
