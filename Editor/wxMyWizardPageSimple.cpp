// The shared parts of the editor's wizards.
#include "Editor/wxMyWizardPageSimple.h"

#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"
#include "Engine/RenderDeviceBinding.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <stdexcept>

namespace UlvoEditor
{
// Helpers that wizard pages use while they are being built: controls are created with the page as
// parent, and a list page's events are tied to the forward button. That button is looked up by
// identifier each time a handler runs, so no pointer to it is kept. The name helpers touch no
// window; a bad name is reported by an exception.
wxMyWizardPageSimple::~wxMyWizardPageSimple() {}

void LinkWizardPages(wxWizard& wizard, std::initializer_list<wxWizardPageSimple*> pages,
                     std::initializer_list<wxWizardPage*> sizingPages)
{
    // Null for the first page, which therefore gets no link backwards; a list of one page makes no
    // link at all.
    wxWizardPageSimple* previous = nullptr;
    for (wxWizardPageSimple* page : pages)
    {
        if (previous)
            wxWizardPageSimple::Chain(previous, page);
        previous = page;
    }
    for (wxWizardPage* page : sizingPages)
        wizard.GetPageAreaSizer()->Add(page);
}

wxWindow* FindForwardButton()
{
    return wxWindow::FindWindowById(wxID_FORWARD);
}

wxWindow* FindBackwardButton()
{
    return wxWindow::FindWindowById(wxID_BACKWARD);
}

wxStaticText* NewPageText(wxWindow* page, const wxString& text)
{
    return new wxStaticText(page, wxID_ANY, text, wxPoint(5, 5), wxDefaultSize, 0, "staticText");
}

Instrumentation::InstrumenterWxPanel* SetSettingsPanel(wxWindow* page)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new Instrumentation::InstrumenterWxPanel(page, "Some Instruments", nullptr);
    sizer->Add(panel, 1, wxEXPAND, 0);
    page->SetSizer(sizer);
    return panel;
}

wxListBox* NewPageList(wxWindow* page)
{
    return new wxListBox(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_HSCROLL,
                         wxDefaultValidator, "listBox");
}

wxListBox* NewModuleList(wxWindow* page)
{
    wxListBox* list = NewPageList(page);
    for (const std::string& module : Ulvo::GFX::GetRenderDeviceModules())
        list->Append(wxString::FromUTF8(module));
    return list;
}

std::string GetSelectedEntry(const wxListBox& list)
{
    const int selection = list.GetSelection();
    // Without a selection the value is wxNOT_FOUND, which must not reach GetString as an index.
    if (selection == wxNOT_FOUND)
        throw std::runtime_error("Missing Selection");
    return list.GetString(selection).utf8_string();
}

void EnableForwardOnSelection(wxListBox& list)
{
    list.Bind(wxEVT_LISTBOX, [](wxCommandEvent&) {
        if (wxWindow* forward = FindForwardButton())
            forward->Enable(true);
    });
}

void ApplyListPageRule(wxWizardPage& page, wxListBox& list)
{
    EnableForwardOnSelection(list);
    // The handler keeps a reference to the list, so the list must live as long as the page can be
    // shown. SetSelection sends no wxEVT_LISTBOX, so the button has to be set here too. Returning
    // to the page selects the first entry again, replacing an earlier choice.
    page.Bind(wxEVT_WIZARD_PAGE_SHOWN, [&list](wxWizardEvent&) {
        if (list.GetCount() > 0)
            list.SetSelection(0);
        if (wxWindow* forward = FindForwardButton())
            forward->Enable(list.GetSelection() != wxNOT_FOUND);
    });
}

void RequireFreeName(const std::string& kind, const std::string& name, bool taken)
{
    // Tested before the taken check, so an empty name gets its own message even when taken is also
    // true.
    if (name.empty())
        throw std::runtime_error("The " + kind + " name \"\" is empty: blueprints find a " + kind + " by its name");
    if (taken)
        throw std::runtime_error("The " + kind + " name \"" + name + "\" is taken: blueprints find a " + kind +
                                 " by its name");
}

std::string DefaultName(const std::string& first, const std::string& prefix, size_t count)
{
    // With the prefix "Item", a count of 2 gives "Item2"; a count of 0 ignores the prefix.
    return count == 0 ? first : prefix + std::to_string(count);
}
} // namespace UlvoEditor
