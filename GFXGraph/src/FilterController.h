// The item controller of a plain filter.
#pragma once

#include "DiveDedav/FilterObserver.h"
#include "GFXGraph/src/BaseController.h"
#include "GFXGraph/src/RemovedEdge.h"

#include <wx/weakref.h>

#include <memory>

class wxAuiManager;
class wxAuiPaneInfo;

namespace Ulvo
{
class MemberInstrumenter;
namespace DiveDedav
{
class Filter;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace Instrumentation
{
class InstrumenterWxScrolledPanel;
} // namespace Instrumentation

namespace DiveDedavEditor
{
class FilterView;

// Carries out what the user asks of one filter. It ignores the filter's notifications.
class FilterController : public BaseController, public Ulvo::DiveDedav::FilterObserver
{
public:
    FilterController(BlueprintController& controller, std::shared_ptr<Ulvo::DiveDedav::Filter> filter);
    // The parameter pane's widgets point into the filter: the pane leaves the docking manager
    // and its window is destroyed with the controller.
    ~FilterController() override;

    // True when its view is among them.
    bool IsAffectedBy(const ViewSelection& views) const override;

    // Builds the filter's floating parameter pane the first time and shows it beside the pointer
    // (OpenPaneBesidePointer); a pane that shows already is raised where it is. When the filter
    // cannot be instrumented the new pane goes again (the next call tries anew) and the failure
    // is shown in a message box over the canvas. Without a docking manager there is no pane.
    void ShowParameterPane();

    FilterView* GetView() const { return m_pView; }
    void SetView(FilterView* view) { m_pView = view; }
    const std::shared_ptr<Ulvo::DiveDedav::Filter>& GetFilter() const { return m_pFilter; }
    // The parameter pane's window; null until it is shown, and once the toolkit destroyed it.
    Instrumentation::InstrumenterWxScrolledPanel* GetParameterPane() const { return m_pParameterPane.get(); }
    // After the filter's members were set without the pane (an undo, a redo): a pane that exists
    // shows their values as the model's instrumenter holds them, or is built anew where its rows
    // no longer match the members. A closed pane stays closed.
    void ShowMemberValues(const Ulvo::MemberInstrumenter& members);

private:
    // Takes the pane out of the docking manager (when it still exists) and destroys its window.
    void DestroyParameterPane();
    // Opens the floating pane beside the pointer, fully on its screen and no taller than it (the
    // panel scrolls what is taller), clear of the render windows where it fits; its size is its
    // best size at first, then the one the user gave it. A pane that shows is only raised.
    static void OpenPaneBesidePointer(wxAuiManager& manager, wxAuiPaneInfo& pane);

    FilterView* m_pView = nullptr;
    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
    // Both may go before the controller (the main frame closing), so neither is held raw.
    wxWeakRef<Instrumentation::InstrumenterWxScrolledPanel> m_pParameterPane;
    wxWeakRef<wxAuiManager> m_pPaneManager;
    // The edges that the callback of the pane's last edit took away, for the edit's command.
    RemovedEdges m_RemovedByEdit;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
