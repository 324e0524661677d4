// The editor's native render window.
#include "EditorKit/src_win/RenderWindowWx.h"

#include "DiveDedav/Exceptions.h"
#include "EditorKit/src_win/KeyTranslation.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "Platform/X11GL.h"

#include <wx/dcclient.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Ulvo
{
namespace
{
// Packs the colour as 0xRRGGBB, the form Paint passes to DrawWindowText: red 255, green 128, blue
// 0 gives 0xFF8000.
unsigned long RgbOf(const wxColour& colour)
{
    return (static_cast<unsigned long>(colour.Red()) << 16) | (static_cast<unsigned long>(colour.Green()) << 8) |
           colour.Blue();
}

using MouseHandler = void (GFX::RenderWindowMouseListener::*)(const GFX::RenderWindowMouseEvent&);

// Chooses the listener method that OnMouse passes on to FireMouseEvent. The wxEVT_ values are no
// compile-time constants, so they are compared one by one instead of in a switch. A further mouse
// event needs a line here as well as a row in the event table; for a type without a line the
// result is null and OnMouse drops the event.
MouseHandler MouseHandlerFor(wxEventType type)
{
    if (type == wxEVT_LEFT_DOWN)
        return &GFX::RenderWindowMouseListener::OnLeftDown;
    if (type == wxEVT_LEFT_UP)
        return &GFX::RenderWindowMouseListener::OnLeftUp;
    if (type == wxEVT_LEFT_DCLICK)
        return &GFX::RenderWindowMouseListener::OnLeftDoubleClick;
    if (type == wxEVT_RIGHT_DOWN)
        return &GFX::RenderWindowMouseListener::OnRightDown;
    if (type == wxEVT_RIGHT_UP)
        return &GFX::RenderWindowMouseListener::OnRightUp;
    if (type == wxEVT_MOTION)
        return &GFX::RenderWindowMouseListener::OnMouseMove;
    if (type == wxEVT_MOUSEWHEEL)
        return &GFX::RenderWindowMouseListener::OnMouseWheel;
    return nullptr;
}
} // namespace

// An exposed render window paints its last picture again at once, without a run of the graph: a
// paint the toolkit makes for its own window may come before the windows around are sized on the
// server, and the part they clipped is exposed afterwards. One watch for the process, as the
// platform has one connection; it lives while render windows do.
class RenderWindowWx::Exposures
{
public:
    static Exposures& Get()
    {
        static Exposures* exposures = new Exposures(); // outlives the windows of static objects
        return *exposures;
    }

    void Add(RenderWindowWx& window)
    {
        m_Windows.push_back(&window);
        // The first window starts the watch and Remove ends it with the last one, so a window
        // added later starts a new one.
        if (!m_pWatch)
            m_pWatch = std::make_unique<UlvoEditor::ExposureWatch>([this](Platform::NativeWindow exposed) {
                // The exposed window is matched by its native handle; one that belongs to no
                // listed render window is ignored.
                for (RenderWindowWx* window : m_Windows)
                    if (window->GetWindowHandle() == exposed)
                        window->Paint();
            });
    }

    void Remove(RenderWindowWx& window)
    {
        // Removing a window that is no longer listed changes nothing, which the destructor relies
        // on after DestroyRenderWindow has already removed it.
        m_Windows.erase(std::remove(m_Windows.begin(), m_Windows.end(), &window), m_Windows.end());
        if (m_Windows.empty())
            m_pWatch.reset();
    }

private:
    std::vector<RenderWindowWx*> m_Windows;
    std::unique_ptr<UlvoEditor::ExposureWatch> m_pWatch;
};

const char* const RenderWindowWx::ms_sNoHandlerText = "This window has no WindowHandler assigned";

wxBEGIN_EVENT_TABLE(RenderWindowWx, wxWindow)
    EVT_SIZE(RenderWindowWx::OnSize)
    EVT_PAINT(RenderWindowWx::OnPaint)
    EVT_ERASE_BACKGROUND(RenderWindowWx::OnEraseBackground)
    EVT_LEFT_DOWN(RenderWindowWx::OnMouse)
    EVT_LEFT_UP(RenderWindowWx::OnMouse)
    EVT_LEFT_DCLICK(RenderWindowWx::OnMouse)
    EVT_RIGHT_DOWN(RenderWindowWx::OnMouse)
    EVT_RIGHT_UP(RenderWindowWx::OnMouse)
    EVT_MOTION(RenderWindowWx::OnMouse)
    EVT_MOUSEWHEEL(RenderWindowWx::OnMouse)
    EVT_KEY_DOWN(RenderWindowWx::OnKeyDown)
    EVT_KEY_UP(RenderWindowWx::OnKeyUp)
wxEND_EVENT_TABLE()

RenderWindowWx::RenderWindowWx(wxWindow* pParent, const GFX::RenderWindowDesc& desc)
    : RenderWindowWxBase(desc)
{
    // Without a parent the constructor ends here, before a window is created or added to
    // Exposures.
    wxCHECK_RET(pParent, "can't create wxWindow without parent");

    const wxPoint position(m_Desc.Position[0], m_Desc.Position[1]);
    const wxSize size(m_Desc.Size[0], m_Desc.Size[1]);
    // wxWANTS_CHARS brings in keys such as tab and return that wxWidgets would otherwise use for
    // dialog navigation; wxFULL_REPAINT_ON_RESIZE invalidates the whole window on a new size, not
    // just the uncovered strip.
    if (!wxWindow::Create(pParent, wxID_ANY, position, size, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE,
                          wxString(m_Desc.Name)))
        throw ExceptionApplication("Failed to create Base window");
    // The native window covers this one; the toolkit draws nothing beneath it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    // The toolkit's own X window becomes the parent of the one drawn into, so it has to be native
    // before the child is created.
    const Platform::NativeWindow parentWindow = UlvoEditor::GetNativeWindowId(this);
    const int config = Platform::GetDefaultWindowConfig();
    // A missing parent, a missing display or a negative config all give 0, so that one check below
    // covers every failure.
    m_hWnd = parentWindow && Platform::HasDisplay() && config >= 0
                 ? Platform::CreateChildWindow(parentWindow, config, 0, 0, size.GetWidth(), size.GetHeight())
                 : 0;
    if (!m_hWnd)
        throw ExceptionApplication("Failed to create X11 window");
    // Registration comes last because a constructor that throws never runs its destructor: added
    // earlier, a failed window would leave a dangling pointer in the list.
    Exposures::Get().Add(*this);
}

RenderWindowWx::~RenderWindowWx()
{
    // Observers and the handler go while the native window still exists; the render
    // window's own destructor then finds nothing left to do.
    GFX::RenderWindow::Destroy();
    // Leaves the list before the native window goes, so that no exposure leads to a paint on a
    // destroyed window.
    Exposures::Get().Remove(*this);
    Platform::DestroyNativeWindow(m_hWnd);
    m_hWnd = 0;
}

VectorT<int, 2> RenderWindowWx::GetPosition() const
{
    // The position reported is that of the parent around this window; its own place inside the
    // parent counts only when there is none.
    const wxPoint position = GetParent() ? GetParent()->GetPosition() : wxWindow::GetPosition();
    return VectorT<int, 2>{{position.x, position.y}};
}

void RenderWindowWx::ShowRenderWindow(bool show)
{
    wxWindow::Show(show);
}

void RenderWindowWx::DestroyRenderWindow()
{
    GFX::RenderWindow::Destroy();
    Exposures::Get().Remove(*this);
    Platform::DestroyNativeWindow(m_hWnd);
    m_hWnd = 0;
    // Deletes this object, so it has to stay the last statement. The destructor then repeats the
    // steps above with the window already unlisted and m_hWnd at 0.
    wxWindow::Destroy();
}

void RenderWindowWx::Refresh()
{
    // Only marks the whole window as invalid; the picture follows later through OnPaint, whereas
    // Redraw and Update paint before they return.
    wxWindow::Refresh(true, nullptr);
}

void RenderWindowWx::Redraw()
{
    Paint();
}

void RenderWindowWx::Update()
{
    Redraw();
}

void RenderWindowWx::OnSize(wxSizeEvent& event)
{
    const wxSize size = event.GetSize();
    m_Desc.Size[0] = size.GetWidth();
    m_Desc.Size[1] = size.GetHeight();
    // An X child does not follow its parent's size, so it is stretched here to cover this window.
    // It comes before OnResize so that the handler is told of a size already requested for the
    // window it draws into.
    Platform::MoveResizeWindow(m_hWnd, 0, 0, size.GetWidth(), size.GetHeight());
    if (GFX::RenderWindowHandler* handler = GetWindowHandler())
        handler->OnResize(size.GetWidth(), size.GetHeight());
    TellObserversChanged();
}

void RenderWindowWx::OnPaint(wxPaintEvent&)
{
    if (GetWindowHandler())
    {
        Paint();
        return;
    }
    wxPaintDC dc(this);
    Paint();
}

// The common end of OnPaint, Redraw and the exposure watch: the handler draws the picture, or a
// notice stands in its place while none is assigned.
void RenderWindowWx::Paint()
{
    if (GFX::RenderWindowHandler* handler = GetWindowHandler())
    {
        // Stops every exception here, since Paint is also called from toolkit callbacks that run
        // through C code. A caller of Redraw therefore does not learn that rendering failed.
        try
        {
            handler->Render();
        }
        catch (...)
        {
            // The window keeps what the handler drew; the next paint calls it again.
        }
        return;
    }
    Platform::DrawWindowText(m_hWnd, 0, 0, ms_sNoHandlerText, RgbOf(GetForegroundColour()),
                             RgbOf(GetBackgroundColour()));
}

// Empty on purpose: an event handled without Skip goes no further, so the default erasing does not
// wipe the picture before a paint.
void RenderWindowWx::OnEraseBackground(wxEraseEvent&)
{
}

void RenderWindowWx::OnMouse(wxMouseEvent& event)
{
    if (m_MouseListeners.empty())
        return;
    const MouseHandler handler = MouseHandlerFor(event.GetEventType());
    if (!handler)
        return;
    GFX::RenderWindowMouseEvent mouse;
    const wxPoint position = event.GetPosition();
    mouse.x = position.x;
    mouse.y = position.y;
    mouse.left = event.LeftIsDown();
    mouse.right = event.RightIsDown();
    mouse.shift = event.ShiftDown();
    mouse.control = event.ControlDown();
    mouse.alt = event.AltDown();
    // Only the direction of the rotation counts, the amount being one wheel delta: with a delta of
    // 120, a rotation of 240 gives 120 and one of -120 gives -120.
    mouse.wheel = event.GetWheelRotation() > 0 ? event.GetWheelDelta() : -event.GetWheelDelta();
    FireMouseEvent(handler, mouse);
}

// Shared by key down and key up, so both report a key alike. Listeners get engine codes, never
// toolkit ones: WXK_F3 arrives as EngineKey::F1 + 2.
GFX::RenderWindowKeyEvent RenderWindowWx::MakeKeyEvent(const wxKeyEvent& event) const
{
    GFX::RenderWindowKeyEvent key;
    key.shift = event.ShiftDown();
    key.control = event.ControlDown();
    key.alt = event.AltDown();
    key.keyCode = TranslateKeyCode(event.GetKeyCode());
    key.unicode = static_cast<char16_t>(event.GetUnicodeKey());
    return key;
}

void RenderWindowWx::OnKeyDown(wxKeyEvent& event)
{
    // The event is translated only when someone listens.
    if (!m_KeyboardListeners.empty())
        FireKeyEvent(&GFX::RenderWindowKeyboardListener::OnKeyDown, MakeKeyEvent(event));
}

void RenderWindowWx::OnKeyUp(wxKeyEvent& event)
{
    if (!m_KeyboardListeners.empty())
        FireKeyEvent(&GFX::RenderWindowKeyboardListener::OnKeyUp, MakeKeyEvent(event));
}
} // namespace Ulvo
