// Mouse input on the real canvas: clicks by the toolkit's input simulator, injected wheel and
// capture-loss events; listeners first, then the view under the pointer, then the background.
#include "GFXGraph/tests/CanvasTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/MouseEventListener.h"
#include "Platform/OpenDocument.h"
#include "Platform/Utf8.h"
#include "support/ModalDialogRecorder.h"
#include "support/ToolkitDebugLog.h"

#include <wx/log.h>
#include <wx/uiaction.h>

namespace
{
::testing::Environment* const g_CanvasInputEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

using namespace CanvasTest;

// Writes what it hears into a shared log; finishes after the given number of events.
class RecordingListener : public MouseEventListener
{
public:
    RecordingListener(std::string name, std::vector<std::string>& log, int finishAfter = -1)
        : m_sName(std::move(name)), m_Log(log), m_iLeft(finishAfter)
    {
    }
    std::function<void()> m_OnLeftDown;

    void OnLeftDown(wxMouseEvent&) override
    {
        Record("left-down");
        if (m_OnLeftDown)
            m_OnLeftDown();
    }
    void OnLeftUp(wxMouseEvent&) override { Record("left-up"); }
    void OnMouseMove(wxMouseEvent&) override { Record("move"); }
    void OnMouseCaptureLost(wxMouseCaptureLostEvent&) override { Record("capture-lost"); }
    void OnRightDown(wxMouseEvent&) override { Record("right-down"); }
    void OnRightUp(wxMouseEvent&) override { Record("right-up"); }
    void OnMouseWheel(wxMouseEvent&) override { Record("wheel"); }

private:
    void Record(const std::string& what)
    {
        m_Log.push_back(m_sName + " " + what);
        if (m_iLeft > 0 && --m_iLeft == 0)
            SetFinished();
    }
    std::string m_sName;
    std::vector<std::string>& m_Log;
    int m_iLeft;
};

class CanvasInput : public CanvasFixture
{
protected:
    // A wheel event as the toolkit delivers it.
    void Wheel(const wxPoint& at, int rotation, bool control = false, bool shift = false)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(m_pCanvas);
        event.SetPosition(at);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        event.SetControlDown(control);
        event.SetShiftDown(shift);
        m_pCanvas->GetEventHandler()->ProcessEvent(event);
    }

    wxPoint TitlePoint(const std::shared_ptr<Filter>& filter)
    {
        const FilterView& view = ViewOf(filter);
        return Style().ToScreen(view.GetPosition() + wxPoint(view.GetHeaderBox()->GetWidth() - 10, 15));
    }
};

TEST_F(CanvasInput, TitleClicksSelectAndCtrlOnlyAdds)
{
    auto a = AddFilter("A", wxPoint(20, 20), {"in"}, {"out"});
    auto b = AddFilter("B", wxPoint(250, 20), {"in"}, {"out"});
    Click(TitlePoint(a));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ViewOf(a).IsSelected(); }));
    EXPECT_FALSE(ViewOf(b).IsSelected());

    // A plain click on another title moves the selection there.
    Click(TitlePoint(b));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ViewOf(b).IsSelected(); }));
    EXPECT_FALSE(ViewOf(a).IsSelected());

    // Ctrl adds and never removes.
    Click(TitlePoint(a), true);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ViewOf(a).IsSelected(); }));
    EXPECT_TRUE(ViewOf(b).IsSelected());
    Click(TitlePoint(a), true);
    EXPECT_TRUE(ViewOf(a).IsSelected());
    EXPECT_TRUE(ViewOf(b).IsSelected());

    // Empty canvas: Ctrl keeps the selection, a plain press clears it.
    Click(wxPoint(150, 300), true);
    EXPECT_TRUE(ViewOf(a).IsSelected() && ViewOf(b).IsSelected());
    EXPECT_EQ(wxPoint(150, 300), m_pController->GetLeftPressPosition());
    Click(wxPoint(160, 310));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !ViewOf(a).IsSelected() && !ViewOf(b).IsSelected(); }));
    EXPECT_EQ(wxPoint(160, 310), m_pController->GetLeftPressPosition());
    EXPECT_EQ(m_pCanvas, wxWindow::FindFocus());
}

TEST_F(CanvasInput, AViewUnderThePointerKeepsTheEventFromTheBackground)
{
    auto from = AddFilter("From", wxPoint(20, 20), {}, {"out"});
    auto to = AddFilter("To", wxPoint(300, 150), {"in"});
    ASSERT_TRUE(m_pBlueprint->Connect(from->m_Source[0], to->m_Receiving[0]));
    EdgeView& edge = *m_pController->GetEdgeMap().begin()->second.first;
    edge.UpdatePoints();
    ViewOf(to).SetSelected(true);

    // The edge starts in the filter's port square: the filter view takes the press, and a
    // press on a port square selects nothing.
    const wxPoint start = edge.GetControlPoints().front();
    Click(start);
    EXPECT_FALSE(edge.IsSelected());
    EXPECT_TRUE(ViewOf(to).IsSelected());
    EXPECT_EQ(wxPoint(0, 0), m_pController->GetLeftPressPosition());

    // Beyond the filter only the edge is hit: it takes the press and the selection.
    edge.UpdateCurvePoints();
    const wxPoint onEdge = edge.GetCurvePoints()[6];
    ASSERT_EQ(&edge, m_pController->FindItemViewAt(onEdge));
    Click(onEdge);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return edge.IsSelected(); }));
    EXPECT_FALSE(ViewOf(to).IsSelected());
    EXPECT_EQ(wxPoint(0, 0), m_pController->GetLeftPressPosition());

    // A right press on a view does not reach the background either; on empty canvas it does.
    Click(TitlePoint(from), false, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(wxPoint(0, 0), m_pController->GetRightPressPosition());
    Click(wxPoint(200, 320), false, wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_pController->GetRightPressPosition() == wxPoint(200, 320); }));
    // That click, released where it went down, opened the filter search popup.
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return FilterWizards().size() == 1; }));
    EXPECT_TRUE(CloseFilterWizards());
}

TEST_F(CanvasInput, AMotionThatChangesNothingPaintsNothingAndAPanPaints)
{
    auto filter = AddFilter("Still", wxPoint(40, 40), {"in"}, {"out"});
    int paints = 0;
    m_pCanvas->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    MoveTo(wxPoint(300, 300));
    Repaint();
    const int before = paints;
    // Over empty canvas and over a title, with no gesture in progress: nothing on screen changes.
    for (const wxPoint& point : {wxPoint(310, 290), TitlePoint(filter), wxPoint(330, 310)})
        MoveTo(point);
    EXPECT_FALSE(UlvoTest::WaitFor([&] { return paints > before; }, 300));
    EXPECT_EQ(before, paints);

    // A right drag pans: the picture follows the pointer.
    MoveTo(wxPoint(300, 300));
    Press(wxMOUSE_BTN_RIGHT);
    const int pressed = paints;
    const int offset = Style().m_iOffsetX;
    MoveTo(wxPoint(340, 300));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return paints > pressed; }));
    EXPECT_EQ(offset + 40, Style().m_iOffsetX);
    Release(wxMOUSE_BTN_RIGHT);
    WaitForRelease();
}

TEST_F(CanvasInput, DraggingAFilterRepaintsOnlyItsOldAndNewPlaceWithItsEdges)
{
    auto moved = AddFilter("Moved", wxPoint(40, 30), {}, {"out"});
    auto below = AddFilter("Below", wxPoint(40, 220), {"in"}, {});
    auto aside = AddFilter("Aside", wxPoint(330, 30), {"in"}, {"out"});
    ASSERT_TRUE(m_pBlueprint->Connect(moved->m_Source[0], below->m_Receiving[0]));
    EdgeView& edge = *m_pController->GetEdgeMap().begin()->second.first;
    // Every area the canvas was asked to paint, as its own paint handler gets it.
    std::vector<wxRect> painted;
    m_pCanvas->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        painted.push_back(m_pCanvas->GetUpdateRegion().GetBox());
        event.Skip();
    });
    const wxRect oldPlace = Style().ToScreen(ViewOf(moved).GetWorldBounds());
    const wxRect oldEdge = Style().ToScreen(edge.GetWorldBounds());
    const wxRect asidePlace = Style().ToScreen(ViewOf(aside).GetWorldBounds());
    const wxPoint press = TitlePoint(moved);
    const wxPoint oldTitle = Style().ToScreen(ViewOf(moved).GetPosition() + wxPoint(4, 6));
    MoveTo(press);
    Press();
    UlvoTest::WaitUntilSettled();
    ASSERT_TRUE(ViewOf(moved).IsSelected());
    // The press's selection repaint may still be waiting for the toolkit's next frame: paint now,
    // so that it neither shows in the drag's areas nor leaves an old title colour on screen.
    Repaint();
    const wxColour title = Pixel(oldTitle.x, oldTitle.y);
    painted.clear();

    // Right by a title's height: the filter, its old place and its edge are repainted, the
    // filter aside is not.
    MoveTo(press + wxPoint(60, 20));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !painted.empty(); }));
    UlvoTest::WaitUntilSettled();
    const wxRect newPlace = Style().ToScreen(ViewOf(moved).GetWorldBounds());
    const wxRect newEdge = Style().ToScreen(edge.GetWorldBounds());
    ASSERT_EQ(oldPlace.GetPosition() + wxPoint(60, 20), newPlace.GetPosition());
    wxRegion area;
    for (const wxRect& box : painted)
    {
        area.Union(box);
        EXPECT_FALSE(box.Intersects(asidePlace)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
    }
    for (const wxRect& expected : {oldPlace, newPlace, oldEdge, newEdge})
        EXPECT_EQ(wxInRegion, area.Contains(expected.Intersect(wxRect(0, 0, Width, Height))));
    // The title is at its new place; its old place shows what a repaint of everything shows.
    EXPECT_TRUE(PixelNear(oldTitle.x + 60, oldTitle.y + 20, title, 3));
    const wxColour left = Pixel(oldTitle.x, oldTitle.y);
    EXPECT_FALSE(Near(left, title, 3));
    Repaint();
    EXPECT_TRUE(Near(Pixel(oldTitle.x, oldTitle.y), left, 0));

    Release();
    WaitForRelease();
}

TEST_F(CanvasInput, ListenersHearFirstInOrderAndGoWhenFinished)
{
    auto a = AddFilter("A", wxPoint(20, 20));
    std::vector<std::string> log;
    auto first = std::make_unique<RecordingListener>("first", log, 1);
    auto second = std::make_unique<RecordingListener>("second", log);
    bool selectedDuringListener = true;
    second->m_OnLeftDown = [&] {
        selectedDuringListener = ViewOf(a).IsSelected();
        // Added now, it hears the next event, not this one.
        m_pCanvas->AddMouseListener(std::make_unique<RecordingListener>("late", log));
    };
    m_pCanvas->AddMouseListener(std::move(first));
    m_pCanvas->AddMouseListener(std::move(second));

    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(TitlePoint(a));
    press.SetEventObject(m_pCanvas);
    m_pCanvas->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ((std::vector<std::string>{"first left-down", "second left-down"}), log);
    EXPECT_FALSE(selectedDuringListener);
    EXPECT_TRUE(ViewOf(a).IsSelected());
    // The first listener finished and is gone; the port information, the second, the late one
    // and the move that the title press started remain.
    ASSERT_EQ(4u, m_pCanvas->GetMouseListeners().size());

    log.clear();
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetPosition(TitlePoint(a));
    m_pCanvas->GetEventHandler()->ProcessEvent(release);
    Wheel(wxPoint(300, 300), 120);
    EXPECT_EQ((std::vector<std::string>{"second left-up", "late left-up", "second wheel", "late wheel"}), log);
}

TEST_F(CanvasInput, CaptureLossReachesTheListenersClearsTheFlagAndIsLogged)
{
    UlvoTest::ToolkitDebugLog records;
    std::vector<std::string> log;
    m_pCanvas->AddMouseListener(std::make_unique<RecordingListener>("gesture", log, 1));
    m_pController->SetMouseCaptured(true);
    wxMouseCaptureLostEvent lost(m_pCanvas->GetId());
    lost.SetEventObject(m_pCanvas);
    m_pCanvas->GetEventHandler()->ProcessEvent(lost);
    EXPECT_EQ((std::vector<std::string>{"gesture capture-lost"}), log);
    // Only the port information stays.
    EXPECT_EQ(1u, m_pCanvas->GetMouseListeners().size());
    EXPECT_FALSE(m_pController->IsMouseCaptured());

    // Below the debug level nothing is written.
    wxLog::SetLogLevel(wxLOG_Info);
    m_pCanvas->GetEventHandler()->ProcessEvent(lost);
    std::vector<std::string> written;
    for (const UlvoTest::ToolkitDebugLog::Record& record : records.GetRecords())
        written.push_back(record.message + "|" + record.file + "|" + std::to_string(record.line));
    EXPECT_EQ(std::vector<std::string>{"UlvoEditor::DiveDedavEditor::BlueprintView::OnMouseCaptureLost|"
                                       "GFXGraph\\src\\BlueprintView|311"},
              written);
}

TEST_F(CanvasInput, WheelZoomsAboutThePointer)
{
    struct Case
    {
        float zoom;
        wxPoint offset;
        int rotation;
        bool control, shift;
        float expected;
    };
    const Case cases[] = {
        {1.0f, {0, 0}, 120, false, false, 1.24f},
        {1.0f, {0, 0}, -120, false, false, 0.76f},
        {1.0f, {-35, 12}, 120, true, false, 1.072f},
        {2.0f, {40, -60}, -120, true, false, 1.928f},
        {1.0f, {0, 0}, 120, true, true, 1.24f},
        {4.9f, {10, 10}, 120, false, false, 5.0f},
        {0.3f, {-7, 3}, -120, false, false, 0.2f},
        {5.0f, {10, 10}, 120, false, false, 5.0f},
        {0.2f, {-7, 3}, -120, false, false, 0.2f},
    };
    const wxPoint mouse(213, 157);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " rotation " << c.rotation << " ctrl " << c.control
                                        << " shift " << c.shift);
        Style().m_fZoom = c.zoom;
        Style().m_iOffsetX = c.offset.x;
        Style().m_iOffsetY = c.offset.y;
        const wxPoint worldBefore(static_cast<int>((mouse.x - c.offset.x) / c.zoom),
                                  static_cast<int>((mouse.y - c.offset.y) / c.zoom));
        Wheel(mouse, c.rotation, c.control, c.shift);
        EXPECT_NEAR(c.expected, Style().m_fZoom, 1e-5);
        EXPECT_GE(Style().m_fZoom, 0.2f);
        EXPECT_LE(Style().m_fZoom, 5.0f);
        if (c.expected == c.zoom)
        {
            // A step at a limit changes nothing.
            EXPECT_EQ(c.offset, wxPoint(Style().m_iOffsetX, Style().m_iOffsetY));
            continue;
        }
        const float zoom = Style().m_fZoom;
        // The world point that was under the pointer is drawn at the pointer again.
        EXPECT_EQ(mouse, wxPoint(static_cast<int>(worldBefore.x * zoom) + Style().m_iOffsetX,
                                 static_cast<int>(worldBefore.y * zoom) + Style().m_iOffsetY));
    }
}

TEST_F(CanvasInput, ADisabledCanvasIgnoresTheMouse)
{
    auto a = AddFilter("A", wxPoint(20, 20));
    std::vector<std::string> log;
    m_pCanvas->AddMouseListener(std::make_unique<RecordingListener>("listener", log));
    m_pCanvas->SetGUIEnabled(false);
    Repaint();
    Click(TitlePoint(a));
    Click(wxPoint(200, 300), false, wxMOUSE_BTN_RIGHT);
    Wheel(wxPoint(100, 100), 120);
    EXPECT_FALSE(ViewOf(a).IsSelected());
    EXPECT_EQ(1.0f, Style().m_fZoom);
    EXPECT_EQ(wxPoint(0, 0), m_pController->GetRightPressPosition());
    EXPECT_TRUE(log.empty());

    m_pCanvas->SetGUIEnabled(true);
    Click(TitlePoint(a));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ViewOf(a).IsSelected(); }));
    EXPECT_FALSE(log.empty());
}

TEST_F(CanvasInput, RightDoubleClickOnAnUnregisteredTypeReportsOnce)
{
    // An optional port: the idle run reports no missing connection.
    auto a = AddFilter("Nowhere", wxPoint(20, 20), {"in?"});
    UlvoTest::ModalDialogRecorder dialogs;
    const int rows = ErrorRows();
    MoveTo(TitlePoint(a));
    DoubleClickAndSettle(wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(1u, dialogs.GetShown().size());
    EXPECT_EQ("Error", dialogs.GetShown()[0].title);
    EXPECT_EQ("Failed to find Filter", dialogs.GetShown()[0].message);
    ASSERT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ("Failed to find Filter", ErrorRow(rows));
}

TEST_F(CanvasInput, RightDoubleClickOpensTheRegisteredSourceFile)
{
    std::vector<std::wstring> opened;
    const Ulvo::Platform::DocumentOpener previous = Ulvo::Platform::SetDocumentOpener([&](const std::wstring& target) {
        opened.push_back(target);
        return true;
    });
    const auto factory = [](Ulvo::Core&, const std::string&) -> Filter* { return nullptr; };
    struct Case
    {
        std::string sourceFile;
        std::string opened; // empty: nothing is opened
    };
    const Case cases[] = {
        {"src\\FilterCheckerboard.cpp",
         std::string(ULVO_SOURCE_TREE) + "/Plugins/Divededav/SampleFilters/src/FilterCheckerboard.cpp"},
        {std::string(ULVO_SOURCE_TREE) + "\\README.md", std::string(ULVO_SOURCE_TREE) + "/README.md"},
        {"src\\NoSuchFilter.cpp", ""},
        {"", ""},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sourceFile);
        const std::string type = "Test.Sourced" + std::to_string(index);
        m_pRegistry->RegisterFilter(FilterDesc(type, c.sourceFile, "", "", factory));
        auto filter = std::make_shared<PortFilter>(m_Core, type, type);
        m_pController->AddFilterAt(wxPoint(20, 20 + 60 * index++), filter);
        opened.clear();
        MoveTo(TitlePoint(filter));
        DoubleClickAndSettle(wxMOUSE_BTN_RIGHT);
        if (c.opened.empty())
        {
            EXPECT_TRUE(opened.empty());
        }
        else
        {
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return !opened.empty(); }));
            std::wstring expected;
            ASSERT_TRUE(Ulvo::Platform::DecodeUtf8(c.opened, expected));
            EXPECT_EQ(std::vector<std::wstring>{expected}, opened);
        }
    }
    EXPECT_EQ(0, ErrorRows());
    Ulvo::Platform::SetDocumentOpener(previous);
}
} // namespace
