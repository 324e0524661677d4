// The device-independent render window.
#include "Engine/RenderWindow.h"

#include "DiveDedav/StringConversion.h"

#include <algorithm>

namespace Ulvo
{
namespace GFX
{
namespace
{
// Stores the pointer in the first empty entry or appends it; null is ignored.
template <typename T>
void AddToList(std::vector<T*>& list, T* entry)
{
    if (!entry)
        return;
    // An emptied entry is reused before the list grows. Nothing checks for duplicates: a listener
    // added twice holds two entries and hears each event twice.
    auto empty = std::find(list.begin(), list.end(), nullptr);
    if (empty != list.end())
        *empty = entry;
    else
        list.push_back(entry);
}

// Empties the entries holding the pointer; the list never shrinks, so removing
// during a delivery is safe.
template <typename T>
void RemoveFromList(std::vector<T*>& list, T* entry)
{
    // Clears every entry equal to the pointer, so one removal undoes repeated additions.
    std::replace(list.begin(), list.end(), entry, static_cast<T*>(nullptr));
}

// Walks by index and reads the size again each round, because a handler may add a listener and the
// append can reallocate the vector, which would invalidate iterators. A listener appended
// meanwhile still gets the current event, while one removed before its turn is skipped as null.
template <typename T, typename Event>
void Deliver(const std::vector<T*>& list, void (T::*handler)(const Event&), const Event& event)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (T* listener = list[i])
            (listener->*handler)(event);
}
} // namespace

RenderWindow::RenderWindow(const RenderWindowDesc& desc) : m_Desc(desc)
{
    m_sName = WStringToString(desc.Name);
}

RenderWindow::~RenderWindow()
{
    // After an earlier Destroy this does nothing, since the flag is already set. Otherwise
    // observers are called while only the base part of the window is left, so virtual calls on it
    // end in RenderWindow's own versions.
    TellObserversClosed();
    m_pWindowHandler.reset();
}

void RenderWindow::SetName(const std::string& name)
{
    m_sName = name;
    m_Desc.Name = StringToWString(name);
}

VectorT<int, 2> RenderWindow::GetPosition() const
{
    return VectorT<int, 2>();
}

void RenderWindow::Show(bool show)
{
    Platform::ShowNativeWindow(m_hWnd, show);
}

void RenderWindow::Destroy()
{
    TellObserversClosed();
    m_pWindowHandler.reset();
}

bool RenderWindow::SetFrameBufferConfig(int config)
{
    // Asking for the current configuration succeeds without making the window again.
    if (config == m_iFrameBufferConfig)
        return true;
    if (m_hWnd)
    {
        const Platform::NativeWindow replacement = Platform::RecreateWindowWithConfig(m_hWnd, config);
        if (!replacement)
            return false;
        m_hWnd = replacement;
    }
    // Stored only after the replacement worked, so handle and configuration still belong together
    // after a failure. Without a native window the number is just recorded: from -1, a call with 7
    // stores 7 and returns true.
    m_iFrameBufferConfig = config;
    return true;
}

void RenderWindow::SetWindowHandler(std::unique_ptr<RenderWindowHandler> handler)
{
    m_pWindowHandler = std::move(handler);
}

void RenderWindow::AddMouseListener(RenderWindowMouseListener* listener)
{
    AddToList(m_MouseListeners, listener);
}

void RenderWindow::RemoveMouseListener(RenderWindowMouseListener* listener)
{
    RemoveFromList(m_MouseListeners, listener);
}

void RenderWindow::AddKeyboardListener(RenderWindowKeyboardListener* listener)
{
    AddToList(m_KeyboardListeners, listener);
}

void RenderWindow::RemoveKeyboardListener(RenderWindowKeyboardListener* listener)
{
    RemoveFromList(m_KeyboardListeners, listener);
}

void RenderWindow::FireMouseEvent(void (RenderWindowMouseListener::*handler)(const RenderWindowMouseEvent&),
                                  const RenderWindowMouseEvent& event)
{
    Deliver(m_MouseListeners, handler, event);
    TellObserversChanged();
}

void RenderWindow::FireKeyEvent(void (RenderWindowKeyboardListener::*handler)(const RenderWindowKeyEvent&),
                                const RenderWindowKeyEvent& event)
{
    Deliver(m_KeyboardListeners, handler, event);
    TellObserversChanged();
}

void RenderWindow::TellObserversChanged()
{
    NotifyObservers([this](RenderWindowObserver& observer) { observer.OnRenderWindowChanged(this); });
}

void RenderWindow::TellObserversClosed()
{
    if (m_bObserversToldClosed)
        return;
    // Set before the observers are told, so one that calls Destroy from its callback does not
    // start a second round.
    m_bObserversToldClosed = true;
    NotifyObservers([this](RenderWindowObserver& observer) { observer.OnRenderWindowClosed(this); });
}
} // namespace GFX
} // namespace Ulvo
