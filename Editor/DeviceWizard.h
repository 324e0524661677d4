// The device wizard: a render-device module, a device name and builder options make a
// render device in the core's device configuration.
#pragma once

#include "DiveDedav/Dictionary.h"
#include "Editor/wxMyWizardPageSimple.h"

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
class Instrument_Dictionary;
} // namespace Instrumentation

class DeviceWizard;
class DeviceModulePage;
class BuilderConfigurationPage;

struct DeviceWizardPages
{
    DeviceWizard* m_pWizard = nullptr;
    Ulvo::Core* m_pCore = nullptr;
    DeviceModulePage* m_pModulePage = nullptr;
    BuilderConfigurationPage* m_pBuilderPage = nullptr;
};

// The module list and the device name ("MainDevice" for the first device, "Device_" and the
// number of devices after it).
class DeviceModulePage : public wxMyWizardPageSimple
{
public:
    DeviceModulePage(wxWizard* wizard, Ulvo::Core& core);

    // The selected entry; std::runtime_error "Missing Selection" without one.
    std::string GetSelectedModule() const;
    const std::string& GetDeviceName() const { return m_sDeviceName; }
    wxListBox* GetModuleList() const { return m_pModules; }

private:
    wxListBox* m_pModules = nullptr;
    std::string m_sDeviceName;
};

// The options handed to the module's device builder, edited in a dictionary widget.
class BuilderConfigurationPage : public wxWizardPageSimple
{
public:
    explicit BuilderConfigurationPage(wxWizard* wizard);

    const Ulvo::Dictionary& GetOptions() const { return m_Options; }
    Instrumentation::Instrument_Dictionary* GetOptionsWidget() const { return m_pOptionsWidget; }

private:
    Ulvo::Dictionary m_Options;
    Instrumentation::Instrument_Dictionary* m_pOptionsWidget = nullptr;
};

class DeviceWizard : public EditorWizard<DeviceWizardPages>
{
public:
    DeviceWizard(wxWindow* parent, Ulvo::Core& core, const wxString& title);

private:
    // Makes the device; a failure is shown in a box captioned "Failed to create RenderDevice"
    // and nothing is made.
    void OnFinished(wxWizardEvent& event);
};

// Runs a device wizard over the parent from its first page.
void RunDeviceWizard(wxWindow* parent, Ulvo::Core& core);
} // namespace UlvoEditor
