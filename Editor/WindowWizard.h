// The window wizard: a render device, the window's description, one of the device's window
// handlers and the handler's settings make a render window in the core's configuration.
#pragma once

#include "Editor/wxMyWizardPageSimple.h"
#include "Engine/RenderWindowDesc.h"
#include "Engine/RenderWindowHandler.h"

#include <memory>
#include <string>

class wxListBox;

namespace Ulvo
{
class Core;
namespace GFX
{
class RenderDevice;
} // namespace GFX
} // namespace Ulvo

namespace UlvoEditor
{
namespace Instrumentation
{
class InstrumenterWxPanel;
} // namespace Instrumentation

class WindowWizard;
class RenderDeviceObjectsPage;
class WindowDescPage;
class WindowhandlerSelectionPage;
class WindowHandlerInstrumentedPage;

struct WindowWizardPages
{
    WindowWizard* m_pWizard = nullptr;
    RenderDeviceObjectsPage* m_pModulePage = nullptr; // the device page, where a run starts
    WindowhandlerSelectionPage* m_pHandlerSelectionPage = nullptr;
    WindowDescPage* m_pDescPage = nullptr;
    WindowHandlerInstrumentedPage* m_pHandlerPage = nullptr;
    Ulvo::Core* m_pCore = nullptr;
};

// The render devices of the configuration, "<class name> - <name>" each.
class RenderDeviceObjectsPage : public wxMyWizardPageSimple
{
public:
    RenderDeviceObjectsPage(wxWizard* wizard, WindowWizardPages& pages);

    // std::runtime_error "Missing Selection" without a selection.
    Ulvo::GFX::RenderDevice* GetSelectedDevice() const;
    wxListBox* GetDeviceList() const { return m_pDevices; }

private:
    wxListBox* m_pDevices = nullptr;
};

// Name, colour depth, full screen, embedding, position and size of the new window.
class WindowDescPage : public wxWizardPageSimple
{
public:
    WindowDescPage(wxWizard* wizard, WindowWizardPages& pages);

    const Ulvo::GFX::RenderWindowDesc& GetDesc() const { return m_Desc; }
    Instrumentation::InstrumenterWxPanel* GetPanel() const { return m_pPanel; }

private:
    Instrumentation::InstrumenterWxPanel* m_pPanel = nullptr;
    Ulvo::GFX::RenderWindowDesc m_Desc;
};

// The window handlers the chosen device offers, refilled whenever the page is shown.
class WindowhandlerSelectionPage : public wxMyWizardPageSimple
{
public:
    WindowhandlerSelectionPage(wxWizard* wizard, WindowWizardPages& pages);

    // std::runtime_error "Missing Selection" without a selection.
    std::string GetSelectedHandlerName() const;
    wxListBox* GetHandlerList() const { return m_pHandlers; }

private:
    void OnShown(wxWizardEvent& event);

    WindowWizardPages& m_Pages;
    wxListBox* m_pHandlers = nullptr;
};

// Makes the handler the first time it is shown (from the choices before, which can no longer
// change) and shows its settings.
class WindowHandlerInstrumentedPage : public wxMyWizardPageSimple
{
public:
    WindowHandlerInstrumentedPage(wxWizard* wizard, WindowWizardPages& pages);
    // Deletes a handler not handed over, before the panel that shows its settings.
    ~WindowHandlerInstrumentedPage() override;

    Ulvo::GFX::RenderWindowHandler* GetHandler() const { return m_pHandler.get(); }
    // Hands the handler over; the page keeps none.
    std::unique_ptr<Ulvo::GFX::RenderWindowHandler> TakeHandler() { return std::move(m_pHandler); }

private:
    // A handler that cannot be made is shown in the "Exception" box; the page stays empty.
    void OnShown(wxWizardEvent& event);

    WindowWizardPages& m_Pages;
    Instrumentation::InstrumenterWxPanel* m_pPanel = nullptr;
    std::unique_ptr<Ulvo::GFX::RenderWindowHandler> m_pHandler;
};

class WindowWizard : public EditorWizard<WindowWizardPages>
{
public:
    WindowWizard(wxWindow* parent, Ulvo::Core& core, const wxString& title);

private:
    // Makes the window, hands it the handler and initialises it. Without a handler, or with
    // a size below 1, nothing is made; these and any failure while making the window are
    // shown in the "Exception" box, and a window whose handler fails is destroyed again.
    void OnFinished(wxWizardEvent& event);
};

// Runs a window wizard over the parent from its first page.
void RunWindowWizard(wxWindow* parent, Ulvo::Core& core);
} // namespace UlvoEditor
