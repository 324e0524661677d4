// A filter's hold on the render window whose input it follows, kept by the window's name.
#pragma once

#include "Engine/ConfigurationObserver.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderWindow.h"
#include "Engine/RenderWindowKeyboardListener.h"
#include "Engine/RenderWindowMouseListener.h"
#include "Engine/RenderWindowObserver.h"

#include <string>

namespace Ulvo
{
namespace GFX
{
// Holds at most one window of a device configuration and keeps the listeners it was given
// (either may be null) in that window's lists, each listed once. It lets go of the window
// (the listeners leave its lists) when the window closes or leaves the configuration, when
// the configuration goes, when another window is chosen, and when the link is destroyed;
// the listeners must outlive the link. The window's name is kept when the window goes or a
// name names no window yet: a window of that name added later is taken, and the name is
// what the link saves, so a blueprint opened without its configuration keeps its choice.
class RenderWindowLink : public ConfigurationObserver, public RenderWindowObserver
{
public:
    RenderWindowLink(DeviceConfiguration& configuration, RenderWindowMouseListener* mouseListener,
                     RenderWindowKeyboardListener* keyboardListener);
    ~RenderWindowLink() override;

    RenderWindowLink(const RenderWindowLink&) = delete;
    RenderWindowLink& operator=(const RenderWindowLink&) = delete;

    // The window held now; null when none.
    RenderWindow* GetWindow() const { return m_pWindow; }
    // The held window's name, else the name kept; empty when no window was chosen.
    std::string GetWindowName() const;

    // Takes the window (null: none, and the name is forgotten). A window that is not one of
    // the configuration's windows counts as none.
    void SetWindow(RenderWindow* window);
    // Takes the configuration's window of that name (FindRenderWindow) and keeps the name,
    // also when there is no such window yet.
    void SetWindowName(const std::string& name);
    // Takes the configuration's first window when the link holds none.
    void TakeFirstWindowIfNone();

    // The named value "WindowName": written as GetWindowName(), read through SetWindowName.
    template <typename S>
    void Serialize(S& serializer)
    {
        std::string name = GetWindowName();
        serializer.Serialize("WindowName", name);
        if (serializer.IsReader())
            SetWindowName(name);
    }

    void OnRenderWindowAdded(RenderWindow* window) override;
    void OnRenderWindowRemoved(RenderWindow* window) override;
    void OnConfigurationDestroyed(DeviceConfiguration* configuration) override;
    void OnRenderWindowClosed(RenderWindow* window) override;

private:
    void Attach(RenderWindow* window);
    // Takes the listeners out of the window's lists and stops observing it; the name stays.
    void LetGo();
    bool IsInConfiguration(RenderWindow* window) const;

    DeviceConfiguration* m_pConfiguration;
    RenderWindowMouseListener* m_pMouseListener;
    RenderWindowKeyboardListener* m_pKeyboardListener;
    RenderWindow* m_pWindow = nullptr;
    std::string m_sWindowName;
};
} // namespace GFX
} // namespace Ulvo
