// A view placed anew by any path (a move by the code, a drag, the undo of a deletion, the redo of
// a creation, a load, a scope resize) is found by the hit test at its new place and painted there, also by a
// paint of only the pixels around that place, and is no longer found or painted where it was:
// what the controller worked out from the places before never outlives the change.
#include "GFXGraph/tests/CanvasTestSupport.h"

#include "DiveDedav/FilterDesc.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/ControlFlowFilterView.h"

#include <tinyxml.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>

#include <functional>

namespace
{
::testing::Environment* const g_ViewPlacementEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

using namespace CanvasTest;

const char* const kType = "Test.Placed";

// Where a case left a view: the world point where the hit test must find it, a point on what it
// paints, and the point where it was before (none when it did not exist before), at which nothing
// may be found or painted.
struct Placement
{
    const BaseView* view = nullptr;
    wxPoint hit;
    wxPoint painted;
    bool hadPlace = false;
    wxPoint before;
};

class ViewPlacement : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        m_pRegistry->RegisterFilter(
            FilterDesc(kType, "", "", "Test", [](Ulvo::Core& core, const std::string& type) -> Filter* {
                return new PortFilter(core, type, type, {"in"}, {"out"});
            }));
        // The grid in the background's colour: a pixel shows the background unless a view drew there.
        Style().m_GridColour = Style().m_BackgroundColour;
    }

    std::shared_ptr<Filter> Placed(const wxPoint& at)
    {
        return m_pController->CreateFilterAt(kType, at);
    }

    wxPoint TitleMiddle(const std::shared_ptr<Filter>& filter)
    {
        const wxRect title = ViewOf(filter).GetHeaderBox()->GetWorldRect();
        return wxPoint(title.x + title.width / 2, title.y + title.height / 2);
    }

    // Works out all the controller keeps from the views' places: bounds of views and of ports,
    // and a paint.
    void UseGeometry()
    {
        m_pController->FindItemViewAt(wxPoint(1, 1));
        m_pController->FindPortViewAt(wxPoint(1, 1));
        PaintAround(wxPoint(1, 1));
    }

    // The canvas (zoom 1, no offset: a world point is a client pixel) painted as when only the
    // 9 x 9 pixels around the point are damaged.
    wxImage PaintAround(const wxPoint& world)
    {
        wxBitmap bitmap(Width, Height, 24);
        {
            wxMemoryDC memory(bitmap);
            wxGCDC dc(memory);
            m_pCanvas->DrawGraph(dc, wxRect(world - wxPoint(4, 4), wxSize(9, 9)));
        }
        return bitmap.ConvertToImage();
    }

    // Whether the paint of the pixels around the point shows anything but the background there.
    bool PaintedNear(const wxPoint& world)
    {
        const wxImage image = PaintAround(world);
        const wxColour background = Style().m_BackgroundColour;
        for (int y = world.y - 1; y <= world.y + 1; ++y)
            for (int x = world.x - 1; x <= world.x + 1; ++x)
                if (!Near(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), background, 2))
                    return true;
        return false;
    }

    // The first filter of the graph (a case holds one).
    std::shared_ptr<Filter> OnlyFilter() { return m_pController->GetFilterMap().begin()->first; }
};

TEST_F(ViewPlacement, AViewPlacedByAnyPathIsHitAndPaintedThereAndNoLongerWhereItWas)
{
    const wxPoint a(40, 40);
    const wxPoint b(250, 190);
    const struct Case
    {
        const char* path;
        std::function<Placement()> place;
    } cases[] = {
        {"a move by the code",
         [&] {
             auto filter = Placed(a);
             const wxPoint before = TitleMiddle(filter);
             UseGeometry();
             ViewOf(filter).SetPosition(b);
             return Placement{&ViewOf(filter), TitleMiddle(filter), TitleMiddle(filter), true, before};
         }},
        {"a drag",
         [&] {
             auto filter = Placed(a);
             const wxPoint before = TitleMiddle(filter);
             UseGeometry();
             Drag({before, before + wxPoint(60, 50), before + (b - a)});
             return Placement{&ViewOf(filter), TitleMiddle(filter), TitleMiddle(filter), true, before};
         }},
        {"an undo",
         [&] {
             auto filter = Placed(b);
             ViewOf(filter).SetSelected(true);
             m_pController->DeleteSelection();
             UseGeometry();
             m_pController->Undo();
             return Placement{&ViewOf(filter), TitleMiddle(filter), TitleMiddle(filter), false, wxPoint()};
         }},
        {"a redo",
         [&] {
             m_pController->ExecuteCommand(std::make_unique<CommandCreateFilter>(*m_pController, kType, b));
             m_pController->Undo();
             UseGeometry();
             m_pController->Redo();
             auto filter = OnlyFilter();
             return Placement{&ViewOf(filter), TitleMiddle(filter), TitleMiddle(filter), false, wxPoint()};
         }},
        {"a load",
         [&] {
             auto filter = Placed(b);
             TiXmlDocument document;
             m_pController->Save(&document);
             ViewOf(filter).SetPosition(a);
             const wxPoint before = TitleMiddle(filter);
             UseGeometry();
             m_pController->Load(&document);
             auto loaded = OnlyFilter();
             return Placement{&ViewOf(loaded), TitleMiddle(loaded), TitleMiddle(loaded), true, before};
         }},
        {"a scope resize",
         [&] {
             auto loop = std::make_shared<ScopeFilter>(m_Core, "Loop");
             loop->CreatePorts();
             m_pController->AddControlFlowFilterAt(wxPoint(20, 20), loop, {});
             const ControlFlowFilterView& view = *m_pController->GetControlFlowFilterMap().at(loop).first;
             const ControlFlowFilterViewScopeBox& box = *view.GetScopeBox();
             const wxRect strip = box.GetBottomStrip();
             const wxPoint before(strip.x + strip.width / 2, strip.y + strip.height / 2);
             UseGeometry();
             // The bottom strip dragged 80 down: the scope and its box grow beyond where the view reached.
             Drag({before, before + wxPoint(0, 40), before + wxPoint(0, 80)});
             const wxRect moved = box.GetBottomStrip();
             const wxRect outline = box.GetWorldRect();
             return Placement{&view, wxPoint(moved.x + moved.width / 2, moved.y + moved.height / 2),
                              wxPoint(outline.x + outline.width / 2, outline.GetBottom()), true, before};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        m_pController->NewGraph();
        m_pController->ClearCommands();
        const Placement placed = c.place();
        ASSERT_TRUE(wxRect(0, 0, Width, Height).Contains(placed.painted));
        EXPECT_EQ(placed.view, m_pController->FindItemViewAt(placed.hit));
        EXPECT_TRUE(PaintedNear(placed.painted));
        if (placed.hadPlace)
        {
            EXPECT_EQ(nullptr, m_pController->FindItemViewAt(placed.before));
            EXPECT_FALSE(PaintedNear(placed.before));
        }
    }
}
} // namespace

namespace
{
// A filter whose ports come one at a time after it joined the graph, as a pane's count adds them.
class GrowingFilter : public PortFilter
{
public:
    explicit GrowingFilter(Ulvo::Core& core) : PortFilter(core, "Test.Growing", "Growing") {}
    void Add(const std::string& name, bool source)
    {
        PortHandle<Port> handle;
        AddPort(handle, FlowGraphTest::MakeNumberPort(source ? PortType::Source : PortType::Receiving, name, true));
    }
};

// What the layout of a filter's view decided: its boxes and every port square.
std::vector<wxRect> LaidOut(const FilterView& view)
{
    std::vector<wxRect> rects = {view.GetHeaderBox()->GetWorldRect(), view.GetParameterBox()->GetWorldRect()};
    for (const auto& port : view.GetParameterBox()->GetReceivingPortViews())
        rects.push_back(port->GetWorldRect());
    for (const auto& port : view.GetParameterBox()->GetSourcePortViews())
        rects.push_back(port->GetWorldRect());
    return rects;
}

// Ports added one by one stand, after each addition, where a layout of the whole view puts them:
// also when a longer name widens the box and moves the source column, or a short one follows.
TEST_F(ViewPlacement, PortsAddedOneByOneStandWhereALayoutOfTheWholeViewPutsThem)
{
    auto filter = std::make_shared<GrowingFilter>(m_Core);
    filter->CreatePorts();
    m_pController->AddFilterAt(wxPoint(30, 40), filter);
    const struct
    {
        const char* name;
        bool source;
    } ports[] = {{"a", true}, {"bb", false}, {"a much longer name", true}, {"c", true}, {"the longest name of them all, by far", false}, {"d", false}, {"e", true}};
    for (const auto& port : ports)
    {
        SCOPED_TRACE(port.name);
        filter->Add(port.name, port.source);
        FilterView& view = ViewOf(filter);
        const std::vector<wxRect> added = LaidOut(view);
        view.UpdateLayout(filter.get());
        EXPECT_EQ(LaidOut(view), added);
    }
    EXPECT_EQ(4u, ViewOf(filter).GetParameterBox()->GetSourcePortViews().size());
}

// The port indices of a column's views, top to bottom.
template <typename Views>
std::vector<unsigned int> IndicesOf(const Views& views)
{
    std::vector<unsigned int> indices;
    for (const auto& view : views)
        indices.push_back(view->GetHandle().GetIndex());
    return indices;
}

// The measured width of each port's name, receiving column first.
std::vector<int> LabelWidths(const BaseParameterBox& box)
{
    std::vector<int> widths;
    for (const auto& view : box.GetReceivingPortViews())
        widths.push_back(view->GetLabelWidth());
    for (const auto& view : box.GetSourcePortViews())
        widths.push_back(view->GetLabelWidth());
    return widths;
}

// A port put back under the index it had (first, middle or last of its column, in either column)
// stands between its neighbours by index, where a layout of the whole view puts it, its name
// measured.
TEST_F(ViewPlacement, APortPutBackUnderItsIndexStandsBetweenItsNeighbours)
{
    auto filter = std::make_shared<GrowingFilter>(m_Core);
    filter->CreatePorts();
    m_pController->AddFilterAt(wxPoint(30, 40), filter);
    for (const char* name : {"a", "bb", "a longer name"})
    {
        filter->Add(name, true);
        filter->Add(name, false);
    }
    const std::vector<PortHandle<Port>> handles = filter->GetPortHandles();
    for (const PortHandle<Port>& handle : handles)
    {
        const std::string name = handle->GetName();
        const bool source = handle->IsSourcePort();
        SCOPED_TRACE(name + (source ? " source" : " receiving"));
        filter->RemovePort(handle);
        filter->AddPortAt(handle.GetIndex(), FlowGraphTest::MakeNumberPort(
                                                 source ? PortType::Source : PortType::Receiving, name, true));
        FilterView& view = ViewOf(filter);
        const BaseParameterBox& box = *view.GetParameterBox();
        EXPECT_EQ((std::vector<unsigned int>{0, 2, 4}), IndicesOf(box.GetSourcePortViews()));
        EXPECT_EQ((std::vector<unsigned int>{1, 3, 5}), IndicesOf(box.GetReceivingPortViews()));
        const std::vector<wxRect> putBack = LaidOut(view);
        const std::vector<int> widths = LabelWidths(box);
        view.UpdateLayout(filter.get());
        EXPECT_EQ(LaidOut(view), putBack);
        EXPECT_EQ(LabelWidths(box), widths);
    }
}
} // namespace
