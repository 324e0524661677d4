// The main frame's "Windows" menu: the render windows, each brought back into sight by its item.
#pragma once

#include "Engine/ConfigurationObserver.h"

#include <wx/menu.h>

#include <vector>

namespace Ulvo
{
class Core;
} // namespace Ulvo

namespace UlvoEditor
{
// One item per render window of the device configuration, in the order the configuration added
// them, named as the window; choosing one shows its window and raises it above the editor. Kept in
// step with the configuration through its notifications; without windows one disabled item says so.
class WindowsMenu : public wxMenu, public Ulvo::GFX::ConfigurationObserver
{
public:
    explicit WindowsMenu(Ulvo::Core& core);
    // Leaves the configuration's observer list.
    ~WindowsMenu() override;

    void OnRenderWindowAdded(Ulvo::GFX::RenderWindow* window) override;
    void OnRenderWindowRemoved(Ulvo::GFX::RenderWindow* window) override;
    void OnConfigurationDestroyed(Ulvo::GFX::DeviceConfiguration* configuration) override;

    // The window an item shows, in item order.
    const std::vector<Ulvo::GFX::RenderWindow*>& GetWindows() const { return m_Windows; }
    // The identifier of the item that shows the window; wxID_NONE when it has none.
    int GetItemId(const Ulvo::GFX::RenderWindow* window) const;

    static const char* const ms_sNoWindowsText;

private:
    void Rebuild();
    void OnItem(wxCommandEvent& event);

    Ulvo::Core& m_Core;
    // Cleared when the configuration goes before the menu (core shut-down).
    bool m_bObserving = true;
    // Item i shows window i.
    std::vector<Ulvo::GFX::RenderWindow*> m_Windows;
};
} // namespace UlvoEditor
