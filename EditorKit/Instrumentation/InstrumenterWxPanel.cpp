// The parameter panel: rows of captions and widgets, and the handles of its widgets.
#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"

#include "DiveDedav/Instrumentable.h"
#include "DiveDedav/MemberInstrumenter.h"
#include "EditorKit/Instrumentation/Instrument_Bool.h"
#include "EditorKit/Instrumentation/Instrument_Callback.h"
#include "EditorKit/Instrumentation/Instrument_ColorT.h"
#include "EditorKit/Instrumentation/Instrument_Dictionary.h"
#include "EditorKit/Instrumentation/Instrument_File.h"
#include "EditorKit/Instrumentation/Instrument_MultiOption.h"
#include "EditorKit/Instrumentation/Instrument_Option.h"
#include "EditorKit/Instrumentation/Instrument_OptionAlternative.h"
#include "EditorKit/Instrumentation/Instrument_MultiLineTextT.h"
#include "EditorKit/Instrumentation/Instrument_RangedT.h"
#include "EditorKit/Instrumentation/Instrument_SimpleMatrix.h"
#include "EditorKit/Instrumentation/Instrument_StringT.h"
#include "EditorKit/Instrumentation/Instrument_ValueT.h"
#include "EditorKit/Instrumentation/Instrument_Vector.h"

#include "EditorKit/src_win/NativeToolkit.h"
#include "Platform/OpenDocument.h"
#include "Platform/X11GL.h"

#include <wx/stattext.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace UlvoEditor
{
namespace Instrumentation
{
namespace
{
// The cast is unchecked, so the handle must be one that HandleOf made. The round trip goes through
// wxWindow* on both sides, because a pointer to a widget class with several bases can have another
// address than its wxWindow part.
wxWindow* WindowOf(Ulvo::Instrumenter::Handle handle)
{
    return static_cast<wxWindow*>(handle);
}

Ulvo::Instrumenter::Handle HandleOf(wxWindow* window)
{
    return static_cast<Ulvo::Instrumenter::Handle>(window);
}

// Native window handles travel through the parameter interface as untyped pointers.
Ulvo::Platform::NativeWindow NativeWindowOf(void* handle)
{
    return static_cast<Ulvo::Platform::NativeWindow>(reinterpret_cast<std::uintptr_t>(handle));
}

// The reverse of NativeWindowOf. The result carries an id in the shape of a pointer and must not
// be dereferenced.
void* HandleOfNativeWindow(Ulvo::Platform::NativeWindow window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

// The X window of one of the panel's windows, made on first request. The toolkit paints no
// background into a window made native before it is shown (it would stay black), so the
// window paints its top-level parent's background itself.
Ulvo::Platform::NativeWindow OwnNativeWindow(wxWindow* window)
{
    // The colour is set again on every request, so a later call also picks up a background that
    // the top-level parent has changed in the meantime.
    const Ulvo::Platform::NativeWindow id = UlvoEditor::GetNativeWindowId(window);
    if (wxWindow* top = wxGetTopLevelParent(window))
        window->SetBackgroundColour(top->GetBackgroundColour());
    return id;
}
} // namespace

// SetSizer hands the box sizer to the panel, and the box sizer owns the grid added to it, so
// neither pointer is deleted by this class. The pointers stay usable for as long as the panel
// lives.
InstrumenterWxPanel::InstrumenterWxPanel(wxWindow* parent, const std::string& /*title*/,
                                         std::function<void()> layoutChanged)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel"),
      m_pBoxSizer(new wxBoxSizer(wxVERTICAL)),
      m_pRowGrid(new wxFlexGridSizer(2, 10, 10)),
      m_LayoutChanged(std::move(layoutChanged))
{
    m_pBoxSizer->Add(m_pRowGrid, 1, wxALL | wxEXPAND, 10);
    SetSizer(m_pBoxSizer);
}

// The members and then the Instrumenter base go before wxPanel, because wxPanel stands first in
// the class's base list and bases are destroyed in reverse. The widgets, as children of the panel,
// therefore outlive m_ValueRows, the guard and the listener.
InstrumenterWxPanel::~InstrumenterWxPanel()
{
    // The callback goes first, then the handed-over values (the base), then the widgets
    // with the toolkit panel.
    m_LayoutChanged = nullptr;
}

// An empty hook for derived panels. InstrumentObject calls it before the first row is added;
// InstrumentAgain does not call it.
void InstrumenterWxPanel::PreInstrument()
{
}

void InstrumenterWxPanel::PostInstrument()
{
    // Columns count from 0, so 1 is the widget column. It is the only column made growable here,
    // so it gets all the spare width even with a proportion of 0. The setting stays with the grid,
    // so rows added later need no second call.
    m_pRowGrid->AddGrowableCol(1, 0);
    m_pBoxSizer->Layout();
    m_pRowGrid->Layout();
}

// The object calls back into this panel's add operations, one for each parameter, so the rows
// stand in the order of its calls. Rows already present stay where they are; InstrumentAgain is
// the way to replace them.
void InstrumenterWxPanel::InstrumentObject(Ulvo::Instrumentable& object)
{
    PreInstrument();
    object.Instrument(*this);
    PostInstrument();
}

// A cell is added even for an empty caption. The grid fills from left to right, and RowWidgets and
// RemoveInstrument find captions and widgets by their place, so a row without its caption cell
// would shift every row after it.
wxStaticText* InstrumenterWxPanel::AddCaptionCell(const std::string& caption)
{
    wxStaticText* cell =
        new wxStaticText(this, wxID_ANY, ToWxString(caption), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    m_pRowGrid->Add(cell, 0, 0, 0);
    return cell;
}

void InstrumenterWxPanel::FitRows()
{
    m_pRowGrid->Layout();
    m_pBoxSizer->Layout();
    // Fit resizes the panel to its rows and returns that size, which then becomes the minimum, so
    // that a surrounding sizer does not squeeze the rows. The layout callback comes last and so
    // finds the new size in place.
    SetMinSize(m_pBoxSizer->Fit(this));
    if (m_LayoutChanged)
        m_LayoutChanged();
}

// createWidget runs before this returns, so the callers' lambdas may capture their parameters by
// reference. It must return a window made with the given parent, which then owns it; the handle
// returned here owns nothing.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddRow(const std::string& caption,
                                                       const std::function<wxWindow*(wxWindow* parent)>& createWidget)
{
    AddCaptionCell(caption);
    wxWindow* widget = createWidget(this);
    m_pRowGrid->Add(widget, 1, wxEXPAND, 0);
    FitRows();
    return HandleOf(widget);
}

// The callers pass lambdas that refer to their own local variables, so a guard must run the
// callback before it returns and must not keep it for later.
void InstrumenterWxPanel::RunGuarded(const std::function<void()>& callback, CallbackKind kind)
{
    if (m_CallbackGuard)
        m_CallbackGuard(callback, kind);
    else
        callback();
}

// A widget without a callback has written its member all the same: the guard hears of it too.
// The widgets are the panel's children: the panel outlives every call.
std::function<void()> InstrumenterWxPanel::Guarded(const ValueRowPointer& row, std::function<void()> callback)
{
    // The lambda shares ownership of the row: a callback may remove its own row from m_ValueRows,
    // and the report after it still needs the entry. The listener is looked up at each call, so
    // one set after the rows were built is heard too.
    return [this, row, callback = std::move(callback)] {
        // Taken before the callback runs, since the callback may change or rebuild the other rows.
        // The widget has written its new value by now, so RowValues is given the row and uses its
        // remembered value instead.
        MemberValues rowsBefore = m_EditListener ? RowValues(row.get()) : MemberValues();
        RunGuarded([&] {
            if (callback)
                callback();
        },
                   CallbackKind::Edit);
        // The report runs in a guarded call of its own: if the guard catches what the callback
        // throws, the edit is still reported. The kind is Nothing, so that the guard does not
        // count the same edit twice.
        if (m_EditListener)
            RunGuarded([&] { ReportEdit(*row, std::move(rowsBefore)); }, CallbackKind::Nothing);
    };
}

// The same sequence for widgets that report a chosen index, which is passed on to the callback
// unchanged.
std::function<void(int)> InstrumenterWxPanel::Guarded(const ValueRowPointer& row, std::function<void(int)> callback)
{
    return [this, row, callback = std::move(callback)](int index) {
        MemberValues rowsBefore = m_EditListener ? RowValues(row.get()) : MemberValues();
        RunGuarded([&] {
            if (callback)
                callback(index);
        },
                   CallbackKind::Edit);
        if (m_EditListener)
            RunGuarded([&] { ReportEdit(*row, std::move(rowsBefore)); }, CallbackKind::Nothing);
    };
}

// Completes the row once its widget exists. Until then m_pWidget is null, so a callback fired
// while the widget is being constructed reports no edit. A widget that is no ValueWidget gets no
// entry and takes no part in the value lists.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::EnterValueRow(const ValueRowPointer& row, wxWindow* widget)
{
    row->m_pWidget = dynamic_cast<ValueWidget*>(widget);
    // The caption comes from the widget and not from the caption cell, because AddBool leaves that
    // cell empty.
    if (auto* named = dynamic_cast<BaseInstrumentWx*>(widget))
        row->m_sCaption = named->GetName();
    if (row->m_pWidget)
    {
        // The starting value against which ReportEdit compares the first edit.
        row->m_sValue = row->m_pWidget->GetValueText();
        m_ValueRows[widget] = row;
    }
    return HandleOf(widget);
}

// With a row given, that row counts with its remembered value; with null, every row is read from
// its widget. If a row goes from 3 to 4, RowValues(row) still gives 3 for it before the report,
// and RowValues(nullptr) gives 4.
InstrumenterWxPanel::MemberValues InstrumenterWxPanel::RowValues(const ValueRow* editing) const
{
    MemberValues values;
    // The grid gives the order from the top. m_ValueRows is sorted by window address and could not
    // give it.
    for (wxWindow* widget : RowWidgets())
    {
        const auto found = m_ValueRows.find(widget);
        // Labels, buttons and adopted windows have rows but no entry, so they are left out.
        if (found == m_ValueRows.end() || !found->second->m_pWidget)
            continue;
        const ValueRow& row = *found->second;
        values.emplace_back(row.m_sCaption, &row == editing ? row.m_sValue : row.m_pWidget->GetValueText());
    }
    return values;
}

// The caller must have checked that a listener is set. Only the edited row decides whether there
// is a report: if its text is unchanged, nothing is reported, even when the callback changed other
// rows.
void InstrumenterWxPanel::ReportEdit(ValueRow& row, MemberValues rowsBefore)
{
    if (!row.m_pWidget)
        return;
    // The widget can still be read after a callback that removed its own row, because
    // RemoveInstrument only queues the destruction.
    std::string value = row.m_pWidget->GetValueText();
    if (value == row.m_sValue)
        return;
    const std::string before = row.m_sValue;
    // Remembered before the listener is called, so that a listener that throws, or that sets off
    // another report, does not lead to the same change being reported again.
    row.m_sValue = value;
    const ValueEdit edit{row.m_sCaption, before, value, std::move(rowsBefore), RowValues(nullptr)};
    m_EditListener(edit);
}

// The result is a copy, so a caller may remove rows while walking through it. A widget cell that
// holds no window gives null, which keeps each index equal to its row number.
std::vector<wxWindow*> InstrumenterWxPanel::RowWidgets() const
{
    // Each row is two cells, its caption and its widget.
    std::vector<wxWindow*> widgets;
    // Cells 0 to 5 make three rows: the odd cells 1, 3 and 5 are the widgets of rows 0, 1 and 2.
    size_t cell = 0;
    for (const wxSizerItem* item : m_pRowGrid->GetChildren())
        if (cell++ % 2 == 1)
            widgets.push_back(item->IsWindow() ? item->GetWindow() : nullptr);
    return widgets;
}

// Only the widget's own window counts, not a control inside it. The pointer is compared and never
// dereferenced.
bool InstrumenterWxPanel::HoldsValueWidget(const wxWindow* widget) const
{
    return widget && m_ValueRows.count(widget) > 0;
}

// Rows of labels and buttons count too, so this index is not a position in the list that RowValues
// returns.
wxWindow* InstrumenterWxPanel::GetRowWidget(size_t row) const
{
    const std::vector<wxWindow*> widgets = RowWidgets();
    return row < widgets.size() ? widgets[row] : nullptr;
}

// Works in two passes: all captions are compared before the first value is set, so a mismatch in
// the last row leaves the earlier rows untouched.
bool InstrumenterWxPanel::ShowMemberValues(const Ulvo::MemberInstrumenter& members)
{
    std::vector<ValueRow*> rows;
    for (wxWindow* widget : RowWidgets())
    {
        const auto found = m_ValueRows.find(widget);
        if (found != m_ValueRows.end() && found->second->m_pWidget)
            rows.push_back(found->second.get());
    }
    const std::vector<const Ulvo::MemberInstrumenter::Member*> shown = members.GetMembers();
    if (rows.size() != shown.size())
        return false;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->m_sCaption != shown[i]->m_sCaption)
            return false;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        // A widget of a member reads the member, which holds the value already: what it shows is
        // made anew whatever it reads.
        rows[i]->m_pWidget->SetValueText(Ulvo::MemberInstrumenter::GetStoredValue(*shown[i]));
        // The text is read back from the widget, which may write a value differently from the way
        // it is stored. If it showed a stored 0.50 as 0.5, remembering 0.50 would make the next
        // edit without a change look like one.
        rows[i]->m_sValue = rows[i]->m_pWidget->GetValueText();
    }
    return true;
}

// May be called from a widget's own callback, since the old windows are hidden at once but
// destroyed only later. Handles from before this call must not be used again.
void InstrumenterWxPanel::InstrumentAgain(Ulvo::Instrumentable& object)
{
    for (wxWindow* widget : RowWidgets())
        RemoveInstrument(HandleOf(widget));
    object.Instrument(*this);
    // Every added row has already fitted the panel; this call also shrinks it when the object adds
    // no rows.
    FitRows();
}

// Each argument passes through Guarded, whose overloads wrap a std::function and let everything
// else through. A bare lambda would match the template overload and run without the guard, so the
// add operations must pass their callbacks as std::function.
template <typename Widget, typename... Args>
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddWidgetRow(const std::string& name, Args&&... args)
{
    // Made before the widget, because the wrapped callback holds it; EnterValueRow fills it in
    // afterwards.
    const ValueRowPointer row = std::make_shared<ValueRow>();
    return EnterValueRow(row, WindowOf(AddRow(name, [&](wxWindow* parent) -> wxWindow* {
                             return new Widget(parent, name, Guarded(row, std::forward<Args>(args))...);
                         })));
}

// The name is the button's label and the caption cell stays empty. The button is no value row, so
// a click reports no edit. An empty action still runs through the guard, as an Action that does
// nothing.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddCallback(const std::string& name, Callback action)
{
    return AddRow(std::string(), [&](wxWindow* parent) -> wxWindow* {
        return new Instrument_Callback(parent, name, [this, action = std::move(action)] {
            RunGuarded([&] {
                if (action)
                    action();
            },
                       CallbackKind::Action);
        });
    });
}

// As in the other add operations that take a pointer, the widget writes through it on later edits,
// so the member must stay at its address until the row is gone.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddString(const std::string& name, std::wstring* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_StringT<std::wstring>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddString(const std::string& name, std::string* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_StringT<std::string>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddMatrix(const std::string& name, Ulvo::MatrixT<float, 4, 4>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_SimpleMatrix<Ulvo::MatrixT<float, 4, 4>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddMatrix(const std::string& name, Ulvo::MatrixT<float, 3, 3>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_SimpleMatrix<Ulvo::MatrixT<float, 3, 3>>>(name, value, std::move(callback));
}

// The nine AddVector overloads differ only in element type and size, which choose the widget's
// template argument. Virtual functions cannot be templates, so each type needs an overload of its
// own.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<double, 4>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<double, 4>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<double, 3>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<double, 3>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<double, 2>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<double, 2>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<int, 4>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<int, 4>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<int, 3>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<int, 3>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<int, 2>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<int, 2>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<float, 4>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<float, 4>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<float, 3>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<float, 3>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddVector(const std::string& name, Ulvo::VectorT<float, 2>* value,
                                                          Callback callback)
{
    return AddWidgetRow<Instrument_Vector<Ulvo::VectorT<float, 2>>>(name, value, std::move(callback));
}

// Only the callback is wrapped on its way to the widget; the value pointer and the flag reach its
// constructor unchanged.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddValue(const std::string& name, double* value, Callback callback)
{
    return AddWidgetRow<Instrument_ValueT<double>>(name, value, false, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddValue(const std::string& name, float* value, Callback callback)
{
    return AddWidgetRow<Instrument_ValueT<float>>(name, value, false, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddValue(const std::string& name, unsigned int* value,
                                                         Callback callback)
{
    return AddWidgetRow<Instrument_ValueT<unsigned int>>(name, value, false, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddValue(const std::string& name, int* value, Callback callback)
{
    return AddWidgetRow<Instrument_ValueT<int>>(name, value, false, std::move(callback));
}

// Does not use AddWidgetRow, which would put the name into the caption cell as well. Here the name
// goes to the widget alone, and EnterValueRow takes the row's caption from there.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddBool(const std::string& name, bool* value, Callback callback)
{
    const ValueRowPointer row = std::make_shared<ValueRow>();
    return EnterValueRow(row, WindowOf(AddRow(std::string(), [&](wxWindow* parent) -> wxWindow* {
                             return new Instrument_Bool(parent, name, value, Guarded(row, std::move(callback)));
                         })));
}

// The bounds and the step go to the widget as given; nothing is checked or clamped on the way.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddRangedValue(const std::string& name, unsigned int* value,
                                                               unsigned int minimum, unsigned int maximum,
                                                               unsigned int step, Callback callback)
{
    return AddWidgetRow<Instrument_RangedT<unsigned int>>(name, value, minimum, maximum, step, false,
                                                          std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddRangedValue(const std::string& name, float* value, float minimum,
                                                               float maximum, float step, Callback callback)
{
    return AddWidgetRow<Instrument_RangedT<float>>(name, value, minimum, maximum, step, false, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddRangedValue(const std::string& name, int* value, int minimum,
                                                               int maximum, int step, Callback callback)
{
    return AddWidgetRow<Instrument_RangedT<int>>(name, value, minimum, maximum, step, false, std::move(callback));
}

// The value types are the same as those of AddVector, so it is the operation called, and not the
// type, that decides whether a member gets a colour widget or a vector widget.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddColor(const std::string& name, Ulvo::VectorT<int, 4>* value,
                                                         Callback callback)
{
    return AddWidgetRow<Instrument_ColorT<Ulvo::VectorT<int, 4>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddColor(const std::string& name, Ulvo::VectorT<float, 4>* value,
                                                         Callback callback)
{
    return AddWidgetRow<Instrument_ColorT<Ulvo::VectorT<float, 4>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddColor(const std::string& name, Ulvo::VectorT<int, 3>* value,
                                                         Callback callback)
{
    return AddWidgetRow<Instrument_ColorT<Ulvo::VectorT<int, 3>>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddColor(const std::string& name, Ulvo::VectorT<float, 3>* value,
                                                         Callback callback)
{
    return AddWidgetRow<Instrument_ColorT<Ulvo::VectorT<float, 3>>>(name, value, std::move(callback));
}

// No member pointer is passed: selected is only the index to start with, and a new choice reaches
// the object through the callback alone, which has to store the index.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddOption(const std::string& name,
                                                          const std::vector<std::string>& options, int selected,
                                                          std::function<void(int)> callback)
{
    return AddWidgetRow<Instrument_Option>(name, options, selected, std::move(callback));
}

// Takes the same arguments as AddOption and differs only in the widget class, so here too the
// callback has to store the index.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddOptionAlternative(const std::string& name,
                                                                     const std::vector<std::string>& options,
                                                                     int selected, std::function<void(int)> callback)
{
    return AddWidgetRow<Instrument_OptionAlternative>(name, options, selected, std::move(callback));
}

// The chosen entries live in the vector, so the callback gets no index, unlike that of AddOption,
// and has to read the vector.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddMultiOption(const std::string& name,
                                                               const std::vector<std::string>& options,
                                                               std::vector<unsigned int>* selected, Callback callback)
{
    return AddWidgetRow<Instrument_MultiOption>(name, options, selected, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddDictionary(const std::string& name, Ulvo::Dictionary* value,
                                                              Callback callback)
{
    return AddWidgetRow<Instrument_Dictionary>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddFile(const std::string& name, std::wstring* fileName,
                                                        std::wstring wildcard, Callback callback)
{
    return AddWidgetRow<Instrument_File>(name, fileName, wildcard, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddOpenButton(const std::string& name, std::wstring target)
{
    return AddRow(name, [&](wxWindow* parent) -> wxWindow* {
        // The inner lambda copies the target, because a click comes after this method has returned
        // and its parameter is gone.
        return new Instrument_Callback(parent, "Open", [this, target] {
            RunGuarded([&target] { Ulvo::Platform::OpenDocument(target); }, CallbackKind::Nothing);
        });
    });
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddInfoText(const std::string& text)
{
    return AddLabel(std::string(), text);
}

// The text is no value row: ShowMemberValues neither counts nor updates it, and new text needs a
// new row.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddLabel(const std::string& name, const std::string& text)
{
    return AddRow(name, [&](wxWindow* parent) -> wxWindow* {
        return new wxStaticText(parent, wxID_ANY, ToWxString(text), wxDefaultPosition, wxDefaultSize, 0,
                                "staticText");
    });
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddMultiLineText(const std::string& name, std::wstring* value,
                                                                 Callback callback)
{
    return AddWidgetRow<Instrument_MultiLineTextT<std::wstring>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddMultiLineText(const std::string& name, std::string* value,
                                                                 Callback callback)
{
    return AddWidgetRow<Instrument_MultiLineTextT<std::string>>(name, value, std::move(callback));
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddWindow(const std::string& name, void* nativeWindow)
{
    return AddRow(name, [&](wxWindow* parent) -> wxWindow* {
        wxWindow* host = new wxWindow(parent, wxID_ANY);
        const Ulvo::Platform::NativeWindow adopted = NativeWindowOf(nativeWindow);
        int width = 0;
        int height = 0;
        // When the size cannot be read, the row keeps an empty host window, so the caller still
        // gets a handle it can hide or remove.
        if (!Ulvo::Platform::GetNativeWindowSize(adopted, width, height))
            return host;
        host->SetSize(width, height);
        // The minimum size is what the grid lays the row out by. A native window of 320 by 200
        // gives a host of at least 320 by 200, although the column may stretch it wider.
        host->SetMinSize(wxSize(width, height));
        Ulvo::Platform::ReparentNativeWindow(adopted, OwnNativeWindow(host), 0, 0);
        return host;
    });
}

void* InstrumenterWxPanel::GetWindow()
{
    return HandleOfNativeWindow(OwnNativeWindow(this));
}

// Hides only the widget. The caption stays visible, the grid is not laid out again, and the row
// still counts in the value lists.
void InstrumenterWxPanel::HideInstrument(Handle handle)
{
    if (handle)
        WindowOf(handle)->Show(false);
}

void InstrumenterWxPanel::ShowInstrument(Handle handle)
{
    if (handle)
        WindowOf(handle)->Show(true);
}

// Tells the widget's own state: one that is shown inside a hidden parent does not count as hidden.
// A null handle gives false.
bool InstrumenterWxPanel::IsInstrumentHidden(Handle handle)
{
    return handle && !WindowOf(handle)->IsShown();
}

// Null is ignored, which lets InstrumentAgain pass on cells without a window. The handle must not
// be used afterwards, since its window is about to be destroyed.
void InstrumenterWxPanel::RemoveInstrument(Handle handle)
{
    if (!handle)
        return;
    wxWindow* widget = WindowOf(handle);
    // The captions are collected first: destroying a window deletes its grid item.
    std::vector<wxWindow*> captions;
    wxWindow* previous = nullptr;
    for (wxSizerItem* item : wxSizerItemList(m_pRowGrid->GetChildren()))
    {
        wxWindow* window = item->IsWindow() ? item->GetWindow() : nullptr;
        // The caption is the cell just before the widget. With the cells caption 0, widget 0,
        // caption 1, widget 1, removing widget 1 matches at the fourth cell, when previous is
        // caption 1.
        if (window == widget && previous)
            captions.push_back(previous);
        previous = window;
    }
    // The row leaves the grid at once, but its windows are destroyed only once the events
    // being handled are done: a button whose callback removes its own row is still running its
    // handler. A window that goes with the panel before then is not destroyed twice.
    captions.push_back(widget);
    // Erased before the window goes, since a later widget may get the same address and would
    // otherwise meet the old entry. A callback still running keeps its row alive through its own
    // pointer.
    m_ValueRows.erase(widget);
    for (wxWindow* window : captions)
    {
        // Detach takes the window out of the grid without destroying it. Caption and widget leave
        // together, so the remaining cells still pair up. Hiding is needed because a detached
        // window would stay visible at its old place.
        m_pRowGrid->Detach(window);
        window->Hide();
        CallAfter([row = wxWeakRef<wxWindow>(window)] {
            if (row)
                row->Destroy();
        });
    }
    // Only the grid is laid out: the panel keeps its size and the layout callback does not run.
    // InstrumentAgain calls FitRows for that once its new rows are in.
    m_pRowGrid->Layout();
    wxPanel::Update();
}

// Marks the whole panel, background included, for repainting; the painting itself follows when the
// event loop gets to it.
void InstrumenterWxPanel::Refresh()
{
    wxPanel::Refresh(true, nullptr);
}
} // namespace Instrumentation
} // namespace UlvoEditor
