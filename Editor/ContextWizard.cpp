// The context wizard.
#include "Editor/ContextWizard.h"

#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceBinding.h"
#include "Singleton/DependentSingleton.h"

#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <stdexcept>

namespace UlvoEditor
{
namespace
{
// Builds a rendering context in three wizard pages and adds it to the core's device configuration.
// The pages share one ContextWizardPages record, through which the options page reads the module,
// name and shared context chosen before it. That page makes the context when it is shown and owns
// it until OnFinished() takes it over, creates it with the edited options and passes it to the
// configuration. Failures on the way are thrown as exceptions and end in one error box.
Ulvo::GFX::DeviceConfiguration& ConfigurationOf(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
}

// "Failed to create context: <message>." in the wizard's "Error" box.
void ShowContextError(wxWindow* wizard, const std::string& message)
{
    wxMessageBox(wxString::Format("Failed to create context: %s.", wxString::FromUTF8(message)), "Error",
                 wxOK | wxICON_EXCLAMATION, wizard);
}
} // namespace

// The initializer already looks up the configuration, so pages.m_pCore must be set before this
// page is constructed.
DeviceModuleClassPage::DeviceModuleClassPage(wxWizard* wizard, ContextWizardPages& pages)
    : wxMyWizardPageSimple(wizard),
      m_sContextName(DefaultName("MainContext", "Context_", ConfigurationOf(*pages.m_pCore).GetContexts().size()))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new Instrumentation::InstrumenterWxPanel(this, "Some Instruments", nullptr);
    // The panel gets the address of the member itself; GetContextName() returns the same string
    // when the options page makes the context.
    panel->AddString("Context Name", &m_sContextName, nullptr);
    sizer->Add(panel, 0, 0, 0);
    sizer->Add(NewPageText(this, "Please select a Render Device"), 0, 0, 0);
    m_pModules = NewModuleList(this);
    sizer->Add(m_pModules, 1, wxEXPAND, 0);
    SetSizer(sizer);
    ApplyListPageRule(*this, *m_pModules);
}

std::string DeviceModuleClassPage::GetSelectedModule() const
{
    return GetSelectedEntry(*m_pModules);
}

SharedContextPage::SharedContextPage(wxWizard* wizard, ContextWizardPages& pages)
    : wxMyWizardPageSimple(wizard), m_Pages(pages)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(
        NewPageText(this, "If you want a shared context please select the appropriate context to share with."), 0,
        0, 0);
    m_pContexts = NewPageList(this);
    EnableForwardOnSelection(*m_pContexts);
    sizer->Add(m_pContexts, 1, wxEXPAND, 0);
    SetSizer(sizer);
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &SharedContextPage::OnShown, this);
}

void SharedContextPage::OnShown(wxWizardEvent&)
{
    // Refilling drops an earlier choice: the selection returns to "(None)" each time the page is
    // shown.
    m_pContexts->Clear();
    // The cast picks the overload for untyped client data; a bare nullptr would fit the
    // wxClientData one as well.
    m_pContexts->Append("(None)", static_cast<void*>(nullptr));
    for (Ulvo::GFX::BaseContext* context : ConfigurationOf(*m_Pages.m_pCore).GetContexts())
        m_pContexts->Append(wxString::FromUTF8(context->GetNameOfClass() + " - " + context->GetName()), context);
    if (m_pContexts->GetCount() > 0)
        m_pContexts->SetSelection(0);
}

Ulvo::GFX::BaseContext* SharedContextPage::GetSelectedSharedContext() const
{
    const int selection = m_pContexts->GetSelection();
    if (selection == wxNOT_FOUND)
        return nullptr;
    // The null stored with "(None)" comes back here as "no shared context", without a case of its
    // own.
    return static_cast<Ulvo::GFX::BaseContext*>(m_pContexts->GetClientData(selection));
}

ContextInstrumentedPage::ContextInstrumentedPage(wxWizard* wizard, ContextWizardPages& pages)
    : wxMyWizardPageSimple(wizard), m_Pages(pages)
{
    m_pPanel = SetSettingsPanel(this);
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &ContextInstrumentedPage::OnShown, this);
}

// The options go before the context that made them. Both pointers are already null if OnFinished()
// has taken them.
ContextInstrumentedPage::~ContextInstrumentedPage()
{
    m_pOptions.reset();
    m_pContext.reset();
}

void ContextInstrumentedPage::OnShown(wxWizardEvent&)
{
    wxBusyCursor busy;
    // Once the context exists, module, name and shared context can no longer change.
    if (wxWindow* backward = FindBackwardButton())
        backward->Enable(false);
    // A context made earlier is kept together with its edited options when the page is shown
    // again.
    if (m_pContext || !m_pPanel)
        return;
    try
    {
        // Throws without a selection, so it stands inside the try block and the message reaches
        // the error box.
        const std::string module = m_Pages.m_pModulePage->GetSelectedModule();
        Ulvo::GFX::BaseContext* shared = m_Pages.m_pSharedPage->GetSelectedSharedContext();
        Ulvo::GFX::ContextFactoryPtr factory = Ulvo::GFX::LoadContextFactory(
            Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(*m_Pages.m_pCore), module);
        m_pContext = factory->CreateContext(m_Pages.m_pModulePage->GetContextName(), module, shared);
        if (!m_pContext)
            throw std::runtime_error("the module made no context");
        m_pOptions = m_pContext->CreateOptions();
        // Options may be null; the panel then gets nothing to show, and OnFinished() passes null
        // to Create().
        if (m_pOptions)
            m_pPanel->InstrumentObject(*m_pOptions);
        m_Pages.m_pWizard->Layout();
        m_Pages.m_pWizard->Fit();
    }
    catch (const std::exception& exception)
    {
        // The context may already exist when a later step throws. Dropping both leaves m_pContext
        // null, so OnFinished() reports that no context was made.
        m_pOptions.reset();
        m_pContext.reset();
        ShowContextError(m_Pages.m_pWizard, exception.what());
    }
    catch (...)
    {
        m_pOptions.reset();
        m_pContext.reset();
        ShowContextError(m_Pages.m_pWizard, "Unhandled Exception");
    }
}

ContextWizard::ContextWizard(wxWindow* parent, Ulvo::Core& core, const wxString& title)
    : EditorWizard(parent, core, title)
{
    // The pages keep a reference to the shared record and read its page pointers when they are
    // shown, so they can be constructed while later entries are still null.
    m_pPages->m_pWizard = this;
    m_pPages->m_pModulePage = new DeviceModuleClassPage(this, *m_pPages);
    m_pPages->m_pSharedPage = new SharedContextPage(this, *m_pPages);
    m_pPages->m_pOptionsPage = new ContextInstrumentedPage(this, *m_pPages);
    LinkWizardPages(*this, {m_pPages->m_pModulePage, m_pPages->m_pSharedPage, m_pPages->m_pOptionsPage},
                    {m_pPages->m_pModulePage, m_pPages->m_pOptionsPage});
    Bind(wxEVT_WIZARD_FINISHED, &ContextWizard::OnFinished, this);
}

void ContextWizard::OnFinished(wxWizardEvent&)
{
    if (!m_pPages)
        return;
    wxBusyCursor busy;
    // Taken out of the page before anything can fail: on an error the locals delete the options
    // first, then the context.
    Ulvo::GFX::BaseContextPtr context = m_pPages->m_pOptionsPage->TakeContext();
    std::unique_ptr<Ulvo::GFX::ContextOptions> options = m_pPages->m_pOptionsPage->TakeOptions();
    try
    {
        if (!context)
            throw std::runtime_error("no context was made on the options page");
        Ulvo::GFX::DeviceConfiguration& configuration = ConfigurationOf(*m_pPages->m_pCore);
        // Checked before Create(), so a taken name is refused before the context is created.
        RequireFreeName("context", context->GetName(), configuration.FindContext(context->GetName()) != nullptr);
        // Create() borrows the options; their ownership moves to the configuration in AddContext()
        // below.
        context->Create(options.get());
        const std::string module = m_pPages->m_pModulePage->GetSelectedModule();
        configuration.AddContext(module, std::move(options), std::move(context));
    }
    catch (const std::exception& exception)
    {
        ShowContextError(this, exception.what());
    }
    catch (...)
    {
        ShowContextError(this, "Unhandled Exception");
    }
}

void RunContextWizard(wxWindow* parent, Ulvo::Core& core)
{
    RunEditorWizard<ContextWizard>(parent, core);
}
} // namespace UlvoEditor
