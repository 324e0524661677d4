// What the editor's wizards share: their page base, their construction, the rule by which a
// list page drives the forward button, and the check of a new object's name.
#pragma once

#include <wx/wizard.h>

#include <initializer_list>
#include <memory>
#include <string>

class wxListBox;
class wxStaticText;

namespace Ulvo
{
class Core;
} // namespace Ulvo

namespace UlvoEditor
{
namespace Instrumentation
{
class InstrumenterWxPanel;
} // namespace Instrumentation

// The toolkit's simple page, made with the wizard as parent and no bitmap.
class wxMyWizardPageSimple : public wxWizardPageSimple
{
public:
    explicit wxMyWizardPageSimple(wxWizard* wizard) : wxWizardPageSimple(wizard) {}
    ~wxMyWizardPageSimple() override;
};

// An editor wizard: the toolkit wizard made with the parent, any identifier, the title, no
// bitmap, the default position and dialog style, and the record of its pages (which the
// derived wizard fills), kept until the run is over.
template <typename Pages>
class EditorWizard : public wxWizard
{
public:
    // Null once released.
    Pages* GetPages() const { return m_pPages.get(); }
    void ReleasePages() { m_pPages.reset(); }

protected:
    EditorWizard(wxWindow* parent, Ulvo::Core& core, const wxString& title) : m_pPages(std::make_unique<Pages>())
    {
        Create(parent, wxID_ANY, title, wxNullBitmap, wxDefaultPosition, wxDEFAULT_DIALOG_STYLE);
        m_pPages->m_pCore = &core;
    }

    std::unique_ptr<Pages> m_pPages;
};

// Runs the wizard over the parent from its module page (modal), then releases its page
// record and destroys it.
template <typename Wizard>
void RunEditorWizard(wxWindow* parent, Ulvo::Core& core)
{
    Wizard wizard(parent, core, wxString());
    wizard.RunWizard(wizard.GetPages()->m_pModulePage);
    wizard.ReleasePages();
}

// Links the pages to their neighbours in order and adds those that size the wizard to its
// page area, so that the wizard is large enough for them.
void LinkWizardPages(wxWizard& wizard, std::initializer_list<wxWizardPageSimple*> pages,
                     std::initializer_list<wxWizardPage*> sizingPages);

// The wizard's forward (backward) button, searched for among all top-level windows; null
// when there is none.
wxWindow* FindForwardButton();
wxWindow* FindBackwardButton();

// A static text of a page, at (5, 5).
wxStaticText* NewPageText(wxWindow* page, const wxString& text);

// The page's only content: an empty instrumenter panel filling it, for the settings of what
// the page makes.
Instrumentation::InstrumenterWxPanel* SetSettingsPanel(wxWindow* page);

// An empty list of a page (scrolling sideways when its entries are wide).
wxListBox* NewPageList(wxWindow* page);

// The list of render-device modules of a module page.
wxListBox* NewModuleList(wxWindow* page);

// The selected entry of a module list; std::runtime_error "Missing Selection" without one.
std::string GetSelectedEntry(const wxListBox& list);

// A selection in the list enables the forward button; showing the page selects the first
// entry (if any), then enables the forward button exactly when the list has a selection.
void ApplyListPageRule(wxWizardPage& page, wxListBox& list);
// The first half of the rule: a selection in the list enables the forward button.
void EnableForwardOnSelection(wxListBox& list);

// Blueprints find devices and contexts by name, so a new one needs a name that no other of
// its kind has: std::runtime_error naming the name when it is empty or taken.
void RequireFreeName(const std::string& kind, const std::string& name, bool taken);

// The name a new object gets by default: the first name when there is none yet, otherwise
// the prefix followed by the count.
std::string DefaultName(const std::string& first, const std::string& prefix, size_t count);
} // namespace UlvoEditor
