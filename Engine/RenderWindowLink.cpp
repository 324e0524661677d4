// A filter's render window, held by name and let go when it goes.
#include "Engine/RenderWindowLink.h"

#include <algorithm>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// Ties a pair of input listeners to one window of a device configuration and remembers that window
// by name. Choosing a window, by pointer or by name, first releases the old one through LetGo and
// then takes the new one through Attach. The configuration's callbacks drive the same two steps:
// an added window with the remembered name is attached, a removed one is released. Both callbacks
// and setters rely on m_pWindow being null exactly when nothing is attached.
RenderWindowLink::RenderWindowLink(DeviceConfiguration& configuration, RenderWindowMouseListener* mouseListener,
                                   RenderWindowKeyboardListener* keyboardListener)
    : m_pConfiguration(&configuration), m_pMouseListener(mouseListener), m_pKeyboardListener(keyboardListener)
{
    configuration.RegisterObserver(this);
}

RenderWindowLink::~RenderWindowLink()
{
    LetGo();
    if (m_pConfiguration)
        m_pConfiguration->UnregisterObserver(this);
}

std::string RenderWindowLink::GetWindowName() const
{
    return m_pWindow ? m_pWindow->GetName() : m_sWindowName;
}

void RenderWindowLink::SetWindow(RenderWindow* window)
{
    // Choosing the held window again changes nothing. Null passes this test, so that it also
    // clears a name kept without a window.
    if (window && window == m_pWindow)
        return;
    LetGo();
    // Must follow LetGo, which writes the released window's name back into this field.
    m_sWindowName.clear();
    if (window && IsInConfiguration(window))
        Attach(window);
}

void RenderWindowLink::SetWindowName(const std::string& name)
{
    RenderWindow* window = m_pConfiguration && !name.empty() ? m_pConfiguration->FindRenderWindow(name) : nullptr;
    if (window && window == m_pWindow)
        return;
    LetGo();
    // Assigned after LetGo for the same reason: going from "A" to "B", LetGo leaves "A" here and
    // this line replaces it.
    m_sWindowName = name;
    if (window)
        Attach(window);
}

void RenderWindowLink::TakeFirstWindowIfNone()
{
    if (m_pWindow || !m_pConfiguration)
        return;
    for (RenderWindow* window : m_pConfiguration->GetRenderWindows())
        if (window)
        {
            SetWindow(window);
            return;
        }
}

void RenderWindowLink::OnRenderWindowAdded(RenderWindow* window)
{
    // An empty remembered name means no choice was made, so a window without a name is not taken
    // by accident.
    if (!m_pWindow && window && !m_sWindowName.empty() && window->GetName() == m_sWindowName)
        Attach(window);
}

void RenderWindowLink::OnRenderWindowRemoved(RenderWindow* window)
{
    if (window == m_pWindow)
        LetGo();
}

void RenderWindowLink::OnConfigurationDestroyed(DeviceConfiguration* /*configuration*/)
{
    LetGo();
    // Keeps the destructor from unregistering at a configuration that is gone, and makes later
    // lookups find nothing.
    m_pConfiguration = nullptr;
}

void RenderWindowLink::OnRenderWindowClosed(RenderWindow* window)
{
    if (window == m_pWindow)
        LetGo();
}

// Expects that no window is held; each caller has released the old one or checked for null. Null
// listeners may be passed on, since the window ignores them.
void RenderWindowLink::Attach(RenderWindow* window)
{
    m_pWindow = window;
    m_sWindowName = window->GetName();
    window->RegisterObserver(this);
    window->AddMouseListener(m_pMouseListener);
    window->AddKeyboardListener(m_pKeyboardListener);
}

void RenderWindowLink::LetGo()
{
    if (!m_pWindow)
        return;
    RenderWindow* window = m_pWindow;
    // Read again here because the window may have been renamed since it was attached.
    m_sWindowName = window->GetName();
    // Cleared before the window is touched, so a second notice for the same window, such as closed
    // and then removed, finds nothing left to release.
    m_pWindow = nullptr;
    if (m_pMouseListener)
        window->RemoveMouseListener(m_pMouseListener);
    if (m_pKeyboardListener)
        window->RemoveKeyboardListener(m_pKeyboardListener);
    window->UnregisterObserver(this);
}

bool RenderWindowLink::IsInConfiguration(RenderWindow* window) const
{
    if (!m_pConfiguration)
        return false;
    const std::vector<RenderWindow*> windows = m_pConfiguration->GetRenderWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}
} // namespace GFX
} // namespace Ulvo
