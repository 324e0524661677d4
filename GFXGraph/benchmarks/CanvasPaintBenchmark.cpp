// Painting a graph of 500 filters and 500 edges with the canvas's DrawGraph into a 1024 x 768
// bitmap under an antialiasing graphics context, against a hand-written loop that makes the
// same drawing calls for the same items from precomputed geometry; the two bitmaps are
// compared equal before anything is timed, and the ratio is printed.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/DefaultPorts.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "support/BenchmarkMemory.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Ulvo::DiveDedav;
using namespace UlvoEditor::DiveDedavEditor;

namespace
{
constexpr int kFilters = 500;
constexpr int kColumns = 25;
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kZoom = 0.25f;

class BenchFilter : public Filter
{
public:
    BenchFilter(Ulvo::Core& core, int index) : Filter(core, "Bench", "Filter " + std::to_string(index)) {}
    void CreatePorts() override
    {
        AddPort(m_In, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Receiving, "in", false))));
        AddPort(m_Aux, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Receiving, "aux", true))));
        AddPort(m_Out, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Source, "out", false))));
    }
    PortHandle<Port> m_In, m_Aux, m_Out;
};

// The graph on a shown canvas: filters on a grid, each feeding the next, the last the first.
struct Scene
{
    Scene()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Canvas paint", wxPoint(0, 0), wxDefaultSize);
        canvas = new BlueprintView(frame, wxDefaultPosition, wxSize(kWidth, kHeight));
        frame->SetClientSize(kWidth, kHeight);
        frame->Show();
        while (canvas->GetClientSize() != wxSize(kWidth, kHeight) || !canvas->IsShownOnScreen())
            wxTheApp->Yield(true);

        blueprint->CreateGlobalScope();
        auto owned = std::make_unique<BlueprintController>(core, nullptr, nullptr);
        controller = owned.get();
        canvas->SetController(std::move(owned));
        canvas->SetBlueprint(blueprint);
        controller->SetCanvas(canvas);
        controller->SetBlueprint(blueprint);
        controller->Initialize();

        for (int i = 0; i < kFilters; ++i)
        {
            auto filter = std::make_shared<BenchFilter>(core, i);
            filter->CreatePorts();
            controller->AddFilterAt(wxPoint((i % kColumns) * 160 + 20, (i / kColumns) * 150 + 20), filter);
            filters.push_back(filter);
        }
        for (int i = 0; i < kFilters; ++i)
            blueprint->Connect(filters[i]->m_Out, filters[(i + 1) % kFilters]->m_In);
        // Every tenth view and edge selected, so both colours are drawn.
        int n = 0;
        for (BlueprintViewChild* view : canvas->GetAllItemViews())
            view->SetSelected(n++ % 10 == 0);
        canvas->GetStyle().m_fZoom = kZoom;
        canvas->GetStyle().m_iOffsetX = 7;
        canvas->GetStyle().m_iOffsetY = 5;
    }
    ~Scene()
    {
        filters.clear();
        blueprint.reset();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, nullptr);
    std::vector<std::shared_ptr<BenchFilter>> filters;
    wxFrame* frame = nullptr;
    BlueprintView* canvas = nullptr;
    BlueprintController* controller = nullptr;
};

// The calls DrawGraph makes, with every position, size, pen and text worked out beforehand.
class HandLoop
{
public:
    explicit HandLoop(Scene& scene) : m_Style(scene.canvas->GetStyle())
    {
        const ViewStyle& s = m_Style;
        m_Spacing = std::max(1, static_cast<int>(static_cast<int>(s.m_fGridSpacing) * s.m_fZoom));
        m_Font = s.m_Font;
        m_Font.SetPointSize(static_cast<int>(s.m_iBaseFontSize * s.m_fZoom));
        m_BorderPen = wxPen(s.m_BoxOutlineColour, static_cast<int>(s.m_fZoom * 3.0f), wxPENSTYLE_SOLID);
        for (const auto& entry : scene.controller->GetFilterMap())
        {
            const FilterView& view = *entry.second.first;
            Box box;
            box.selected = view.IsSelected();
            box.title = s.ToScreen(view.GetHeaderBox()->GetWorldRect());
            box.name = UlvoEditor::WxStringFromUtf8(view.GetFilter()->GetName());
            box.namePosition = s.ToScreen(view.GetHeaderBox()->GetWorldRect().GetPosition() + wxPoint(5, 5));
            const BaseParameterBox& ports = *view.GetParameterBox();
            box.parameters = s.ToScreen(ports.GetWorldRect());
            for (const auto& port : ports.GetReceivingPortViews())
            {
                const wxPoint label = port->GetWorldRect().GetPosition() + wxPoint(port->GetWidth() + 4, 0);
                box.ports.push_back({s.ToScreen(port->GetWorldRect()), (*port->GetHandle()).IsOptional() ? 0 : 1,
                                     UlvoEditor::WxStringFromUtf8((*port->GetHandle()).GetName()), s.ToScreen(label)});
            }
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
            view.UpdatePoints();
            Curve curve;
            for (int i = 0; i < 4; ++i)
                curve.points[i] = s.ToScreen(view.GetControlPoints()[i]);
            curve.pen = wxPen(view.IsSelected() ? s.m_SelectionColour : *wxBLACK, static_cast<int>(s.m_fZoom * 2.0f),
                              wxPENSTYLE_SOLID);
            m_Curves.push_back(curve);
        }
        m_Radius = static_cast<int>(s.m_fZoom * 5.0f);
        m_Size = scene.canvas->GetClientSize();
    }

    void Draw(wxDC& dc) const
    {
        const ViewStyle& s = m_Style;
        const wxPen savedPen = dc.GetPen();
        const wxBrush savedBrush = dc.GetBrush();
        dc.SetBrush(wxBrush(s.m_BackgroundColour, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, 0, m_Size.x + 1, m_Size.y + 1);
        dc.SetPen(wxPen(s.m_GridColour, 1, wxPENSTYLE_SOLID));
        for (int x = First(s.m_iOffsetX); x < m_Size.x; x += m_Spacing)
            dc.DrawLine(x, 0, x, m_Size.y);
        for (int y = First(s.m_iOffsetY); y < m_Size.y; y += m_Spacing)
            dc.DrawLine(0, y, m_Size.x, y);
        dc.SetFont(m_Font);

        for (const Box& box : m_Boxes)
        {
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
            dc.GradientFillLinear(box.parameters, s.m_ParameterBoxTopColour, s.m_ParameterBoxBottomColour, wxSOUTH);
            for (const PortSquare& port : box.ports)
            {
                dc.SetPen(*wxBLACK_PEN);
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
            dc.DrawEllipse(curve.points[0].x - m_Radius, curve.points[0].y - m_Radius, 2 * m_Radius, 2 * m_Radius);
            dc.DrawEllipse(curve.points[3].x - m_Radius, curve.points[3].y - m_Radius, 2 * m_Radius, 2 * m_Radius);
            dc.SetPen(pen);
            dc.SetBrush(brush);
        }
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

Scene* g_pScene = nullptr;
HandLoop* g_pHandLoop = nullptr;

void PaintCanvas(wxBitmap& bitmap)
{
    wxMemoryDC memory(bitmap);
    wxGCDC dc(memory);
    g_pScene->canvas->DrawGraph(dc);
}

void PaintByHand(wxBitmap& bitmap)
{
    wxMemoryDC memory(bitmap);
    wxGCDC dc(memory);
    g_pHandLoop->Draw(dc);
}

void DrawGraph(benchmark::State& state)
{
    wxBitmap bitmap(kWidth, kHeight, 24);
    for (auto _ : state)
        PaintCanvas(bitmap);
}

void HandWritten(benchmark::State& state)
{
    wxBitmap bitmap(kWidth, kHeight, 24);
    for (auto _ : state)
        PaintByHand(bitmap);
}

BENCHMARK(DrawGraph)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HandWritten)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both ways into their own bitmap; true when every pixel is equal.
bool SamePixels()
{
    wxBitmap ours(kWidth, kHeight, 24), theirs(kWidth, kHeight, 24);
    PaintCanvas(ours);
    PaintByHand(theirs);
    const wxImage a = ours.ConvertToImage(), b = theirs.ConvertToImage();
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 3;
    size_t differing = 0, drawn = 0;
    for (size_t i = 0; i < bytes; i += 3)
    {
        differing += std::memcmp(a.GetData() + i, b.GetData() + i, 3) != 0 ? 1 : 0;
        drawn += (a.GetData()[i] != 71 || a.GetData()[i + 1] != 71 || a.GetData()[i + 2] != 71) ? 1 : 0;
    }
    std::printf("DrawGraph: %zu of %d pixels not background; hand-written loop: %zu pixels differ\n", drawn,
                kWidth * kHeight, differing);
    a.SaveFile("CanvasPaintBenchmark.png", wxBITMAP_TYPE_PNG);
    return differing == 0 && drawn > static_cast<size_t>(kWidth) * kHeight / 10;
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp());
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(toolkitArgc, toolkitArgv))
    {
        std::fprintf(stderr, "The toolkit needs an X server (run under scripts/with-x.sh).\n");
        return 1;
    }
    wxInitAllImageHandlers();
    int result = 0;
    {
        Scene scene;
        HandLoop hand(scene);
        g_pScene = &scene;
        g_pHandLoop = &hand;
        std::printf("%zu filters, %zu edges, zoom %.2f, %dx%d\n", scene.controller->GetFilterMap().size(),
                    scene.controller->GetEdgeMap().size(), kZoom, kWidth, kHeight);
        if (!SamePixels())
        {
            std::fprintf(stderr, "The two ways do not paint the same pixels; nothing timed.\n");
            result = 1;
        }
        else
        {
            UlvoTest::RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            reporter.PrintRatio("DrawGraph/min_time:2.000", "HandWritten/min_time:2.000",
                                "the canvas against the same drawing calls written out; target: at most 1.3");
        }
        g_pScene = nullptr;
        g_pHandLoop = nullptr;
    }
    wxEntryCleanup();
    benchmark::Shutdown();
    return result;
}
