// The parameter panel: rows of captions and widgets, and the handles of its widgets.
#include "Editor/Instrumentation/InstrumenterWxPanel.h"

#include "DiveDedav/Instrumentable.h"
#include "Editor/Instrumentation/Instrument_ColorT.h"
#include "Editor/Instrumentation/Instrument_MultiLineTextT.h"
#include "Editor/Instrumentation/Instrument_RangedT.h"
#include "Editor/Instrumentation/Instrument_SimpleMatrix.h"
#include "Editor/Instrumentation/Instrument_StringT.h"
#include "Editor/Instrumentation/Instrument_ValueT.h"
#include "Editor/Instrumentation/Instrument_Vector.h"

#include <wx/stattext.h>

#include <vector>

namespace UlvoEditor
{
namespace Instrumentation
{
namespace
{
// Lays out captions and widgets in a grid of two columns and gives each widget out as a handle,
// which is its window pointer in another type. The typed Add methods choose a widget class and
// pass through AddWidgetRow to AddRow, which adds the caption cell, then the widget cell, and
// refits the panel. InstrumentObject fills the panel from a whole object, while single rows can
// also be added directly. The hide, show and remove methods turn the handle back into the window,
// so a handle is valid only as long as its widget lives.
wxWindow* WindowOf(Ulvo::Instrumenter::Handle handle)
{
    return static_cast<wxWindow*>(handle);
}

// Taking a wxWindow* makes a derived widget pointer convert to that base first, the same type
// WindowOf casts back to.
Ulvo::Instrumenter::Handle HandleOf(wxWindow* window)
{
    return static_cast<Ulvo::Instrumenter::Handle>(window);
}
} // namespace

// The title is not used. The grid has two columns with gaps of 10 pixels and gains rows as cells
// are added. An empty layoutChanged is allowed; FitRows tests it before the call.
InstrumenterWxPanel::InstrumenterWxPanel(wxWindow* parent, const std::string& /*title*/,
                                         std::function<void()> layoutChanged)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel")
    , m_pBoxSizer(new wxBoxSizer(wxVERTICAL))
    , m_pRowGrid(new wxFlexGridSizer(2, 10, 10))
    , m_LayoutChanged(std::move(layoutChanged))
{
    m_pBoxSizer->Add(m_pRowGrid, 1, wxALL | wxEXPAND, 10);
    // From here the panel owns the box sizer, and that owns the grid inside it, so neither is
    // deleted by hand.
    SetSizer(m_pBoxSizer);
}

InstrumenterWxPanel::~InstrumenterWxPanel()
{
    // The callback goes first, then the handed-over values (the base), then the widgets
    // with the toolkit panel.
    m_LayoutChanged = nullptr;
}

void InstrumenterWxPanel::PreInstrument()
{
}

void InstrumenterWxPanel::PostInstrument()
{
    // Columns count from 0, so the widget column takes the spare width and the captions keep
    // theirs. Rows added without InstrumentObject do not get this, and both columns stay as wide
    // as their content needs.
    m_pRowGrid->AddGrowableCol(1, 0);
    m_pBoxSizer->Layout();
    m_pRowGrid->Layout();
}

// The object calls the Add methods back on this panel, so its rows stand in the order of those
// calls. If Instrument throws, PostInstrument does not run and the rows added so far stay.
void InstrumenterWxPanel::InstrumentObject(Ulvo::Instrumentable& object)
{
    PreInstrument();
    object.Instrument(*this);
    PostInstrument();
}

// An empty caption still gets its cell. The grid fills its columns in the order of the Add calls,
// so leaving one out would push the row's widget into the caption column and shift the rows after
// it.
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
    // Fit sizes the panel to what the rows need and returns that size. Kept as the minimum, it
    // stops an enclosing sizer from squeezing the rows.
    SetMinSize(m_pBoxSizer->Fit(this));
    // The callback comes last, so that an owner laying itself out in it sees the panel's new size.
    // Calling an empty std::function would throw.
    if (m_LayoutChanged)
        m_LayoutChanged();
}

// Row n, counted from 0, has its caption in cell 2n and its widget in cell 2n + 1: the third row
// uses cells 4 and 5. The handle stands for the widget alone, which is why RemoveInstrument has to
// search for the caption. createWidget must make its window a child of the parent it is given.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddRow(const std::string& caption,
                                                       const std::function<wxWindow*(wxWindow* parent)>& createWidget)
{
    AddCaptionCell(caption);
    wxWindow* widget = createWidget(this);
    m_pRowGrid->Add(widget, 1, wxEXPAND, 0);
    FitRows();
    return HandleOf(widget);
}

// The name serves twice, as the row's caption and as the widget's second constructor argument; the
// remaining arguments follow it unchanged. AddValue for an int thus ends in new
// Instrument_ValueT<int>(parent, name, value, false, callback).
template <typename Widget, typename... Args>
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddWidgetRow(const std::string& name, Args&&... args)
{
    // Capturing by reference is sound because AddRow calls the function before it returns. It may
    // be called only once, since forwarding can move the callback out of args.
    return AddRow(name, [&](wxWindow* parent) -> wxWindow* {
        return new Widget(parent, name, std::forward<Args>(args)...);
    });
}

// As in the other editing rows, the widget gets the pointer and not a copy, so the caller's value
// must stay in place while the widget uses it.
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

// The AddVector overloads cover double, int and float with 4, 3 and 2 components. The pointer's
// type picks the overload and so the widget's template argument; a new combination needs an
// overload of its own.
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

// The false before the callback is the same in each AddValue and AddRangedValue overload, so
// callers cannot choose it.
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

// The limits go to the widget as given, in the order minimum, maximum, step. All three have one
// type, so swapped arguments would still compile.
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

// The color overloads take int or float with 4 or 3 components. AddVector accepts the same pointer
// types, so the method's name, not the value's type, decides whether a color widget is made.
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

// The text goes into the widget column beside an empty caption, and the returned handle is that of
// the text.
Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddInfoText(const std::string& text)
{
    return AddLabel(std::string(), text);
}

Ulvo::Instrumenter::Handle InstrumenterWxPanel::AddLabel(const std::string& name, const std::string& text)
{
    // AddWidgetRow does not fit here, because wxStaticText's constructor does not take the name as
    // its second argument. The text is fixed: there is no value pointer and no callback.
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

// Only the widget is hidden. Its caption stays visible, its cell stays in the grid, and no layout
// is run; a null handle is ignored.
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

// A null handle counts as not hidden. IsShown reads the widget's own flag, so a widget shown
// inside a hidden parent is not reported as hidden either.
bool InstrumenterWxPanel::IsInstrumentHidden(Handle handle)
{
    return handle && !WindowOf(handle)->IsShown();
}

// Takes out the widget together with the cell before it, its caption. With the cells A, a, B, b,
// removing b finds B as the previous window, destroys both and leaves A, a. Removing only one of
// them would shift the later rows by a column.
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
        // A cell without a window gives null, so it is never taken for a caption; neither is
        // anything when the widget is the first cell.
        wxWindow* window = item->IsWindow() ? item->GetWindow() : nullptr;
        if (window == widget && previous)
            captions.push_back(previous);
        previous = window;
    }
    for (wxWindow* caption : captions)
        caption->Destroy();
    // The handle is dead from here on and must not be passed to this panel again.
    widget->Destroy();
    // Only the grid closes the gap. The panel's size and the minimum set by FitRows stay until
    // another row is added, and the layout callback is not called.
    m_pRowGrid->Layout();
    wxPanel::Update();
}

void InstrumenterWxPanel::Refresh()
{
    // The class's own Refresh hides the toolkit's, so the base must be named. The null rectangle
    // means the whole panel, background included; painting follows later with the paint event.
    wxPanel::Refresh(true, nullptr);
}
} // namespace Instrumentation
} // namespace UlvoEditor
