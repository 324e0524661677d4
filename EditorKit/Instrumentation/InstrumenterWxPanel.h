// The parameter panel: the editor's implementation of the parameter interface.
#pragma once

#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MemberInstrumenter.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxStaticText;

namespace UlvoEditor
{
namespace Instrumentation
{
// Each add operation appends a row to a two-column grid, a caption on the left and the
// widget on the right, and returns the widget's window as the handle. Widgets write
// straight into the instrumented object's members and then call its callback.
class InstrumenterWxPanel : public wxPanel, public Ulvo::Instrumenter
{
public:
    // The title is neither shown nor kept; the layout-changed callback (may be empty)
    // runs after every added row.
    InstrumenterWxPanel(wxWindow* parent, const std::string& title, std::function<void()> layoutChanged);
    ~InstrumenterWxPanel() override;

    // What a widget's callback answers: an edit of the widget's value, a button's action of the
    // object, or the open button, which changes nothing of it.
    enum class CallbackKind
    {
        Edit,
        Action,
        Nothing
    };
    // What runs every widget's callback from now on (the editor reports what a callback
    // throws through it); without one the callbacks run bare. It sees every change of a widget,
    // also of one without a callback (the callback it runs then does nothing).
    using CallbackGuard = std::function<void(const std::function<void()>& callback, CallbackKind kind)>;
    void SetCallbackGuard(CallbackGuard guard) { m_CallbackGuard = std::move(guard); }

    // The value rows' captions and values, from the top, in the form the blueprint stores them.
    using MemberValues = Ulvo::MemberInstrumenter::MemberValues;
    // An edit of a widget's value, once its callback has run: the row's caption and the value
    // before and after it, in the form the blueprint stores it. The values of all value rows before
    // and after it tell what the callback did to the others (a list of options made anew, say).
    struct ValueEdit
    {
        std::string m_sCaption;
        std::string m_sBefore;
        std::string m_sAfter;
        MemberValues m_RowsBefore;
        MemberValues m_RowsAfter;
    };
    // Hears every edit that changed a widget's value; an edit that leaves it as it was (a text
    // that does not parse) is no edit.
    using EditListener = std::function<void(const ValueEdit& edit)>;
    void SetEditListener(EditListener listener) { m_EditListener = std::move(listener); }
    // Whether the window is a widget of one of the panel's rows that edits a value.
    bool HoldsValueWidget(const wxWindow* widget) const;
    // The widget of the row, counted from the top; null past the last row.
    wxWindow* GetRowWidget(size_t row) const;
    // Shows the members' values (set without the panel, as an undo sets them) in the rows that
    // edit them, raising no event and calling nothing. The value rows must be the members, caption
    // by caption in order; false, showing nothing, when they are not (the members' rows were made
    // anew meanwhile).
    bool ShowMemberValues(const Ulvo::MemberInstrumenter& members);
    // Removes every row and instruments the object again, as the panel was first built.
    void InstrumentAgain(Ulvo::Instrumentable& object);

    virtual void PreInstrument();
    // Lets the widget column take the width the captions leave.
    virtual void PostInstrument();

    void InstrumentObject(Ulvo::Instrumentable& object) override;
    Handle AddCallback(const std::string& name, Callback action) override;
    Handle AddString(const std::string& name, std::wstring* value, Callback callback) override;
    Handle AddString(const std::string& name, std::string* value, Callback callback) override;
    Handle AddMatrix(const std::string& name, Ulvo::MatrixT<float, 4, 4>* value, Callback callback) override;
    Handle AddMatrix(const std::string& name, Ulvo::MatrixT<float, 3, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<double, 2>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<int, 2>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 4>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 3>* value, Callback callback) override;
    Handle AddVector(const std::string& name, Ulvo::VectorT<float, 2>* value, Callback callback) override;
    Handle AddValue(const std::string& name, double* value, Callback callback) override;
    Handle AddValue(const std::string& name, float* value, Callback callback) override;
    Handle AddValue(const std::string& name, unsigned int* value, Callback callback) override;
    Handle AddValue(const std::string& name, int* value, Callback callback) override;
    Handle AddBool(const std::string& name, bool* value, Callback callback) override;
    Handle AddRangedValue(const std::string& name, unsigned int* value, unsigned int minimum, unsigned int maximum,
                          unsigned int step, Callback callback) override;
    Handle AddRangedValue(const std::string& name, float* value, float minimum, float maximum, float step,
                          Callback callback) override;
    Handle AddRangedValue(const std::string& name, int* value, int minimum, int maximum, int step,
                          Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<int, 4>* value, Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<float, 4>* value, Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<int, 3>* value, Callback callback) override;
    Handle AddColor(const std::string& name, Ulvo::VectorT<float, 3>* value, Callback callback) override;
    Handle AddOption(const std::string& name, const std::vector<std::string>& options, int selected,
                     std::function<void(int)> callback) override;
    Handle AddOptionAlternative(const std::string& name, const std::vector<std::string>& options, int selected,
                                std::function<void(int)> callback) override;
    Handle AddMultiOption(const std::string& name, const std::vector<std::string>& options,
                          std::vector<unsigned int>* selected, Callback callback) override;
    Handle AddDictionary(const std::string& name, Ulvo::Dictionary* value, Callback callback) override;
    Handle AddFile(const std::string& name, std::wstring* fileName, std::wstring wildcard,
                   Callback callback) override;
    // A row whose "Open" button opens the target, as it is now, with the desktop's default
    // program; a failed launch is ignored.
    Handle AddOpenButton(const std::string& name, std::wstring target) override;
    Handle AddInfoText(const std::string& text) override;
    Handle AddLabel(const std::string& name, const std::string& text) override;
    Handle AddMultiLineText(const std::string& name, std::wstring* value, Callback callback) override;
    Handle AddMultiLineText(const std::string& name, std::string* value, Callback callback) override;
    // A row whose window adopts the native (X) window: the native window becomes its child,
    // at its top-left corner, and the row takes the native window's size.
    Handle AddWindow(const std::string& name, void* nativeWindow) override;
    // The panel's own X window id.
    void* GetWindow() override;
    void HideInstrument(Handle handle) override;
    void ShowInstrument(Handle handle) override;
    bool IsInstrumentHidden(Handle handle) override;
    void RemoveInstrument(Handle handle) override;
    // Repaints the panel and its widgets.
    void Refresh() override;
    // The toolkit's own, which the one above would hide; without default arguments, so that a
    // call without arguments stays the one above.
    void Refresh(bool eraseBackground, const wxRect* rect) override { wxPanel::Refresh(eraseBackground, rect); }

protected:
    // Appends one row: the caption cell, then the widget that createWidget makes with
    // this panel as its parent; fits the rows and returns the widget's handle. Every
    // add operation goes through here.
    Handle AddRow(const std::string& caption, const std::function<wxWindow*(wxWindow* parent)>& createWidget);
    wxStaticText* AddCaptionCell(const std::string& caption);
    void FitRows();

private:
    // A widget that edits a value, its caption, and its value as last reported or shown.
    struct ValueRow
    {
        ValueWidget* m_pWidget = nullptr; // set once it is built
        std::string m_sCaption;
        std::string m_sValue;
    };
    using ValueRowPointer = std::shared_ptr<ValueRow>;

    // A row whose widget is a Widget that edits a value, built from (this panel, name, args...).
    template <typename Widget, typename... Args>
    Handle AddWidgetRow(const std::string& name, Args&&... args);
    // A widget's callback, empty or not, that runs under the callback guard as an edit of the
    // row and then reports the edit; anything else passes unchanged.
    template <typename T>
    T&& Guarded(const ValueRowPointer&, T&& argument)
    {
        return std::forward<T>(argument);
    }
    std::function<void()> Guarded(const ValueRowPointer& row, std::function<void()> callback);
    std::function<void(int)> Guarded(const ValueRowPointer& row, std::function<void(int)> callback);
    // The row's widget is built: it is entered, with its value.
    Handle EnterValueRow(const ValueRowPointer& row, wxWindow* widget);
    void RunGuarded(const std::function<void()>& callback, CallbackKind kind);
    // After the row's callback ran for an edit: tells the listener when the value changed; the
    // rows' values before the edit are given.
    void ReportEdit(ValueRow& row, MemberValues rowsBefore);
    // The caption and value of each value row from the top; the row given counts with the value it
    // had before its edit.
    MemberValues RowValues(const ValueRow* editing) const;
    // The widget windows of the rows, from the top.
    std::vector<wxWindow*> RowWidgets() const;

    wxBoxSizer* m_pBoxSizer;
    wxFlexGridSizer* m_pRowGrid;
    std::function<void()> m_LayoutChanged;
    CallbackGuard m_CallbackGuard;
    EditListener m_EditListener;
    std::map<const wxWindow*, ValueRowPointer> m_ValueRows;
};
} // namespace Instrumentation
} // namespace UlvoEditor
