// The parameter panel: the editor's implementation of the parameter interface.
#pragma once

#include "DiveDedav/Instrumenter.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <functional>
#include <string>
#include <utility>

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

    // What runs every widget's callback from now on (the editor reports what a callback
    // throws through it, and marks the graph modified by an edit); without one the callbacks run
    // bare. It sees every change of a widget, also of one without a callback (the callback it
    // runs then does nothing); edited is false only for the open button, which changes nothing.
    using CallbackGuard = std::function<void(const std::function<void()>& callback, bool edited)>;
    void SetCallbackGuard(CallbackGuard guard) { m_CallbackGuard = std::move(guard); }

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
    // A row whose widget is a Widget built from (this panel, name, args...).
    template <typename Widget, typename... Args>
    Handle AddWidgetRow(const std::string& name, Args&&... args);
    // A widget's callback, empty or not, that runs under the callback guard as an edit; anything
    // else passes unchanged.
    template <typename T>
    T&& Guarded(T&& argument) { return std::forward<T>(argument); }
    std::function<void()> Guarded(std::function<void()> callback);
    std::function<void(int)> Guarded(std::function<void(int)> callback);
    void RunGuarded(const std::function<void()>& callback, bool edited);

    wxBoxSizer* m_pBoxSizer;
    wxFlexGridSizer* m_pRowGrid;
    std::function<void()> m_LayoutChanged;
    CallbackGuard m_CallbackGuard;
};
} // namespace Instrumentation
} // namespace UlvoEditor
