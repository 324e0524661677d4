// The widget base and the helpers that every widget shares.
#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include "DiveDedav/StringConversion.h"

#include <wx/stattext.h>

namespace UlvoEditor
{
namespace Instrumentation
{
// Converts text between the engine's strings and the toolkit's, and builds the controls that
// instrument widgets are made of. Narrow strings pass through the engine's converters in both
// directions, while wide strings go to the toolkit directly. A composite is built in two steps:
// CreateInnerPanel makes a panel and its sizer, and FinishComposite joins them to the widget.
BaseInstrumentWx::~BaseInstrumentWx() {}

wxString ToWxString(const std::string& text)
{
    return wxString(Ulvo::StringToWString(text));
}

wxString ToWxString(const std::wstring& text)
{
    return wxString(text);
}

std::string FromWxString(const wxString& text)
{
    return Ulvo::WStringToString(text.ToStdWstring());
}

wxArrayString ToWxStrings(const std::vector<std::string>& texts)
{
    wxArrayString converted;
    for (const std::string& text : texts)
        converted.Add(ToWxString(text));
    return converted;
}

void AssignText(std::string& member, const wxString& text)
{
    member = FromWxString(text);
}

void AssignText(std::wstring& member, const wxString& text)
{
    member = text.ToStdWstring();
}

wxTextCtrl* AddTextControl(wxWindow* widget, wxSizer* sizer, const wxString& text, const wxSize& size, long style,
                           const wxValidator& validator)
{
    wxTextCtrl* control = new wxTextCtrl(widget, wxID_ANY, text, wxDefaultPosition, size, style, validator, "text");
    // Proportion 1 lets the control take the sizer's spare room, while a caption's 0 keeps it at
    // its own size.
    sizer->Add(control, 1, wxALL | wxEXPAND, 5);
    return control;
}

void AddOwnCaption(wxWindow* widget, wxSizer* sizer, const std::string& name)
{
    wxStaticText* caption =
        new wxStaticText(widget, wxID_ANY, ToWxString(name), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    sizer->Add(caption, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL, 5);
}

wxPanel* CreateInnerPanel(wxWindow* widget, wxBoxSizer*& innerSizer)
{
    wxPanel* inner = new wxPanel(widget, wxID_ANY, wxDefaultPosition, wxDefaultSize, kInstrumentPanelStyle, "panel");
    // Not attached to the panel yet; FinishComposite does that, and from then on the panel owns
    // the sizer.
    innerSizer = new wxBoxSizer(wxVERTICAL);
    return inner;
}

void FinishComposite(wxWindow* widget, wxBoxSizer* widgetSizer, wxPanel* inner, wxBoxSizer* innerSizer)
{
    inner->SetSizer(innerSizer);
    innerSizer->Layout();
    widgetSizer->Add(inner, 1, wxEXPAND, 0);
    widget->SetSizer(widgetSizer);
}
} // namespace Instrumentation
} // namespace UlvoEditor
