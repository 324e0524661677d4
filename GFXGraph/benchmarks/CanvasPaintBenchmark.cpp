// Painting with the canvas's DrawGraph into a 1024 x 768 bitmap under an antialiasing graphics
// context, two ways, each timed in alternating pairs. At zoom 0.25 a graph of 500 filters and 500
// edges, all on screen, against a hand-written loop that makes the same drawing calls for the same
// items from precomputed geometry (the two bitmaps are compared equal before anything is timed).
// At zoom 1 a graph of 10,000 filters with about 30 on screen against a graph of 30 filters: the
// canvas draws only what it shows, so the two cost about the same.
#include "GFXGraph/benchmarks/CanvasBenchmarkSupport.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/FilterView.h"
#include "support/PairedTiming.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include <cstring>

using namespace CanvasBenchmark;

namespace
{
// The first scene must be zoomed out before a HandLoop is built from it, because HandLoop works
// out screen positions and selection once and does not look at the views again. Paint and
// PaintByHand then set up the same kind of context over a bitmap, so the two differ only in who
// makes the drawing calls. SamePixels decides whether anything is timed: if the pictures differ,
// main skips the benchmarks and returns 1. The ratios measured are printed beside their goals and
// leave the result as it is.
constexpr int kFilters = 500;
// 25 columns of 160 units and 20 rows of 150 span 4000 x 3000 world units, which zoom 0.25 shrinks
// to 1000 x 750, within the 1024 x 768 canvas.
constexpr int kColumns = 25;
constexpr float kZoom = 0.25f;
constexpr int kLargeFilters = 10000;
constexpr int kLargeColumns = 100;
constexpr int kSmallFilters = 30;
// Six columns and five rows span 960 x 750 units, so the whole small grid fits the canvas at zoom
// 1.
constexpr int kSmallColumns = 6;

// The zoomed-out scene: every tenth view and edge selected, so both colours are drawn.
void ZoomOut(Scene& scene)
{
    int n = 0;
    // The count runs over filter views and edges together, in the canvas's order: items 0, 10, 20
    // and so on are selected and the rest deselected.
    for (BlueprintViewChild* view : scene.canvas->GetAllItemViews())
        view->SetSelected(n++ % 10 == 0);
    scene.canvas->GetStyle().m_fZoom = kZoom;
    scene.canvas->GetStyle().m_iOffsetX = 7;
    scene.canvas->GetStyle().m_iOffsetY = 5;
}

// The calls DrawGraph makes, with every position, size, pen and text worked out beforehand.
class HandLoop
{
public:
    // Only the geometry, pens, font and texts are copied. The style stays a reference into the
    // canvas, so the scene must outlive this object, and a later zoom change would leave the
    // stored positions behind.
    explicit HandLoop(Scene& scene) : m_Style(scene.canvas->GetStyle())
    {
        const ViewStyle& s = m_Style;
        // Both casts truncate: a spacing of 20 gives 5 at zoom 0.25, while 3 gives 0.75 and so 0.
        // The lower bound of 1 keeps the grid loops in Draw advancing and First from dividing by
        // zero.
        m_Spacing = std::max(1, static_cast<int>(static_cast<int>(s.m_fGridSpacing) * s.m_fZoom));
        m_Font = s.m_Font;
        m_Font.SetPointSize(static_cast<int>(s.m_iBaseFontSize * s.m_fZoom));
        // At zoom 0.25 the width 0.75 truncates to 0. Sizes here must be rounded as DrawGraph
        // rounds them, or SamePixels finds differing pixels.
        m_BorderPen = wxPen(s.m_BoxOutlineColour, static_cast<int>(s.m_fZoom * 3.0f), wxPENSTYLE_SOLID);
        for (const auto& entry : scene.controller->GetFilterMap())
        {
            const FilterView& view = *entry.second.first;
            Box box;
            box.selected = view.IsSelected();
            box.title = s.ToScreen(view.GetHeaderBox()->GetWorldRect());
            box.name = UlvoEditor::WxStringFromUtf8(view.GetFilter()->GetName());
            // The inset of 5 is added in world units before the conversion, so it shrinks with the
            // zoom.
            box.namePosition = s.ToScreen(view.GetHeaderBox()->GetWorldRect().GetPosition() + wxPoint(5, 5));
            const BaseParameterBox& ports = *view.GetParameterBox();
            box.parameters = s.ToScreen(ports.GetWorldRect());
            for (const auto& port : ports.GetReceivingPortViews())
            {
                const wxPoint label = port->GetWorldRect().GetPosition() + wxPoint(port->GetWidth() + 4, 0);
                // Receiving ports come before source ports in the list, and Draw keeps that order.
                box.ports.push_back({s.ToScreen(port->GetWorldRect()), (*port->GetHandle()).IsOptional() ? 0 : 1,
                                     UlvoEditor::WxStringFromUtf8((*port->GetHandle()).GetName()), s.ToScreen(label)});
            }
            // A source label ends to the left of its port's right edge: with a port 12 wide and a
            // label 40 wide it starts at 12 - 40 - 21 = -49 from the port's left.
            for (const auto& port : ports.GetSourcePortViews())
                box.ports.push_back({s.ToScreen(port->GetWorldRect()), 2,
                                     UlvoEditor::WxStringFromUtf8((*port->GetHandle()).GetName()),
                                     s.ToScreen(port->GetWorldRect().GetPosition() +
                                                wxPoint(port->GetWidth() - port->GetLabelWidth() - 21, 0))});
            m_Boxes.push_back(box);
        }
        for (const auto& entry : scene.controller->GetEdgeMap())
        {
            EdgeView& view = *entry.second.first;
            // Has to run before the control points are read, so that the stored curve follows the
            // ports' present places.
            view.UpdatePoints();
            Curve curve;
            for (int i = 0; i < 4; ++i)
                curve.points[i] = s.ToScreen(view.GetControlPoints()[i]);
            curve.pen = wxPen(view.IsSelected() ? s.m_SelectionColour : *wxBLACK, static_cast<int>(s.m_fZoom * 2.0f),
                              wxPENSTYLE_SOLID);
            m_Curves.push_back(curve);
        }
        // 1.25 truncates to 1 at zoom 0.25, so the end circles are 2 pixels across.
        m_Radius = static_cast<int>(s.m_fZoom * 5.0f);
        m_Size = scene.canvas->GetClientSize();
    }

    // Paints back to front: background, grid, boxes, then edges over the boxes. Changing the order
    // changes the pixels wherever items overlap.
    void Draw(wxDC& dc) const
    {
        const ViewStyle& s = m_Style;
        const wxPen savedPen = dc.GetPen();
        const wxBrush savedBrush = dc.GetBrush();
        dc.SetBrush(wxBrush(s.m_BackgroundColour, wxBRUSHSTYLE_SOLID));
        // The outline is drawn with whatever pen the context came with; the extra pixel each way
        // puts its right and bottom sides just outside the canvas.
        dc.DrawRectangle(0, 0, m_Size.x + 1, m_Size.y + 1);
        dc.SetPen(wxPen(s.m_GridColour, 1, wxPENSTYLE_SOLID));
        for (int x = First(s.m_iOffsetX); x < m_Size.x; x += m_Spacing)
            dc.DrawLine(x, 0, x, m_Size.y);
        for (int y = First(s.m_iOffsetY); y < m_Size.y; y += m_Spacing)
            dc.DrawLine(0, y, m_Size.x, y);
        dc.SetFont(m_Font);

        for (const Box& box : m_Boxes)
        {
            // Pens and brushes are fetched, made and put back for each item rather than once
            // outside the loop, because the loop has to bear the same calls as DrawGraph for the
            // ratio to mean anything.
            wxPen pen = dc.GetPen();
            wxBrush brush = dc.GetBrush();
            if (box.selected)
            {
                dc.SetPen(wxPen(s.m_SelectionColour, 1, wxPENSTYLE_SOLID));
                dc.SetBrush(wxBrush(s.m_SelectionColour, wxBRUSHSTYLE_SOLID));
                dc.DrawRectangle(box.title);
            }
            else
            {
                dc.SetPen(wxPen(s.m_BoxOutlineColour, 1, wxPENSTYLE_SOLID));
                dc.SetBrush(wxBrush(s.m_BoxOutlineColour, wxBRUSHSTYLE_SOLID));
                dc.GradientFillLinear(box.title, s.m_FilterTitleTopColour, s.m_FilterTitleBottomColour, wxSOUTH);
            }
            // With a transparent brush the border rectangle leaves the title's fill visible.
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.SetPen(m_BorderPen);
            dc.DrawRectangle(box.title);
            dc.DrawText(box.name, box.namePosition);
            dc.SetPen(pen);
            dc.SetBrush(brush);

            pen = dc.GetPen();
            brush = dc.GetBrush();
            dc.SetPen(wxPen(s.m_BoxOutlineColour, 1, wxPENSTYLE_SOLID));
            dc.SetBrush(wxBrush(s.m_BoxOutlineColour, wxBRUSHSTYLE_SOLID));
            dc.DrawRectangle(box.parameters);
            // Goes over the rectangle just drawn, so these two calls cannot be swapped.
            dc.GradientFillLinear(box.parameters, s.m_ParameterBoxTopColour, s.m_ParameterBoxBottomColour, wxSOUTH);
            for (const PortSquare& port : box.ports)
            {
                dc.SetPen(*wxBLACK_PEN);
                // Optional ports stay hollow, showing the gradient beneath them.
                if (port.kind == 0)
                    dc.SetBrush(*wxTRANSPARENT_BRUSH);
                else
                    dc.SetBrush(wxBrush(port.kind == 1 ? s.m_RequiredPortColour : s.m_SourcePortColour,
                                        wxBRUSHSTYLE_SOLID));
                dc.DrawRectangle(port.square);
                dc.DrawText(port.label, port.labelPosition);
            }
            dc.SetPen(pen);
            dc.SetBrush(brush);
        }
        for (const Curve& curve : m_Curves)
        {
            const wxPen pen = dc.GetPen();
            const wxBrush brush = dc.GetBrush();
            dc.SetPen(curve.pen);
            dc.SetBrush(wxBrush(s.m_EdgeBrushColour, wxBRUSHSTYLE_SOLID));
            dc.DrawSpline(4, curve.points);
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            // The circles sit on the first and last control points: radius 1 around (100, 50)
            // gives a 2 x 2 box from (99, 49).
            dc.DrawEllipse(curve.points[0].x - m_Radius, curve.points[0].y - m_Radius, 2 * m_Radius, 2 * m_Radius);
            dc.DrawEllipse(curve.points[3].x - m_Radius, curve.points[3].y - m_Radius, 2 * m_Radius, 2 * m_Radius);
            dc.SetPen(pen);
            dc.SetBrush(brush);
        }
        // Leaves the context with the pen and brush it came with; the font is not put back.
        dc.SetPen(savedPen);
        dc.SetBrush(savedBrush);
    }

private:
    struct PortSquare
    {
        wxRect square;
        int kind; // 0 optional, 1 required, 2 source
        wxString label;
        wxPoint labelPosition;
    };
    struct Box
    {
        bool selected;
        wxRect title;
        wxString name;
        wxPoint namePosition;
        wxRect parameters;
        std::vector<PortSquare> ports;
    };
    struct Curve
    {
        wxPoint points[4];
        wxPen pen;
    };

    // Gives the first grid line's coordinate. With spacing 5, offset 7 gives 2 and offset -7 gives
    // 5 - 2 = 3. Offset 0 takes the second branch and gives 5, not 0, so no line is drawn at the
    // canvas's very edge then.
    int First(int offset) const { return offset > 0 ? offset % m_Spacing : m_Spacing - (-offset) % m_Spacing; }

    const ViewStyle& m_Style;
    int m_Spacing = 1;
    wxFont m_Font;
    wxPen m_BorderPen;
    std::vector<Box> m_Boxes;
    std::vector<Curve> m_Curves;
    int m_Radius = 0;
    wxSize m_Size;
};

void Paint(Scene& scene, wxBitmap& bitmap)
{
    // The bitmap's contexts are made anew on each call, so their cost is part of both timings. The
    // graphics context is declared last and so destroyed first, while the memory context it draws
    // into still exists.
    wxMemoryDC memory(bitmap);
    wxGCDC dc(memory);
    scene.canvas->DrawGraph(dc);
}

void PaintByHand(const HandLoop& hand, wxBitmap& bitmap)
{
    wxMemoryDC memory(bitmap);
    wxGCDC dc(memory);
    hand.Draw(dc);
}

// How many filter views the scene's canvas shows at least in part.
size_t FiltersOnScreen(Scene& scene)
{
    const wxRect screen(wxPoint(0, 0), scene.canvas->GetClientSize());
    size_t shown = 0;
    // Tests the view's whole bounds in screen coordinates, so a filter cut off by the canvas's
    // edge counts too.
    for (const auto& entry : scene.controller->GetFilterMap())
        shown += scene.canvas->GetStyle().ToScreen(entry.second.first->GetWorldBounds()).Intersects(screen) ? 1 : 0;
    return shown;
}

// Both ways into their own bitmap; true when every pixel is equal.
bool SamePixels(Scene& scene, const HandLoop& hand)
{
    wxBitmap ours(kWidth, kHeight, 24), theirs(kWidth, kHeight, 24);
    Paint(scene, ours);
    PaintByHand(hand, theirs);
    const wxImage a = ours.ConvertToImage(), b = theirs.ConvertToImage();
    // An image holds three bytes per pixel, red, green and blue, so the loop below steps by 3 and
    // looks at one pixel each time.
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 3;
    size_t differing = 0, drawn = 0;
    for (size_t i = 0; i < bytes; i += 3)
    {
        differing += std::memcmp(a.GetData() + i, b.GetData() + i, 3) != 0 ? 1 : 0;
        // A pixel counts as drawn once any channel differs from 71; grid lines of another colour
        // therefore count as well.
        drawn += (a.GetData()[i] != 71 || a.GetData()[i + 1] != 71 || a.GetData()[i + 2] != 71) ? 1 : 0;
    }
    std::printf("DrawGraph: %zu of %d pixels not background; hand-written loop: %zu pixels differ\n", drawn,
                kWidth * kHeight, differing);
    // Written to the working directory even when the pictures differ, so DrawGraph's result can be
    // looked at.
    a.SaveFile("CanvasPaintBenchmark.png", wxBITMAP_TYPE_PNG);
    // Equal pictures are not enough, since two blank ones would be equal too: more than a tenth of
    // the 786,432 pixels must differ from the background.
    return differing == 0 && drawn > static_cast<size_t>(kWidth) * kHeight / 10;
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    if (!StartToolkit(argv[0]))
        return 1;
    int result = 0;
    {
        // The scenes live in an inner block because their destructors still use the frame and the
        // application, which must happen before wxEntryCleanup. Being closed, a graph of 500
        // filters has 500 edges, not 499.
        Scene scene(kFilters, kColumns, true);
        ZoomOut(scene);
        HandLoop hand(scene);
        Scene large(kLargeFilters, kLargeColumns, true);
        Scene small(kSmallFilters, kSmallColumns, true);
        std::printf("%zu filters, %zu edges, zoom %.2f, %dx%d\n", scene.controller->GetFilterMap().size(),
                    scene.controller->GetEdgeMap().size(), kZoom, kWidth, kHeight);
        std::printf("At zoom 1: %zu of %d filters on screen, against %zu of %d\n", FiltersOnScreen(large), kLargeFilters,
                    FiltersOnScreen(small), kSmallFilters);
        if (!SamePixels(scene, hand))
        {
            std::fprintf(stderr, "The two ways do not paint the same pixels; nothing timed.\n");
            result = 1;
        }
        else
        {
            auto bitmaps = std::make_shared<std::pair<wxBitmap, wxBitmap>>(wxBitmap(kWidth, kHeight, 24),
                                                                           wxBitmap(kWidth, kHeight, 24));
            // The lambda refers to locals of this block, so the benchmarks must also be run inside
            // it. Each side paints into a bitmap of its own.
            benchmark::RegisterBenchmark("DrawGraphAgainstHandWritten", [&](benchmark::State& state) {
                UlvoTest::TimePaired(
                    state, [&] { Paint(scene, bitmaps->first); }, [&] { PaintByHand(hand, bitmaps->second); },
                    UlvoTest::NoFinish);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("Large10000AgainstSmall30", [&](benchmark::State& state) {
                UlvoTest::TimePaired(
                    state, [&] { Paint(large, bitmaps->first); }, [&] { Paint(small, bitmaps->second); }, UlvoTest::NoFinish);
            })->Unit(benchmark::kMillisecond);
            UlvoTest::PairedRatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            // The counter is looked up by the registered name with "_median" appended, so renaming
            // a benchmark means changing the name here as well.
            UlvoTest::PrintGoal("CanvasPaint zoom 0.25: DrawGraph / the same drawing calls by hand, paired median",
                                reporter.CounterOf("DrawGraphAgainstHandWritten_median", "ratio"), 1.3);
            UlvoTest::PrintGoal("CanvasPaint zoom 1: 10000 filters / 30 filters, about 30 on screen, paired median",
                                reporter.CounterOf("Large10000AgainstSmall30_median", "ratio"), 2.0);
        }
    }
    wxEntryCleanup();
    benchmark::Shutdown();
    return result;
}
