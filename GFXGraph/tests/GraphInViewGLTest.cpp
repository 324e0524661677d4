// A graph loaded through the pane's "Load" tool whose stored view leaves it outside the canvas is
// brought into view: zoomed out no further than it needs and centred, its positions as stored and
// the graph not modified; a stored view that shows it whole stays.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/CtrlScopeView.h"
#include "GFXGraph/src/FilterView.h"
#include "support/TestFiles.h"

#include <tinyxml.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_GraphInViewEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;

// Screen pixels the canvas keeps free around a graph it brings into view.
constexpr int kMargin = 10;

struct ViewCase
{
    const char* what;
    std::vector<wxPoint> positions; // of the filters, in world units
    float zoom;
    wxPoint offset;
};

class GraphInView : public PaneFixture
{
protected:
    // The canvas's own conversion: int(world × zoom) + offset.
    static int ToScreen(int world, float zoom, int offset) { return static_cast<int>(world * zoom) + offset; }

    // The rectangle that holds every filter's title and port boxes, in world units.
    wxRect GraphBounds()
    {
        wxRect bounds;
        for (const auto& entry : Controller().GetFilterMap())
        {
            const auto& view = *entry.second.first;
            const wxRect box = view.GetHeaderBox()->GetWorldRect().Union(view.GetParameterBox()->GetWorldRect());
            bounds = bounds.IsEmpty() ? box : bounds.Union(box);
        }
        return bounds;
    }

    // The graph as the canvas shows it: its bounds in client pixels.
    wxRect GraphOnScreen()
    {
        const wxRect world = GraphBounds();
        const float zoom = Style().m_fZoom;
        const int left = ToScreen(world.x, zoom, Style().m_iOffsetX);
        const int top = ToScreen(world.y, zoom, Style().m_iOffsetY);
        return wxRect(wxPoint(left, top), wxPoint(ToScreen(world.x + world.width, zoom, Style().m_iOffsetX) - 1,
                                                  ToScreen(world.y + world.height, zoom, Style().m_iOffsetY) - 1));
    }

    // Writes the case's graph and view into a blueprint file and loads it (SaveAndLoad).
    void SaveThenLoad(const ViewCase& c)
    {
        ProcessTool(DivededavPanel::ID_NEW);
        for (const wxPoint& at : c.positions)
            AddFilter(at);
        Style().m_fZoom = c.zoom;
        Style().m_iOffsetX = c.offset.x;
        Style().m_iOffsetY = c.offset.y;
        SaveAndLoad();
        ASSERT_EQ(c.positions.size(), Controller().GetFilterMap().size());
    }

    // Writes the graph with its view into a blueprint file, makes a new graph and loads the file
    // with "Load"; the canvas paints once.
    void SaveAndLoad()
    {
        TiXmlDocument document;
        Controller().Save(&document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        const std::wstring path = m_Files.Write("View.xml", printer.CStr());
        Controller().MarkSaved();
        ProcessTool(DivededavPanel::ID_NEW);
        ASSERT_TRUE(Controller().GetFilterMap().empty());
        ASSERT_EQ(1u, UseFileTool(DivededavPanel::ID_LOAD, wxString(path)).size());
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !Canvas().WaitsToBringGraphIntoView(); }));
    }

    UlvoTest::TestFiles m_Files{"ulvo-graph-in-view"};
};

std::string Text(const wxRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}
} // namespace

TEST_F(GraphInView, AStoredViewThatShowsTheGraphWholeStays)
{
    CreatePanel();
    const ViewCase cases[] = {
        {"at the top left, zoom 1", {{40, 60}, {300, 200}}, 1.0f, {0, 0}},
        {"zoomed and moved, still whole", {{40, 60}, {300, 200}}, 0.84f, {-30, 250}},
        {"far out, with a view that follows it", {{100000, 50000}}, 0.5f, {-50000 + 40, -25000 + 30}},
    };
    for (const ViewCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveThenLoad(c);
        EXPECT_EQ(c.zoom, Style().m_fZoom);
        EXPECT_EQ(c.offset, wxPoint(Style().m_iOffsetX, Style().m_iOffsetY));
        EXPECT_FALSE(Controller().IsModified());
    }
}

TEST_F(GraphInView, AGraphOutsideTheCanvasIsBroughtIntoView)
{
    CreatePanel();
    const wxSize client = Canvas().GetClientSize();
    ASSERT_GT(client.x, 300);
    ASSERT_GT(client.y, 300);
    const ViewCase cases[] = {
        {"right of the canvas: moved, the zoom kept", {{3000, 60}, {3200, 160}}, 1.0f, {0, 0}},
        {"partly below the canvas", {{40, client.y - 30}}, 1.0f, {0, 0}},
        {"above and left of it, zoomed in", {{40, 60}, {140, 90}}, 2.0f, {-5000, -5000}},
        {"wider than the canvas: zoomed out to fit", {{0, 0}, {client.x * 3, 100}}, 1.0f, {0, 0}},
        {"taller than the canvas: zoomed out to fit", {{0, 0}, {100, client.y * 2}}, 1.5f, {0, 0}},
        {"too large at the smallest zoom: that zoom, from the top left", {{0, 0}, {client.x * 20, 0}}, 1.0f, {0, 0}},
        {"a stored zoom below the smallest stays", {{0, 0}, {200, 100}}, 0.1f, {-4000, 0}},
        {"as far out as a file may put it", {{1 << 20, 1 << 20}, {-(1 << 20), 0}}, 1.0f, {0, 0}},
    };
    for (const ViewCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SaveThenLoad(c);
        const wxRect world = GraphBounds();
        const wxRect shown = GraphOnScreen();
        const float zoom = Style().m_fZoom;
        const float room = std::min(float(client.x - 2 * kMargin) / float(world.width),
                                    float(client.y - 2 * kMargin) / float(world.height));
        // Never zoomed in, and not below the wheel's smallest zoom unless the file's was.
        EXPECT_LE(zoom, c.zoom);
        EXPECT_GE(zoom, std::min(c.zoom, 0.2f));
        if (room >= std::min(c.zoom, 0.2f))
        {
            // The graph shows whole, at the largest zoom up to the stored one that fits it.
            EXPECT_FLOAT_EQ(std::min(c.zoom, room), zoom);
            EXPECT_TRUE(wxRect(wxPoint(0, 0), client).Contains(shown)) << Text(shown) << " in " << client.x << " x "
                                                                       << client.y;
        }
        else
            EXPECT_EQ(0.2f, zoom); // the rest for the user to pan to
        // Centred across and down where it fits, else from the margin.
        const auto expectPlaced = [&](int start, int end, int extent, const char* axis) {
            if (end - start + 1 <= extent - 2 * kMargin)
                EXPECT_NEAR(start, extent - 1 - end, 1) << axis << " " << Text(shown);
            else
                EXPECT_EQ(kMargin, start) << axis << " " << Text(shown);
        };
        expectPlaced(shown.x, shown.GetRight(), client.x, "across");
        expectPlaced(shown.y, shown.GetBottom(), client.y, "down");
        // Only the view moved: the positions are the file's, and nothing is left to save.
        EXPECT_EQ(Sorted(c.positions), Positions());
        EXPECT_FALSE(Controller().IsModified());
    }
}

// A control-flow filter counts with its title, its port boxes and its scopes.
TEST_F(GraphInView, AControlFlowFilterOutsideTheCanvasIsBroughtIntoViewWhole)
{
    CreatePanel();
    ProcessTool(DivededavPanel::ID_NEW);
    ASSERT_NE(nullptr, Controller().CreateControlFlowFilterAt("Ctrl.TimingScope", wxPoint(3000, 60)));
    SaveAndLoad();

    ASSERT_EQ(1u, Controller().GetControlFlowFilterMap().size());
    const auto& view = *Controller().GetControlFlowFilterMap().begin()->second.first;
    EXPECT_EQ(wxPoint(3000, 60), view.GetPosition());
    wxRect world = view.GetHeaderBox()->GetWorldRect().Union(view.GetLeftBox()->GetWorldRect()).Union(view.GetRightBox()->GetWorldRect()).Union(view.GetScopeBox()->GetWorldRect());
    for (const auto& scope : view.GetScopeBox()->GetScopeViews())
        world.Union(scope->GetWorldRect());
    const float zoom = Style().m_fZoom;
    const wxRect shown(wxPoint(ToScreen(world.x, zoom, Style().m_iOffsetX), ToScreen(world.y, zoom, Style().m_iOffsetY)),
                       wxPoint(ToScreen(world.x + world.width, zoom, Style().m_iOffsetX) - 1,
                               ToScreen(world.y + world.height, zoom, Style().m_iOffsetY) - 1));
    EXPECT_TRUE(wxRect(wxPoint(0, 0), Canvas().GetClientSize()).Contains(shown)) << Text(shown);
    EXPECT_FALSE(Controller().IsModified());
}

// On a wide and on a tall canvas, a graph partly below or partly right of it is brought into view:
// each side is measured against its own extent.
TEST_F(GraphInView, OnAWideAndATallCanvasAGraphPartlyOutsideIsBroughtIntoView)
{
    CreatePanel();
    const wxSize frames[] = {{1250, 450}, {700, 1000}};
    for (const wxSize& frame : frames)
    {
        m_pFrame->SetSize(frame);
        m_pFrame->Layout();
        const bool wide = frame.x > frame.y;
        ASSERT_TRUE(UlvoTest::WaitFor([&] {
            const wxSize client = Canvas().GetClientSize();
            return wide ? client.x > client.y + 300 : client.y > client.x + 300;
        }));
        const wxSize client = Canvas().GetClientSize();
        const ViewCase cases[] = {
            {"partly below", {{40, client.y - 30}}, 1.0f, {0, 0}},
            {"partly right", {{client.x - 30, 40}}, 1.0f, {0, 0}},
        };
        for (const ViewCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + " on a canvas of " + std::to_string(client.x) + " x " +
                         std::to_string(client.y));
            SaveThenLoad(c);
            EXPECT_EQ(1.0f, Style().m_fZoom);
            EXPECT_TRUE(wxRect(wxPoint(0, 0), client).Contains(GraphOnScreen())) << Text(GraphOnScreen());
        }
    }
}
