// The editor's top-level frame around one native render window.
#pragma once

#include "Engine/RenderWindowDesc.h"
#include "Engine/RenderWindowObserver.h"

#include <wx/frame.h>

namespace Ulvo
{
class RenderWindowWx;
} // namespace Ulvo

namespace UlvoEditor
{
// Showing or hiding the render window shows or hides the frame; the render window's
// Destroy closes the frame, and the frame's close button destroys the render window
// through its Destroy, so the device configuration always hears that it is gone.
class RenderWindowFrame : public wxFrame, public Ulvo::GFX::RenderWindowObserver
{
public:
    explicit RenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& desc);
    ~RenderWindowFrame() override;

    // Null when the window could not be made or is gone.
    Ulvo::RenderWindowWx* GetRenderWindow() const { return m_pRenderWindow; }

    void OnRenderWindowClosed(Ulvo::GFX::RenderWindow* window) override;

private:
    void OnClose(wxCloseEvent& event);
    void OnRenderWindowShown(wxShowEvent& event);

    Ulvo::RenderWindowWx* m_pRenderWindow = nullptr;
};

// The render-window manager's creator: a shown frame around a native render window;
// returns that window, or null when the frame made none.
Ulvo::GFX::RenderWindow* CreateRenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& description);
} // namespace UlvoEditor
