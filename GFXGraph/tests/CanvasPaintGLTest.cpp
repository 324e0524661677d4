// The canvas painted for real under the X server: grid, colours, layout from measured text,
// edges over filters, the rubber band, the selection rectangle and the disabled notice;
// pixels are read at computed points.
#include "GFXGraph/tests/CanvasTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/Edge.h"
#include "GFXGraph/src/EdgeView.h"

#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

namespace
{
::testing::Environment* const g_CanvasPaintEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

using namespace CanvasTest;

const wxColour kBackground(71, 71, 71);
const wxColour kGrid(100, 100, 100);
const wxColour kRequired(255, 0, 0);
const wxColour kSource(0, 0, 255);
const wxColour kSelected(255, 204, 0);
const wxColour kBlack(0, 0, 0);

class CanvasPaint : public CanvasFixture
{
protected:
    // A vertical grid line at x: the pixel itself or (antialiased) a neighbour shows the grid colour.
    bool VerticalLineAt(int x, int y) { return Near(Pixel(x, y), kGrid, 3) || Near(Pixel(x + 1, y), kGrid, 3); }
    bool HorizontalLineAt(int x, int y) { return Near(Pixel(x, y), kGrid, 3) || Near(Pixel(x, y + 1), kGrid, 3); }

    // Linear interpolation of the gradient from top to bottom at fraction t.
    static wxColour Blend(const wxColour& top, const wxColour& bottom, double t)
    {
        const auto mix = [t](int a, int b) { return static_cast<unsigned char>(a + (b - a) * t + 0.5); };
        return wxColour(mix(top.Red(), bottom.Red()), mix(top.Green(), bottom.Green()), mix(top.Blue(), bottom.Blue()));
    }
};

TEST_F(CanvasPaint, GridFollowsOffsetAndZoom)
{
    struct Case
    {
        wxPoint offset;
        float zoom;
        int firstX, firstY, spacing;
    };
    const Case cases[] = {
        {wxPoint(0, 0), 1.0f, 100, 100, 100},
        {wxPoint(-30, 250), 1.0f, 70, 50, 100},
        {wxPoint(0, 0), 0.5f, 50, 50, 50},
        {wxPoint(17, -3), 2.0f, 17, 197, 200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y << " zoom " << c.zoom);
        Style().m_iOffsetX = c.offset.x;
        Style().m_iOffsetY = c.offset.y;
        Style().m_fZoom = c.zoom;
        Repaint();
        const int betweenY = c.firstY + c.spacing / 2, betweenX = c.firstX + c.spacing / 2;
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return VerticalLineAt(c.firstX, betweenY); }, 2000));
        for (int x = c.firstX; x < Width; x += c.spacing)
            EXPECT_TRUE(VerticalLineAt(x, betweenY)) << "x " << x;
        for (int y = c.firstY; y < Height; y += c.spacing)
            EXPECT_TRUE(HorizontalLineAt(betweenX, y)) << "y " << y;
        // Nothing before the first line (with offset 0 none at the edge, inside the canvas's border
        // pixel), nothing between two lines.
        for (int x = 1; x + 2 <= c.firstX; ++x)
            EXPECT_TRUE(Near(Pixel(x, betweenY), kBackground, 1)) << "x " << x;
        for (int y = 1; y + 2 <= c.firstY; ++y)
            EXPECT_TRUE(Near(Pixel(betweenX, y), kBackground, 1)) << "y " << y;
        EXPECT_TRUE(Near(Pixel(betweenX, betweenY), kBackground, 1));
    }
}

TEST_F(CanvasPaint, AtATinyZoomTheGridSpacingIsOneNotZero)
{
    AddFilter("Tiny", wxPoint(0, 0), {"in"}, {"out"});
    Style().m_fZoom = 0.005f;
    Repaint();
    for (int y = 10; y < Height; y += 47)
        for (int x = 10; x < Width; x += 53)
            EXPECT_TRUE(PixelNear(x, y, kGrid, 3)) << x << "," << y;
}

TEST_F(CanvasPaint, ColoursOfPortsTitlesAndBoxesAtEveryZoom)
{
    struct Case
    {
        float zoom;
        wxPoint offset;
    };
    const Case cases[] = {{1.0f, wxPoint(0, 0)}, {2.0f, wxPoint(13, -7)}, {0.6f, wxPoint(-20, 30)}};
    auto filter = AddFilter("Ports", wxPoint(40, 30), {"required", "optional?"}, {"source"});
    auto selected = AddFilter("Chosen", wxPoint(40, 160));
    ViewOf(selected).SetSelected(true);
    const BaseParameterBox& box = *ViewOf(filter).GetParameterBox();
    const FilterViewHeaderBox& title = *ViewOf(filter).GetHeaderBox();
    const int width = box.GetWidth();

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom);
        Style().m_fZoom = c.zoom;
        Style().m_iOffsetX = c.offset.x;
        Style().m_iOffsetY = c.offset.y;
        Repaint();
        const auto screen = [&](int x, int y) {
            return wxPoint(static_cast<int>(x * c.zoom) + c.offset.x, static_cast<int>(y * c.zoom) + c.offset.y);
        };
        // Port squares: 15 wide, the first row 5 below the parameter box's top (35 below the view).
        const wxPoint required = screen(40 + 5 + 7, 30 + 35 + 5 + 7);
        const wxPoint optional = screen(40 + 5 + 7, 30 + 35 + 5 + 30 + 7);
        const wxPoint source = screen(40 + width - 20 + 7, 30 + 35 + 5 + 7);
        EXPECT_TRUE(PixelNear(required.x, required.y, kRequired, 3));
        EXPECT_TRUE(PixelNear(source.x, source.y, kSource, 3));
        // Hollow: the parameter box's gradient shows through.
        const double t = (static_cast<double>(optional.y) - screen(0, 30 + 35).y) / (box.GetHeight() * c.zoom);
        EXPECT_TRUE(PixelNear(optional.x, optional.y, Blend(wxColour(0, 132, 0), wxColour(0, 255, 0), t), 8))
            << Pixel(optional.x, optional.y).GetAsString().utf8_string();

        // Title gradient between the right border and the name, halfway down.
        const wxPoint titleMiddle = screen(40 + title.GetWidth() - 10, 30 + 15);
        const wxColour titleColour = Blend(wxColour(43, 170, 255), wxColour(33, 150, 235), 0.5);
        EXPECT_TRUE(PixelNear(titleMiddle.x, titleMiddle.y, titleColour, 6))
            << Pixel(titleMiddle.x, titleMiddle.y).GetAsString().utf8_string();
        const wxPoint chosen = screen(40 + ViewOf(selected).GetHeaderBox()->GetWidth() - 10, 160 + 15);
        EXPECT_TRUE(PixelNear(chosen.x, chosen.y, kSelected, 2));
        // Empty canvas between the two filters, off the grid lines.
        const wxPoint empty = screen(150, 140);
        EXPECT_TRUE(PixelNear(empty.x, empty.y, kBackground, 1));
    }
    Style().m_fZoom = 1.0f;
    Style().m_iOffsetX = Style().m_iOffsetY = 0;
    Repaint();
    ASSERT_TRUE(PixelNear(52, 72, kRequired, 3));
}

// The graph painted into a bitmap twice as wide as the canvas: what the right half shows lies beyond
// the canvas and is painted only by a paint that draws more than the canvas shows.
class CanvasCulling : public CanvasPaint
{
protected:
    wxImage PaintWide()
    {
        wxBitmap bitmap(2 * Width, Height, 24);
        {
            wxMemoryDC memory(bitmap);
            // The canvas fills only its own width with the background; the rest starts so too.
            memory.SetBackground(wxBrush(kBackground));
            memory.Clear();
            wxGCDC dc(memory);
            m_pCanvas->DrawGraph(dc);
        }
        return bitmap.ConvertToImage();
    }
    static wxColour At(const wxImage& image, const wxPoint& point)
    {
        return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y), image.GetBlue(point.x, point.y));
    }
    // Halfway down the title, 10 left of its right border, where only the title gradient is.
    wxPoint TitlePointOnScreen(const std::shared_ptr<Filter>& filter)
    {
        const wxRect title = ViewOf(filter).GetHeaderBox()->GetWorldRect();
        return Style().ToScreen(wxPoint(title.GetRight() - 10, title.y + 15));
    }
    const wxColour m_Title = Blend(wxColour(43, 170, 255), wxColour(33, 150, 235), 0.5);
};

TEST_F(CanvasCulling, AFilterScrolledOutOfViewIsNotPaintedAndOneScrolledBackInIs)
{
    auto beyond = AddFilter("Beyond", wxPoint(Width + 100, 100), {"in"}, {"out"});
    ASSERT_GT(TitlePointOnScreen(beyond).x, Width);
    EXPECT_TRUE(Near(At(PaintWide(), TitlePointOnScreen(beyond)), kBackground, 1));

    // Scrolled left by the canvas's width, it is in view and painted.
    Style().m_iOffsetX = -Width;
    const wxPoint inView = TitlePointOnScreen(beyond);
    ASSERT_LT(inView.x, Width);
    EXPECT_TRUE(Near(At(PaintWide(), inView), m_Title, 6));
    // Scrolled back, it is beyond the canvas again and not painted.
    Style().m_iOffsetX = 0;
    EXPECT_TRUE(Near(At(PaintWide(), TitlePointOnScreen(beyond)), kBackground, 1));
    // On the screen the same: painted only while in view.
    Style().m_iOffsetX = -Width;
    Repaint();
    EXPECT_TRUE(PixelNear(inView.x, inView.y, m_Title, 6));
    Style().m_iOffsetX = 0;
    Repaint();
    EXPECT_TRUE(PixelNear(inView.x, inView.y, kBackground, 1));
}

// The paint's culling follows a filter that moves after a paint: painted where it went, no longer
// where it was, with the edge that joins it to a filter that stays.
TEST_F(CanvasCulling, AFilterThatMovesIsPaintedWhereItWentWithItsEdge)
{
    auto still = AddFilter("Still", wxPoint(20, 40), {}, {"out"});
    auto moving = AddFilter("Moving", wxPoint(Width + 100, 40), {"in"}, {});
    ASSERT_TRUE(m_pBlueprint->Connect(still->m_Source[0], moving->m_Receiving[0]));
    EdgeView& edge = *m_pController->GetEdgeMap().begin()->second.first;
    EXPECT_TRUE(Near(At(PaintWide(), TitlePointOnScreen(moving)), kBackground, 1));
    // Into view, level with the other: the edge runs straight between their squares.
    ViewOf(moving).SetPosition(wxPoint(300, 40));
    edge.UpdatePoints();
    const int y = edge.GetControlPoints().front().y;
    ASSERT_EQ(y, edge.GetControlPoints().back().y);
    const int x = (edge.GetControlPoints().front().x + edge.GetControlPoints().back().x) / 2;
    const wxPoint title = TitlePointOnScreen(moving);
    ASSERT_LT(title.x, Width);
    wxImage painted = PaintWide();
    EXPECT_TRUE(Near(At(painted, title), m_Title, 6));
    EXPECT_TRUE(Near(At(painted, wxPoint(x, y)), kBlack, 60));
    // Down below the canvas: neither it nor the edge's straight run is painted there any more.
    ViewOf(moving).SetPosition(wxPoint(300, Height + 400));
    painted = PaintWide();
    EXPECT_TRUE(Near(At(painted, title), kBackground, 1));
    EXPECT_FALSE(Near(At(painted, wxPoint(x, y)), kBlack, 60));
}

TEST_F(CanvasCulling, AfterRemovalsEveryFilterLeftIsPaintedAndNoRemovedOne)
{
    std::vector<std::shared_ptr<PortFilter>> filters;
    for (int i = 0; i < 4; ++i)
        filters.push_back(AddFilter("F" + std::to_string(i), wxPoint(20 + 110 * i, 40 + 70 * i), {"in"}, {"out"}));
    std::vector<wxPoint> titles;
    for (const auto& filter : filters)
        titles.push_back(TitlePointOnScreen(filter));
    // The first and the third go: others take their places among the views the paint walks.
    m_pBlueprint->RemoveFilter(filters[0]);
    m_pBlueprint->RemoveFilter(filters[2]);
    const wxImage painted = PaintWide();
    for (int i = 0; i < 4; ++i)
    {
        const bool kept = i == 1 || i == 3;
        EXPECT_EQ(kept, Near(At(painted, titles[i]), m_Title, 6)) << "filter " << i;
        EXPECT_EQ(!kept, Near(At(painted, titles[i]), kBackground, 1)) << "filter " << i;
    }
}

TEST_F(CanvasCulling, AnEdgeWhoseLineCrossesTheViewIsPaintedWithBothEndsOutside)
{
    auto left = AddFilter("Left", wxPoint(-400, 150), {}, {"out"});
    auto right = AddFilter("Right", wxPoint(Width + 200, 150), {"in"}, {});
    ASSERT_TRUE(m_pBlueprint->Connect(left->m_Source[0], right->m_Receiving[0]));
    EdgeView& edge = *m_pController->GetEdgeMap().begin()->second.first;
    edge.UpdatePoints();
    // Both ends lie at the same height, so the line is straight across the canvas.
    const int y = edge.GetControlPoints().front().y;
    ASSERT_EQ(y, edge.GetControlPoints().back().y);
    ASSERT_LT(edge.GetControlPoints().front().x, 0);
    ASSERT_GT(edge.GetControlPoints().back().x, Width);
    Repaint();
    EXPECT_TRUE(PixelNear(Width / 2 + 3, y, kBlack, 60));
}

TEST_F(CanvasCulling, AnEdgesBoundsFollowTheNewViewOfAFilterThatLeftAndCameBack)
{
    auto left = AddFilter("Left", wxPoint(20, 40), {}, {"out"});
    auto right = AddFilter("Right", wxPoint(200, 40), {"in"}, {});
    ASSERT_TRUE(m_pBlueprint->Connect(left->m_Source[0], right->m_Receiving[0]));
    EdgeView& edge = *m_pController->GetEdgeMap().begin()->second.first;
    ASSERT_TRUE(edge.GetWorldBounds().Contains(ViewOf(right).GetWorldBounds()));
    // The filter leaves the graph and comes back with a view of its own, which then moves away.
    m_pBlueprint->RemoveFilter(right);
    m_pController->AddFilterAt(wxPoint(200, 40), right);
    ASSERT_EQ(&edge, m_pController->GetEdgeMap().begin()->second.first.get());
    ViewOf(right).SetPosition(wxPoint(900, 600));
    EXPECT_TRUE(edge.GetWorldBounds().Contains(ViewOf(right).GetWorldBounds()));
}

TEST_F(CanvasPaint, LayoutFromMeasuredText)
{
    auto portless = AddFilter("F", wxPoint(10, 10));
    ASSERT_LT(m_pCanvas->MeasureText("F").x, 20);
    const FilterView& bare = ViewOf(portless);
    EXPECT_EQ(80, bare.GetParameterBox()->GetWidth());
    EXPECT_EQ(20, bare.GetParameterBox()->GetHeight());
    EXPECT_GE(bare.GetHeaderBox()->GetWidth(), 55);
    EXPECT_EQ(30, bare.GetHeaderBox()->GetHeight());
    EXPECT_EQ(wxPoint(0, 35), wxPoint(bare.GetParameterBox()->GetX(), bare.GetParameterBox()->GetY()));

    auto ported = AddFilter("G", wxPoint(200, 10), {"a", "b", "c"}, {"o"});
    const FilterView& view = ViewOf(ported);
    const BaseParameterBox& box = *view.GetParameterBox();
    EXPECT_EQ(90, box.GetHeight());
    EXPECT_EQ(box.GetWidth(), view.GetHeaderBox()->GetWidth());
    // Width: the widest port name doubled (both columns shown), at least 20, plus two columns of 30.
    int widest = 0;
    for (const char* name : {"a", "b", "c", "o", "G"})
        widest = std::max(widest, m_pCanvas->MeasureText(name).x);
    EXPECT_EQ(std::max(2 * widest, 20) + 60, box.GetWidth());
    ASSERT_EQ(1u, box.GetSourcePortViews().size());
    EXPECT_EQ(box.GetX() + box.GetWidth() - 20, box.GetSourcePortViews()[0]->GetX());
    EXPECT_EQ(box.GetY() + 5, box.GetSourcePortViews()[0]->GetY());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(wxPoint(box.GetX() + 5, box.GetY() + 5 + 30 * k),
                  wxPoint(box.GetReceivingPortViews()[k]->GetX(), box.GetReceivingPortViews()[k]->GetY()));

    // A port that comes or goes lays the view out again at once, with a port view in the map.
    PortHandle<Port> added;
    ported->AddPort(added, FlowGraphTest::MakeNumberPort(PortType::Receiving, "a much longer name"));
    EXPECT_EQ(120, box.GetHeight());
    EXPECT_GT(box.GetWidth(), 2 * m_pCanvas->MeasureText("a much longer name").x);
    EXPECT_EQ(1u, m_pController->GetReceivingPortViews().count(added));
    EXPECT_EQ(box.GetX() + box.GetWidth() - 20, box.GetSourcePortViews()[0]->GetX());
    ported->RemovePort(added);
    EXPECT_EQ(90, box.GetHeight());
    EXPECT_EQ(std::max(2 * widest, 20) + 60, box.GetWidth());
    EXPECT_EQ(box.GetWidth(), view.GetHeaderBox()->GetWidth());
    EXPECT_EQ(0u, m_pController->GetReceivingPortViews().count(added));
}

// Each text is measured once and then remembered: what comes back is what a client device
// context of the canvas measures for that very text with the style's font, also after the font
// changed.
TEST_F(CanvasPaint, RememberedTextSizesAreThoseOfTheTextAndTheFont)
{
    const auto measured = [this](const std::string& text) {
        wxClientDC dc(m_pCanvas);
        dc.SetFont(Style().m_Font);
        const wxSize size = dc.GetTextExtent(wxString::FromUTF8(text));
        return std::make_pair(size.x, size.y);
    };
    const std::vector<std::string> texts = {"", "F", "FF", "a much longer name", "Gr\xc3\xb6\xc3\x9f"
                                                                                 "e",
                                            "Size", "Si", "Size ", "W\nW"};
    const wxFont original = Style().m_Font;
    wxFont larger = original;
    larger.SetPointSize(3 * original.GetPointSize());
    for (const wxFont& font : {original, larger, original})
    {
        Style().m_Font = font;
        // Twice over, in both orders: the second round comes from what the first remembered.
        for (int round = 0; round < 2; ++round)
            for (size_t i = 0; i < texts.size(); ++i)
            {
                const std::string& text = round == 0 ? texts[i] : texts[texts.size() - 1 - i];
                SCOPED_TRACE("\"" + text + "\" at " + std::to_string(font.GetPointSize()) + " points, round " +
                             std::to_string(round));
                const wxSize remembered = m_pCanvas->MeasureText(text);
                EXPECT_EQ(measured(text), std::make_pair(remembered.x, remembered.y));
            }
    }
    EXPECT_LT(m_pCanvas->MeasureText("F").x, 20);
}

// Puts a filter so that the centre of its given port's square lands on the world point.
class EdgePaint : public CanvasPaint
{
protected:
    std::shared_ptr<PortFilter> AddFilterWithPortAt(const std::string& name, bool source, const wxPoint& centre)
    {
        auto filter = AddFilter(name, wxPoint(0, 0), {"in"}, {"out"});
        FilterView& view = ViewOf(filter);
        const BaseParameterBox& box = *view.GetParameterBox();
        const wxPoint port = source ? wxPoint(box.GetSourcePortViews()[0]->GetX(), box.GetSourcePortViews()[0]->GetY())
                                    : wxPoint(box.GetReceivingPortViews()[0]->GetX(),
                                              box.GetReceivingPortViews()[0]->GetY());
        view.SetPosition(centre - port - wxPoint(7, 7));
        return filter;
    }
};

TEST_F(EdgePaint, ControlPointsCurvePointsAndHitTest)
{
    auto from = AddFilterWithPortAt("From", true, wxPoint(100, 50));
    auto to = AddFilterWithPortAt("To", false, wxPoint(300, 80));
    ASSERT_TRUE(m_pBlueprint->Connect(from->m_Source[0], to->m_Receiving[0]));
    ASSERT_EQ(1u, m_pController->GetEdgeMap().size());
    EdgeView& edge = *m_pController->GetEdgeMap().begin()->second.first;
    EXPECT_EQ(ViewOf(from).GetParameterBox()->GetSourcePortViews()[0].get(), edge.GetSourcePortView());
    EXPECT_EQ(ViewOf(to).GetParameterBox()->GetReceivingPortViews()[0].get(), edge.GetDestinationPortView());

    edge.UpdatePoints();
    EXPECT_EQ((std::vector<wxPoint>{{100, 50}, {130, 50}, {270, 80}, {300, 80}}), edge.GetControlPoints());
    edge.UpdateCurvePoints();
    // By hand: midpoints floor((a + b) / 2), thirds (m + 2p) / 3 truncated.
    EXPECT_EQ((std::vector<wxPoint>{{100, 50}, {100, 50}, {115, 50}, {115, 50}, {125, 50}, {153, 55}, {200, 65}, {246, 75}, {275, 80}, {285, 80}, {285, 80}, {300, 80}, {300, 80}}),
              edge.GetCurvePoints());

    struct Case
    {
        wxPoint point;
        bool hit;
    };
    const Case cases[] = {
        {{104, 54}, true}, // 4 right of and below P0: the end square
        {{99, 50}, false}, // 1 left of P0: outside the control points' box
        {{304, 84}, true}, // the square right of and below P3
        {{305, 85}, false}, // just beyond it, outside the control points' box
        {{300, 79}, true}, // 1 above the last piece: within a tenth of its length
        {{300, 49}, false}, // above the control points' box
        {{200, 65}, true}, // on the curve, in the middle
        {{120, 50}, true}, // on the first straight piece
        {{200, 75}, false}, // inside the box, off the curve
        {{200, 200}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.hit, edge.HitTest(c.point)) << c.point.x << "," << c.point.y;

    // The hit test follows the ports when a filter moves.
    ViewOf(to).SetPosition(ViewOf(to).GetPosition() + wxPoint(0, 100));
    EXPECT_FALSE(edge.HitTest(wxPoint(300, 80)));
    EXPECT_TRUE(edge.HitTest(wxPoint(300, 180)));
}

TEST_F(EdgePaint, EdgesAreDrawnOverFiltersAndSelectedInTheSelectionColour)
{
    auto from = AddFilterWithPortAt("From", true, wxPoint(60, 150));
    auto to = AddFilterWithPortAt("To", false, wxPoint(420, 150));
    auto under = AddFilter("Under", wxPoint(200, 100), {"a", "b", "c"});
    // The edge is horizontal at y = 150 and crosses the middle filter's parameter box, right of its labels.
    const BaseParameterBox& box = *ViewOf(under).GetParameterBox();
    const wxPoint crossing(200 + box.GetWidth() - 10, 150);
    ASSERT_TRUE(box.ContainsPoint(crossing));
    Repaint();
    ASSERT_FALSE(Near(Pixel(crossing.x, 180), kBlack, 60));
    EXPECT_FALSE(Near(Pixel(crossing.x, crossing.y), kBlack, 20));

    ASSERT_TRUE(m_pBlueprint->Connect(from->m_Source[0], to->m_Receiving[0]));
    Repaint();
    // A pen of width 2 along y = 150 covers the rows 149 and 150.
    EXPECT_TRUE(PixelNear(crossing.x, crossing.y, kBlack, 20));
    EXPECT_TRUE(PixelNear(crossing.x, crossing.y - 1, kBlack, 20));
    // The end circles (radius 5) around both port centres.
    EXPECT_TRUE(PixelNear(60 - 5, 150, kBlack, 60));
    EXPECT_TRUE(PixelNear(420 + 5, 150, kBlack, 60));

    EdgeView& edge = *m_pController->GetEdgeMap().begin()->second.first;
    edge.SetSelected(true);
    Repaint();
    EXPECT_TRUE(PixelNear(crossing.x, crossing.y, kSelected, 20));
    EXPECT_TRUE(PixelNear(60 - 5, 150, kSelected, 60));
    EXPECT_TRUE(PixelNear(420 + 5, 150, kSelected, 60));
}

TEST_F(EdgePaint, RubberBandFollowsItsFreeEnd)
{
    auto from = AddFilterWithPortAt("From", true, wxPoint(60, 130));
    EXPECT_EQ("Null pointer exception in PortHandle",
              UlvoTest::ErrorText<std::runtime_error>([&] { m_pCanvas->StartRubberBand(PortHandle<Port>()); }));
    DummyEdgeView* band = m_pCanvas->StartRubberBand(from->m_Source[0]);
    ASSERT_NE(nullptr, band);
    EXPECT_EQ(from->m_Source[0], band->GetSourceHandle());
    EXPECT_TRUE(band->GetDestinationHandle().IsEmpty());
    EXPECT_EQ(wxPoint(0, 0), band->GetFreeEnd());
    band->SetSourcePortView(ViewOf(from).GetParameterBox()->GetSourcePortViews()[0].get());
    band->SetFreeEnd(wxPoint(400, 130));
    Repaint();
    EXPECT_TRUE(PixelNear(250, 130, kBlack, 20));
    band->UpdatePoints();
    EXPECT_EQ((std::vector<wxPoint>{{60, 130}, {90, 130}, {370, 130}, {400, 130}}), band->GetControlPoints());

    // A band from a receiving port has it as its destination end and replaces the first band.
    DummyEdgeView* second = m_pCanvas->StartRubberBand(from->m_Receiving[0]);
    EXPECT_EQ(second, m_pCanvas->GetRubberBand());
    EXPECT_EQ(from->m_Receiving[0], second->GetDestinationHandle());
    EXPECT_TRUE(second->GetSourceHandle().IsEmpty());
    m_pCanvas->ClearRubberBand();
    Repaint();
    EXPECT_TRUE(PixelNear(250, 130, kBackground, 1));
}

TEST_F(CanvasPaint, SelectionRectangleIsTranslucentBlue)
{
    SelectionRectangle& rectangle = m_pCanvas->GetSelectionRectangle();
    rectangle = SelectionRectangle{120, 120, 60, 40, true};
    Repaint();
    // (0, 0, 128) at alpha 80 over the background.
    const double a = 80.0 / 255.0;
    const unsigned char grey = static_cast<unsigned char>(71 * (1 - a) + 0.5);
    const wxColour blended(grey, grey, static_cast<unsigned char>(71 * (1 - a) + 128 * a + 0.5));
    EXPECT_TRUE(PixelNear(150, 140, blended, 3)) << Pixel(150, 140).GetAsString().utf8_string();
    // Dragged up and left: the same area.
    rectangle = SelectionRectangle{180, 160, -60, -40, true};
    Repaint();
    EXPECT_TRUE(PixelNear(150, 140, blended, 3));
    rectangle.m_bActive = false;
    Repaint();
    EXPECT_TRUE(PixelNear(150, 140, kBackground, 1));
}

TEST_F(CanvasPaint, DisabledCanvasShowsOnlyItsNotice)
{
    AddFilter("Hidden", wxPoint(20, 40), {"in"}, {"out"});
    m_pCanvas->SetGUIEnabled(false);
    Repaint();
    ASSERT_TRUE(PixelNear(Width - 5, Height - 5, wxColour(255, 255, 255), 0));
    // The notice's antialiased letters at the top left may be any grey; inside the outline
    // of the window-sized rectangle the canvas is plain.
    const wxRect notice(0, 0, 220, 25);
    int dark = 0;
    for (int y = 2; y < Height - 2; y += 3)
        for (int x = 2; x < Width - 2; x += 3)
        {
            const wxColour colour = Pixel(x, y);
            if (notice.Contains(x, y))
                dark += colour.Red() < 128 ? 1 : 0;
            else
                EXPECT_TRUE(Near(colour, wxColour(255, 255, 255), 0)) << x << "," << y;
        }
    // The notice's letters at the top left.
    EXPECT_GT(dark, 5);
    m_pCanvas->SetGUIEnabled(true);
    Repaint();
    EXPECT_TRUE(PixelNear(Width - 5, Height - 5, kBackground, 1));
}
} // namespace
