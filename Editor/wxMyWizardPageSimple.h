// What the editor's wizards share: their page base, their construction, the rule by which a
// list page drives the forward button, and the check of a new object's name.
#pragma once

#include <wx/wizard.h>

#include <initializer_list>
#include <string>

class wxListBox;

namespace UlvoEditor
{
// The toolkit's simple page, made with the wizard as parent and no bitmap.
class wxMyWizardPageSimple : public wxWizardPageSimple
{
public:
    explicit wxMyWizardPageSimple(wxWizard* wizard) : wxWizardPageSimple(wizard) {}
    ~wxMyWizardPageSimple() override;
};

// Creates the toolkit wizard of an editor wizard: the parent, any identifier, the title, no
// bitmap, the default position and dialog style.
void CreateEditorWizard(wxWizard& wizard, wxWindow* parent, const wxString& title);

// Links the pages to their neighbours in order and adds those that size the wizard to its
// page area, so that the wizard is large enough for them.
void LinkWizardPages(wxWizard& wizard, std::initializer_list<wxWizardPageSimple*> pages,
                     std::initializer_list<wxWizardPage*> sizingPages);

// The wizard's forward (backward) button, searched for among all top-level windows; null
// when there is none.
wxWindow* FindForwardButton();
wxWindow* FindBackwardButton();

// A selection in the list enables the forward button; showing the page selects the first
// entry (if any), then enables the forward button exactly when the list has a selection.
void ApplyListPageRule(wxWizardPage& page, wxListBox& list);

// Blueprints find devices and contexts by name, so a new one needs a name that no other of
// its kind has: std::runtime_error naming the name when it is empty or taken.
void RequireFreeName(const std::string& kind, const std::string& name, bool taken);

// The name a new object gets by default: the first name when there is none yet, otherwise
// the prefix followed by the count.
std::string DefaultName(const std::string& first, const std::string& prefix, size_t count);
} // namespace UlvoEditor
