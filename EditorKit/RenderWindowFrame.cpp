// The editor's render-window frame and the render-window creator that makes it.
#include "EditorKit/RenderWindowFrame.h"

#include "EditorKit/src_win/NativeToolkit.h"
#include "EditorKit/src_win/RenderWindowWx.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/display.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <set>

namespace UlvoEditor
{
namespace
{
// The editor's main frame: the application's top window unless that is a render window (a test
// without the main frame); null when there is none.
wxWindow* EditorMainFrame()
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return top && !dynamic_cast<RenderWindowFrame*>(top) && !top->IsBeingDeleted() ? top : nullptr;
}
} // namespace

// A child of the editor's main frame, floating on it: a window manager keeps it above the main frame
// (it is transient for it) without keeping it above other programs. It has no minimise button: a
// window manager iconifies a transient window together with the frame it is transient for and
// every window of that frame; the "Windows" menu and the tree's "Hide Window" show and hide one.
RenderWindowFrame::RenderWindowFrame(const Ulvo::GFX::RenderWindowDesc& desc)
    : wxFrame(EditorMainFrame(), wxID_ANY, wxString(desc.Name), wxPoint(desc.Position[0], desc.Position[1]),
              wxDefaultSize,
              (wxDEFAULT_FRAME_STYLE & ~wxMINIMIZE_BOX) | (EditorMainFrame() ? wxFRAME_FLOAT_ON_PARENT : 0), "frame")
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

void KeepRenderWindowsAbove(wxWindow& parent)
{
    std::vector<wxWindow*> windows;
    for (wxWindow* child : parent.GetChildren())
        if (child->IsShown() && dynamic_cast<RenderWindowFrame*>(child))
        {
            RenewTransientFor(child);
            windows.push_back(child);
        }
    RaiseWithoutFocus(windows);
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

namespace
{
// How far a cascaded window lies right of and below the one it would start on.
constexpr int kCascadeStep = 32;

// A rectangle in 64 bits. A window may stand anywhere an int reaches (a stored position near
// the limit), and its far edge, or its distance to another spot, then lies beyond an int.
struct Box
{
    Box(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height)
        : x(left), y(top), w(width), h(height)
    {
    }
    explicit Box(const wxRect& rect) : Box(rect.x, rect.y, rect.width, rect.height) {}

    // One past the last column and row.
    std::int64_t End() const { return x + w; }
    std::int64_t Bottom() const { return y + h; }
    bool Contains(const Box& other) const
    {
        return other.x >= x && other.y >= y && other.End() <= End() && other.Bottom() <= Bottom();
    }
    bool Intersects(const Box& other) const
    {
        return std::max(x, other.x) < std::min(End(), other.End()) &&
               std::max(y, other.y) < std::min(Bottom(), other.Bottom());
    }

    std::int64_t x, y, w, h;
};

bool IsFree(const Box& box, const Box& screen, const std::vector<Box>& taken)
{
    return screen.Contains(box) &&
           std::none_of(taken.begin(), taken.end(), [&](const Box& other) { return other.Intersects(box); });
}

// The start of a span of the given length on [low, low + room) nearest to wanted; low when the
// span is longer than the room, so the result always fits where low does.
int Clamp(std::int64_t wanted, std::int64_t length, std::int64_t low, std::int64_t room)
{
    return static_cast<int>(std::max(low, std::min(wanted, low + room - length)));
}

void ForEachShownDescendant(wxWindow& window, const std::function<void(wxWindow&)>& visit)
{
    for (wxWindow* child : window.GetChildren())
        if (child->IsShown())
        {
            visit(*child);
            ForEachShownDescendant(*child, visit);
        }
}

// The free spot for the wanted box nearest to it (the wanted spot itself when free): on the screen
// and clear of everything taken; false when there is none.
bool FindNearestFreeSpot(const Box& wanted, const Box& screen, const std::vector<Box>& taken, wxPoint& spot)
{
    if (IsFree(wanted, screen, taken))
    {
        spot = wxPoint(static_cast<int>(wanted.x), static_cast<int>(wanted.y));
        return true;
    }
    const wxPoint onScreen(Clamp(wanted.x, wanted.w, screen.x, screen.w), Clamp(wanted.y, wanted.h, screen.y, screen.h));
    // A free spot touches the screen's edge or something taken, on each axis.
    std::vector<std::int64_t> xs{onScreen.x, screen.x, screen.End() - wanted.w};
    std::vector<std::int64_t> ys{onScreen.y, screen.y, screen.Bottom() - wanted.h};
    for (const Box& other : taken)
    {
        xs.insert(xs.end(), {other.End(), other.x - wanted.w});
        ys.insert(ys.end(), {other.Bottom(), other.y - wanted.h});
    }
    // Squared distances of spots a few int ranges apart exceed 64 bits.
    using Distance = unsigned __int128;
    Distance nearest = 0;
    bool found = false;
    std::int64_t bestX = 0;
    std::int64_t bestY = 0;
    for (std::int64_t y : ys)
        for (std::int64_t x : xs)
        {
            const Distance dx = static_cast<Distance>(std::abs(x - wanted.x));
            const Distance dy = static_cast<Distance>(std::abs(y - wanted.y));
            const Distance distance = dx * dx + dy * dy;
            // Ties go to the spot higher up, then further left, whatever the order of the candidates.
            const bool nearer =
                !found || distance < nearest || (distance == nearest && (y < bestY || (y == bestY && x < bestX)));
            if (nearer && IsFree(Box(x, y, wanted.w, wanted.h), screen, taken))
            {
                found = true;
                nearest = distance;
                bestX = x;
                bestY = y;
            }
        }
    // A free spot lies on the screen, so it fits in an int.
    if (found)
        spot = wxPoint(static_cast<int>(bestX), static_cast<int>(bestY));
    return found;
}
} // namespace

wxPoint FreeWindowPosition(const wxRect& wantedRect, const std::vector<wxRect>& toolBars,
                           const std::vector<wxRect>& windows, const wxRect& screenRect,
                           const std::vector<wxRect>& preferablyClear)
{
    const Box wanted(wantedRect);
    const Box screen(screenRect);
    std::vector<Box> taken;
    for (const std::vector<wxRect>* rects : {&toolBars, &windows})
        for (const wxRect& rect : *rects)
            taken.emplace_back(rect);
    std::vector<Box> takenAndPreferablyClear = taken;
    for (const wxRect& rect : preferablyClear)
        takenAndPreferablyClear.emplace_back(rect);
    wxPoint spot;
    if (FindNearestFreeSpot(wanted, screen, takenAndPreferablyClear, spot) ||
        FindNearestFreeSpot(wanted, screen, taken, spot))
        return spot;

    const wxPoint onScreen(Clamp(wanted.x, wanted.w, screen.x, screen.w), Clamp(wanted.y, wanted.h, screen.y, screen.h));
    wxPoint position = onScreen;
    for (const wxRect& toolBar : toolBars)
        if (Box(toolBar).Intersects(Box(position.x, position.y, wanted.w, wanted.h)) &&
            Box(toolBar).Bottom() + wanted.h <= screen.Bottom())
            position.y = static_cast<int>(Box(toolBar).Bottom());
    for (size_t step = 0; step < windows.size(); ++step)
    {
        if (std::none_of(windows.begin(), windows.end(),
                         [&](const wxRect& other) { return other.GetPosition() == position; }))
            break;
        position.x = Clamp(std::int64_t(position.x) + kCascadeStep, wanted.w, screen.x, screen.w);
        position.y = Clamp(std::int64_t(position.y) + kCascadeStep, wanted.h, screen.y, screen.h);
    }
    return position;
}

namespace
{
// The rectangles of the shown render-window frames but the one given.
std::vector<wxRect> ShownRenderWindows(const wxWindow* except)
{
    std::vector<wxRect> windows;
    for (wxWindow* window : wxTopLevelWindows)
        if (window != except && window->IsShown() && dynamic_cast<RenderWindowFrame*>(window))
            windows.push_back(window->GetRect());
    return windows;
}

// Pixels between the pointer and a pane opened beside it.
constexpr int kPointerGap = 16;
// How much of the error rows' width, from their left, the windows leave in sight: the start of a
// row's text.
constexpr int kRowStart = 480;
} // namespace

wxRect PlaceBesidePointer(const wxSize& size, const wxPoint& pointer)
{
    int display = wxDisplay::GetFromPoint(pointer);
    if (display == wxNOT_FOUND)
        display = 0;
    const wxRect screen = wxDisplay(display).GetClientArea();
    const wxSize fitted(std::min(size.x, screen.width), std::min(size.y, screen.height));
    const int right = pointer.x + kPointerGap;
    const int x = right + fitted.x <= screen.GetRight() + 1 ? right : pointer.x - kPointerGap - fitted.x;
    const wxRect wanted(wxPoint(x, pointer.y - kPointerGap), fitted);
    // The pointer's surroundings (the item the user double-clicked) count as a window to keep clear.
    std::vector<wxRect> clear = ShownRenderWindows(nullptr);
    clear.emplace_back(pointer - wxPoint(kPointerGap - 1, kPointerGap - 1),
                       wxSize(2 * kPointerGap - 1, 2 * kPointerGap - 1));
    return wxRect(FreeWindowPosition(wanted, {}, clear, screen), fitted);
}

void MoveToFreePosition(RenderWindowFrame& frame)
{
    std::vector<wxRect> toolBars;
    const std::vector<wxRect> windows = ShownRenderWindows(&frame);
    std::vector<wxRect> canvases;
    std::set<const wxWindow*> centrePanes;
    std::set<const wxWindow*> infoPanes;
    for (wxWindow* window : wxTopLevelWindows)
    {
        if (window == &frame || !window->IsShown() || dynamic_cast<RenderWindowFrame*>(window))
            continue;
        // The tool bars, the "Configuration" tree (the editor's one tree) and the start of the
        // "Info" pane's rows stay in sight, and the graph's canvas where there is room elsewhere:
        // the user works in them while the windows show.
        ForEachShownDescendant(*window, [&](wxWindow& child) {
            if (dynamic_cast<wxToolBar*>(&child) || dynamic_cast<wxAuiToolBar*>(&child) ||
                dynamic_cast<wxTreeCtrl*>(&child))
                toolBars.push_back(child.GetScreenRect());
            else if (infoPanes.count(&child))
            {
                const wxRect info = child.GetScreenRect();
                toolBars.emplace_back(info.GetPosition(), wxSize(std::min(info.width, kRowStart), info.height));
            }
            else if (centrePanes.count(&child))
                canvases.push_back(child.GetScreenRect());
            // The panes of a docking manager (the main frame's graph pane and "Info" pane) are among
            // the children of the window it manages, which come after it.
            wxAuiManager* manager = wxAuiManager::GetManager(&child);
            if (!manager || manager->GetManagedWindow() != &child)
                return;
            const wxAuiPaneInfoArray& panes = manager->GetAllPanes();
            for (size_t i = 0; i < panes.GetCount(); ++i)
                if (panes[i].dock_direction == wxAUI_DOCK_CENTER)
                    centrePanes.insert(panes[i].window);
                else if (panes[i].caption == "Info")
                    infoPanes.insert(panes[i].window);
        });
    }
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    int display = main && main != &frame ? wxDisplay::GetFromWindow(main) : wxNOT_FOUND;
    if (display == wxNOT_FOUND)
        display = 0;
    frame.Move(FreeWindowPosition(frame.GetRect(), toolBars, windows, wxDisplay(display).GetClientArea(), canvases));
}

void ShowAndRaise(Ulvo::GFX::RenderWindow& window)
{
    window.Show(true);
    auto* child = dynamic_cast<wxWindow*>(&window);
    auto* frame = child ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(child)) : nullptr;
    if (!frame)
        return;
    if (frame->IsIconized())
        frame->Iconize(false);
    frame->Show(true);
    frame->Raise();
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
    MoveToFreePosition(*frame);
    frame->Show(true);
    return window;
}
} // namespace UlvoEditor
