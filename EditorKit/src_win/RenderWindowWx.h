// The editor's render window: a toolkit child window holding a native X window with a GL visual.
#pragma once

#include "Engine/RenderWindow.h"

#include <wx/window.h>

namespace Ulvo
{
// The render window's Show and Destroy share their names and arguments with the
// toolkit's but not their results, so the render-window side reaches them under
// names of their own here.
class RenderWindowWxBase : public GFX::RenderWindow
{
public:
    explicit RenderWindowWxBase(const GFX::RenderWindowDesc& desc) : GFX::RenderWindow(desc) {}
    void Show(bool show) final { ShowRenderWindow(show); }
    void Destroy() final { DestroyRenderWindow(); }

protected:
    virtual void ShowRenderWindow(bool show) = 0;
    virtual void DestroyRenderWindow() = 0;
};

// It paints its handler's picture when the toolkit asks (a run's Refresh, the toolkit's own
// drawing) and when the server exposes the native window; between runs it keeps its picture and
// paints nothing.
class RenderWindowWx : public RenderWindowWxBase, public wxWindow
{
public:
    // Without a parent the toolkit's assertion handler reports it and no window is made.
    // Throws Ulvo::ExceptionApplication when the toolkit or the native window fails.
    RenderWindowWx(wxWindow* pParent, const GFX::RenderWindowDesc& desc);
    ~RenderWindowWx() override;

    // The editor frame's position when there is a parent, else the window's own.
    VectorT<int, 2> GetPosition() const override;
    // Invalidates the whole window; it is painted on the toolkit's next round.
    void Refresh() override;
    // The toolkit's own, which the one above would hide; without default arguments, so that a
    // call without arguments stays the one above.
    void Refresh(bool eraseBackground, const wxRect* rect) override { wxWindow::Refresh(eraseBackground, rect); }
    // Repaints at once.
    void Redraw() override;
    void Update() override;

    // The paint, mouse and key reactions; reached through the event table.
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);

    static const char* const ms_sNoHandlerText;

protected:
    void ShowRenderWindow(bool show) override;
    // Observers are told, the handler goes, then the native and the toolkit window.
    void DestroyRenderWindow() override;

private:
    class Exposures;

    void Paint();
    GFX::RenderWindowKeyEvent MakeKeyEvent(const wxKeyEvent& event) const;

    wxDECLARE_EVENT_TABLE();
};
} // namespace Ulvo
