// The blueprint controller on a real canvas: one view and item controller per model item,
// model changes at world points, hit testing, selection, a new graph, and observer lists that
// never keep a destroyed view or controller.
#include "GFXGraph/tests/CanvasTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/Edge.h"
#include "GFXGraph/src/CtrlScopeView.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <set>

namespace
{
::testing::Environment* const g_BlueprintControllerEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

using namespace CanvasTest;

class Controller : public CanvasFixture
{
protected:
    std::shared_ptr<ScopeFilter> AddScopeFilter(const std::string& name, const wxPoint& at, int scopes = 1)
    {
        auto filter = std::make_shared<ScopeFilter>(m_Core, name, scopes);
        filter->SetBlueprint(m_pBlueprint.get());
        filter->CreatePorts();
        m_pController->AddControlFlowFilterAt(at, filter, {});
        return filter;
    }

    // The first port view a walk of the receiving, then the source port views finds at the point.
    const PortViewBase* WalkedPort(const wxPoint& world) const
    {
        for (const auto& entry : m_pController->GetReceivingPortViews())
            if (entry.second->ContainsPoint(world))
                return entry.second;
        for (const auto& entry : m_pController->GetSourcePortViews())
            if (entry.second->ContainsPoint(world))
                return entry.second;
        return nullptr;
    }

    // The squares of every port view, receiving ones first.
    std::vector<wxRect> PortSquares() const
    {
        std::vector<wxRect> squares;
        for (const auto& entry : m_pController->GetReceivingPortViews())
            squares.push_back(entry.second->GetWorldRect());
        for (const auto& entry : m_pController->GetSourcePortViews())
            squares.push_back(entry.second->GetWorldRect());
        return squares;
    }

    EdgeView& OnlyEdgeView()
    {
        EXPECT_EQ(1u, m_pController->GetEdgeMap().size());
        return *m_pController->GetEdgeMap().begin()->second.first;
    }
};

TEST_F(Controller, EveryItemGetsOneViewAndOneItemControllerLinkedWithIt)
{
    auto a = AddFilter("A", wxPoint(10, 20), {"in"}, {"out"});
    auto b = AddFilter("B", wxPoint(300, 20), {"in"}, {"out"});
    ASSERT_EQ(2u, m_pController->GetFilterMap().size());
    const auto& entry = m_pController->GetFilterMap().at(a);
    EXPECT_EQ(entry.second.get(), entry.first->GetController());
    EXPECT_EQ(entry.first.get(), entry.second->GetView());
    EXPECT_EQ(a, entry.first->GetFilter());
    EXPECT_EQ(a, entry.second->GetFilter());
    EXPECT_EQ(wxPoint(10, 20), entry.first->GetPosition());
    EXPECT_EQ(4u, m_pController->GetReceivingPortViews().size() + m_pController->GetSourcePortViews().size());

    // Adding a filter again only moves it: it keeps its one view.
    FilterView* view = entry.first.get();
    m_pController->AddFilterAt(wxPoint(50, 60), a);
    EXPECT_EQ(view, &ViewOf(a));
    EXPECT_EQ(wxPoint(50, 60), view->GetPosition());

    auto loop = AddScopeFilter("Loop", wxPoint(100, 200));
    ASSERT_EQ(1u, m_pController->GetControlFlowFilterMap().size());
    const auto& loopEntry = m_pController->GetControlFlowFilterMap().at(loop);
    EXPECT_EQ(loopEntry.second.get(), loopEntry.first->GetController());
    EXPECT_EQ(loopEntry.first.get(), loopEntry.second->GetView());
    const ControlFlowFilterViewHeaderBox& title = *loopEntry.first->GetHeaderBox();
    EXPECT_EQ(m_pCanvas->MeasureText("Loop").x + 10, title.GetWidth());
    EXPECT_EQ(40, title.GetHeight());
    EXPECT_EQ(wxPoint(100, 200), loopEntry.first->GetPosition());

    ASSERT_TRUE(m_pBlueprint->Connect(a->m_Source[0], b->m_Receiving[0]));
    const auto& edgeEntry = *m_pController->GetEdgeMap().begin();
    EXPECT_EQ(edgeEntry.second.second.get(), edgeEntry.second.first->GetController());
    EXPECT_EQ(edgeEntry.second.first.get(), edgeEntry.second.second->GetView());
    EXPECT_EQ(ViewOf(a).GetParameterBox()->GetSourcePortViews()[0].get(), edgeEntry.second.second->GetSourcePortView());
    EXPECT_EQ(ViewOf(b).GetParameterBox()->GetReceivingPortViews()[0].get(),
              edgeEntry.second.second->GetDestinationPortView());

    m_pBlueprint->Disconnect(a->m_Source[0], b->m_Receiving[0]);
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());
    m_pController->RemoveFilter(a);
    EXPECT_EQ(0u, m_pController->GetFilterMap().count(a));
    EXPECT_EQ(2u, m_pController->GetReceivingPortViews().size() + m_pController->GetSourcePortViews().size());
    m_pController->RemoveControlFlowFilter(loop);
    EXPECT_TRUE(m_pController->GetControlFlowFilterMap().empty());
}

TEST_F(Controller, CreatesRegisteredItemsAtAWorldPoint)
{
    m_pRegistry->RegisterFilter(FilterDesc("Test.Ported", "src\\Ported.cpp", "A filter with ports.", "Test",
                                           [](Ulvo::Core& core, const std::string& name) -> Filter* {
                                               return new PortFilter(core, name, name, {"in"}, {"out"});
                                           }));
    m_pRegistry->RegisterControlFlowFilter(
        "Test.Loop", [](Ulvo::Core& core, const std::string& name) { return new ScopeFilter(core, name); });

    auto filter = m_pController->CreateFilterAt("Test.Ported", wxPoint(70, 80));
    ASSERT_TRUE(filter);
    EXPECT_EQ(wxPoint(70, 80), ViewOf(filter).GetPosition());
    EXPECT_EQ(2u, ViewOf(filter).GetParameterBox()->GetReceivingPortViews().size() +
                      ViewOf(filter).GetParameterBox()->GetSourcePortViews().size());
    EXPECT_EQ(m_pBlueprint->GetGlobalScope(), m_pBlueprint->GetScopeOfItem(filter));

    auto loop = m_pController->CreateControlFlowFilterAt("Test.Loop", wxPoint(5, 200));
    ASSERT_TRUE(loop);
    EXPECT_EQ(wxPoint(5, 200), m_pController->GetControlFlowFilterMap().at(loop).first->GetPosition());

    // The registry's error passes.
    EXPECT_THROW(m_pController->CreateFilterAt("Test.Unknown", wxPoint()), std::runtime_error);
    EXPECT_EQ(1u, m_pController->GetFilterMap().size());
}

// The scope views of the control-flow filter views, placed and sized by hand.
class ScopeLookup : public Controller
{
protected:
    CtrlScopeView& ScopeViewOf(const std::shared_ptr<ScopeFilter>& filter, const ScopeHandle& scope)
    {
        CtrlScopeView* view = m_pController->GetControlFlowFilterMap().at(filter).first->FindScopeView(scope);
        EXPECT_NE(nullptr, view);
        return *view;
    }

    CtrlScopeView& AddScopeView(const std::shared_ptr<ScopeFilter>& filter, const ScopeHandle& scope, const wxRect& box)
    {
        CtrlScopeView& view = ScopeViewOf(filter, scope);
        view.SetWidth(box.width);
        view.SetHeight(box.height);
        view.SetPosition(box.GetPosition());
        EXPECT_EQ(&view, m_pController->GetScopeMap().at(scope));
        return view;
    }
};

TEST_F(ScopeLookup, TheNearestEnclosingScopeBoxWins)
{
    auto outer = AddScopeFilter("Outer", wxPoint(100, 100));
    auto inner = AddScopeFilter("Inner", wxPoint(200, 150));
    const ScopeHandle outerScope = outer->GetScopeHandles().at(0);
    const ScopeHandle innerScope = inner->GetScopeHandles().at(0);
    // Outer scope: world (150, 100) to (550, 400); inner: world (250, 200) to (350, 300).
    AddScopeView(outer, outerScope, wxRect(50, 0, 400, 300));
    AddScopeView(inner, innerScope, wxRect(50, 50, 100, 100));

    struct Case
    {
        wxPoint point;
        ScopeHandle expected;
    };
    const Case cases[] = {
        {{160, 110}, outerScope}, // in the outer box only
        {{260, 210}, innerScope}, // in both: the inner corner is nearer
        {{150, 100}, outerScope}, // the outer box's own corner
        {{349, 299}, innerScope}, // the inner box's last point
        {{350, 300}, outerScope}, // just beyond it
        {{149, 100}, m_pBlueprint->GetGlobalScope()}, // outside every box
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, m_pCanvas->FindScopeAt(c.point)) << c.point.x << "," << c.point.y;
        EXPECT_EQ(c.expected, m_pController->GetScopeAt(c.point));
    }

    // Items go to the scope under their top-left corner.
    auto placed = AddFilter("Placed", wxPoint(260, 210));
    EXPECT_EQ(innerScope, m_pBlueprint->GetScopeOfItem(placed));
}

// Many overlapping scope boxes, some empty, some sharing a top-left corner: the scope found for
// a point, alone or with many others (as a drop finds those of every item), is the one a walk of
// the scope map finds, and every item a drop places takes the scope under its position.
TEST_F(ScopeLookup, ScopesFoundTogetherAreThoseFoundOneByOne)
{
    constexpr int kScopes = 150;
    unsigned int seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(below));
    };
    std::vector<wxRect> boxes;
    for (int i = 0; i < kScopes; ++i)
    {
        // The filters stand in a row above every box, so none lies in a scope of its own.
        const wxPoint owner(i * 20, -1000);
        auto filter = AddScopeFilter("S" + std::to_string(i), owner);
        wxRect box(next(2000), 1000 + next(1500), i % 17 == 0 ? 0 : 1 + next(600), 1 + next(400));
        if (i % 10 == 9)
            box.SetPosition(boxes.back().GetPosition() - owner);
        AddScopeView(filter, filter->GetScopeHandles().at(0), box);
        boxes.push_back(wxRect(box.GetPosition() + owner, box.GetSize()));
    }
    std::vector<wxPoint> points;
    for (const wxRect& box : boxes)
        for (const wxPoint& corner : {box.GetTopLeft(), box.GetBottomRight(), box.GetTopRight(), box.GetBottomLeft()})
            for (const wxPoint& step : {wxPoint(0, 0), wxPoint(-1, 0), wxPoint(0, -1), wxPoint(1, 1)})
                points.push_back(corner + step);
    for (int x = -50; x < 2700; x += 37)
        for (int y = -50; y < 2000; y += 41)
            points.push_back(wxPoint(x, y));
    // A walk of the scope map: of the boxes holding the point, the first whose corner is nearest.
    const auto walked = [this](const wxPoint& point) {
        ScopeHandle found = m_pBlueprint->GetGlobalScope();
        long long best = INT_MAX;
        for (const auto& entry : m_pController->GetScopeMap())
        {
            const wxRect box = entry.second->GetWorldRect();
            const long long dx = point.x - box.x, dy = point.y - box.y;
            if (box.Contains(point) && dx * dx + dy * dy < best)
            {
                best = dx * dx + dy * dy;
                found = entry.first;
            }
        }
        return found;
    };
    const std::vector<ScopeHandle> together = m_pCanvas->FindScopesAt(points);
    ASSERT_EQ(points.size(), together.size());
    size_t inScopes = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const ScopeHandle expected = walked(points[i]);
        ASSERT_EQ(expected, m_pCanvas->FindScopeAt(points[i])) << points[i].x << "," << points[i].y;
        ASSERT_EQ(expected, together[i]) << points[i].x << "," << points[i].y;
        inScopes += expected != m_pBlueprint->GetGlobalScope() ? 1 : 0;
    }
    EXPECT_GT(inScopes, points.size() / 2);

    // Filters dropped at points of the grid; the drop's end gives each the scope there.
    std::vector<std::shared_ptr<PortFilter>> filters;
    for (size_t i = points.size() - 1; i > points.size() - 400; i -= 7)
        filters.push_back(AddFilter("F" + std::to_string(i), points[i]));
    for (size_t i = 0; i < filters.size(); ++i)
        ViewOf(filters[i]).SetPosition(points[i * 3]);
    m_pController->UpdateItemScopes();
    for (size_t i = 0; i < filters.size(); ++i)
        EXPECT_EQ(m_pCanvas->FindScopeAt(points[i * 3]), m_pBlueprint->GetScopeOfItem(filters[i])) << i;
}

// Control-flow filters added one after another, as the undo of a delete adds them back, each to
// the scope under its point among the boxes there then, those of the filters added before it
// included. Found together while their boxes come, the scopes are those that one walk of the scope
// map per filter finds: inside boxes that stay, inside boxes that came just before or long before,
// and among boxes that share a top-left corner.
TEST_F(ScopeLookup, ControlFlowFiltersAddedTogetherGoWhereAddingThemOneByOnePutsThem)
{
    constexpr int kStaying = 40, kAdded = 400;
    std::mt19937 random(99);
    const auto below = [&random](int n) { return int(random() % unsigned(n)); };
    for (int i = 0; i < kStaying; ++i)
        AddScopeFilter("Stays" + std::to_string(i), i % 8 == 7 ? wxPoint(0, 0) : wxPoint(below(3000), below(3000)));
    std::vector<std::shared_ptr<ScopeFilter>> filters;
    std::vector<wxPoint> points;
    BlueprintController::ScopeSizeMap sizes;
    for (int i = 0; i < kAdded; ++i)
    {
        auto filter = std::make_shared<ScopeFilter>(m_Core, "Added" + std::to_string(i), 1 + i % 2);
        filter->SetBlueprint(m_pBlueprint.get());
        filter->CreatePorts();
        for (const ScopeHandle& scope : filter->GetScopeHandles())
            sizes[scope] = wxSize(300 + below(500), 200 + below(400));
        // Some at points of their own, most below and right of an earlier one's title (in its
        // scope box, or near it), some on an earlier one's point.
        if (i == 0 || i % 4 == 0)
            points.push_back(wxPoint(below(3000), below(3000)));
        else if (i % 13 == 0)
            points.push_back(points[size_t(below(i))]);
        else if (i % 13 == 1)
            points.push_back(points.back() + wxPoint(20, 120));
        else
            points.push_back(points[size_t(i - 1 - below(std::min(i, 5) * (i % 3 == 0 ? 20 : 1)) % i)] +
                             wxPoint(below(300), 40 + below(300)));
        filters.push_back(filter);
    }
    const auto scopesOfFilters = [&] {
        std::vector<ScopeHandle> scopes;
        for (const auto& filter : filters)
            scopes.push_back(m_pBlueprint->GetScopeOfItem(filter));
        return scopes;
    };
    // No filter lies in the scope of one added after it, so the last added go first.
    const auto removeAdded = [&] {
        for (auto filter = filters.rbegin(); filter != filters.rend(); ++filter)
            m_pController->RemoveControlFlowFilter(*filter);
        ASSERT_EQ(size_t(kStaying), m_pController->GetControlFlowFilterMap().size());
    };

    for (size_t i = 0; i < filters.size(); ++i)
        m_pController->AddControlFlowFilterAt(points[i], filters[i], sizes);
    const std::vector<ScopeHandle> oneByOne = scopesOfFilters();
    std::set<ScopeHandle> holding(oneByOne.begin(), oneByOne.end());
    EXPECT_GT(std::count_if(oneByOne.begin(), oneByOne.end(),
                            [this](const ScopeHandle& scope) { return scope != m_pBlueprint->GetGlobalScope(); }),
              kAdded / 2);
    EXPECT_GT(holding.size(), size_t(kAdded / 4));
    removeAdded();

    m_pController->AddControlFlowFiltersAt(points, {filters.begin(), filters.end()}, sizes);
    const std::vector<ScopeHandle> together = scopesOfFilters();
    for (size_t i = 0; i < filters.size(); ++i)
        EXPECT_EQ(oneByOne[i], together[i]) << i;
}

TEST_F(ScopeLookup, AddingAControlFlowFilterBackRestoresItsScopeSizes)
{
    auto loop = AddScopeFilter("Loop", wxPoint(50, 50), 2);
    const std::vector<ScopeHandle> scopes = loop->GetScopeHandles();
    ASSERT_EQ(2u, scopes.size());

    m_pController->RemoveControlFlowFilter(loop);
    EXPECT_EQ(0u, m_pController->GetControlFlowFilterMap().count(loop));
    EXPECT_EQ(0u, m_pController->GetScopeMap().count(scopes[0]));
    m_pController->AddControlFlowFilterAt(wxPoint(500, 500), loop,
                                          {{scopes[0], wxSize(600, 250)}, {scopes[1], wxSize(420, 700)}});
    EXPECT_EQ(wxPoint(500, 500), m_pController->GetControlFlowFilterMap().at(loop).first->GetPosition());
    const CtrlScopeView& first = ScopeViewOf(loop, scopes[0]);
    const CtrlScopeView& second = ScopeViewOf(loop, scopes[1]);
    EXPECT_EQ(wxSize(600, 250), wxSize(first.GetWidth(), first.GetHeight()));
    // Laid out as after a load: the scopes of one filter share the widest width.
    EXPECT_EQ(wxSize(600, 700), wxSize(second.GetWidth(), second.GetHeight()));
    EXPECT_EQ(first.GetWorldRect().GetBottom() + 6, second.GetWorldRect().y);
}

TEST_F(Controller, ConnectsOnlyWhatTheBlueprintAllows)
{
    auto a = AddFilter("A", wxPoint(10, 20), {"in"}, {"out"});
    auto b = AddFilter("B", wxPoint(300, 20), {"in"}, {"out"});
    const int rows = ErrorRows();
    EXPECT_FALSE(m_pController->ConnectIfPossible(a->m_Source[0], b->m_Source[0]));
    EXPECT_EQ(rows + 1, ErrorRows());
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());
    EXPECT_TRUE(m_pController->ConnectIfPossible(a->m_Source[0], b->m_Receiving[0]));
    EXPECT_EQ(1u, m_pController->GetEdgeMap().size());
    // The receiving port takes one edge only.
    EXPECT_FALSE(m_pController->ConnectIfPossible(b->m_Source[0], b->m_Receiving[0]));
    EXPECT_EQ(1u, m_pController->GetEdgeMap().size());
}

// Edges that leave while an item's ports are made anew come back to the ports of their name and
// direction: here the item's source "x" takes the index that its receiving "x" had.
TEST_F(Controller, EdgesTakenWhileAnItemsPortsAreMadeAnewFindThemByNameAndDirection)
{
    auto from = AddFilter("From", wxPoint(10, 20), {}, {"out"});
    auto both = AddFilter("Both", wxPoint(300, 20), {"x"}, {"x"});
    auto to = AddFilter("To", wxPoint(600, 20), {"in"});
    ASSERT_TRUE(m_pController->ConnectIfPossible(from->m_Source[0], both->m_Receiving[0]));
    ASSERT_TRUE(m_pController->ConnectIfPossible(both->m_Source[0], to->m_Receiving[0]));
    const unsigned int receivingIndex = both->m_Receiving[0].GetIndex();

    const BlueprintController::RemovedEdges removed = m_pController->RecordRemovedEdges([&] {
        both->RemovePort(both->m_Receiving[0]);
        both->RemovePort(both->m_Source[0]);
        PortHandle<Port> source, receiving;
        both->AddPort(source, FlowGraphTest::MakeNumberPort(PortType::Source, "x"));
        both->AddPort(receiving, FlowGraphTest::MakeNumberPort(PortType::Receiving, "x"));
        both->m_Source = {source};
        both->m_Receiving = {receiving};
    });
    ASSERT_EQ(2u, removed.size());
    ASSERT_TRUE(m_pBlueprint->GetEdges().empty());
    ASSERT_EQ(receivingIndex, both->m_Source[0].GetIndex());

    m_pController->ReconnectEdges(removed);
    EXPECT_EQ(2u, m_pBlueprint->GetEdges().size());
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(both->m_Receiving[0]));
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(to->m_Receiving[0]));
    EXPECT_EQ(2u, m_pController->GetEdgeMap().size());
}

TEST_F(Controller, FilterViewsWinOverControlFlowViewsAndBothOverEdges)
{
    auto from = AddFilter("From", wxPoint(0, 100), {}, {"out"});
    auto to = AddFilter("To", wxPoint(400, 100), {"in"});
    ASSERT_TRUE(m_pBlueprint->Connect(from->m_Source[0], to->m_Receiving[0]));
    EdgeView& edge = OnlyEdgeView();
    edge.UpdatePoints();
    const wxPoint start = edge.GetControlPoints().front();
    auto loop = AddScopeFilter("Loop", start - wxPoint(20, 20));
    BaseView* loopView = m_pController->GetControlFlowFilterMap().at(loop).first.get();

    // The edge's start lies in the source filter's port square, the control-flow title and the edge.
    EXPECT_EQ(&ViewOf(from), m_pController->FindItemViewAt(start));
    // Right of the filter: the control-flow title over the edge.
    const wxPoint besideFilter(ViewOf(from).GetParameterBox()->GetWorldRect().GetRight() + 3, start.y);
    ASSERT_TRUE(edge.HitTest(besideFilter));
    EXPECT_EQ(loopView, m_pController->FindItemViewAt(besideFilter));
    // Beyond the title only the edge.
    const wxRect loopTitle = m_pController->GetControlFlowFilterMap().at(loop).first->GetHeaderBox()->GetWorldRect();
    const wxPoint onEdge(loopTitle.GetRight() + 3, start.y);
    ASSERT_TRUE(edge.HitTest(onEdge));
    EXPECT_EQ(&edge, m_pController->FindItemViewAt(onEdge));
    EXPECT_EQ(nullptr, m_pController->FindItemViewAt(wxPoint(200, 400)));
}

// Filters that lie over one another: the hit is the one painted last, the last in the filter
// map's order (by address), whatever order the views were made in.
TEST_F(Controller, OfFiltersOverOneAnotherTheOneLastInMapOrderIsHit)
{
    const wxPoint at(40, 40);
    std::vector<std::shared_ptr<PortFilter>> filters;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        filters.push_back(AddFilter(name, at, {"in"}, {"out"}));
    const wxPoint title = ViewOf(filters[0]).GetHeaderBox()->GetWorldRect().GetPosition() + wxPoint(3, 3);
    std::sort(filters.begin(), filters.end(), std::greater<std::shared_ptr<PortFilter>>());
    // Made again from the highest address down, the top filter's view is made first ...
    for (const auto& filter : filters)
        m_pController->RemoveFilter(filter);
    for (const auto& filter : filters)
        m_pController->AddFilterAt(at, filter);
    EXPECT_EQ(&ViewOf(filters.front()), m_pController->FindItemViewAt(title));
    // ... and made once more, last.
    m_pController->RemoveFilter(filters.front());
    m_pController->AddFilterAt(at, filters.front());
    EXPECT_EQ(&ViewOf(filters.front()), m_pController->FindItemViewAt(title));
    // Without it the next one down is hit.
    m_pController->RemoveFilter(filters.front());
    EXPECT_EQ(&ViewOf(filters[1]), m_pController->FindItemViewAt(title));
}

// The hit test keeps the views' bounds from one call to the next: every change in between is
// seen, a move (as a drag makes it), an edge whose end moved, a box grown by a new port or shrunk
// by its removal, and a view that went.
TEST_F(Controller, AHitTestSeesEveryChangeOfPlaceAndShapeSinceTheLastOne)
{
    auto from = AddFilter("From", wxPoint(0, 100), {}, {"out"});
    auto to = AddFilter("To", wxPoint(400, 100), {"in"});
    ASSERT_TRUE(m_pBlueprint->Connect(from->m_Source[0], to->m_Receiving[0]));
    EdgeView& edge = OnlyEdgeView();
    FilterView& view = ViewOf(from);
    const auto titleOf = [](FilterView& filter) {
        return filter.GetHeaderBox()->GetWorldRect().GetPosition() + wxPoint(3, 3);
    };
    // Right of the source's box, on the edge where it leaves its port.
    const auto besideSource = [&] {
        edge.UpdatePoints();
        return wxPoint(view.GetParameterBox()->GetWorldRect().GetRight() + 3, edge.GetControlPoints().front().y);
    };
    const wxPoint oldTitle = titleOf(view);
    const wxPoint oldBeside = besideSource();
    ASSERT_EQ(&view, m_pController->FindItemViewAt(oldTitle));
    ASSERT_EQ(&edge, m_pController->FindItemViewAt(oldBeside));

    view.SetPosition(wxPoint(0, 300));
    Repaint();
    EXPECT_EQ(&view, m_pController->FindItemViewAt(titleOf(view)));
    EXPECT_EQ(nullptr, m_pController->FindItemViewAt(oldTitle));
    const wxPoint beside = besideSource();
    ASSERT_TRUE(edge.HitTest(beside));
    EXPECT_EQ(&edge, m_pController->FindItemViewAt(beside));
    EXPECT_EQ(nullptr, m_pController->FindItemViewAt(oldBeside));

    const wxRect before = view.GetParameterBox()->GetWorldRect();
    PortHandle<Port> added;
    from->AddPort(added, FlowGraphTest::MakeNumberPort(PortType::Source, "more"));
    const wxRect grown = view.GetParameterBox()->GetWorldRect();
    ASSERT_GT(grown.GetBottom(), before.GetBottom());
    const wxPoint lastRow(grown.x + grown.width / 2, grown.GetBottom() - 1);
    EXPECT_EQ(&view, m_pController->FindItemViewAt(lastRow));
    from->RemovePort(added);
    EXPECT_EQ(nullptr, m_pController->FindItemViewAt(lastRow));

    // An edge that goes leaves its slot to another one.
    auto other = AddFilter("Other", wxPoint(0, 600), {}, {"out"});
    auto last = AddFilter("Last", wxPoint(400, 600), {"in"});
    ASSERT_TRUE(m_pBlueprint->Connect(other->m_Source[0], last->m_Receiving[0]));
    const wxPoint besideOther(ViewOf(other).GetParameterBox()->GetWorldRect().GetRight() + 3,
                              ViewOf(other).GetParameterBox()->GetSourcePortViews()[0]->GetWorldCentre().y);
    BaseView* const otherEdge = m_pController->FindItemViewAt(besideOther);
    ASSERT_NE(nullptr, otherEdge);
    m_pBlueprint->Disconnect(from->m_Source[0], to->m_Receiving[0]);
    EXPECT_EQ(otherEdge, m_pController->FindItemViewAt(besideOther));

    const wxPoint title = titleOf(view);
    m_pController->RemoveFilter(from);
    EXPECT_EQ(nullptr, m_pController->FindItemViewAt(title));
}

// A graph of more views than one run of kept bounds holds: each filter is hit at its title and at
// the last pixel of its ports' box, each edge beside its source, nothing between the rows; a filter
// moved onto another run's filter is hit there when it is the later in map order; a rectangle
// takes the filters of the rows it covers, and with a kept selection the selected ones elsewhere.
TEST_F(Controller, HitTestsAndRectanglesFindEveryViewOfAGraphOfManyRuns)
{
    constexpr int kCount = 150, kPaired = 140, kColumns = 10, kPitchX = 300, kPitchY = 200;
    ASSERT_GT(kPaired / 2, int(BlueprintController::ListBounds::kSlotsPerBlock));
    std::vector<std::shared_ptr<PortFilter>> filters;
    for (int i = 0; i < kCount; ++i)
        filters.push_back(AddFilter("F" + std::to_string(i), wxPoint(i % kColumns * kPitchX, i / kColumns * kPitchY),
                                    {"in"}, {"out"}));
    std::vector<EdgeView*> edges;
    for (int i = 0; i + 1 < kPaired; i += 2)
    {
        ASSERT_TRUE(m_pBlueprint->Connect(filters[i]->m_Source[0], filters[i + 1]->m_Receiving[0]));
        edges.push_back(dynamic_cast<EdgeView*>(m_pController->GetEdgeViewList().back().m_pView));
        ASSERT_NE(nullptr, edges.back());
    }
    const auto titleOf = [&](int i) {
        return ViewOf(filters[i]).GetHeaderBox()->GetWorldRect().GetPosition() + wxPoint(3, 3);
    };
    for (int i = 0; i < kCount; ++i)
    {
        FilterView& view = ViewOf(filters[i]);
        const wxRect ports = view.GetParameterBox()->GetWorldRect();
        ASSERT_EQ(&view, m_pController->FindItemViewAt(titleOf(i))) << i;
        ASSERT_EQ(&view, m_pController->FindItemViewAt(ports.GetBottomRight())) << i;
        ASSERT_EQ(nullptr, m_pController->FindItemViewAt(wxPoint(ports.x, (i / kColumns + 1) * kPitchY - 5))) << i;
    }
    for (size_t e = 0; e < edges.size(); ++e)
    {
        const wxRect ports = ViewOf(filters[2 * e]).GetParameterBox()->GetWorldRect();
        edges[e]->UpdatePoints();
        ASSERT_EQ(edges[e], m_pController->FindItemViewAt(
                                wxPoint(ports.GetRight() + 3, edges[e]->GetControlPoints().front().y)))
            << e;
    }

    // The last filter, of the last run, onto the sixth, of the first.
    const wxPoint lastTitle = titleOf(kCount - 1);
    ViewOf(filters[kCount - 1]).SetPosition(ViewOf(filters[5]).GetPosition());
    const auto& upper = std::max(filters[5], filters[kCount - 1]);
    EXPECT_EQ(&ViewOf(upper), m_pController->FindItemViewAt(titleOf(5)));
    EXPECT_EQ(nullptr, m_pController->FindItemViewAt(lastTitle));
    ViewOf(filters[kCount - 1]).SetPosition(wxPoint((kCount - 1) % kColumns * kPitchX, (kCount - 1) / kColumns * kPitchY));

    // Rows 7 to 9, and the first and last filter when they are selected and kept.
    const auto filtersTaken = [&](const std::vector<BlueprintViewChild*>& taken) {
        std::vector<int> indices;
        for (int i = 0; i < kCount; ++i)
            if (std::find(taken.begin(), taken.end(), &ViewOf(filters[i])) != taken.end())
                indices.push_back(i);
        return indices;
    };
    const wxRect rowsSevenToNine(-10, 7 * kPitchY - 10, kColumns * kPitchX, 3 * kPitchY - 20);
    std::vector<int> expected;
    for (int i = 70; i < 100; ++i)
        expected.push_back(i);
    EXPECT_EQ(expected, filtersTaken(m_pCanvas->GetItemViewsForRectangle(rowsSevenToNine, false)));
    ViewOf(filters[0]).SetSelected(true);
    ViewOf(filters[kCount - 1]).SetSelected(true);
    expected.insert(expected.begin(), 0);
    expected.push_back(kCount - 1);
    EXPECT_EQ(expected, filtersTaken(m_pCanvas->GetItemViewsForRectangle(rowsSevenToNine, true)));
}

// The port under the pointer (the port information's lookup) is the one a walk of the port view
// maps finds first, receiving ports before source ports, in a graph of many runs of views and
// after ports and filters move, come and go.
TEST_F(Controller, ThePortUnderAPointIsTheFirstAWalkOfThePortMapsFinds)
{
    constexpr int kCount = 120, kColumns = 10;
    ASSERT_GT(kCount, int(BlueprintController::ListBounds::kSlotsPerBlock));
    std::vector<std::shared_ptr<PortFilter>> filters;
    for (int i = 0; i < kCount; ++i)
        filters.push_back(
            AddFilter("F" + std::to_string(i), wxPoint(i % kColumns * 300, i / kColumns * 200), {"a", "b"}, {"out"}));
    // Each square's corners and the points just outside them, for every port view.
    const auto checkEveryPort = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const wxRect& square : PortSquares())
            for (const wxPoint& point : {square.GetTopLeft(), square.GetBottomRight(), square.GetTopLeft() - wxPoint(1, 0),
                                         square.GetBottomRight() + wxPoint(0, 1), square.GetBottomRight() + wxPoint(1, 1)})
                ASSERT_EQ(WalkedPort(point), m_pController->FindPortViewAt(point)) << point.x << "," << point.y;
    };
    checkEveryPort("as made");

    // The last filter onto the sixth: their squares lie on one another.
    ViewOf(filters[kCount - 1]).SetPosition(ViewOf(filters[5]).GetPosition());
    checkEveryPort("one filter moved onto another");
    // Another filter's first receiving square onto the seventh's source square: the receiving
    // port is found there.
    const auto squareOf = [this](PortHandle<Port> port, bool source) {
        return source ? m_pController->GetSourcePortViews().at(port)->GetWorldRect()
                      : m_pController->GetReceivingPortViews().at(port)->GetWorldRect();
    };
    const wxRect sourceSquare = squareOf(filters[6]->m_Source[0], true);
    ViewOf(filters[kCount - 2])
        .SetPosition(ViewOf(filters[6]).GetPosition() + sourceSquare.GetTopLeft() -
                     squareOf(filters[6]->m_Receiving[0], false).GetTopLeft());
    ASSERT_EQ(m_pController->GetReceivingPortViews().at(filters[kCount - 2]->m_Receiving[0]),
              m_pController->FindPortViewAt(sourceSquare.GetTopLeft()));
    checkEveryPort("a receiving square on a source square");

    // A port that comes, and one that goes, with its square.
    PortHandle<Port> added;
    filters[70]->AddPort(added, FlowGraphTest::MakeNumberPort(PortType::Receiving, "c"));
    const wxRect addedSquare = m_pController->GetReceivingPortViews().at(added)->GetWorldRect();
    EXPECT_EQ(m_pController->GetReceivingPortViews().at(added), m_pController->FindPortViewAt(addedSquare.GetTopLeft()));
    checkEveryPort("a port added");
    filters[70]->RemovePort(added);
    EXPECT_EQ(nullptr, m_pController->FindPortViewAt(addedSquare.GetTopLeft()));
    checkEveryPort("a port removed");

    // A filter that goes takes its squares along.
    const wxPoint outOfGone = m_pController->GetSourcePortViews().at(filters[3]->m_Source[0])->GetWorldRect().GetTopLeft();
    m_pController->RemoveFilter(filters[3]);
    EXPECT_EQ(nullptr, m_pController->FindPortViewAt(outOfGone));
    checkEveryPort("a filter removed");
}

// The hit test and the port lookup answer as a walk of the views as they are does, after views and
// their boxes move or change size one at a time and many at once (the moved views, their edges to
// filters, to a control-flow filter's own port and to a scope's inner port, their port squares), and
// after views go and come: at every corner of every view and port square, its centre and the points
// just outside it. Every view that comes or goes moves the geometry epoch, which says that what was
// worked out from the views must be made anew.
TEST_F(Controller, HitTestsAnswerAsAWalkOfTheViewsAfterViewsAndBoxesMoveComeAndGo)
{
    constexpr int kCount = 150, kColumns = 10;
    ASSERT_GT(kCount, int(2 * BlueprintController::ListBounds::kSlotsPerBlock));
    std::vector<std::shared_ptr<PortFilter>> filters;
    for (int i = 0; i < kCount; ++i)
        filters.push_back(
            AddFilter("F" + std::to_string(i), wxPoint(i % kColumns * 300, i / kColumns * 200), {"in"}, {"out"}));
    for (int i = 1; i < kCount; ++i)
        ASSERT_TRUE(m_pBlueprint->Connect(filters[i - 1]->m_Source[0], filters[i]->m_Receiving[0]));
    auto loop = std::make_shared<ScopeFilter>(m_Core, "Loop", 1, true);
    loop->SetBlueprint(m_pBlueprint.get());
    loop->CreatePorts();
    m_pController->AddControlFlowFilterAt(wxPoint(0, 4000), loop, {});
    ControlFlowFilterView& loopView = *m_pController->GetControlFlowFilterMap().at(loop).first;
    CtrlScopeView& scopeView = *loopView.FindScopeView(loop->GetScopeHandles().front());
    PortHandle<Port> inner;
    loop->AddScopePortTo(loop->GetScopeHandles().front(), inner, FlowGraphTest::MakeNumberPort(PortType::Source, "x"));
    auto inside = AddFilter("Inside", scopeView.GetWorldRect().GetPosition() + wxPoint(150, 30), {"in"}, {});
    ASSERT_EQ(loop->GetScopeHandles().front(), m_pBlueprint->GetScopeOfItem(inside));
    ASSERT_TRUE(m_pBlueprint->Connect(filters[0]->m_Source[0], loop->m_OwnReceiving));
    ASSERT_TRUE(m_pBlueprint->Connect(inner, inside->m_Receiving[0]));

    // The item view a walk finds: filters, then control-flow filters, then edges, each in reverse
    // map order (the one painted on top), the first whose own hit test holds the point.
    const auto walkedItem = [this](const wxPoint& world) -> BaseView* {
        for (auto it = m_pController->GetFilterMap().rbegin(); it != m_pController->GetFilterMap().rend(); ++it)
            if (it->second.first->HitTest(world))
                return it->second.first.get();
        for (auto it = m_pController->GetControlFlowFilterMap().rbegin();
             it != m_pController->GetControlFlowFilterMap().rend(); ++it)
            if (it->second.first->HitTest(world))
                return it->second.first.get();
        for (auto it = m_pController->GetEdgeMap().rbegin(); it != m_pController->GetEdgeMap().rend(); ++it)
            if (it->second.first->HitTest(world))
                return it->second.first.get();
        return nullptr;
    };
    const auto probesOf = [](const wxRect& r) {
        return std::vector<wxPoint>{r.GetTopLeft(),
                                    r.GetBottomRight(),
                                    r.GetTopRight(),
                                    r.GetBottomLeft(),
                                    wxPoint(r.x + r.width / 2, r.y + r.height / 2),
                                    r.GetTopLeft() - wxPoint(1, 1),
                                    r.GetBottomRight() + wxPoint(1, 1)};
    };
    const auto expectMadeAnew = [&](const std::string& when) {
        SCOPED_TRACE(when);
        for (const BlueprintController::ItemViewList* list :
             {&m_pController->GetFilterViewList(), &m_pController->GetControlFlowFilterViewList(),
              &m_pController->GetEdgeViewList()})
            for (const BlueprintController::ItemView& entry : *list)
                for (const wxPoint& point : probesOf(entry.m_pView->GetWorldBounds()))
                    ASSERT_EQ(walkedItem(point), m_pController->FindItemViewAt(point)) << point.x << "," << point.y;
        for (const wxRect& square : PortSquares())
            for (const wxPoint& point : probesOf(square))
                ASSERT_EQ(WalkedPort(point), m_pController->FindPortViewAt(point)) << point.x << "," << point.y;
    };
    // A step that removes or adds a view: the epoch moves before anything is worked out again.
    const auto viewsCameOrWent = [this](const std::function<void()>& step) {
        const unsigned long before = m_pController->GetGeometryEpoch();
        step();
        return before != m_pController->GetGeometryEpoch();
    };
    expectMadeAnew("as made");

    // Away from its run and back: the run's rectangle grows and shrinks again.
    const wxPoint home = ViewOf(filters[70]).GetPosition();
    ViewOf(filters[70]).SetPosition(wxPoint(9000, -3000));
    expectMadeAnew("a filter moved far away");
    EXPECT_EQ(&ViewOf(filters[70]), m_pController->FindItemViewAt(ViewOf(filters[70]).GetPosition() + wxPoint(5, 5)));
    ViewOf(filters[70]).SetPosition(home);
    expectMadeAnew("the filter moved back");
    ViewOf(filters[3]).GetParameterBox()->SetWidth(700);
    expectMadeAnew("a filter's port box made wider");
    loopView.SetPosition(wxPoint(600, 4100));
    expectMadeAnew("the loop moved");
    scopeView.SetWidth(scopeView.GetWidth() + 400);
    scopeView.SetHeight(scopeView.GetHeight() + 300);
    expectMadeAnew("the loop's scope made larger");
    ViewOf(inside).SetPosition(ViewOf(inside).GetPosition() + wxPoint(40, 60));
    expectMadeAnew("the filter inside moved");
    // A filter goes: the last one takes its slot, then moves.
    ASSERT_TRUE(viewsCameOrWent([&] { m_pController->RemoveFilter(filters[10]); })) << "a filter's view went";
    ViewOf(filters[kCount - 1]).SetPosition(wxPoint(-500, -500));
    expectMadeAnew("a filter removed and the one in its slot moved");
    // A filter goes while its edges stay, and comes back elsewhere with a new view.
    ASSERT_TRUE(viewsCameOrWent([&] { m_pController->RemoveFilter(filters[20]); })) << "a filter's view went";
    ASSERT_EQ(size_t(kCount + 1), m_pController->GetEdgeViewList().size());
    expectMadeAnew("a filter removed, its edges kept");
    ASSERT_TRUE(viewsCameOrWent([&] { m_pController->AddFilterAt(wxPoint(4000, 300), filters[20]); }))
        << "a filter's view came";
    expectMadeAnew("the filter added back elsewhere");
    // An edge goes, and the loop with the filter inside it.
    ASSERT_TRUE(viewsCameOrWent([&] { m_pBlueprint->Disconnect(filters[40]->m_Source[0], filters[41]->m_Receiving[0]); }))
        << "an edge's view went";
    expectMadeAnew("an edge removed");
    ASSERT_TRUE(viewsCameOrWent([&] { m_pController->RemoveControlFlowFilter(loop); })) << "the loop's view went";
    expectMadeAnew("the loop removed");
    std::mt19937 random(5);
    for (int step = 0; step < 30; ++step)
    {
        const auto& filter = filters[11 + random() % (kCount - 12)];
        ViewOf(filter).SetPosition(ViewOf(filter).GetPosition() + wxPoint(int(random() % 801) - 400, int(random() % 601) - 300));
        if (step % 3 == 0)
            expectMadeAnew("step " + std::to_string(step));
    }
    expectMadeAnew("thirty moves");
    for (const auto& filter : filters)
        if (filter != filters[10])
            ViewOf(filter).SetPosition(ViewOf(filter).GetPosition() + wxPoint(7, 3));
    expectMadeAnew("every filter moved");
}

TEST_F(Controller, ABoxMeetsAndHoldsRectanglesAndPointsWhereTheToolkitsRectanglesDo)
{
    auto a = AddFilter("A", wxPoint(10, 20), {"in"}, {"out"});
    RelativeBox box(ViewOf(a), 30, 20);
    box.SetPosition(5, 7);
    const wxRect world = box.GetWorldRect();
    // Rectangles that end just before, on, and just after each edge of the box, and empty ones.
    int cases = 0;
    for (int x = world.x - 12; x <= world.GetRight() + 2; x += 1)
        for (const int width : {-3, 0, 1, 2, 10, 12, 13, 50})
            for (const int y : {world.y - 11, world.y - 10, world.y - 9, world.y, world.GetBottom(),
                                world.GetBottom() + 1})
                for (const int height : {0, 1, 9, 10, 11, 40})
                {
                    const wxRect rectangle(x, y, width, height);
                    ASSERT_EQ(world.Intersects(rectangle), box.IntersectsRect(rectangle))
                        << x << "," << y << " " << width << "x" << height;
                    // Holding a point and a whole rectangle, either way round.
                    ASSERT_EQ(rectangle.Contains(world), RectHolds(rectangle, world))
                        << x << "," << y << " " << width << "x" << height;
                    ASSERT_EQ(world.Contains(rectangle), RectHolds(world, rectangle))
                        << x << "," << y << " " << width << "x" << height;
                    ASSERT_EQ(world.Contains(rectangle.GetPosition()), RectHolds(world, rectangle.GetPosition()));
                    ASSERT_EQ(rectangle.Contains(world.GetPosition()), RectHolds(rectangle, world.GetPosition()));
                    ++cases;
                }
    EXPECT_GT(cases, 1000);
}

// A rectangle takes a filter view when it meets one of the view's two boxes, also where the
// boxes' common bounds decide it without asking the view, and wherever the view has moved to.
TEST_F(Controller, ARectangleTakesAFilterWhereItMeetsOneOfItsBoxes)
{
    auto a = AddFilter("A", wxPoint(0, 100), {"in"}, {"out", "a second source port"});
    FilterView& view = ViewOf(a);
    const auto takes = [&](const wxRect& rectangle) {
        const std::vector<BlueprintViewChild*> taken = m_pCanvas->GetItemViewsForRectangle(rectangle, false);
        return std::find(taken.begin(), taken.end(), &view) != taken.end();
    };
    const auto check = [&] {
        const wxRect title = view.GetHeaderBox()->GetWorldRect();
        const wxRect ports = view.GetParameterBox()->GetWorldRect();
        const wxRect bounds = view.GetWorldBounds();
        // The gap between the title and the ports, across the bounds but in neither box.
        const wxRect gap(bounds.x - 5, title.GetBottom() + 1, bounds.width + 10, ports.y - title.GetBottom() - 1);
        ASSERT_GT(gap.height, 0);
        const struct
        {
            wxRect rectangle;
            bool taken;
        } cases[] = {
            {wxRect(bounds).Inflate(1, 1), true},
            {bounds, true},
            {wxRect(title.x + 2, title.y + 2, 1, 1), true},
            {wxRect(ports.GetRight(), ports.GetBottom(), 5, 5), true},
            {gap, false},
            {wxRect(bounds.x, bounds.GetBottom() + 1, bounds.width, 10), false},
            {wxRect(bounds.GetRight() + 1, bounds.y, 10, bounds.height), false},
        };
        for (const auto& c : cases)
            EXPECT_EQ(c.taken, takes(c.rectangle)) << c.rectangle.x << "," << c.rectangle.y << " " << c.rectangle.width
                                                   << "x" << c.rectangle.height;
    };
    check();
    const wxRect before = view.GetWorldBounds();
    view.SetPosition(wxPoint(500, 300));
    EXPECT_FALSE(takes(before));
    check();
}

TEST_F(Controller, SelectsAllAndListsViewsInMapOrder)
{
    auto a = AddFilter("A", wxPoint(10, 20), {"in"}, {"out"});
    auto b = AddFilter("B", wxPoint(300, 20), {"in"}, {"out"});
    auto loop = AddScopeFilter("Loop", wxPoint(100, 200));
    ASSERT_TRUE(m_pBlueprint->Connect(a->m_Source[0], b->m_Receiving[0]));

    std::vector<BlueprintViewChild*> expected;
    for (const auto& entry : m_pController->GetFilterMap())
        expected.push_back(entry.second.first.get());
    expected.push_back(m_pController->GetControlFlowFilterMap().at(loop).first.get());
    expected.push_back(&OnlyEdgeView());
    EXPECT_EQ(expected, m_pController->GetAllItemViews());
    EXPECT_TRUE(m_pController->GetSelectedItemViews().empty());

    m_pController->SelectAll(true);
    EXPECT_EQ(expected, m_pController->GetSelectedItemViews());
    ViewOf(a).SetSelected(false);
    expected.erase(std::find(expected.begin(), expected.end(), &ViewOf(a)));
    EXPECT_EQ(expected, m_pCanvas->GetSelectedItemViews());
    m_pController->SelectAll(false);
    EXPECT_TRUE(m_pController->GetSelectedItemViews().empty());
}

TEST_F(Controller, EdgeControllersAreAffectedByTheirViewAndBothEnds)
{
    auto a = AddFilter("A", wxPoint(10, 20), {}, {"out"});
    auto b = AddFilter("B", wxPoint(300, 20), {"in"});
    auto c = AddFilter("C", wxPoint(300, 200), {"in"}, {"out"});
    ASSERT_TRUE(m_pBlueprint->Connect(a->m_Source[0], b->m_Receiving[0]));
    EdgeView& edge = OnlyEdgeView();
    const EdgeController& controller = *edge.GetController();
    const FilterController& filterController = *ViewOf(a).GetController();

    struct Case
    {
        std::vector<BlueprintViewChild*> views;
        bool edgeAffected;
        bool filterAffected;
    };
    const Case cases[] = {
        {{}, false, false},
        {{&edge}, true, false},
        {{&ViewOf(a)}, true, true},
        {{&ViewOf(b)}, true, false},
        {{&ViewOf(c)}, false, false},
        {{&ViewOf(c), &ViewOf(b)}, true, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        EXPECT_EQ(cases[i].edgeAffected, controller.IsAffectedBy(cases[i].views)) << i;
        EXPECT_EQ(cases[i].filterAffected, filterController.IsAffectedBy(cases[i].views)) << i;
    }
}

TEST_F(Controller, NewGraphRemovesEveryViewAndResetsZoomAndOffset)
{
    auto a = AddFilter("A", wxPoint(10, 20), {"in"}, {"out"});
    auto b = AddFilter("B", wxPoint(300, 20), {"in"}, {"out"});
    AddScopeFilter("Loop", wxPoint(100, 200));
    ASSERT_TRUE(m_pBlueprint->Connect(a->m_Source[0], b->m_Receiving[0]));
    Style().m_fZoom = 2.5f;
    Style().m_iOffsetX = -40;
    Style().m_iOffsetY = 75;

    m_pController->NewGraph();
    EXPECT_TRUE(m_pController->GetFilterMap().empty());
    EXPECT_TRUE(m_pController->GetControlFlowFilterMap().empty());
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());
    EXPECT_TRUE(m_pController->GetReceivingPortViews().empty());
    EXPECT_TRUE(m_pController->GetSourcePortViews().empty());
    EXPECT_TRUE(m_pCanvas->GetAllItemViews().empty());
    EXPECT_EQ(1.0f, Style().m_fZoom);
    EXPECT_EQ(0, Style().m_iOffsetX);
    EXPECT_EQ(0, Style().m_iOffsetY);
}

// Remove a filter that keeps an edge, add it back, add a port, destroy the controller: at
// every step the observer lists hold exactly the living views and controllers.
TEST_F(Controller, ObserverListsNeverKeepADestroyedViewOrController)
{
    auto a = AddFilter("A", wxPoint(10, 20), {"in"}, {"out"});
    auto b = AddFilter("B", wxPoint(300, 20), {"in"}, {"out"});
    auto loop = AddScopeFilter("Loop", wxPoint(100, 200));
    ASSERT_TRUE(m_pBlueprint->Connect(a->m_Source[0], b->m_Receiving[0]));
    std::shared_ptr<Edge> edge = m_pController->GetEdgeMap().begin()->first;
    // The blueprint keeps an observer of its own on every item.
    const size_t modelObservers = CountObservers<FilterObserver>(*a) - 3;
    const size_t blueprintObservers = CountObservers(*m_pBlueprint);
    const size_t loopObservers = CountObservers<ControlFlowFilterObserver>(*loop);
    Scope& loopScope = *loop->GetScopeHandles().front().GetScope();
    const size_t scopeObservers = CountObservers<ScopeObserver>(loopScope);
    const auto observesA = [&](const FilterView& view) {
        return a->IsObserverRegistered(&view) && a->IsObserverRegistered(view.GetHeaderBox()) &&
               a->IsObserverRegistered(view.GetParameterBox());
    };
    EXPECT_TRUE(observesA(ViewOf(a)));
    EXPECT_EQ(2u, CountObservers(*edge));
    EXPECT_TRUE(m_pBlueprint->IsObserverRegistered(m_pController));

    // The edge stays in the blueprint (the caller disconnects first); its view loses its ends.
    m_pController->RemoveFilter(a);
    EXPECT_EQ(modelObservers, CountObservers<FilterObserver>(*a));
    EdgeView& edgeView = OnlyEdgeView();
    Repaint();
    EXPECT_FALSE(edgeView.HitTest(wxPoint(100, 70)));
    EXPECT_FALSE(edgeView.HasEnds());

    m_pController->AddFilterAt(wxPoint(10, 20), a);
    EXPECT_EQ(modelObservers + 3, CountObservers<FilterObserver>(*a));
    EXPECT_TRUE(observesA(ViewOf(a)));
    edgeView.UpdatePoints();
    EXPECT_TRUE(edgeView.HasEnds());
    EXPECT_EQ(ViewOf(a).GetParameterBox()->GetSourcePortViews()[0]->GetWorldCentre(), edgeView.GetControlPoints()[0]);

    // Only the new views hear of the port.
    PortHandle<Port> added;
    a->AddPort(added, FlowGraphTest::MakeNumberPort(PortType::Source, "more"));
    EXPECT_EQ(2u, ViewOf(a).GetParameterBox()->GetSourcePortViews().size());
    Repaint();

    BlueprintController* controller = m_pController;
    m_pCanvas->SetController(nullptr);
    m_pController = nullptr;
    EXPECT_EQ(modelObservers, CountObservers<FilterObserver>(*a));
    EXPECT_EQ(modelObservers, CountObservers<FilterObserver>(*b));
    // The control-flow filter's view, its four boxes and its item controller have left, and so
    // have the scope's view and its boxes.
    EXPECT_EQ(loopObservers - 6, CountObservers<ControlFlowFilterObserver>(*loop));
    EXPECT_EQ(scopeObservers - 3, CountObservers<ScopeObserver>(loopScope));
    EXPECT_EQ(0u, CountObservers(*edge));
    EXPECT_EQ(blueprintObservers - 1, CountObservers(*m_pBlueprint));
    EXPECT_FALSE(m_pBlueprint->IsObserverRegistered(controller));

    // The model goes on without the editor.
    a->RemovePort(added);
    m_pBlueprint->Disconnect(a->m_Source[0], b->m_Receiving[0]);
    m_pBlueprint->RemoveFilter(b);
    Repaint();
}
} // namespace
