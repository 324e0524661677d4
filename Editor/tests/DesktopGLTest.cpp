// The editor on a desktop, as a user starts it with the image-effects sample: its render windows
// stay above the editor's frame while the user works in the frame, a window's row in the
// "Configuration" tree and the "Windows" menu bring a window back, a parameter pane opens beside
// the pointer, and the graph fits the canvas's final size. Each suite runs twice, on a bare X server
// and under a window manager (which maximises the frame); the stacking is read from the X server.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/FileDialogChooser.h"
#include "support/SamplePath.h"
#include "support/WxTestApp.h"

#include "Editor/DeviceResourcesCtrl.h"
#include "Editor/MainFrame.h"
#include "Editor/WindowsMenu.h"
#include "EditorKit/RenderWindowFrame.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/DeviceConfiguration.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/Logger.h"
#include "GFXGraph/src/FilterController.h"
#include "GFXGraph/src/FilterView.h"
#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
// Xlib's "None" would rename the enumerators of that name in the files compiled after this one.
#undef None
#include <wx/aui/floatpane.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_DesktopEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using UlvoEditor::DiveDedavEditor::BlueprintView;
using UlvoEditor::DiveDedavEditor::DivededavPanel;

Display* ToolkitDisplay()
{
    return gdk_x11_get_default_xdisplay();
}

// Whether a window manager runs: it names its check window on the root window.
bool WindowManagerRuns()
{
    Display* display = ToolkitDisplay();
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &data) == Success &&
                       items == 1;
    if (data)
        XFree(data);
    return found;
}

// The child of the root window that holds the top-level window: the window itself on a bare server,
// the frame a window manager put it in otherwise.
Window RootChildOf(wxWindow* topLevel)
{
    Display* display = ToolkitDisplay();
    Window window = UlvoEditor::GetNativeWindowId(topLevel);
    for (;;)
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}

// Where the top-level window stands among the root window's children, from the bottom; -1 when it
// is not among them.
int StackPlace(wxWindow* topLevel)
{
    Display* display = ToolkitDisplay();
    XSync(display, False);
    const Window wanted = RootChildOf(topLevel);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int place = -1;
    for (unsigned int i = 0; i < count; ++i)
        if (children[i] == wanted)
            place = int(i);
    if (children)
        XFree(children);
    return place;
}

std::string RectText(const wxRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.width) + " x " +
           std::to_string(r.height);
}

// The editor started with the image-effects sample chosen in the start-up dialog.
class DesktopFixture : public ::testing::Test
{
protected:
    static void StartEditor()
    {
        {
            const std::filesystem::path sample = std::filesystem::canonical(
                Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(L"ImageEffects.xml")));
            UlvoTest::FileDialogAnswers answers({wxString(Ulvo::Platform::WideFromPath(sample))});
            ASSERT_TRUE(UlvoTest::Editor().OnInit());
            ASSERT_EQ(0u, answers.Pending());
        }
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(Frame()));
        ASSERT_EQ(2u, Windows().size());
        for (UlvoEditor::RenderWindowFrame* window : Windows())
            ASSERT_TRUE(UlvoTest::WaitUntilMapped(window));
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }

    static UlvoEditor::MainFrame* Frame() { return dynamic_cast<UlvoEditor::MainFrame*>(wxTheApp->GetTopWindow()); }
    static DivededavPanel& Panel() { return *Frame()->GetDivededavPanel(); }
    static BlueprintView& Canvas() { return *Panel().GetCanvas(); }

    static std::vector<UlvoEditor::RenderWindowFrame*> Windows()
    {
        std::vector<UlvoEditor::RenderWindowFrame*> windows;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<UlvoEditor::RenderWindowFrame*>(window))
                windows.push_back(frame);
        return windows;
    }
    static UlvoEditor::RenderWindowFrame* WindowNamed(const wxString& name)
    {
        for (UlvoEditor::RenderWindowFrame* window : Windows())
            if (window->GetTitle() == name)
                return window;
        return nullptr;
    }

    // Whether every render window stands above the main frame on the X server.
    static bool WindowsAboveFrame()
    {
        const int frame = StackPlace(Frame());
        for (UlvoEditor::RenderWindowFrame* window : Windows())
            if (StackPlace(window) <= frame)
                return false;
        return frame >= 0;
    }
    static std::string StackingText()
    {
        std::string text = "main frame at " + std::to_string(StackPlace(Frame()));
        for (UlvoEditor::RenderWindowFrame* window : Windows())
            text += ", \"" + window->GetTitle().utf8_string() + "\" at " + std::to_string(StackPlace(window));
        return text;
    }

    // A point of the canvas that no render window covers.
    static wxPoint UncoveredCanvasPoint()
    {
        const wxRect canvas = Canvas().GetScreenRect();
        for (int y = canvas.GetBottom() - 20; y > canvas.y; y -= 10)
            for (int x = canvas.GetRight() - 20; x > canvas.x; x -= 10)
            {
                bool covered = false;
                for (UlvoEditor::RenderWindowFrame* window : Windows())
                    covered = covered || window->GetScreenRect().Contains(wxPoint(x, y));
                if (!covered)
                    return wxPoint(x, y);
            }
        ADD_FAILURE() << "the render windows cover the whole canvas";
        return canvas.GetBottomRight() - wxPoint(20, 20);
    }

    // Clicks with the left button at the screen point, as a user does, and waits until the main
    // frame is the active window: what the click raised is raised by then.
    static void ClickInFrame(const wxPoint& screen)
    {
        wxUIActionSimulator simulator;
        simulator.MouseMove(screen);
        UlvoTest::ProcessPending();
        simulator.MouseClick();
        EXPECT_TRUE(UlvoTest::WaitFor([] { return Frame()->IsActive(); })) << "the click did not activate the frame";
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }
};

class DesktopWindows : public DesktopFixture
{
protected:
    static void SetUpTestSuite() { StartEditor(); }
};

// A click on the canvas or on a tab of the "Info" pane activates the frame; the windows stay above it.
TEST_F(DesktopWindows, RenderWindowsStayAboveTheFrameWhileTheUserWorksInIt)
{
    EXPECT_TRUE(WindowsAboveFrame()) << StackingText();
    for (UlvoEditor::RenderWindowFrame* window : Windows())
        EXPECT_EQ(Frame(), window->GetParent()) << "\"" << window->GetTitle() << "\" floats on the main frame";

    const wxRect canvas = Canvas().GetScreenRect();
    // Away from the windows, which may lie over the canvas on a small screen.
    wxPoint free = canvas.GetBottomRight() - wxPoint(20, 20);
    ClickInFrame(free);
    EXPECT_TRUE(WindowsAboveFrame()) << "after a click on the canvas: " << StackingText();

    wxWindow* info = Frame()->GetErrorOutputNotebook();
    ASSERT_NE(nullptr, info);
    wxRect tabs = info->GetScreenRect();
    ClickInFrame(tabs.GetTopLeft() + wxPoint(12, 8));
    EXPECT_TRUE(WindowsAboveFrame()) << "after a click on the Info pane's tabs: " << StackingText();
}

// A window under another comes back on top by a double click on its row in the "Configuration"
// tree, and by its item in the "Windows" menu; a hidden one shows again.
TEST_F(DesktopWindows, ARowOfTheTreeAndTheWindowsMenuBringAWindowBack)
{
    UlvoEditor::RenderWindowFrame* effects = WindowNamed("Effects");
    UlvoEditor::RenderWindowFrame* difference = WindowNamed("Difference");
    ASSERT_TRUE(effects && difference);
    UlvoEditor::DeviceResourcesCtrl& tree = *Frame()->GetDeviceResourcesCtrl();
    const auto rowOf = [&](UlvoEditor::RenderWindowFrame* window) {
        return tree.FindWindowItem(window->GetRenderWindow());
    };
    const auto above = [](wxWindow* upper, wxWindow* lower) { return StackPlace(upper) > StackPlace(lower); };

    // "Difference" on top, then a double click on the row of "Effects".
    difference->Raise();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return above(difference, effects); }));
    tree.EnsureVisible(rowOf(effects));
    wxRect row;
    ASSERT_TRUE(tree.GetBoundingRect(rowOf(effects), row, true));
    wxUIActionSimulator simulator;
    simulator.MouseMove(tree.ClientToScreen(row.GetPosition() + wxPoint(4, row.height / 2)));
    UlvoTest::ProcessPending();
    simulator.MouseDblClick();
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return above(effects, difference) && WindowsAboveFrame(); }))
        << StackingText();

    // The "Windows" menu lists both; its item of "Difference" raises that one.
    wxMenuBar* bar = Frame()->GetMenuBar();
    const int at = bar->FindMenu("Windows");
    ASSERT_NE(wxNOT_FOUND, at);
    auto* menu = dynamic_cast<UlvoEditor::WindowsMenu*>(bar->GetMenu(at));
    ASSERT_NE(nullptr, menu);
    std::vector<wxString> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->GetItemLabelText());
    EXPECT_EQ((std::vector<wxString>{"Difference", "Effects"}), labels);
    menu->SendEvent(menu->GetItemId(difference->GetRenderWindow()));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return above(difference, effects) && WindowsAboveFrame(); }))
        << StackingText();

    // Hidden through the tree's menu command, shown again by its menu item.
    static_cast<Ulvo::GFX::RenderWindow*>(effects->GetRenderWindow())->Show(false);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !effects->IsShown(); }));
    menu->SendEvent(menu->GetItemId(effects->GetRenderWindow()));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return effects->IsShown() && above(effects, difference); })) << StackingText();
    EXPECT_TRUE(UlvoTest::WaitUntilMapped(effects));
}

// The user's order among the render windows stays when the frame is activated: a window the user
// brought to the front (a click on it) stays in front of the other after the next click in the frame.
TEST_F(DesktopWindows, TheUsersOrderOfTheWindowsStaysWhenTheFrameIsActivated)
{
    UlvoEditor::RenderWindowFrame* effects = WindowNamed("Effects");
    UlvoEditor::RenderWindowFrame* difference = WindowNamed("Difference");
    ASSERT_TRUE(effects && difference);
    const auto above = [](wxWindow* upper, wxWindow* lower) { return StackPlace(upper) > StackPlace(lower); };
    for (UlvoEditor::RenderWindowFrame* front : {effects, difference, effects})
    {
        UlvoEditor::RenderWindowFrame* back = front == effects ? difference : effects;
        SCOPED_TRACE(front->GetTitle().utf8_string() + " in front");
        front->Raise();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return above(front, back); })) << StackingText();
        // The user's click on the window, which a window manager makes the active one.
        wxUIActionSimulator simulator;
        const wxRect window = front->GetScreenRect();
        simulator.MouseMove(window.GetPosition() + wxPoint(window.width / 2, window.height / 2));
        UlvoTest::ProcessPending();
        simulator.MouseClick();
        if (WindowManagerRuns())
        {
            EXPECT_TRUE(UlvoTest::WaitFor([&] { return !Frame()->IsActive(); }));
        }
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ClickInFrame(UncoveredCanvasPoint());
        EXPECT_TRUE(above(front, back) && WindowsAboveFrame()) << StackingText();
    }
}

// Whether the top-level window asks the window manager for a minimise button: without decoration
// hints, or with hints that name it (or name all but others and not it).
bool AsksForMinimiseButton(wxWindow* topLevel)
{
    Display* display = ToolkitDisplay();
    const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    constexpr unsigned long DecorationsGiven = 2, AllDecorations = 1, MinimiseDecoration = 32;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool asks = true;
    if (XGetWindowProperty(display, UlvoEditor::GetNativeWindowId(topLevel), hints, 0, 5, False, AnyPropertyType,
                           &type, &format, &items, &after, &data) == Success &&
        data && format == 32 && items >= 3)
    {
        const long* values = reinterpret_cast<const long*>(data);
        const unsigned long flags = static_cast<unsigned long>(values[0]);
        const unsigned long decorations = static_cast<unsigned long>(values[2]);
        if (flags & DecorationsGiven)
            asks = (decorations & AllDecorations) ? !(decorations & MinimiseDecoration) : (decorations & MinimiseDecoration) != 0;
    }
    if (data)
        XFree(data);
    return asks;
}

// A render window asks for no minimise button: a window manager iconifies a window together with the
// frame it is transient for and every window of that frame. The frame keeps its own.
TEST_F(DesktopWindows, RenderWindowsAskForNoMinimiseButton)
{
    EXPECT_TRUE(AsksForMinimiseButton(Frame()));
    for (UlvoEditor::RenderWindowFrame* window : Windows())
        EXPECT_FALSE(AsksForMinimiseButton(window)) << window->GetTitle();
}

// The render windows, kept above the frame, hide neither the canvas nor the start of the Info pane's
// error rows (their first 300 pixels, where a row's text begins).
TEST_F(DesktopWindows, RenderWindowsHideNeitherTheCanvasNorTheStartOfTheErrorRows)
{
    const wxRect canvas = Canvas().GetScreenRect();
    const wxRect list = Frame()->GetErrorOutputNotebook()->GetErrorListCtrl()->GetScreenRect();
    const wxRect rowsStart(list.GetPosition(), wxSize(std::min(list.width, 300), list.height));
    for (UlvoEditor::RenderWindowFrame* window : Windows())
    {
        const wxRect shown = window->GetScreenRect();
        EXPECT_FALSE(shown.Intersects(canvas)) << window->GetTitle() << " at " << RectText(shown) << " over the canvas at "
                                               << RectText(canvas);
        EXPECT_FALSE(shown.Intersects(rowsStart)) << window->GetTitle() << " at " << RectText(shown)
                                                  << " over the rows' start at " << RectText(rowsStart);
    }
}

// A filter's pane opens beside the pointer where the user double-clicked its title: on the screen,
// no taller than it, clear of the render windows.
TEST_F(DesktopWindows, AParameterPaneOpensBesideThePointer)
{
    const auto& filters = Panel().GetController()->GetFilterMap();
    ASSERT_FALSE(filters.empty());
    // The title of a filter that shows on the canvas, away from the windows.
    UlvoEditor::DiveDedavEditor::FilterView* view = nullptr;
    UlvoEditor::DiveDedavEditor::FilterController* controller = nullptr;
    wxPoint title;
    const wxRect canvas = Canvas().GetScreenRect();
    const auto& style = Canvas().GetStyle();
    for (const auto& entry : filters)
    {
        const wxRect world = entry.second.first->GetHeaderBox()->GetWorldRect();
        const wxPoint client(int(world.x * style.m_fZoom) + style.m_iOffsetX + 6,
                             int(world.y * style.m_fZoom) + style.m_iOffsetY + 3);
        const wxPoint screen = Canvas().ClientToScreen(client);
        bool covered = false;
        for (UlvoEditor::RenderWindowFrame* window : Windows())
            covered = covered || window->GetScreenRect().Contains(screen);
        if (canvas.Contains(screen) && !covered)
        {
            view = entry.second.first.get();
            controller = entry.second.second.get();
            title = screen;
            break;
        }
    }
    ASSERT_NE(nullptr, view) << "no filter title in sight";

    wxUIActionSimulator simulator;
    simulator.MouseMove(title);
    UlvoTest::ProcessPending();
    simulator.MouseDblClick();
    wxWindow* pane = nullptr;
    ASSERT_TRUE(UlvoTest::WaitFor([&] {
        pane = controller->GetParameterPane();
        return pane && pane->IsShownOnScreen();
    }));
    wxWindow* frame = wxGetTopLevelParent(pane);
    ASSERT_NE(nullptr, frame);
    ASSERT_TRUE(UlvoTest::WaitUntilMapped(frame));
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());

    const wxRect shown = frame->GetScreenRect();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    SCOPED_TRACE("pane " + RectText(shown) + ", pointer at " + std::to_string(title.x) + ", " +
                 std::to_string(title.y));
    EXPECT_TRUE(screen.Contains(shown)) << "on " << RectText(screen);
    EXPECT_LE(shown.height, screen.height);
    EXPECT_FALSE(shown.Contains(title)) << "the pane covers the pointer";
    EXPECT_LE(std::abs(shown.y - title.y), screen.height / 2) << "the pane opens at the pointer's height";
    // Clear of the windows where the screen has a spot of its size clear of them and the pointer
    // (searched here in steps of 4 pixels).
    std::vector<wxRect> windows;
    for (UlvoEditor::RenderWindowFrame* window : Windows())
        windows.push_back(window->GetScreenRect());
    const auto clear = [&](const wxRect& place) {
        return !place.Contains(title) && std::none_of(windows.begin(), windows.end(), [&](const wxRect& window) {
            return window.Intersects(place);
        });
    };
    bool room = false;
    for (int y = screen.y; !room && y + shown.height <= screen.GetBottom() + 1; y += 4)
        for (int x = screen.x; !room && x + shown.width <= screen.GetRight() + 1; x += 4)
            room = clear(wxRect(wxPoint(x, y), shown.GetSize()));
    if (room)
    {
        EXPECT_TRUE(clear(shown)) << "over a render window";
    }
    // Its content, taller than the screen's room, scrolls inside it.
    EXPECT_LE(pane->GetSize().y, shown.height);
}

// The graph fits the canvas at its final size, and again after the frame grows, until the user zooms.
class DesktopStartupView : public DesktopFixture
{
protected:
    static void SetUpTestSuite() { StartEditor(); }

    // The graph's world rectangle.
    static wxRect GraphWorld() { return Canvas().GetGraphWorldBounds(); }

    // The zoom that fits the graph into the canvas with the margins, at most the file's zoom (1).
    static float FittingZoom()
    {
        const wxSize client = Canvas().GetClientSize();
        const wxRect world = GraphWorld();
        return std::min(1.0f, std::min(float(client.x - 20) / float(world.width),
                                       float(client.y - 20) / float(world.height)));
    }

    // The graph shows whole, at the zoom that fits it.
    static bool Fitted()
    {
        const auto& style = Canvas().GetStyle();
        const wxRect world = GraphWorld();
        const wxRect shown(wxPoint(int(world.x * style.m_fZoom) + style.m_iOffsetX,
                                   int(world.y * style.m_fZoom) + style.m_iOffsetY),
                           wxSize(int(world.width * style.m_fZoom), int(world.height * style.m_fZoom)));
        return std::abs(style.m_fZoom - FittingZoom()) < 1e-4f &&
               wxRect(wxPoint(0, 0), Canvas().GetClientSize()).Contains(shown);
    }

    static std::string ViewText()
    {
        const auto& style = Canvas().GetStyle();
        return "zoom " + std::to_string(style.m_fZoom) + " (fitting " + std::to_string(FittingZoom()) + "), canvas " +
               std::to_string(Canvas().GetClientSize().x) + " x " + std::to_string(Canvas().GetClientSize().y) +
               ", graph " + RectText(GraphWorld());
    }

    // Resizes the frame as a user does and waits until the canvas has its new size.
    static void ResizeFrame(const wxSize& size)
    {
        if (Frame()->IsMaximized())
            Frame()->Maximize(false);
        const wxSize before = Canvas().GetClientSize();
        Frame()->SetSize(size);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return Canvas().GetClientSize() != before; }));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }
};

TEST_F(DesktopStartupView, TheGraphFitsTheCanvasAtItsFinalSizeUntilTheUserZooms)
{
    // Under a window manager the frame fills the screen; on a bare server it keeps its first size.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    if (WindowManagerRuns())
    {
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return Frame()->GetSize().x >= screen.width - 16; }))
            << "the window manager did not maximise the frame";
    }
    EXPECT_TRUE(UlvoTest::WaitFor([] { return Fitted(); })) << ViewText();
    EXPECT_LT(FittingZoom(), 1.0f) << "the sample's graph is wider than the canvas: " << ViewText();

    // The frame grows: the graph is fitted again, larger.
    ResizeFrame(wxSize(900, 700));
    EXPECT_TRUE(UlvoTest::WaitFor([] { return Fitted(); })) << ViewText();
    const float small = Canvas().GetStyle().m_fZoom;
    ResizeFrame(wxSize(std::min(1260, screen.width), std::min(980, screen.height)));
    EXPECT_TRUE(UlvoTest::WaitFor([] { return Fitted(); })) << ViewText();
    EXPECT_GT(Canvas().GetStyle().m_fZoom, small) << ViewText();

    // Once the user zooms (a notch of the wheel, as the toolkit delivers it), a new size keeps the
    // user's view.
    const float before = Canvas().GetStyle().m_fZoom;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(&Canvas());
    wheel.SetPosition(wxPoint(30, 30));
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    Canvas().GetEventHandler()->ProcessEvent(wheel);
    ASSERT_NE(before, Canvas().GetStyle().m_fZoom);
    const float zoomed = Canvas().GetStyle().m_fZoom;
    const wxPoint offset(Canvas().GetStyle().m_iOffsetX, Canvas().GetStyle().m_iOffsetY);
    ResizeFrame(wxSize(900, 700));
    EXPECT_EQ(zoomed, Canvas().GetStyle().m_fZoom);
    EXPECT_EQ(offset, wxPoint(Canvas().GetStyle().m_iOffsetX, Canvas().GetStyle().m_iOffsetY));
}
} // namespace
