// The dictionary widget: the entries of a Ulvo::Dictionary as the rows of a property grid.
#pragma once

#include "DiveDedav/Dictionary.h"
#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <string>

class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;

namespace UlvoEditor
{
namespace Instrumentation
{
// One row per entry, the key as the row's editable label and the value as its text. Rows are
// added (before or after a row, or at the end) and removed through the grid's right-click
// menus. After every change of the rows (a value edit, a label edit, an added or removed row)
// the bound dictionary is rewritten from the rows in grid order, a later row winning over an
// earlier one of the same label, and the callback runs. Without a bound dictionary the rows
// change alone and nothing is called.
class Instrument_Dictionary : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    // The identifiers of the menu commands.
    enum Command
    {
        RemoveProperty = 0,
        AddPropertyBefore = 1,
        AddPropertyAfter = 2,
        AddProperty = 3
    };

    Instrument_Dictionary(wxWindow* parent, const std::string& name, Ulvo::Dictionary* dictionary,
                          std::function<void()> callback);

    // Shows the dictionary's entries in key order and writes edits to it from now on; it must
    // outlive the widget or be replaced.
    void SetDictionary(Ulvo::Dictionary* dictionary);

    // The value is the bound dictionary (empty without one).
    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnPropertyChanged(wxPropertyGridEvent& event);
    void OnLabelEditEnding(wxPropertyGridEvent& event);
    void OnGridRightUp(wxMouseEvent& event);
    void OnPropertyRightClick(wxPropertyGridEvent& event);
    void OnRemoveProperty(wxCommandEvent& event);
    void OnAddPropertyBefore(wxCommandEvent& event);
    void OnAddPropertyAfter(wxCommandEvent& event);
    void OnAddProperty(wxCommandEvent& event);

    // Rewrites the bound dictionary from the rows, then calls back; nothing without one.
    void Rewrite();
    // The entries of the rows in grid order, leaving out a row that is going.
    Ulvo::Dictionary Rows(const wxPGProperty* leaving) const;
    void Store(const Ulvo::Dictionary& rows);
    // A row "Label <n>" (the first n no row is named with) holding "Value".
    wxPGProperty* NewRow() const;
    void InsertNewRow(int offset);
    void PopupMenuAtPointer(wxMenu& menu);

    wxPropertyGrid* m_pGrid;
    Ulvo::Dictionary* m_pDictionary = nullptr; // not owned
    std::function<void()> m_Callback;
    wxPGProperty* m_pRememberedRow = nullptr; // the row whose menu was opened last

    wxDECLARE_EVENT_TABLE();
};
} // namespace Instrumentation
} // namespace UlvoEditor
