// The main frame's "Windows" menu.
#include "Editor/WindowsMenu.h"

#include "EditorKit/RenderWindowFrame.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "Singleton/DependentSingleton.h"

#include <algorithm>

namespace UlvoEditor
{
namespace
{
// The items' identifiers: clear of the frame's own commands (from 0), the graph pane's tools (from
// 6001) and the toolkit's stock identifiers (5000 to 5999).
constexpr int kFirstItemId = 7000;
// Items use 7000 to 7999. The constructor binds this whole range and Rebuild lists no more windows
// than fit in it.
constexpr int kItemIds = 1000;

Ulvo::GFX::DeviceConfiguration& ConfigurationOf(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
}
} // namespace

const char* const WindowsMenu::ms_sNoWindowsText = "No render windows";

WindowsMenu::WindowsMenu(Ulvo::Core& core) : m_Core(core)
{
    Ulvo::GFX::DeviceConfiguration& configuration = ConfigurationOf(m_Core);
    configuration.RegisterObserver(this);
    // Takes in the windows that exist before the menu does; the notifications keep the list up to
    // date from then on.
    for (Ulvo::GFX::RenderWindow* window : configuration.GetRenderWindows())
        if (window)
            m_Windows.push_back(window);
    Rebuild();
    // One binding covers the whole range, its last identifier included, so Rebuild can replace
    // items without binding anything.
    Bind(wxEVT_MENU, &WindowsMenu::OnItem, this, kFirstItemId, kFirstItemId + kItemIds - 1);
}

WindowsMenu::~WindowsMenu()
{
    // Once the configuration has gone there is no observer list left to leave, and it must not be
    // asked for again.
    if (m_bObserving)
        ConfigurationOf(m_Core).UnregisterObserver(this);
}

void WindowsMenu::OnRenderWindowAdded(Ulvo::GFX::RenderWindow* window)
{
    m_Windows.push_back(window);
    Rebuild();
}

void WindowsMenu::OnRenderWindowRemoved(Ulvo::GFX::RenderWindow* window)
{
    // Removed before Rebuild, which reads the name of each listed window. Later windows move up,
    // so item 7002 becomes 7001 when an earlier window goes; identifiers hold only until the next
    // change.
    m_Windows.erase(std::remove(m_Windows.begin(), m_Windows.end(), window), m_Windows.end());
    Rebuild();
}

void WindowsMenu::OnConfigurationDestroyed(Ulvo::GFX::DeviceConfiguration*)
{
    m_bObserving = false;
    // The items stay as they are, but with an empty list OnItem finds no window for them and does
    // nothing.
    m_Windows.clear();
}

int WindowsMenu::GetItemId(const Ulvo::GFX::RenderWindow* window) const
{
    const auto found = std::find(m_Windows.begin(), m_Windows.end(), window);
    return found == m_Windows.end() ? wxID_NONE : kFirstItemId + int(found - m_Windows.begin());
}

void WindowsMenu::Rebuild()
{
    // Deleting an item moves the rest up, so position 0 is always the next one to go, the
    // placeholder included.
    while (GetMenuItemCount() > 0)
        Destroy(FindItemByPosition(0));
    // More windows than identifiers would be more than a screen shows; the first ones are listed.
    const size_t count = std::min(m_Windows.size(), size_t(kItemIds));
    for (size_t i = 0; i < count; ++i)
        Append(kFirstItemId + int(i), wxString(m_Windows[i]->GetRenderWindowDesc().Name), wxEmptyString);
    if (count == 0)
        Append(wxID_ANY, ms_sNoWindowsText, wxEmptyString)->Enable(false);
}

void WindowsMenu::OnItem(wxCommandEvent& event)
{
    // Reverses the numbering of Rebuild: identifier 7002 gives index 2, the third window.
    const size_t index = size_t(event.GetId() - kFirstItemId);
    if (index < m_Windows.size())
        ShowAndRaise(*m_Windows[index]);
}
} // namespace UlvoEditor
