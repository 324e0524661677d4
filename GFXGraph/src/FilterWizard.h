// The filter search popup: a search field and the registered filters and control-flow filters
// whose names contain the typed text; choosing one creates it where the canvas was clicked.
#pragma once

#include "GFXGraph/src/wxTransientMiniFrame.h"

#include <wx/gdicmn.h>

class wxListCtrl;
class wxListEvent;
class wxTextCtrl;

namespace Ulvo
{
namespace DiveDedav
{
class FilterRegistry;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;

class FilterWizard : public wxTransientMiniFrame
{
public:
    // Each row's item data: what its name creates.
    enum RowKind : long
    {
        ControlFlowFilterRow = 0,
        FilterRow = 1
    };

    // Lists every entry; the search field has the keyboard focus.
    FilterWizard(wxWindow* parent, BlueprintController* controller, Ulvo::DiveDedav::FilterRegistry* registry,
                 const wxString& title);

    // Where the chosen item is created (world coordinates).
    void SetWorldPosition(const wxPoint& world);
    wxPoint GetWorldPosition() const { return wxPoint(m_iWorldX, m_iWorldY); }

    wxTextCtrl* GetSearchField() const { return m_pText; }
    wxListCtrl* GetList() const { return m_pList; }

    // Rows of the filters whose lower-cased name contains the lower-cased text, in the
    // registry's order, then those of the control-flow filters. Only names are searched.
    void FillList(const wxString& text);
    // The selected row, else the first row named exactly as the field's text; nothing when
    // neither exists.
    void OnAccept();
    // Creates the row's item at the stored world point as an undoable command and closes.
    void ChooseItem(long row);

private:
    void OnTextChanged(wxCommandEvent& event);
    void OnTextKeyDown(wxKeyEvent& event);
    // Escape anywhere in the popup: closed, the canvas has the keyboard focus again.
    void OnCharHook(wxKeyEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnButton(wxCommandEvent& event);
    // Selects the row and scrolls it into view.
    void SelectRow(long row);
    long SelectedRow() const;
    // Runs a handler's work; what it throws is logged and shown over the popup.
    template <typename Work>
    void Guard(Work&& work);

    int m_iWorldX = 0;
    int m_iWorldY = 0;
    BlueprintController* m_pController;
    Ulvo::DiveDedav::FilterRegistry* m_pRegistry;
    wxTextCtrl* m_pText;
    wxListCtrl* m_pList;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
