// The device-independent render window: a surface the render device draws into,
// painted by its window handler, delivering mouse and key input to its listeners.
#pragma once

#include "DiveDedav/BaseSubjectT.h"
#include "DiveDedav/NamedResource.h"
#include "DiveDedav/VectorT.h"
#include "Engine/RenderWindowDesc.h"
#include "Engine/RenderWindowHandler.h"
#include "Engine/RenderWindowKeyboardListener.h"
#include "Engine/RenderWindowMouseListener.h"
#include "Engine/RenderWindowObserver.h"
#include "Platform/X11GL.h"

#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// Virtual operations in table order: destructor, SetName, GetPosition, Show, Destroy,
// Refresh, Redraw, SetFrameBufferConfig. A derived class makes the native window.
//
// The window owns its handler and destroys it when the window goes (Destroy or
// destruction), so a handler never outlives the window it paints; the configuration
// destroys windows before contexts and devices, so a handler also goes before its device.
class RenderWindow : public NamedResource, public BaseSubjectT<RenderWindowObserver>
{
public:
    // The name is the description's Name in UTF-8; the description is copied.
    explicit RenderWindow(const RenderWindowDesc& desc);
    // Observers not yet told that the window closed are told now, so nobody keeps
    // a window that is gone; the handler is destroyed with the window.
    ~RenderWindow() override = 0;

    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // Assigns the name and sets the description's Name to the same text.
    void SetName(const std::string& name) override;
    virtual VectorT<int, 2> GetPosition() const;
    // Shows (true) or hides (false) the native window.
    virtual void Show(bool show);
    // Tells every observer that the window closes (once, however often it is called),
    // then destroys the window handler. A derived class calls this first and then
    // destroys its native window.
    virtual void Destroy();
    virtual void Refresh() {}
    virtual void Redraw() {}

    const RenderWindowDesc& GetRenderWindowDesc() const { return m_Desc; }
    RenderWindowDesc& GetRenderWindowDesc() { return m_Desc; }

    // The native window (an X window id); 0 until a derived class has made it.
    Platform::NativeWindow GetWindowHandle() const { return m_hWnd; }
    // The frame-buffer configuration the native window was made with (the pixel
    // format through which a context draws into it); -1 until one is chosen.
    int GetFrameBufferConfig() const { return m_iFrameBufferConfig; }
    // Gives the native window the configuration's visual: a window made with another
    // one is made again in its place (same parent, geometry and mapped state), since an
    // X window keeps its visual for life. False when that failed; the old window stays.
    virtual bool SetFrameBufferConfig(int config);

    RenderWindowHandler* GetWindowHandler() const { return m_pWindowHandler.get(); }
    // Takes the handler over; a handler held before is destroyed.
    void SetWindowHandler(std::unique_ptr<RenderWindowHandler> handler);

    // A null listener is ignored; otherwise it takes the first free entry or is appended.
    // Listeners must remove themselves before they are destroyed.
    void AddMouseListener(RenderWindowMouseListener* listener);
    void RemoveMouseListener(RenderWindowMouseListener* listener);
    void AddKeyboardListener(RenderWindowKeyboardListener* listener);
    void RemoveKeyboardListener(RenderWindowKeyboardListener* listener);
    const std::vector<RenderWindowMouseListener*>& GetMouseListeners() const { return m_MouseListeners; }
    const std::vector<RenderWindowKeyboardListener*>& GetKeyboardListeners() const { return m_KeyboardListeners; }

    // Delivers an event to every listener entry that is not empty, in list order,
    // e.g. FireMouseEvent(&RenderWindowMouseListener::OnLeftDown, event).
    void FireMouseEvent(void (RenderWindowMouseListener::*handler)(const RenderWindowMouseEvent&),
                        const RenderWindowMouseEvent& event);
    void FireKeyEvent(void (RenderWindowKeyboardListener::*handler)(const RenderWindowKeyEvent&),
                      const RenderWindowKeyEvent& event);
    // Tells every observer that the window changed (OnRenderWindowChanged); the events above tell
    // it after their listeners, a derived class after a resize.
    void TellObserversChanged();

protected:
    Platform::NativeWindow m_hWnd = 0;
    int m_iFrameBufferConfig = -1;
    RenderWindowDesc m_Desc;
    std::unique_ptr<RenderWindowHandler> m_pWindowHandler;
    std::vector<RenderWindowMouseListener*> m_MouseListeners;
    std::vector<RenderWindowKeyboardListener*> m_KeyboardListeners;

private:
    void TellObserversClosed();

    bool m_bObserversToldClosed = false;
};
} // namespace GFX
} // namespace Ulvo
