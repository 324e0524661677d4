// The device wizard.
#include "Editor/DeviceWizard.h"

#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"
#include "EditorKit/Instrumentation/Instrument_Dictionary.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderDeviceBinding.h"
#include "Singleton/DependentSingleton.h"

#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <stdexcept>

namespace UlvoEditor
{
namespace
{
// Collects a module, a device name and builder options on two wizard pages and makes a render
// device from them when the wizard finishes. The pages keep their input in their own members, and
// the configuration gains no device until OnFinished has read both. The constructor stores the
// page pointers in m_pPages, which is where OnFinished finds them. The configuration is looked up
// from the core at each use and not kept.
Ulvo::GFX::DeviceConfiguration& ConfigurationOf(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
}
} // namespace

DeviceModulePage::DeviceModulePage(wxWizard* wizard, Ulvo::Core& core)
    : wxMyWizardPageSimple(wizard),
      m_sDeviceName(DefaultName("MainDevice", "Device_", ConfigurationOf(core).GetRenderDevices().size()))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* panel = new Instrumentation::InstrumenterWxPanel(this, "Some Instruments", nullptr);
    // The row works on m_sDeviceName itself, so GetDeviceName needs no step that fetches the text
    // from the widget.
    panel->AddString("Device Name", &m_sDeviceName, nullptr);
    sizer->Add(panel, 0, 0, 0);
    sizer->Add(NewPageText(this, "This wizard will help you to create a RenderDevice.\n\n"), 0, 0, 0);
    sizer->Add(NewPageText(this, "Please select a Module that will create a Render Device"), 0, 0, 0);
    m_pModules = NewModuleList(this);
    sizer->Add(m_pModules, 1, wxEXPAND, 0);
    SetSizer(sizer);
    ApplyListPageRule(*this, *m_pModules);
}

std::string DeviceModulePage::GetSelectedModule() const
{
    return GetSelectedEntry(*m_pModules);
}

BuilderConfigurationPage::BuilderConfigurationPage(wxWizard* wizard) : wxWizardPageSimple(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(NewPageText(this, "This is the Builder Configuration Page.\n"), 1, wxEXPAND, 0);
    m_pOptionsWidget = new Instrumentation::Instrument_Dictionary(this, "InstrumentedOptions", &m_Options, nullptr);
    sizer->Add(m_pOptionsWidget, 1, wxEXPAND, 0);
    SetSizer(sizer);
    // Each showing hands the widget the page's own m_Options again, the dictionary that GetOptions
    // returns to OnFinished.
    Bind(wxEVT_WIZARD_PAGE_SHOWN, [this](wxWizardEvent&) { m_pOptionsWidget->SetDictionary(&m_Options); });
}

DeviceWizard::DeviceWizard(wxWindow* parent, Ulvo::Core& core, const wxString& title)
    : EditorWizard(parent, core, title)
{
    m_pPages->m_pWizard = this;
    m_pPages->m_pModulePage = new DeviceModulePage(this, core);
    m_pPages->m_pBuilderPage = new BuilderConfigurationPage(this);
    LinkWizardPages(*this, {m_pPages->m_pModulePage, m_pPages->m_pBuilderPage}, {m_pPages->m_pModulePage});
    Bind(wxEVT_WIZARD_FINISHED, &DeviceWizard::OnFinished, this);
}

// The order of the reads decides which failure is shown: a missing selection throws first, so a
// taken name is looked at only once a module is chosen. What the work throws is caught here and
// does not reach the event loop.
void DeviceWizard::OnFinished(wxWizardEvent&)
{
    if (!m_pPages)
        return;
    try
    {
        const std::string module = m_pPages->m_pModulePage->GetSelectedModule();
        const Ulvo::Dictionary options = m_pPages->m_pBuilderPage->GetOptions();
        const std::string name = m_pPages->m_pModulePage->GetDeviceName();
        Ulvo::GFX::DeviceConfiguration& configuration = ConfigurationOf(*m_pPages->m_pCore);
        // The default name follows the number of devices, so it can be in use: with "MainDevice"
        // and "Device_1", removing "MainDevice" leaves one device and the next default is
        // "Device_1" again.
        RequireFreeName("device", name, configuration.FindRenderDevice(name) != nullptr);
        Ulvo::GFX::CreateRenderDeviceFromModule(*m_pPages->m_pCore, name, module, options);
    }
    catch (const std::exception& exception)
    {
        wxMessageBox(wxString::FromUTF8(std::string("Failed to create Device.\n") + exception.what()),
                     "Failed to create RenderDevice", wxOK | wxICON_ERROR, nullptr);
    }
    catch (...)
    {
        wxMessageBox("Unhandled Exception", "Failed to create RenderDevice", wxOK | wxICON_ERROR, nullptr);
    }
}

void RunDeviceWizard(wxWindow* parent, Ulvo::Core& core)
{
    RunEditorWizard<DeviceWizard>(parent, core);
}
} // namespace UlvoEditor
