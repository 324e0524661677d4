// The editor's render-window frame and the render-window creator that makes it.
#include "Editor/RenderWindowFrame.h"

#include "Editor/src_win/RenderWindowWx.h"

namespace UlvoEditor
{
RenderWindowFrame::RenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& desc)
    : wxFrame(nullptr, wxID_ANY, wxString(desc.Name), wxPoint(desc.Position[0], desc.Position[1]), wxDefaultSize,
              wxDEFAULT_FRAME_STYLE, "frame")
{
    m_pRenderWindow = new Ulvo::RenderWindowWx(this, desc);
    Bind(wxEVT_CLOSE_WINDOW, &RenderWindowFrame::OnClose, this);
    m_pRenderWindow->Bind(wxEVT_SHOW, &RenderWindowFrame::OnRenderWindowShown, this);
    m_pRenderWindow->RegisterObserver(this);
}

RenderWindowFrame::~RenderWindowFrame()
{
    if (m_pRenderWindow)
        m_pRenderWindow->UnregisterObserver(this);
}

void RenderWindowFrame::OnRenderWindowClosed(Ulvo::GFX::RenderWindow* window)
{
    if (m_pRenderWindow && window == static_cast<Ulvo::GFX::RenderWindow*>(m_pRenderWindow))
    {
        m_pRenderWindow->UnregisterObserver(this);
        m_pRenderWindow = nullptr;
        Destroy();
    }
}

void RenderWindowFrame::OnClose(wxCloseEvent&)
{
    if (m_pRenderWindow)
        static_cast<Ulvo::GFX::RenderWindow*>(m_pRenderWindow)->Destroy();
    else
        Destroy();
}

void RenderWindowFrame::OnRenderWindowShown(wxShowEvent& event)
{
    Show(event.IsShown());
}

Ulvo::GFX::RenderWindow* CreateRenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& description)
{
    RenderWindowFrame* frame = new RenderWindowFrame(description);
    Ulvo::RenderWindowWx* window = frame->GetRenderWindow();
    if (window)
    {
        window->InvalidateBestSize();
        frame->SetClientSize(description.Size[0], description.Size[1]);
    }
    frame->Show(true);
    return window;
}
} // namespace UlvoEditor
