// The window wizard.
#include "Editor/WindowWizard.h"

#include "DiveDedav/StringConversion.h"
#include "Editor/DeviceResourcesCtrl.h"
#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"
#include "Engine/BaseWindowHandlerFactory.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderDevice.h"
#include "Engine/RenderWindowManager.h"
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
// The configuration is looked up by core, so the pages that are given the same core work on the
// same devices and windows.
Ulvo::GFX::DeviceConfiguration& ConfigurationOf(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
}

// Takes the message as UTF-8. The box is modal and returns only once it is dismissed, so callers
// undo their half-done work before they call this.
void ShowException(const std::string& message)
{
    wxMessageBox(wxString::FromUTF8(message), "Exception", wxOK | wxICON_ERROR, nullptr);
}
} // namespace

// Fills the list once, while the wizard is being built. Each entry carries its device pointer as
// client data, so a selection leads back to the device without parsing the label. The list does
// not own the devices.
RenderDeviceObjectsPage::RenderDeviceObjectsPage(wxWizard* wizard, WindowWizardPages& pages)
    : wxMyWizardPageSimple(wizard)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(NewPageText(this, "This wizard will help you to create a Render Window.\n\n"), 0, 0, 0);
    sizer->Add(NewPageText(this, "Please select a Render Device"), 0, 0, 0);
    m_pDevices = NewPageList(this);
    // Null devices are left out: an entry with null client data could be selected, yet
    // GetSelectedDevice would treat it as no selection.
    for (Ulvo::GFX::RenderDevice* device : ConfigurationOf(*pages.m_pCore).GetRenderDevices())
        if (device)
            m_pDevices->Append(wxString::FromUTF8(device->GetNameOfClass() + " - " + device->GetName()), device);
    sizer->Add(m_pDevices, 1, wxEXPAND, 0);
    SetSizer(sizer);
    ApplyListPageRule(*this, *m_pDevices);
}

// The cast from void* is valid only because the constructor appended exactly a RenderDevice*.
// Storing a pointer of another type there, even of a derived class, would need this cast changed
// too.
Ulvo::GFX::RenderDevice* RenderDeviceObjectsPage::GetSelectedDevice() const
{
    const int selection = m_pDevices->GetSelection();
    void* device = selection == wxNOT_FOUND ? nullptr : m_pDevices->GetClientData(selection);
    if (!device)
        throw std::runtime_error("Missing Selection");
    return static_cast<Ulvo::GFX::RenderDevice*>(device);
}

// The panel is given the addresses of m_Desc's fields, so edits go straight into the description
// that GetDesc returns and there is no separate step to apply them.
WindowDescPage::WindowDescPage(wxWizard* wizard, WindowWizardPages& pages)
    : wxWizardPageSimple(wizard)
{
    // The number of windows already in the configuration goes into the suggested name. It is read
    // once here, so later changes to the configuration do not alter the suggestion.
    m_Desc.Name = Ulvo::StringToWString(
        DefaultName("MainWindow", "Window_", ConfigurationOf(*pages.m_pCore).GetRenderWindows().size()));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(NewPageText(this, "Window Handler Settings.\n"), 0, 0, 0);
    m_pPanel = new Instrumentation::InstrumenterWxPanel(this, "Some Instruments", nullptr);
    m_pPanel->AddString("Window Name", &m_Desc.Name, nullptr);
    m_pPanel->AddValue("Bits Per Pixel", &m_Desc.Bpp, nullptr);
    m_pPanel->AddBool("Is FullScreen", &m_Desc.IsFullScreen, nullptr);
    m_pPanel->AddBool("Allow Embedding", &m_Desc.AllowEmbedding, nullptr);
    m_pPanel->AddVector("Position", &m_Desc.Position, nullptr);
    m_pPanel->AddVector("Size", &m_Desc.Size, nullptr);
    sizer->Add(m_pPanel, 1, wxEXPAND, 0);
    SetSizer(sizer);
}

// Leaves the list empty, because no device has been chosen when the wizard builds its pages.
// OnShown fills it.
WindowhandlerSelectionPage::WindowhandlerSelectionPage(wxWizard* wizard, WindowWizardPages& pages)
    : wxMyWizardPageSimple(wizard), m_Pages(pages)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(NewPageText(this, "Please select a Window Handler offered by your rendering device."), 0, 0, 0);
    m_pHandlers = NewPageList(this);
    sizer->Add(m_pHandlers, 1, wxEXPAND, 0);
    SetSizer(sizer);
    ApplyListPageRule(*this, *m_pHandlers);
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &WindowhandlerSelectionPage::OnShown, this);
}

// Bound after the list-page rule, so the rule's selection sees the refilled list: a handler
// bound later on the same event runs first.
void WindowhandlerSelectionPage::OnShown(wxWizardEvent& event)
{
    // Without Skip the event would end here and the list-page rule, bound earlier, would not run
    // on the refilled list.
    event.Skip();
    // Cleared before the lookup, so the names of a device chosen earlier do not remain when the
    // lookup throws or the new device has no factory.
    m_pHandlers->Clear();
    try
    {
        // GetSelectedDevice throws without a selection. The device page is reached through m_Pages
        // only now, not in the constructor, because the wizard fills in those pointers while it is
        // still making the pages.
        Ulvo::GFX::BaseWindowHandlerFactory* factory =
            m_Pages.m_pModulePage->GetSelectedDevice()->GetWindowHandlerFactory();
        if (factory)
            for (const std::string& name : factory->GetAllCreators())
                m_pHandlers->Append(wxString::FromUTF8(name));
    }
    catch (const std::exception& exception)
    {
        ShowException(exception.what());
    }
}

std::string WindowhandlerSelectionPage::GetSelectedHandlerName() const
{
    return GetSelectedEntry(*m_pHandlers);
}

WindowHandlerInstrumentedPage::WindowHandlerInstrumentedPage(wxWizard* wizard, WindowWizardPages& pages)
    : wxMyWizardPageSimple(wizard), m_Pages(pages)
{
    m_pPanel = SetSettingsPanel(this);
    Bind(wxEVT_WIZARD_PAGE_SHOWN, &WindowHandlerInstrumentedPage::OnShown, this);
}

WindowHandlerInstrumentedPage::~WindowHandlerInstrumentedPage()
{
    m_pHandler.reset();
}

void WindowHandlerInstrumentedPage::OnShown(wxWizardEvent&)
{
    // The handler belongs to the device and name chosen before: they can no longer change.
    if (wxWindow* backward = FindBackwardButton())
        backward->Enable(false);
    // When the page is shown again, the handler already made is kept with the settings entered so
    // far.
    if (m_pHandler || !m_pPanel)
        return;
    try
    {
        const std::string name = m_Pages.m_pHandlerSelectionPage->GetSelectedHandlerName();
        Ulvo::GFX::BaseWindowHandlerFactory* factory =
            m_Pages.m_pModulePage->GetSelectedDevice()->GetWindowHandlerFactory();
        if (!factory)
            throw std::runtime_error("The render device offers no window handlers");
        // The page owns the handler from here until TakeHandler. The panel works on the same
        // object by reference, so the settings entered act on the handler that the window later
        // receives.
        m_pHandler = factory->Create(name);
        if (!m_pHandler)
            throw std::runtime_error("No window handler named " + name);
        m_pPanel->InstrumentObject(*m_pHandler);
        // The panel's content depends on the handler, so the wizard is laid out and resized only
        // after the panel has been filled.
        m_Pages.m_pWizard->Layout();
        m_Pages.m_pWizard->Fit();
    }
    catch (const std::exception& exception)
    {
        // The handler may already exist when InstrumentObject throws. Dropping it makes
        // TakeHandler return null, so finishing the wizard reports the missing handler and makes
        // no window.
        m_pHandler.reset();
        ShowException(exception.what());
    }
    catch (...)
    {
        // There is no message to show for such an exception. The user hears of the missing handler
        // when the wizard finishes.
        m_pHandler.reset();
    }
}

// The page constructors read the core through m_pPages, so the base constructor must have set both
// up before the first page is made.
WindowWizard::WindowWizard(wxWindow* parent, Ulvo::Core& core, const wxString& title)
    : EditorWizard(parent, core, title)
{
    m_pPages->m_pWizard = this;
    m_pPages->m_pModulePage = new RenderDeviceObjectsPage(this, *m_pPages);
    m_pPages->m_pDescPage = new WindowDescPage(this, *m_pPages);
    m_pPages->m_pHandlerSelectionPage = new WindowhandlerSelectionPage(this, *m_pPages);
    m_pPages->m_pHandlerPage = new WindowHandlerInstrumentedPage(this, *m_pPages);
    // The first list is the order of the run. The handler list needs the chosen device, and the
    // settings page needs both the device and the handler's name, so neither may come before the
    // pages it reads.
    LinkWizardPages(*this,
                    {m_pPages->m_pModulePage, m_pPages->m_pDescPage, m_pPages->m_pHandlerSelectionPage,
                     m_pPages->m_pHandlerPage},
                    {m_pPages->m_pModulePage, m_pPages->m_pHandlerPage});
    Bind(wxEVT_WIZARD_FINISHED, &WindowWizard::OnFinished, this);
}

void WindowWizard::OnFinished(wxWizardEvent&)
{
    if (!m_pPages)
        return;
    // Taking the handler first moves its ownership into this function, so it is deleted on return
    // if a check below throws before the window receives it.
    std::unique_ptr<Ulvo::GFX::RenderWindowHandler> handler = m_pPages->m_pHandlerPage->TakeHandler();
    const Ulvo::GFX::RenderWindowDesc desc = m_pPages->m_pDescPage->GetDesc();
    // Declared outside the try block so that the catch blocks can tell whether there is a window
    // to undo; null means that none was made.
    Ulvo::GFX::RenderWindow* window = nullptr;
    try
    {
        if (!handler)
            throw std::runtime_error("No window handler was made on the handler settings page");
        // The X server refuses a window without pixels.
        if (desc.Size[0] < 1 || desc.Size[1] < 1)
            throw std::runtime_error("The window size must be at least 1 x 1");
        window = Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(*m_pPages->m_pCore)
                     .CreateRenderWindow(desc);
        // The move below empties the unique_ptr, so the raw pointer is kept for the two calls
        // after it. The handler is told its window before Initialize, which can then rely on
        // having one.
        Ulvo::GFX::RenderWindowHandler* held = handler.get();
        window->SetWindowHandler(std::move(handler));
        held->SetRenderWindow(window);
        held->Initialize();
        // Drawing with the context may have made the native window anew.
        if (auto* tree = dynamic_cast<DeviceResourcesCtrl*>(GetParent()))
            tree->UpdateWindowItems();
    }
    catch (const std::exception& exception)
    {
        // Destroyed before the message appears, as the modal box would otherwise keep a window
        // without a working handler on screen until it is dismissed.
        if (window)
            window->Destroy();
        ShowException(exception.what());
    }
    catch (...)
    {
        if (window)
            window->Destroy();
        ShowException("Unhandled Exception");
    }
}

void RunWindowWizard(wxWindow* parent, Ulvo::Core& core)
{
    RunEditorWizard<WindowWizard>(parent, core);
}
} // namespace UlvoEditor
