// The "Configuration" pane.
#include "Editor/DeviceResourcesCtrl.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/LoggerInterface.h"
#include "Editor/ContextWizard.h"
#include "Editor/DeviceWizard.h"
#include "EditorKit/DropContainerDivededavFilter.h"
#include "EditorKit/RenderWindowFrame.h"
#include "Editor/InfoDialog.h"
#include "Editor/NameValuePanel.h"
#include "Editor/WindowWizard.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/DeviceConfiguration.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "Singleton/DependentSingleton.h"

#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <sstream>
#include <stdexcept>

namespace UlvoEditor
{
namespace
{
// Shows the render windows, devices and contexts of the core's DeviceConfiguration as a tree and
// offers menus to create, load, save and clear them. The control observes the configuration: it
// adds what exists at construction, and later additions and removals arrive through the same
// On...Added and On...Removed callbacks. Commands therefore act on the configuration or its
// windows and leave the items to the callbacks. Items carry data objects pointing to what they
// show, and these pointers serve to find an item again. Window commands work on
// m_CurrentSelection, which the item menu sets before it opens.
const char* const kConfigurationWildcard = "XML Files (*.xml)|*.xml|All files (*.*)|*.*";

wxString ItemText(const std::string& className, const std::string& name)
{
    return wxString::FromUTF8(className + " - " + name);
}

// Null both for an item without data, such as a category, and for one whose data is of another
// kind. Callers use this to tell the kinds apart.
template <typename Data>
Data* DataOf(const wxTreeCtrl& tree, const wxTreeItemId& item)
{
    return dynamic_cast<Data*>(tree.GetItemData(item));
}
} // namespace

// Writes no prefix and no leading zeros: 255 gives "FF". A negative value appears as its 32-bit
// pattern, so -1 gives "FFFFFFFF".
std::string ToHexString(std::int32_t value)
{
    std::ostringstream stream;
    stream << std::hex << std::uppercase << value;
    return stream.str();
}

// A command chosen in a menu opened with this control's PopupMenu() is sent to this control, so
// the menu entries need no handlers of their own elsewhere.
wxBEGIN_EVENT_TABLE(DeviceResourcesCtrl, wxTreeCtrl)
    EVT_MENU(CreateWindowCommand, DeviceResourcesCtrl::OnCreateWindow)
    EVT_MENU(CreateDeviceCommand, DeviceResourcesCtrl::OnCreateDevice)
    EVT_MENU(CreateContextCommand, DeviceResourcesCtrl::OnCreateContext)
    EVT_MENU(CloseWindowCommand, DeviceResourcesCtrl::OnCloseWindow)
    EVT_MENU(HideWindowCommand, DeviceResourcesCtrl::OnHideWindow)
    EVT_MENU(ShowWindowCommand, DeviceResourcesCtrl::OnShowWindow)
    EVT_MENU(LoadConfigurationCommand, DeviceResourcesCtrl::OnLoadConfiguration)
    EVT_MENU(SaveConfigurationCommand, DeviceResourcesCtrl::OnSaveConfiguration)
    EVT_MENU(ClearConfigurationCommand, DeviceResourcesCtrl::OnClearConfiguration)
    EVT_TREE_ITEM_ACTIVATED(wxID_ANY, DeviceResourcesCtrl::OnItemActivated)
    EVT_TREE_ITEM_MENU(wxID_ANY, DeviceResourcesCtrl::OnItemMenu)
    EVT_CONTEXT_MENU(DeviceResourcesCtrl::OnContextMenu)
    EVT_IDLE(DeviceResourcesCtrl::OnIdle)
wxEND_EVENT_TABLE()

DeviceResourcesCtrl::DeviceResourcesCtrl(wxWindow* parent, Ulvo::Core& core, Ulvo::LoggerInterface* logger)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT, wxDefaultValidator, "treeCtrl"),
      m_Core(core),
      m_pLogger(logger)
{
    Ulvo::GFX::DeviceConfiguration& configuration = Configuration();
    configuration.RegisterObserver(this);

    // The three categories must exist before the loops below, because the callbacks append their
    // items under them.
    m_Root = AddRoot("Root");
    m_RenderDevices = AppendItem(m_Root, "Render Devices");
    m_Contexts = AppendItem(m_Root, "Contexts");
    m_RenderWindows = AppendItem(m_Root, "Render Windows");

    // Objects that already exist go through the same callbacks as later ones, so their items are
    // built alike. Null entries are skipped because the callbacks dereference the pointer.
    for (Ulvo::GFX::RenderWindow* window : configuration.GetRenderWindows())
        if (window)
            OnRenderWindowAdded(window);
    for (Ulvo::GFX::RenderDevice* device : configuration.GetRenderDevices())
        if (device)
            OnRenderDeviceAdded(device);
    for (Ulvo::GFX::BaseContext* context : configuration.GetContexts())
        if (context)
            OnContextAdded(context);

    Bind(wxEVT_TREE_BEGIN_DRAG, &DeviceResourcesCtrl::OnBeginDrag, this);
}

DeviceResourcesCtrl::~DeviceResourcesCtrl()
{
    // OnConfigurationDestroyed() clears the flag. Without this check, a control outliving the
    // configuration would ask for it again just to unregister.
    if (m_bObserving)
        Configuration().UnregisterObserver(this);
}

Ulvo::GFX::DeviceConfiguration& DeviceResourcesCtrl::Configuration() const
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
}

namespace
{
// A window named "Main" with the handle 0x1A2B reads "HWND: 0x1A2B: Main". The handle is cut to 32
// bits for the text; comparisons elsewhere use the whole value.
wxString WindowItemText(const Ulvo::GFX::RenderWindow& window)
{
    return wxString::FromUTF8("HWND: 0x" + ToHexString(static_cast<std::int32_t>(window.GetWindowHandle())) + ": " +
                              Ulvo::WStringToString(window.GetRenderWindowDesc().Name));
}
} // namespace

void DeviceResourcesCtrl::OnRenderWindowAdded(Ulvo::GFX::RenderWindow* window)
{
    // Brings the position in the window's description up to date with where the window is now.
    window->GetRenderWindowDesc().Position = window->GetPosition();
    auto* data = new TreeItemDataWindow(window);
    // Remembers the handle the text is made from, so that UpdateWindowItems() can notice a change.
    data->m_hShown = window->GetWindowHandle();
    AppendItem(m_RenderWindows, WindowItemText(*window), -1, -1, data);
}

// Compares the handle each item was labelled with to the window's present one and rewrites the
// text where they differ. It runs on idle events, so unchanged items are left alone to avoid
// needless repainting.
void DeviceResourcesCtrl::UpdateWindowItems()
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(m_RenderWindows, cookie); item.IsOk();
         item = GetNextChild(m_RenderWindows, cookie))
    {
        auto* data = DataOf<TreeItemDataWindow>(*this, item);
        if (!data || data->m_hShown == data->m_pWindow->GetWindowHandle())
            continue;
        data->m_hShown = data->m_pWindow->GetWindowHandle();
        SetItemText(item, WindowItemText(*data->m_pWindow));
    }
}

void DeviceResourcesCtrl::OnIdle(wxIdleEvent& event)
{
    // Lets wxWidgets go on with its own idle processing, which a handled event would stop.
    event.Skip();
    UpdateWindowItems();
}

void DeviceResourcesCtrl::OnRenderWindowRemoved(Ulvo::GFX::RenderWindow* window)
{
    // A window without an item gives an invalid id and is ignored.
    const wxTreeItemId item = FindWindowItem(window);
    if (!item.IsOk())
        return;
    // The id would still report IsOk() after the item is gone, and SelectedWindow() would then
    // walk up from a deleted item. It is therefore reset before the deletion.
    if (item == m_CurrentSelection)
        m_CurrentSelection = wxTreeItemId();
    Delete(item);
}

void DeviceResourcesCtrl::OnRenderDeviceAdded(Ulvo::GFX::RenderDevice* device)
{
    AppendItem(m_RenderDevices, ItemText(device->GetNameOfClass(), device->GetName()), -1, -1,
               new TreeItemDataDevice(device));
}

void DeviceResourcesCtrl::OnRenderDeviceRemoved(Ulvo::GFX::RenderDevice* device)
{
    // Searches directly instead of through FindDeviceItem(), which throws when there is no item.
    const wxTreeItemId item = FindItemWithData(m_RenderDevices, device);
    if (item.IsOk())
        Delete(item);
}

void DeviceResourcesCtrl::OnContextAdded(Ulvo::GFX::BaseContext* context)
{
    AppendItem(m_Contexts, ItemText(context->GetNameOfClass(), context->GetName()), -1, -1,
               new TreeItemDataContext(context));
}

// A context without an item is ignored, as devices are: throwing here would break off the
// configuration's notification of the other observers.
void DeviceResourcesCtrl::OnContextRemoved(Ulvo::GFX::BaseContext* context)
{
    const wxTreeItemId item = FindItemWithData(m_Contexts, context);
    if (item.IsOk())
        Delete(item);
}

void DeviceResourcesCtrl::OnConfigurationDestroyed(Ulvo::GFX::DeviceConfiguration*)
{
    m_bObserving = false;
}

// Goes through the direct children of the category and compares addresses, whatever kind of data
// an item carries. Returns an invalid id without a match; the callers decide whether that is an
// error.
wxTreeItemId DeviceResourcesCtrl::FindItemWithData(const wxTreeItemId& category, const void* object) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = GetFirstChild(category, cookie); item.IsOk(); item = GetNextChild(category, cookie))
    {
        if (const auto* device = DataOf<TreeItemDataDevice>(*this, item))
            if (device->m_pDevice == object)
                return item;
        if (const auto* context = DataOf<TreeItemDataContext>(*this, item))
            if (context->m_pContext == object)
                return item;
        if (const auto* window = DataOf<TreeItemDataWindow>(*this, item))
            if (window->m_pWindow == object)
                return item;
    }
    return wxTreeItemId();
}

wxTreeItemId DeviceResourcesCtrl::FindWindowItem(const Ulvo::GFX::RenderWindow* window) const
{
    return FindItemWithData(m_RenderWindows, window);
}

// For callers that rely on the item being there: a missing one is an exception, whereas
// FindWindowItem() returns an invalid id.
wxTreeItemId DeviceResourcesCtrl::FindDeviceItem(const Ulvo::GFX::RenderDevice* device) const
{
    const wxTreeItemId item = FindItemWithData(m_RenderDevices, device);
    if (!item.IsOk())
        throw std::runtime_error("No matching tree item found for device");
    return item;
}

wxTreeItemId DeviceResourcesCtrl::FindContextItem(const Ulvo::GFX::BaseContext* context) const
{
    const wxTreeItemId item = FindItemWithData(m_Contexts, context);
    if (!item.IsOk())
        throw std::runtime_error("No matching tree item found for context");
    return item;
}

// Starts at the item's parent, so a node does not count as being under itself: "Render Windows" is
// not under m_RenderWindows, but a window's item is. The item must be valid, since its parent is
// asked for at once; the walk ends above the root.
bool DeviceResourcesCtrl::IsItemUnder(const wxTreeItemId& node, const wxTreeItemId& item) const
{
    for (wxTreeItemId parent = GetItemParent(item); parent.IsOk(); parent = GetItemParent(parent))
        if (parent == node)
            return true;
    return false;
}

// A category offers to create an object of its kind, and a window's item offers the window
// commands. Null means that there is no menu, as for the item of a device or a context, or for an
// invalid id.
std::unique_ptr<wxMenu> DeviceResourcesCtrl::CreateItemMenu(const wxTreeItemId& item) const
{
    auto menu = std::make_unique<wxMenu>();
    if (item == m_RenderDevices)
        menu->Append(CreateDeviceCommand, "Create &Device", "");
    else if (item == m_RenderWindows)
        menu->Append(CreateWindowCommand, "Create &Window", "");
    else if (item == m_Contexts)
        menu->Append(CreateContextCommand, "Create &Context", "");
    else if (item.IsOk() && IsItemUnder(m_RenderWindows, item))
    {
        menu->Append(CloseWindowCommand, "&Close Window", "");
        menu->Append(HideWindowCommand, "&Hide Window", "");
        menu->Append(ShowWindowCommand, "&Show Window", "");
    }
    else
        return nullptr;
    return menu;
}

std::unique_ptr<wxMenu> DeviceResourcesCtrl::CreateConfigurationMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(LoadConfigurationCommand, "Load Configuration", "");
    menu->Append(SaveConfigurationCommand, "Save Configuration", "");
    menu->AppendSeparator();
    menu->Append(ClearConfigurationCommand, "Clear Configuration", "");
    return menu;
}

// Runs the work inside the event-handler guard, through m_RunAction if one is set and directly
// otherwise. The guard is on the outside, so it also covers what m_RunAction itself throws.
void DeviceResourcesCtrl::RunAction(const std::function<void()>& work)
{
    DiveDedavEditor::GuardEventHandler(this, m_pLogger, [&] {
        if (m_RunAction)
            m_RunAction(work);
        else
            work();
    });
}

void DeviceResourcesCtrl::OnCreateWindow(wxCommandEvent&)
{
    RunAction([&] { RunWindowWizard(this, m_Core); });
}

// Throws if nothing is selected or the selection is not under "Render Windows". Null is left for
// an item without window data, which is why the callers still test the result.
Ulvo::GFX::RenderWindow* DeviceResourcesCtrl::SelectedWindow() const
{
    if (!m_CurrentSelection.IsOk() || !IsItemUnder(m_RenderWindows, m_CurrentSelection))
        throw std::runtime_error("IsWindowItem( m_CurrentSelection )");
    const auto* data = DataOf<TreeItemDataWindow>(*this, m_CurrentSelection);
    return data ? data->m_pWindow : nullptr;
}

// The window tells the configuration that it closes, which tells the tree to delete the item.
void DeviceResourcesCtrl::OnCloseWindow(wxCommandEvent&)
{
    RunAction([&] {
        if (Ulvo::GFX::RenderWindow* window = SelectedWindow())
            window->Destroy();
    });
}

void DeviceResourcesCtrl::OnHideWindow(wxCommandEvent&)
{
    // Hiding and showing go straight to the guard and bypass m_RunAction, unlike closing.
    DiveDedavEditor::GuardEventHandler(this, m_pLogger, [&] {
        if (Ulvo::GFX::RenderWindow* window = SelectedWindow())
            window->Show(false);
    });
}

void DeviceResourcesCtrl::OnShowWindow(wxCommandEvent&)
{
    DiveDedavEditor::GuardEventHandler(this, m_pLogger, [&] {
        if (Ulvo::GFX::RenderWindow* window = SelectedWindow())
            window->Show(true);
    });
}

// Drags the filter behind a window out of the tree. The event is not allowed explicitly, so the
// tree control starts no drag of its own; the wxDropSource below does the whole work.
void DeviceResourcesCtrl::OnBeginDrag(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk() || !IsItemUnder(m_RenderWindows, item))
        return;
    const auto* data = DataOf<TreeItemDataWindow>(*this, item);
    // Without a window handler there is no filter to drag.
    if (!data || !data->m_pWindow->GetWindowHandler())
        return;
    DiveDedavEditor::GuardEventHandler(this, m_pLogger, [&] {
        DropContainerDivededavFilter dragged(data->m_pWindow->GetWindowHandler()->GetFilter());
        wxDropSource source(dragged, this);
        // Returns when the drag has ended. The result is merely logged, since the tree itself does
        // not change.
        switch (source.DoDragDrop(wxDrag_CopyOnly))
        {
        case wxDragError: wxLogDebug("Error!"); break;
        case wxDragNone: wxLogDebug("Nothing"); break;
        case wxDragCopy: wxLogDebug("Copied"); break;
        case wxDragMove: wxLogDebug("Moved"); break;
        case wxDragCancel: wxLogDebug("Cancelled"); break;
        default: wxLogDebug("Huh?"); break;
        }
    });
}

void DeviceResourcesCtrl::OnCreateDevice(wxCommandEvent&)
{
    RunAction([&] { RunDeviceWizard(this, m_Core); });
}

void DeviceResourcesCtrl::OnCreateContext(wxCommandEvent&)
{
    RunAction([&] { RunContextWizard(this, m_Core); });
}

void DeviceResourcesCtrl::OnLoadConfiguration(wxCommandEvent&)
{
    const wxString path = wxFileSelector("Load Configuration", "", "", "", kConfigurationWildcard,
                                         wxFD_OPEN | wxFD_PREVIEW, this);
    // An empty path means that the dialog was cancelled.
    if (path.empty())
        return;
    wxBusyCursor busy;
    try
    {
        // Refers to the local path, so m_RunAction has to run it before returning. It is called
        // here and not through RunAction(), so that exceptions reach the handlers below, which
        // show a box with its own title.
        const auto load = [&] { UlvoEditor::DiveDedavEditor::LoadConfigurationFile(Configuration(), path.ToStdWstring()); };
        if (m_RunAction)
            m_RunAction(load);
        else
            load();
    }
    catch (const std::exception& exception)
    {
        // The configuration stays as it was: the row and the box name the file and why.
        const std::string text = exception.what();
        if (m_pLogger)
            m_pLogger->LogError(text);
        wxMessageBox(wxString::FromUTF8(text), "Load Configuration", wxOK | wxICON_ERROR, this);
    }
    catch (...)
    {
        if (m_pLogger)
            m_pLogger->LogError("Unhandled exception during loading of configuration.");
    }
}

// A file that cannot be written is logged and shown; the configuration stays as it is.
void DeviceResourcesCtrl::OnSaveConfiguration(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Save configuration", "", "MyConfiguration.xml", kConfigurationWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();
    // The guard covers just the writing; the dialog has already returned and the path is settled.
    DiveDedavEditor::GuardEventHandler(this, m_pLogger,
                                       [&] { Configuration().SaveToFile(path.ToStdWstring()); });
}

void DeviceResourcesCtrl::OnClearConfiguration(wxCommandEvent&)
{
    RunAction([&] {
        Ulvo::GFX::DeviceConfiguration& configuration = Configuration();
        // The observers are compacted after Clear() has returned, not while it is still at work.
        configuration.Clear();
        configuration.CompactObservers();
    });
}

void DeviceResourcesCtrl::OnItemActivated(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk())
        return;
    // The category decides what activation does: a window is shown and raised, a context or device
    // has its description displayed. The category items themselves match no branch, because
    // IsItemUnder() leaves out the node.
    DiveDedavEditor::GuardEventHandler(this, m_pLogger, [&] {
        if (IsItemUnder(m_RenderWindows, item))
        {
            if (const auto* data = DataOf<TreeItemDataWindow>(*this, item))
                ShowAndRaise(*data->m_pWindow);
        }
        else if (IsItemUnder(m_Contexts, item))
        {
            if (const auto* data = DataOf<TreeItemDataContext>(*this, item))
                ShowDescription("Context Description", data->m_pContext->GetDescription());
        }
        else if (IsItemUnder(m_RenderDevices, item))
        {
            if (const auto* data = DataOf<TreeItemDataDevice>(*this, item))
                ShowDescription("Device Description", data->m_pDevice->GetDescription());
        }
    });
}

void DeviceResourcesCtrl::ShowDescription(const wxString& title,
                                          const std::vector<std::pair<std::wstring, std::wstring>>& rows)
{
    InfoDialog dialog(this, title);
    // Position 0 puts the table above what the dialog's sizer already holds, and the proportion of
    // 1 lets it take the extra height. Fit() has to follow, so that the size includes the table.
    dialog.GetMainSizer()->Insert(0, new NameValuePanel(&dialog, rows), 1, wxEXPAND | wxALL, 10);
    dialog.Fit();
    dialog.Centre(wxBOTH | wxCENTRE_ON_SCREEN);
    dialog.ShowModal();
}

void DeviceResourcesCtrl::OnItemMenu(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    std::unique_ptr<wxMenu> menu = CreateItemMenu(item);
    // Set before the menu opens, because the chosen command reads it through SelectedWindow().
    // Testing the menu first also keeps an invalid item away from IsItemUnder(). Menus of the
    // categories leave the earlier selection as it is.
    if (menu && IsItemUnder(m_RenderWindows, item))
        m_CurrentSelection = item;
    if (menu)
        PopupMenu(menu.get(), event.GetPoint());
}

void DeviceResourcesCtrl::OnContextMenu(wxContextMenuEvent&)
{
    std::unique_ptr<wxMenu> menu = CreateConfigurationMenu();
    // Without a position the menu opens at the mouse pointer.
    PopupMenu(menu.get());
}
} // namespace UlvoEditor
