// The editor's "Configuration" pane: the tree of devices, contexts and render windows.
#pragma once

#include "Engine/ConfigurationObserver.h"
#include "Platform/X11GL.h"

#include <wx/treectrl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class wxMenu;

namespace Ulvo
{
class Core;
class LoggerInterface;
namespace GFX
{
class DeviceConfiguration;
} // namespace GFX
} // namespace Ulvo

namespace UlvoEditor
{
// The value in upper-case hexadecimal digits without leading zeros; a negative value shows
// its 32-bit two's complement (-1 gives "FFFFFFFF"). Window handles are shown this way.
std::string ToHexString(std::int32_t value);

// Item data of a device item.
class TreeItemDataDevice : public wxTreeItemData
{
public:
    explicit TreeItemDataDevice(Ulvo::GFX::RenderDevice* device) : m_pDevice(device) {}
    Ulvo::GFX::RenderDevice* m_pDevice;
};

// Item data of a context item.
class TreeItemDataContext : public wxTreeItemData
{
public:
    explicit TreeItemDataContext(Ulvo::GFX::BaseContext* context) : m_pContext(context) {}
    Ulvo::GFX::BaseContext* m_pContext;
};

// Item data of a window item.
class TreeItemDataWindow : public wxTreeItemData
{
public:
    explicit TreeItemDataWindow(Ulvo::GFX::RenderWindow* window) : m_pWindow(window) {}
    Ulvo::GFX::RenderWindow* m_pWindow;
    // The X window id the item's text shows.
    Ulvo::Platform::NativeWindow m_hShown = 0;
};

// Shows the core's device configuration below three categories and keeps in step with it
// through its notifications; its menus start the wizards and load, save and clear the
// configuration.
class DeviceResourcesCtrl : public wxTreeCtrl, public Ulvo::GFX::ConfigurationObserver
{
public:
    // The menu commands.
    enum Command
    {
        CreateWindowCommand = 0,
        CreateDeviceCommand = 1,
        CreateContextCommand = 2,
        CloseWindowCommand = 3,
        HideWindowCommand = 4,
        ShowWindowCommand = 5,
        LoadConfigurationCommand = 6,
        SaveConfigurationCommand = 7,
        ClearConfigurationCommand = 8
    };

    DeviceResourcesCtrl(wxWindow* parent, Ulvo::Core& core, Ulvo::LoggerInterface* logger);
    // Leaves the configuration's observer list (its slot becomes empty).
    ~DeviceResourcesCtrl() override;

    // Stores the window's screen position in its description, then adds its item.
    void OnRenderWindowAdded(Ulvo::GFX::RenderWindow* window) override;
    void OnRenderWindowRemoved(Ulvo::GFX::RenderWindow* window) override;
    // Writes the text of every window item whose window has another X window id than its
    // text shows: the native window is made anew when a context first draws into it with
    // another visual, which for a loaded window happens after its item was added. Also
    // done whenever the tree is idle.
    void UpdateWindowItems();
    void OnRenderDeviceAdded(Ulvo::GFX::RenderDevice* device) override;
    void OnRenderDeviceRemoved(Ulvo::GFX::RenderDevice* device) override;
    void OnContextAdded(Ulvo::GFX::BaseContext* context) override;
    void OnContextRemoved(Ulvo::GFX::BaseContext* context) override;
    void OnConfigurationDestroyed(Ulvo::GFX::DeviceConfiguration* configuration) override;

    // The window's item; an invalid item when it has none.
    wxTreeItemId FindWindowItem(const Ulvo::GFX::RenderWindow* window) const;
    // The device's (context's) item; std::runtime_error when it has none.
    wxTreeItemId FindDeviceItem(const Ulvo::GFX::RenderDevice* device) const;
    wxTreeItemId FindContextItem(const Ulvo::GFX::BaseContext* context) const;
    // Whether the item lies below the node, at any depth.
    bool IsItemUnder(const wxTreeItemId& node, const wxTreeItemId& item) const;

    const wxTreeItemId& GetDevicesItem() const { return m_RenderDevices; }
    const wxTreeItemId& GetContextsItem() const { return m_Contexts; }
    const wxTreeItemId& GetWindowsItem() const { return m_RenderWindows; }

    // The window item whose menu was opened last; the window commands act on it.
    const wxTreeItemId& GetCurrentSelection() const { return m_CurrentSelection; }

    // Each menu command that changes the configuration (a load, a clear, a wizard's creation, a
    // window closed) runs its work through this function, so that the graph pane can make the
    // action one step that undo takes back: a load or a clear asks nothing first. Without one the
    // work runs as it is.
    using ActionRunner = std::function<void(const std::function<void()>&)>;
    void SetConfigurationAction(ActionRunner run) { m_RunAction = std::move(run); }

    // The menu an item offers (null when it offers none) and the configuration menu,
    // as the tree pops them up.
    std::unique_ptr<wxMenu> CreateItemMenu(const wxTreeItemId& item) const;
    static std::unique_ptr<wxMenu> CreateConfigurationMenu();

private:
    Ulvo::GFX::DeviceConfiguration& Configuration() const;
    // The work through the action runner, inside the handler's guard: what it throws is reported.
    void RunAction(const std::function<void()>& work);
    wxTreeItemId FindItemWithData(const wxTreeItemId& category, const void* object) const;

    void OnCreateWindow(wxCommandEvent& event);
    void OnCreateDevice(wxCommandEvent& event);
    void OnCloseWindow(wxCommandEvent& event);
    void OnHideWindow(wxCommandEvent& event);
    void OnShowWindow(wxCommandEvent& event);
    // The window of m_CurrentSelection (null when its item has no data);
    // std::runtime_error "IsWindowItem( m_CurrentSelection )" when it is no window item.
    Ulvo::GFX::RenderWindow* SelectedWindow() const;
    // Drags the filter of a window item's handler; other drags start nothing.
    void OnBeginDrag(wxTreeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnCreateContext(wxCommandEvent& event);
    void OnLoadConfiguration(wxCommandEvent& event);
    void OnSaveConfiguration(wxCommandEvent& event);
    void OnClearConfiguration(wxCommandEvent& event);
    void OnItemActivated(wxTreeEvent& event);
    void OnItemMenu(wxTreeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    // Shows the rows in a modal information dialog with the title.
    void ShowDescription(const wxString& title, const std::vector<std::pair<std::wstring, std::wstring>>& rows);

    Ulvo::Core& m_Core;
    Ulvo::LoggerInterface* m_pLogger;
    // Cleared when the configuration goes before the tree (core shut-down).
    bool m_bObserving = true;
    wxTreeItemId m_Root;
    wxTreeItemId m_RenderDevices;
    wxTreeItemId m_RenderWindows;
    wxTreeItemId m_Contexts;
    wxTreeItemId m_CurrentSelection;
    ActionRunner m_RunAction;

    wxDECLARE_EVENT_TABLE();
};
} // namespace UlvoEditor
