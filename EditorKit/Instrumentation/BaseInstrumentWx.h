// The common base of every parameter widget, and what all widgets build alike.
#pragma once

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace UlvoEditor
{
namespace Instrumentation
{
// Every widget derives from wxPanel first and from this second; it keeps the
// parameter's name.
class BaseInstrumentWx
{
public:
    explicit BaseInstrumentWx(const std::string& name) : m_sName(name) {}
    virtual ~BaseInstrumentWx() = 0;

    const std::string& GetName() const { return m_sName; }

protected:
    std::string m_sName;
};

// What a widget that edits a value (every widget but the button) offers its panel, so that an
// edit can be taken back and done again through the widget itself.
class ValueWidget
{
public:
    // The value the widget edits (its member, or the index of its chosen option), in the form
    // the blueprint stores it (DiveDedav/StoredValueText.h).
    virtual std::string GetValueText() const = 0;
    // Puts such a value into the member (or the choice) and shows it at once, raising no event
    // and calling nothing.
    virtual void SetValueText(const std::string& text) = 0;
    // Calls the callback as an edit of the widget does.
    virtual void RunCallback() = 0;

protected:
    ~ValueWidget() = default;
};

// Style of every widget panel and of the inner panels of composite widgets.
constexpr long kInstrumentPanelStyle = wxTAB_TRAVERSAL | wxNO_BORDER;

// Narrow texts (names, captions, std::string members) are UTF-8, as everywhere in the
// engine; bytes that are no valid UTF-8 are widened one by one.
wxString ToWxString(const std::string& text);
wxString ToWxString(const std::wstring& text);
std::string FromWxString(const wxString& text);
// The option texts of a choice widget, each as ToWxString converts it.
wxArrayString ToWxStrings(const std::vector<std::string>& texts);
// Whether the index names one of count options. The index a choice widget starts with comes
// from the object (a stored value, a table's length for an unknown one); one that names no
// option selects nothing rather than reach the toolkit, which would assert on it.
inline bool NamesAnOption(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}
// Stores a text control's text into a narrow (UTF-8) or wide member.
void AssignText(std::string& member, const wxString& text);
void AssignText(std::wstring& member, const wxString& text);

// A widget's text control ("text") with the given text, size, style and validator, in
// the widget's sizer with proportion 1, expanding, 5 pixels around it.
wxTextCtrl* AddTextControl(wxWindow* widget, wxSizer* sizer, const wxString& text, const wxSize& size, long style,
                           const wxValidator& validator = wxDefaultValidator);

// A text widget's answer to a change of its text: the whole text into the member, then
// the callback if there is one.
template <typename S>
void StoreText(S& member, const wxTextCtrl& text, const std::function<void()>& callback)
{
    AssignText(member, text.GetValue());
    if (callback)
        callback();
}

// The caption a widget shows itself (the numeric fields of vectors and matrices, the
// channels of colours): a static text ("staticText") with the name, centred, 5 pixels
// around it.
void AddOwnCaption(wxWindow* widget, wxSizer* sizer, const std::string& name);

// The inner panel ("panel") of a composite widget: a child of the widget, with a
// vertical box sizer returned through innerSizer for the parts to be added to.
wxPanel* CreateInnerPanel(wxWindow* widget, wxBoxSizer*& innerSizer);
// Lays out the inner panel and makes it fill the widget: the inner sizer becomes the
// inner panel's sizer, the inner panel goes into the widget's sizer with proportion 1,
// expanding, and that sizer becomes the widget's sizer.
void FinishComposite(wxWindow* widget, wxBoxSizer* widgetSizer, wxPanel* inner, wxBoxSizer* innerSizer);
} // namespace Instrumentation
} // namespace UlvoEditor
