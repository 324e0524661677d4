// The dictionary widget.
#include "EditorKit/Instrumentation/Instrument_Dictionary.h"

#include "DiveDedav/StoredValueText.h"

#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

namespace UlvoEditor
{
namespace Instrumentation
{
using Ulvo::DiveDedav::ReadStoredText;
using Ulvo::DiveDedav::StoredText;

// Shows a dictionary as editable grid rows and rebuilds the whole dictionary from those rows after
// each edit, instead of patching single entries. Edits reach Store through Rewrite, except a
// removal, which collects the remaining rows itself. Right-clicks open one of two menus, whose
// commands arrive at the event table here. The row menu's commands act on m_pRememberedRow, which
// must be cleared whenever its row is deleted. SetDictionary works in the other direction and
// refills the grid without calling back.
wxBEGIN_EVENT_TABLE(Instrument_Dictionary, wxPanel)
    EVT_MENU(Instrument_Dictionary::RemoveProperty, Instrument_Dictionary::OnRemoveProperty)
    EVT_MENU(Instrument_Dictionary::AddPropertyBefore, Instrument_Dictionary::OnAddPropertyBefore)
    EVT_MENU(Instrument_Dictionary::AddPropertyAfter, Instrument_Dictionary::OnAddPropertyAfter)
    EVT_MENU(Instrument_Dictionary::AddProperty, Instrument_Dictionary::OnAddProperty)
wxEND_EVENT_TABLE()

Instrument_Dictionary::Instrument_Dictionary(wxWindow* parent, const std::string& name, Ulvo::Dictionary* dictionary,
                                             std::function<void()> callback)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      BaseInstrumentWx(name),
      m_Callback(std::move(callback))
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    m_pGrid = new wxPropertyGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxPG_SPLITTER_AUTO_CENTER,
                                 "wxPropertyGrid");
    // The rows are filled in before the handlers are bound, so building the widget cannot write to
    // the dictionary or call back.
    SetDictionary(dictionary);
    // Column 0 holds the labels; making it editable is what lets the user rename a key.
    m_pGrid->MakeColumnEditable(0, true);
    m_pGrid->Bind(wxEVT_PG_CHANGED, &Instrument_Dictionary::OnPropertyChanged, this);
    m_pGrid->Bind(wxEVT_PG_LABEL_EDIT_ENDING, &Instrument_Dictionary::OnLabelEditEnding, this);
    m_pGrid->Bind(wxEVT_RIGHT_UP, &Instrument_Dictionary::OnGridRightUp, this);
    m_pGrid->Bind(wxEVT_PG_RIGHT_CLICK, &Instrument_Dictionary::OnPropertyRightClick, this);
    sizer->Add(m_pGrid, 1, wxALL | wxEXPAND, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(m_pGrid);
    sizer->Layout();
}

void Instrument_Dictionary::SetDictionary(Ulvo::Dictionary* dictionary)
{
    m_pGrid->Clear();
    // Clear has deleted the rows, so a remembered one would be a dangling pointer.
    m_pRememberedRow = nullptr;
    m_pDictionary = dictionary;
    if (dictionary)
    {
        // The rows are built from a copy, so the loop does not depend on the bound dictionary
        // staying unchanged meanwhile.
        const Ulvo::Dictionary entries = *dictionary;
        for (const auto& entry : entries)
            m_pGrid->Append(new wxLongStringProperty(ToWxString(entry.first), wxPG_LABEL, ToWxString(entry.second)));
    }
    wxPanel::Refresh();
    wxPanel::Update();
}

Ulvo::Dictionary Instrument_Dictionary::Rows(const wxPGProperty* leaving) const
{
    Ulvo::Dictionary rows;
    // Assigning by label makes duplicates collapse: rows "a" = "1" and "a" = "2" give the single
    // entry "a" = "2", though both rows stay in the grid.
    for (wxPropertyGridIterator row = m_pGrid->GetIterator(); !row.AtEnd(); ++row)
        if (*row != leaving)
            rows[(*row)->GetLabel().ToStdWstring()] = (*row)->GetValue().GetString().ToStdWstring();
    return rows;
}

// Needs a bound dictionary, as it writes through the pointer unchecked; both callers test it
// first.
void Instrument_Dictionary::Store(const Ulvo::Dictionary& rows)
{
    *m_pDictionary = rows;
    RunCallback();
}

std::string Instrument_Dictionary::GetValueText() const
{
    return m_pDictionary ? StoredText(*m_pDictionary) : std::string();
}

void Instrument_Dictionary::SetValueText(const std::string& text)
{
    if (!m_pDictionary)
        return;
    // The dictionary is changed in place and then bound again, which rebuilds every row and
    // forgets the remembered one.
    ReadStoredText(text, *m_pDictionary);
    SetDictionary(m_pDictionary);
}

void Instrument_Dictionary::RunCallback()
{
    if (m_Callback)
        m_Callback();
}

void Instrument_Dictionary::Rewrite()
{
    if (m_pDictionary)
        Store(Rows(nullptr));
}

void Instrument_Dictionary::OnPropertyChanged(wxPropertyGridEvent& /*event*/)
{
    Rewrite();
}

void Instrument_Dictionary::OnLabelEditEnding(wxPropertyGridEvent& /*event*/)
{
    // With a bound dictionary, one label edit therefore runs the callback twice, here and in the
    // deferred call.
    Rewrite();
    // The grid stores the new label only after this event; rewrite once more when it has, so
    // that the dictionary does not keep the old key until the next edit.
    CallAfter([this] { Rewrite(); });
}

void Instrument_Dictionary::OnGridRightUp(wxMouseEvent& event)
{
    // Over a row the grid goes on to report the row's right-click, which opens the row menu;
    // taking the release there would leave no way to the row menu.
    if (m_pGrid->HitTest(m_pGrid->CalcUnscrolledPosition(event.GetPosition())).GetProperty())
    {
        event.Skip();
        return;
    }
    // PopupMenu returns only once the menu is dismissed, so a menu on the stack lives long enough.
    wxMenu menu;
    menu.Append(AddProperty, "Add Property", wxString());
    PopupMenuAtPointer(menu);
}

void Instrument_Dictionary::OnPropertyRightClick(wxPropertyGridEvent& event)
{
    // Stored before the menu opens, because the menu command's event does not carry the row. It
    // stays set after the menu closes.
    m_pRememberedRow = event.GetProperty();
    wxMenu menu;
    menu.Append(RemoveProperty, "Remove Property", wxString());
    menu.AppendSeparator();
    menu.Append(AddPropertyBefore, "Add Property Before", wxString());
    menu.Append(AddPropertyAfter, "Add Property After", wxString());
    PopupMenuAtPointer(menu);
}

void Instrument_Dictionary::PopupMenuAtPointer(wxMenu& menu)
{
    // The menu belongs to the grid, and its command events propagate up to this panel's event
    // table. PopupMenu wants client coordinates, while the mouse position is in screen
    // coordinates.
    m_pGrid->PopupMenu(&menu, m_pGrid->ScreenToClient(wxGetMousePosition()));
}

void Instrument_Dictionary::OnRemoveProperty(wxCommandEvent& /*event*/)
{
    wxPGProperty* row = m_pRememberedRow;
    if (!row)
        return;
    // Cleared before the deletion, so that no later command can use the deleted row.
    m_pRememberedRow = nullptr;
    // Inside one of the grid's own events (the row menu opens from one) the grid deletes the
    // row only when it is idle again; the dictionary leaves it out at once all the same.
    const Ulvo::Dictionary rows = Rows(row);
    m_pGrid->DeleteProperty(row);
    if (m_pDictionary)
        Store(rows);
}

void Instrument_Dictionary::OnAddPropertyBefore(wxCommandEvent& /*event*/)
{
    InsertNewRow(0);
}

void Instrument_Dictionary::OnAddPropertyAfter(wxCommandEvent& /*event*/)
{
    InsertNewRow(1);
}

void Instrument_Dictionary::OnAddProperty(wxCommandEvent& /*event*/)
{
    m_pGrid->Append(NewRow());
    Rewrite();
}

void Instrument_Dictionary::InsertNewRow(int offset)
{
    if (!m_pRememberedRow)
        return;
    // Offset 0 takes the remembered row's own index and pushes that row down; offset 1 lands just
    // behind it. For a row at index 2 the new one goes to 2 or 3.
    m_pGrid->Insert(m_pRememberedRow->GetParent(), static_cast<int>(m_pRememberedRow->GetIndexInParent()) + offset,
                    NewRow());
    Rewrite();
}

wxPGProperty* Instrument_Dictionary::NewRow() const
{
    unsigned int number = 0;
    // The search goes by property name, which wxPG_LABEL makes equal to the label at creation.
    // With "Label 0" and "Label 2" present the result is "Label 1". The grid takes ownership of
    // the row once it is added.
    while (m_pGrid->GetPropertyByName(wxString::Format("Label %u", number)))
        ++number;
    return new wxLongStringProperty(wxString::Format("Label %u", number), wxPG_LABEL, "Value");
}
} // namespace Instrumentation
} // namespace UlvoEditor
