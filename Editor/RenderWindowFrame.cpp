// The editor's render-window frame and the render-window creator that makes it.
#include "Editor/RenderWindowFrame.h"

#include "Editor/src_win/RenderWindowWx.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/display.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

namespace UlvoEditor
{
// The frame starts at the default size; CreateRenderWindowFrame gives it the description's size
// once the child exists.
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
    // Unregistering and clearing the pointer come before Destroy, so that neither the destructor
    // nor a later close event reaches for the closed window.
    if (m_pRenderWindow && window == static_cast<Ulvo::GFX::RenderWindow*>(m_pRenderWindow))
    {
        m_pRenderWindow->UnregisterObserver(this);
        m_pRenderWindow = nullptr;
        Destroy();
    }
}

void RenderWindowFrame::OnClose(wxCloseEvent&)
{
    // With a render window present, closing goes through it: the frame goes when
    // OnRenderWindowClosed reports back. The event is not skipped, so wx's default close handling
    // does not run as well.
    if (m_pRenderWindow)
        static_cast<Ulvo::GFX::RenderWindow*>(m_pRenderWindow)->Destroy();
    else
        Destroy();
}

void RenderWindowFrame::OnRenderWindowShown(wxShowEvent& event)
{
    Show(event.IsShown());
}

namespace
{
// How far a cascaded window lies right of and below the one it would start on.
constexpr int kCascadeStep = 32;

// Rectangles that only touch count as free: one at x 0 of width 100 ends at pixel 99, so another
// may start at 100.
bool IsFree(const wxRect& rect, const wxRect& screen, const std::vector<wxRect>& taken)
{
    return screen.Contains(rect) &&
           std::none_of(taken.begin(), taken.end(), [&](const wxRect& other) { return other.Intersects(rect); });
}

// The start of a span of the given length on [low, low + room) nearest to wanted.
int Clamp(int wanted, int length, int low, int room)
{
    // With low 0, room 1000 and length 300, a wanted 900 becomes 700. A span longer than the room
    // starts at low, because max is applied last.
    return std::max(low, std::min(wanted, low + room - length));
}

// A hidden child is skipped with everything below it, even descendants whose own flag says shown.
void ForEachShownDescendant(wxWindow& window, const std::function<void(wxWindow&)>& visit)
{
    for (wxWindow* child : window.GetChildren())
        if (child->IsShown())
        {
            visit(*child);
            ForEachShownDescendant(*child, visit);
        }
}
} // namespace

// Tries the wanted place, then the nearest free spot, and last a cascade that may overlap other
// windows. All rectangles are in screen coordinates.
wxPoint FreeWindowPosition(const wxRect& wanted, const std::vector<wxRect>& toolBars,
                           const std::vector<wxRect>& windows, const wxRect& screen)
{
    std::vector<wxRect> taken = toolBars;
    taken.insert(taken.end(), windows.begin(), windows.end());
    if (IsFree(wanted, screen, taken))
        return wanted.GetPosition();

    const wxPoint onScreen(Clamp(wanted.x, wanted.width, screen.x, screen.width),
                           Clamp(wanted.y, wanted.height, screen.y, screen.height));
    // A free spot touches the screen's edge or something taken, on each axis.
    std::vector<int> xs{onScreen.x, screen.x, screen.GetRight() + 1 - wanted.width};
    std::vector<int> ys{onScreen.y, screen.y, screen.GetBottom() + 1 - wanted.height};
    for (const wxRect& other : taken)
    {
        // GetRight is the last pixel inside, hence the + 1: a rectangle at x 100 of width 50
        // offers 150 on its right and 100 less the wanted width on its left.
        xs.insert(xs.end(), {other.GetRight() + 1, other.x - wanted.width});
        ys.insert(ys.end(), {other.GetBottom() + 1, other.y - wanted.height});
    }
    // The maximum doubles as the mark for no spot found. Squared distances need 64 bits, since a
    // 32-bit int overflows from a difference of 46341.
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    wxPoint best;
    for (int y : ys)
        for (int x : xs)
        {
            const std::int64_t dx = x - wanted.x;
            const std::int64_t dy = y - wanted.y;
            const std::int64_t distance = dx * dx + dy * dy;
            // Ties go to the spot higher up, then further left, whatever the order of the candidates.
            const bool nearer = distance < nearest ||
                                (distance == nearest && (y < best.y || (y == best.y && x < best.x)));
            // The distance is tested first, so the scan over all taken rectangles runs only for
            // candidates that would win.
            if (nearer && IsFree(wxRect(x, y, wanted.width, wanted.height), screen, taken))
            {
                nearest = distance;
                best = wxPoint(x, y);
            }
        }
    if (nearest != std::numeric_limits<std::int64_t>::max())
        return best;

    wxPoint position = onScreen;
    // Each tool bar in turn pushes the window below it, if it still fits: with the bar's bottom at
    // 59 and the screen's at 1079, a height of 1000 moves to y 60, while 1030 stays.
    for (const wxRect& toolBar : toolBars)
        if (toolBar.Intersects(wxRect(position, wanted.GetSize())) &&
            toolBar.GetBottom() + 1 + wanted.height <= screen.GetBottom() + 1)
            position.y = toolBar.GetBottom() + 1;
    // Only equal top-left corners count as a clash here. From (100, 100), with windows there and
    // at (132, 132), the result is (164, 164). The step limit ends the loop even when clamping
    // holds the position in a corner.
    for (size_t step = 0; step < windows.size(); ++step)
    {
        if (std::none_of(windows.begin(), windows.end(),
                         [&](const wxRect& other) { return other.GetPosition() == position; }))
            break;
        position.x = Clamp(position.x + kCascadeStep, wanted.width, screen.x, screen.width);
        position.y = Clamp(position.y + kCascadeStep, wanted.height, screen.y, screen.height);
    }
    return position;
}

void MoveToFreePosition(RenderWindowFrame& frame)
{
    std::vector<wxRect> toolBars;
    std::vector<wxRect> windows;
    for (wxWindow* window : wxTopLevelWindows)
    {
        if (window == &frame || !window->IsShown())
            continue;
        // Other render windows count whole, so their own tool bars are not collected.
        if (dynamic_cast<RenderWindowFrame*>(window))
        {
            windows.push_back(window->GetRect());
            continue;
        }
        ForEachShownDescendant(*window, [&](wxWindow& child) {
            // A child's GetRect is relative to its parent, so the screen rectangle is taken to
            // match the top-level ones.
            if (dynamic_cast<wxToolBar*>(&child) || dynamic_cast<wxAuiToolBar*>(&child))
                toolBars.push_back(child.GetScreenRect());
        });
    }
    // GetTopWindow can return this very frame when no other top window is set; its display says
    // nothing about the editor's, so display 0 is used, as it is for a window on no display.
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    int display = main && main != &frame ? wxDisplay::GetFromWindow(main) : wxNOT_FOUND;
    if (display == wxNOT_FOUND)
        display = 0;
    frame.Move(FreeWindowPosition(frame.GetRect(), toolBars, windows, wxDisplay(display).GetClientArea()));
}

Ulvo::GFX::RenderWindow* CreateRenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& description)
{
    RenderWindowFrame* frame = new RenderWindowFrame(description);
    Ulvo::RenderWindowWx* window = frame->GetRenderWindow();
    if (window)
    {
        // The size is set before the move, because the free position is sought for the whole
        // frame, borders included. Showing comes last, so the frame does not appear in one place
        // and jump to another.
        window->InvalidateBestSize();
        frame->SetClientSize(description.Size[0], description.Size[1]);
    }
    MoveToFreePosition(*frame);
    frame->Show(true);
    return window;
}
} // namespace UlvoEditor
