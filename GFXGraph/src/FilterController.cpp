// The item controller of a plain filter: its floating parameter pane.
#include "GFXGraph/src/FilterController.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/MemberInstrumenter.h"
#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "EditorKit/RenderWindowFrame.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "GFXGraph/src/FilterView.h"

#include <wx/aui/framemanager.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>
#include <functional>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
FilterController::FilterController(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Filter> filter)
    : BaseController(controller), m_pFilter(std::move(filter))
{
}

FilterController::~FilterController()
{
    DestroyParameterPane();
}

bool FilterController::IsAffectedBy(const ViewSelection& views) const
{
    return Contains(views, m_pView);
}

void FilterController::ShowParameterPane()
{
    wxAuiManager* manager = m_pBlueprintController->GetAuiManager();
    BlueprintView* canvas = m_pBlueprintController->GetCanvas();
    if (!manager || !canvas)
        return;
    if (!m_pParameterPane)
    {
        wxString failure;
        try
        {
            m_pPaneManager = manager;
            m_pParameterPane = new Instrumentation::InstrumenterWxScrolledPanel(canvas->GetParent());
            m_pParameterPane->Hide();
            // A widget's edit goes on the command stack once its callback ran, with the edges
            // that the callback took away; so does an action that changed what a save writes,
            // with the filter's stored form before and after it. A callback that throws is
            // reported over the pane, and the editor runs on.
            wxWindow* pane = m_pParameterPane.get();
            BlueprintController* controller = m_pBlueprintController;
            using Panel = Instrumentation::InstrumenterWxPanel;
            Panel& panel = *m_pParameterPane->m_pInstrumenter;
            panel.SetCallbackGuard([this, pane, controller](const std::function<void()>& callback, Panel::CallbackKind kind) {
                // Whatever a widget's callback did, the filter may give other outputs now.
                controller->MarkRunDue();
                const auto guarded = [&] { GuardEventHandler(pane, controller->GetLogger(), callback); };
                switch (kind)
                {
                case Panel::CallbackKind::Edit:
                    m_RemovedByEdit = controller->RecordRemovedEdges(guarded);
                    break;
                case Panel::CallbackKind::Action:
                {
                    const std::string saved = controller->GetSavedText();
                    const Ulvo::DiveDedav::Blueprint& blueprint = *controller->GetBlueprint();
                    const std::string before = blueprint.SaveItemSettings(*m_pFilter);
                    RemovedEdges removed = controller->RecordRemovedEdges(guarded);
                    if (controller->GetSavedText() != saved)
                        controller->PushCommand(std::make_unique<CommandPaneAction>(
                            *controller, m_pFilter, before, blueprint.SaveItemSettings(*m_pFilter), std::move(removed)));
                    break;
                }
                case Panel::CallbackKind::Nothing:
                    guarded();
                    break;
                }
            });
            panel.SetEditListener([this, controller](const Panel::ValueEdit& edit) {
                controller->PushCommand(std::make_unique<CommandEditParameter>(
                    *controller, m_pFilter, edit.m_sCaption, edit.m_sBefore, edit.m_sAfter, edit.m_RowsBefore,
                    edit.m_RowsAfter, std::move(m_RemovedByEdit)));
                m_RemovedByEdit.clear();
            });
            m_pParameterPane->m_pInstrumenter->InstrumentObject(*m_pFilter);
            m_pParameterPane->Show();
            // Wide enough for the rows beside the vertical scroll bar, at least 600 (a pane
            // beside the pointer is fitted to the screen, and what does not fit scrolls).
            const int width = std::max(600, m_pParameterPane->m_pInstrumenter->GetBestSize().x +
                                                wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_pParameterPane.get()));
            // Hidden until it is placed beside the pointer (OpenPaneBesidePointer).
            manager->AddPane(m_pParameterPane.get(), wxAuiPaneInfo()
                                                         .Caption(WxStringFromUtf8(m_pFilter->GetName()))
                                                         .Float()
                                                         .MinimizeButton(true)
                                                         .BestSize(width, 800)
                                                         .MaximizeButton(true)
                                                         .Hide());
        }
        catch (const std::exception& exception)
        {
            failure = wxString::Format("Exception: Failed to Instrument Filter: %s.", WxStringFromUtf8(exception.what()));
        }
        catch (...)
        {
            failure = "Exception: Failed to Instrument Filter: Unhandled exception.";
        }
        if (!failure.empty())
        {
            // The half-built pane goes, so the next request builds it anew.
            DestroyParameterPane();
            wxMessageBox(failure, "Error", wxOK | wxICON_WARNING, canvas);
            return;
        }
    }
    OpenPaneBesidePointer(*manager, manager->GetPane(m_pParameterPane.get()));
}

void FilterController::ShowMemberValues(const Ulvo::MemberInstrumenter& members)
{
    if (!m_pParameterPane)
        return;
    Instrumentation::InstrumenterWxPanel& panel = *m_pParameterPane->m_pInstrumenter;
    if (!panel.ShowMemberValues(members))
        panel.InstrumentAgain(*m_pFilter);
}

void FilterController::OpenPaneBesidePointer(wxAuiManager& manager, wxAuiPaneInfo& pane)
{
    if (pane.IsShown() && pane.frame)
    {
        pane.frame->Raise();
        return;
    }
    // The floating frame is made hidden first, so that its borders are known.
    if (!pane.frame)
        manager.Update();
    wxSize size = pane.floating_size;
    if (size == wxDefaultSize && pane.frame)
        size = pane.best_size + pane.frame->GetSize() - pane.frame->GetClientSize();
    const wxRect place = PlaceBesidePointer(size, wxGetMousePosition());
    pane.FloatingPosition(place.GetPosition()).FloatingSize(place.GetSize()).Show();
    manager.Update();
}

void FilterController::DestroyParameterPane()
{
    wxWindow* pane = m_pParameterPane.get();
    if (!pane)
        return;
    if (m_pPaneManager && m_pPaneManager->GetPane(pane).IsOk())
    {
        m_pPaneManager->DetachPane(pane);
        m_pPaneManager->Update();
    }
    m_pParameterPane = nullptr;
    pane->Destroy();
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
