// The context wizard: a render-device module, a context name, an optional context to share
// objects with and the context's options make a context in the core's device configuration.
#pragma once

#include "Editor/wxMyWizardPageSimple.h"
#include "Engine/BaseContext.h"
#include "Engine/ContextOptions.h"

#include <memory>
#include <string>

class wxListBox;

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

class ContextWizard;
class DeviceModuleClassPage;
class SharedContextPage;
class ContextInstrumentedPage;

struct ContextWizardPages
{
    ContextWizard* m_pWizard = nullptr;
    DeviceModuleClassPage* m_pModulePage = nullptr;
    SharedContextPage* m_pSharedPage = nullptr;
    ContextInstrumentedPage* m_pOptionsPage = nullptr;
    Ulvo::Core* m_pCore = nullptr;
};

// The module list and the context name ("MainContext" for the first context, "Context_" and
// the number of contexts after it).
class DeviceModuleClassPage : public wxMyWizardPageSimple
{
public:
    DeviceModuleClassPage(wxWizard* wizard, ContextWizardPages& pages);

    // The selected entry; std::runtime_error "Missing Selection" without one.
    std::string GetSelectedModule() const;
    const std::string& GetContextName() const { return m_sContextName; }
    wxListBox* GetModuleList() const { return m_pModules; }

private:
    wxListBox* m_pModules = nullptr;
    std::string m_sContextName;
};

// "(None)" and the contexts of the configuration, refilled whenever the page is shown.
class SharedContextPage : public wxMyWizardPageSimple
{
public:
    SharedContextPage(wxWizard* wizard, ContextWizardPages& pages);

    // The chosen context; null for "(None)" or without a selection.
    Ulvo::GFX::BaseContext* GetSelectedSharedContext() const;
    wxListBox* GetContextList() const { return m_pContexts; }

private:
    void OnShown(wxWizardEvent& event);

    ContextWizardPages& m_Pages;
    wxListBox* m_pContexts = nullptr;
};

// Makes the context the first time it is shown (from the choices of the pages before, which
// can no longer be changed) and shows its options.
class ContextInstrumentedPage : public wxMyWizardPageSimple
{
public:
    ContextInstrumentedPage(wxWizard* wizard, ContextWizardPages& pages);
    // Deletes the options, then a context not handed over, through its deleter.
    ~ContextInstrumentedPage() override;

    Ulvo::GFX::BaseContext* GetContext() const { return m_pContext.get(); }
    Instrumentation::InstrumenterWxPanel* GetPanel() const { return m_pPanel; }
    // Hands the context (with its deleter) and its options over; the page keeps neither.
    Ulvo::GFX::BaseContextPtr TakeContext() { return std::move(m_pContext); }
    std::unique_ptr<Ulvo::GFX::ContextOptions> TakeOptions() { return std::move(m_pOptions); }

private:
    // A context that cannot be made is shown in the "Error" box; the page stays empty.
    void OnShown(wxWizardEvent& event);

    ContextWizardPages& m_Pages;
    Instrumentation::InstrumenterWxPanel* m_pPanel = nullptr;
    Ulvo::GFX::BaseContextPtr m_pContext;
    std::unique_ptr<Ulvo::GFX::ContextOptions> m_pOptions;
};

class ContextWizard : public EditorWizard<ContextWizardPages>
{
public:
    ContextWizard(wxWindow* parent, Ulvo::Core& core, const wxString& title);

private:
    // Makes the platform context from the options and adds it to the configuration; a
    // failure (no context made, a name that is empty or taken, a context that cannot be made)
    // is shown in the "Error" box and adds nothing.
    void OnFinished(wxWizardEvent& event);
};

// Runs a context wizard over the parent from its first page.
void RunContextWizard(wxWindow* parent, Ulvo::Core& core);
} // namespace UlvoEditor
