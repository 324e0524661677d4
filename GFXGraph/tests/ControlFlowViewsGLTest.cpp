// Control-flow filters on a real canvas: the sizes and outlines of their boxes and scopes, what
// a click inside a scope reaches, connections dropped on their boxes and the connect menu,
// renaming chained ports, resizing scopes, their layout in files and through delete and undo,
// and items moved into and out of scopes.
#include "GFXGraph/tests/CanvasTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "support/ModalDialogRecorder.h"

#include "DiveDedav/Edge.h"
#include "DiveDedav/Port.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/CtrlScopeView.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "GFXGraph/src/MenuCtrlConnect.h"
#include "GFXGraph/src/MouseListeners.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <set>

namespace
{
::testing::Environment* const g_ControlFlowViewsEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

using namespace CanvasTest;
using Shown = UlvoTest::ModalDialogRecorder::Shown;

constexpr const char* kLoopType = "Test.Loop";

wxPoint Centre(const wxRect& rect)
{
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// A strip without its first row (or column for the right strip): that one lies on the scope's
// edge, which belongs to the scope's inside.
wxRect Reachable(const wxRect& strip)
{
    if (strip.width < strip.height)
        return wxRect(strip.x + 1, strip.y, strip.width - 1, strip.height);
    return wxRect(strip.x, strip.y + 1, strip.width, strip.height - 1);
}

// The last row of a port box, the empty one that every box of a control-flow filter and of its
// scopes keeps below its ports (clear of the port squares above it).
wxRect EmptyRowOf(const BaseParameterBox& box)
{
    const wxRect rect = box.GetWorldRect();
    return wxRect(rect.x + 2, rect.y + rect.height - 25, rect.width - 4, 20);
}

template <typename Box>
wxSize SizeOf(const Box& box)
{
    return wxSize(box.GetWidth(), box.GetHeight());
}

unsigned int PortCount(const PortOwner& owner)
{
    return static_cast<unsigned int>(owner.GetPortHandles().size());
}

// Answers the connect menus in place of the pop-up: records each menu's items and where it
// was to appear, and chooses the item m_iChoice (none while it is negative) as the toolkit
// does, through the menu's own event.
class ConnectMenus
{
public:
    using Items = std::vector<std::pair<int, std::string>>;

    ConnectMenus()
    {
        SetConnectMenuPresenter([this](wxWindow&, wxMenu& menu, const wxPoint& position) {
            m_Shown.push_back(ItemsOf(menu));
            m_Positions.push_back(position);
            if (m_iChoice >= 0)
                menu.SendEvent(m_iChoice);
        });
    }
    ~ConnectMenus() { SetConnectMenuPresenter(nullptr); }

    static Items ItemsOf(const wxMenu& menu)
    {
        Items items;
        for (const wxMenuItem* item : menu.GetMenuItems())
        {
            items.emplace_back(item->GetId(), item->GetItemLabelText().utf8_string());
            EXPECT_TRUE(item->GetHelp().empty());
        }
        return items;
    }

    std::vector<Items> m_Shown;
    std::vector<wxPoint> m_Positions;
    int m_iChoice = -1;
};

const ConnectMenus::Items kInputMenu = {{0, "Loop Variable"}, {1, "Scope Input"}};
const ConnectMenus::Items kOutputMenu = {{0, "Loop Variable"}, {2, "Scope Output"}};

class ControlFlowViews : public CanvasFixture
{
protected:
    void SetUp() override
    {
        CanvasFixture::SetUp();
        // The tests' filters do nothing when run; the idle run is kept out of the way.
        m_pController->SetExecutionStopped(true);
        RegisterPortType<FlowGraphTest::NumberPort>(*m_pRegistry);
        m_pRegistry->RegisterControlFlowFilter(
            kLoopType, [](Ulvo::Core& core, const std::string& name) { return new ScopeFilter(core, name, 2); });
    }

    std::shared_ptr<ScopeFilter> AddLoop(const std::string& name, const wxPoint& at, int scopes = 1,
                                         bool ownPorts = false)
    {
        auto filter = std::make_shared<ScopeFilter>(m_Core, name, scopes, ownPorts);
        filter->SetBlueprint(m_pBlueprint.get());
        filter->CreatePorts();
        m_pController->AddControlFlowFilterAt(at, filter, {});
        return filter;
    }

    // A loop at the origin whose scope is 900 x 700, and a loop inside that scope near its corner.
    std::pair<std::shared_ptr<ScopeFilter>, std::shared_ptr<ScopeFilter>> AddNestedLoops()
    {
        auto outer = AddLoop("Outer", wxPoint(0, 0));
        ScopeView(outer).SetWidth(900);
        ScopeView(outer).SetHeight(700);
        LoopView(outer).UpdateLayoutTwice();
        return {outer, AddLoop("Inner", ScopeView(outer).GetWorldRect().GetPosition() + wxPoint(20, 20))};
    }

    ControlFlowFilterView& LoopView(const std::shared_ptr<ControlFlowFilter>& filter)
    {
        return *m_pController->GetControlFlowFilterMap().at(filter).first;
    }

    CtrlScopeView& ScopeView(const std::shared_ptr<ControlFlowFilter>& filter, size_t index = 0)
    {
        return *LoopView(filter).GetScopeBox()->GetScopeViews().at(index);
    }

    // The canvas pixel nearest to the world point's own pixel that maps back into the world
    // rectangle (at zoom below 1 a world unit has no pixel of its own).
    wxPoint ScreenIn(const wxRect& world)
    {
        const wxPoint centre = Style().ToScreen(Centre(world));
        for (int radius = 0; radius < 4; ++radius)
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx)
                    if (world.Contains(Style().ToWorld(centre + wxPoint(dx, dy))))
                        return centre + wxPoint(dx, dy);
        ADD_FAILURE() << "no pixel in " << world.x << "," << world.y << " " << world.width << "x" << world.height;
        return centre;
    }

    // Drags a connection from the port's square into the world rectangle.
    void DragConnection(const PortViewBase& port, const wxRect& drop)
    {
        Drag({ScreenIn(port.GetWorldRect()), ScreenIn(drop)});
    }

    const PortViewBase& PortViewOf(const PortHandle<Port>& port)
    {
        if (port->IsSourcePort())
            return *m_pController->GetSourcePortViews().at(port);
        return *m_pController->GetReceivingPortViews().at(port);
    }

    int TextWidth(const std::string& text)
    {
        wxClientDC dc(m_pCanvas);
        dc.SetFont(Style().m_Font);
        return dc.GetTextExtent(wxString::FromUTF8(text)).x;
    }

    size_t ListenerCount() const { return m_pCanvas->GetMouseListeners().size(); }

    // The outer and inner port handles of the filter's only chain.
    static ControlFlowFilter::Chain OnlyChain(const ControlFlowFilter& filter)
    {
        std::vector<ControlFlowFilter::Chain> chains;
        for (const auto& entry : filter.GetChains())
            chains.insert(chains.end(), entry.second.begin(), entry.second.end());
        EXPECT_EQ(1u, chains.size());
        return chains.empty() ? ControlFlowFilter::Chain() : chains.front();
    }

    std::shared_ptr<Edge> OnlyEdge()
    {
        EXPECT_EQ(1u, m_pController->GetEdgeMap().size());
        return m_pController->GetEdgeMap().empty() ? nullptr : m_pController->GetEdgeMap().begin()->first;
    }

    void SendCaptureLost()
    {
        wxMouseCaptureLostEvent event(m_pCanvas->GetId());
        event.SetEventObject(m_pCanvas);
        m_pCanvas->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(ControlFlowViews, OneScopeWithoutPortsHasTheMinimumSizesAndLightOutlines)
{
    auto loop = AddLoop("Loop", wxPoint(0, 30));
    ControlFlowFilterView& view = LoopView(loop);
    const CtrlScopeView& scope = ScopeView(loop);

    // The sizes and places, from the rules: a port box of no ports is 20 + one column of 30 wide
    // and one row high; a scope is 310 wider and 210 higher than its boxes.
    const int titleWidth = TextWidth("Loop") + 10;
    const wxRect title(0, 30, titleWidth, 40);
    const wxRect box(title.GetRight() + 6, 30, 420, 250);
    const wxRect scopeRect(box.x + 5, box.y + 5, 410, 240);
    struct Case
    {
        const char* what;
        wxRect actual;
        wxRect expected;
    };
    const Case cases[] = {
        {"title", view.GetHeaderBox()->GetWorldRect(), title},
        {"left box", view.GetLeftBox()->GetWorldRect(), wxRect(title.GetRight() - 49, 75, 50, 30)},
        {"scope box", view.GetScopeBox()->GetWorldRect(), box},
        {"scope", scope.GetWorldRect(), scopeRect},
        {"scope's left box", scope.GetLeftBox()->GetWorldRect(), wxRect(scopeRect.x + 5, scopeRect.y + 105, 50, 30)},
        {"scope's right box", scope.GetRightBox()->GetWorldRect(),
         wxRect(scopeRect.GetRight() - 54, scopeRect.y + 105, 50, 30)},
        {"right box", view.GetRightBox()->GetWorldRect(), wxRect(box.GetRight() + 6, 75, 50, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.actual) << c.what;
    EXPECT_EQ(&scope, m_pController->GetScopeMap().at(loop->GetScopeHandles().front()));

    // At zoom 1 and offset (0, 0) world and canvas pixels coincide. The outlines are 3 pixels
    // wide around the rectangles' edges; inside the scope the background shows.
    Repaint();
    const wxColour outline(230, 230, 230);
    const wxColour background(71, 71, 71);
    const int y = scopeRect.y + 60; // clear of the grid lines and of the scope's name
    struct PixelCase
    {
        const char* what;
        wxPoint at;
        wxColour colour;
    };
    const PixelCase pixels[] = {
        {"scope box, left edge", {box.x, y}, outline},
        {"scope box, right edge", {box.GetRight(), y}, outline},
        {"scope box, bottom edge", {box.x + 150, box.GetBottom()}, outline},
        {"scope, left edge", {scopeRect.x, y}, outline},
        {"scope, right edge", {scopeRect.GetRight(), y}, outline},
        {"scope, bottom edge", {scopeRect.x + 150, scopeRect.GetBottom()}, outline},
        {"scope, inside", {scopeRect.x + 150, y}, background},
        {"between box and scope", {box.x + 150, box.GetBottom() - 3}, background},
    };
    for (const PixelCase& p : pixels)
        EXPECT_TRUE(PixelNear(p.at.x, p.at.y, p.colour, 8))
            << p.what << " at " << p.at.x << "," << p.at.y << ": " << Pixel(p.at.x, p.at.y).GetAsString().utf8_string();
}

TEST_F(ControlFlowViews, AScopesInsideIsLeftToTheItemsAndTheCanvasBehind)
{
    auto loop = AddLoop("Loop", wxPoint(20, 30));
    ControlFlowFilterView& view = LoopView(loop);
    const CtrlScopeView& scope = ScopeView(loop);
    const wxRect scopeRect = scope.GetWorldRect();
    auto inside = AddFilter("Inside", scopeRect.GetPosition() + wxPoint(80, 40), {"in"}, {"out"});
    // A filter over the control-flow filter's title, whose top-right corner it covers.
    const wxRect title = view.GetHeaderBox()->GetWorldRect();
    auto over = AddFilter("Over", wxPoint(title.GetRight() - 8, title.y - 25));
    const wxPoint overlap(title.GetRight() - 4, title.y + 2);
    ASSERT_TRUE(ViewOf(over).GetHeaderBox()->GetWorldRect().Contains(overlap));

    struct Case
    {
        const char* what;
        wxPoint at;
        BaseView* expected;
    };
    const Case cases[] = {
        {"title beside the filter over it", view.GetHeaderBox()->GetWorldRect().GetPosition() + wxPoint(2, 2), &view},
        {"filter over the title", overlap, &ViewOf(over)},
        {"left box", Centre(EmptyRowOf(*view.GetLeftBox())), &view},
        {"right box", Centre(EmptyRowOf(*view.GetRightBox())), &view},
        {"scope box between its edge and the scope", view.GetScopeBox()->GetWorldRect().GetPosition() + wxPoint(2, 100),
         &view},
        {"scope's left port box", Centre(scope.GetLeftBox()->GetWorldRect()), &view},
        {"scope's right port box", Centre(scope.GetRightBox()->GetWorldRect()), &view},
        {"filter inside the scope", Centre(ViewOf(inside).GetHeaderBox()->GetWorldRect()), &ViewOf(inside)},
        {"empty inside of the scope", scopeRect.GetPosition() + wxPoint(300, 200), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_pController->FindItemViewAt(c.at)) << c.what;
    // A rectangle selection takes the control-flow filter only by its title.
    EXPECT_FALSE(view.IntersectsRect(wxRect(scopeRect.GetPosition() + wxPoint(10, 10), wxSize(300, 200))));
    EXPECT_TRUE(view.IntersectsRect(wxRect(view.GetHeaderBox()->GetWorldRect().GetPosition(), wxSize(3, 3))));

    // Clicks: the filter inside is selected; on the empty inside a rectangle selection starts.
    Click(Centre(ViewOf(inside).GetHeaderBox()->GetWorldRect()));
    EXPECT_TRUE(ViewOf(inside).IsSelected());
    EXPECT_FALSE(view.IsSelected());
    MoveTo(scopeRect.GetPosition() + wxPoint(300, 200));
    Press();
    EXPECT_TRUE(m_pCanvas->GetSelectionRectangle().m_bActive);
    EXPECT_FALSE(ViewOf(inside).IsSelected());
    Release();
    WaitForRelease();
    EXPECT_FALSE(m_pCanvas->GetSelectionRectangle().m_bActive);
    EXPECT_EQ(1u, ListenerCount());
}

// A control-flow filter with one scope and a port of its own on either side, at zoom 0.65 and
// moved right so that it fits on the canvas also when its ports have longer names, and a filter
// below it.
class ConnectingControlFlowFilters : public ControlFlowViews
{
protected:
    void SetUp() override
    {
        ControlFlowViews::SetUp();
        Style().m_fZoom = 0.65f;
        Style().m_iOffsetX = 30;
        m_pLoop = AddLoop("Loop", wxPoint(20, 20), 1, true);
        m_pSource = AddFilter("Src", wxPoint(20, 330), {"in"}, {"out"});
    }

    ControlFlowFilterView& View() { return LoopView(m_pLoop); }

    std::shared_ptr<ScopeFilter> m_pLoop;
    std::shared_ptr<PortFilter> m_pSource;
};

TEST_F(ConnectingControlFlowFilters, TheEmptyRowsOfferTheirKindsAndAChoiceConnectsAsACommand)
{
    ConnectMenus menus;
    const PortViewBase& out = PortViewOf(m_pSource->m_Source[0]);
    const PortViewBase& in = PortViewOf(m_pSource->m_Receiving[0]);

    // Without a choice the menus change nothing.
    DragConnection(out, EmptyRowOf(*View().GetLeftBox()));
    DragConnection(in, EmptyRowOf(*View().GetRightBox()));
    // A source port has no place on the right, a receiving port none on the left.
    DragConnection(out, EmptyRowOf(*View().GetRightBox()));
    DragConnection(in, EmptyRowOf(*View().GetLeftBox()));
    ASSERT_EQ(2u, menus.m_Shown.size());
    EXPECT_EQ(kInputMenu, menus.m_Shown[0]);
    EXPECT_EQ(kOutputMenu, menus.m_Shown[1]);
    EXPECT_EQ(wxDefaultPosition, menus.m_Positions[0]);
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
    EXPECT_EQ(nullptr, m_pCanvas->GetRubberBand());
    EXPECT_EQ(2u, PortCount(*m_pLoop));

    // "Scope Input": an outer receiving port chained to an inner source port, and the edge.
    menus.m_iChoice = ConnectScopeInput;
    DragConnection(out, EmptyRowOf(*View().GetLeftBox()));
    const ControlFlowFilter::Chain chain = OnlyChain(*m_pLoop);
    ASSERT_FALSE(chain.m_OuterReceiving.IsEmpty());
    EXPECT_FALSE(chain.m_InnerSource.IsEmpty());
    EXPECT_TRUE(chain.m_OuterSource.IsEmpty());
    EXPECT_TRUE(chain.m_InnerReceiving.IsEmpty());
    EXPECT_EQ("out", chain.m_OuterReceiving->GetName());
    std::shared_ptr<Edge> edge = OnlyEdge();
    ASSERT_TRUE(edge);
    EXPECT_EQ(m_pSource->m_Source[0], edge->GetSource());
    EXPECT_EQ(chain.m_OuterReceiving, edge->GetDestination());
    EXPECT_EQ(1u, m_pController->GetUndoStack().size());
    // The new port's square lies in the left box, over the empty row that moved down.
    const wxRect left = View().GetLeftBox()->GetWorldRect();
    EXPECT_EQ(90, left.height);
    EXPECT_TRUE(left.Contains(PortViewOf(chain.m_OuterReceiving).GetWorldRect()));
    EXPECT_TRUE(ScopeView(m_pLoop).GetLeftBox()->GetWorldRect().Contains(PortViewOf(chain.m_InnerSource).GetWorldRect()));

    m_pController->Undo();
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());
    m_pController->Redo();
    // The same chain takes the edge again: no second chain.
    EXPECT_EQ(chain.m_OuterReceiving, OnlyChain(*m_pLoop).m_OuterReceiving);
    edge = OnlyEdge();
    ASSERT_TRUE(edge);
    EXPECT_EQ(chain.m_OuterReceiving, edge->GetDestination());
    EXPECT_EQ(1u, m_pController->GetUndoStack().size());
    EXPECT_TRUE(m_pController->GetRedoStack().empty());

    // "Scope Output" from the receiving port on the right box.
    menus.m_iChoice = ConnectScopeOutput;
    DragConnection(in, EmptyRowOf(*View().GetRightBox()));
    EXPECT_EQ(2u, m_pController->GetEdgeMap().size());
    EXPECT_EQ(2u, m_pController->GetUndoStack().size());
    EXPECT_EQ(4u, PortCount(*m_pLoop));
}

TEST_F(ConnectingControlFlowFilters, ARealPopUpDismissedByKeysChangesNothing)
{
    // The real pop-up, as the canvas shows it; while it is up Escape is pressed until it is gone.
    bool showing = false;
    int pressesWhileShowing = 0;
    wxUIActionSimulator keys;
    wxTimer escape;
    escape.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!showing)
            return;
        ++pressesWhileShowing;
        keys.Char(WXK_ESCAPE);
    });
    ConnectMenus::Items shownItems;
    SetConnectMenuPresenter([&](wxWindow& canvas, wxMenu& menu, const wxPoint& position) {
        shownItems = ConnectMenus::ItemsOf(menu);
        showing = true;
        escape.Start(200);
        canvas.PopupMenu(&menu, position);
        escape.Stop();
        showing = false;
    });
    DragConnection(PortViewOf(m_pSource->m_Source[0]), EmptyRowOf(*View().GetLeftBox()));
    SetConnectMenuPresenter(nullptr);
    EXPECT_EQ(kInputMenu, shownItems);
    EXPECT_GE(pressesWhileShowing, 1);
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
    EXPECT_EQ(2u, PortCount(*m_pLoop));
}

TEST_F(ConnectingControlFlowFilters, AConnectionInsideAScopeIsACommandOfItsOwn)
{
    ConnectMenus menus;
    // A scope input made from the outside, and a filter inside the scope.
    View().GetController()->ConnectPort(m_pSource->m_Source[0], ConnectScopeInput);
    View().UpdateLayoutTwice();
    const ControlFlowFilter::Chain chain = OnlyChain(*m_pLoop);
    ASSERT_EQ(1u, m_pController->GetUndoStack().size());
    const CtrlScopeView& scope = ScopeView(m_pLoop);
    auto inside = AddFilter("In", scope.GetWorldRect().GetPosition() + wxPoint(150, 30), {"in", "more"}, {"out"});
    ASSERT_EQ(scope.GetScopeHandle(), m_pBlueprint->GetScopeOfItem(inside));

    // From the inside filter's receiving port onto the scope's inner source port.
    DragConnection(PortViewOf(inside->m_Receiving[0]), PortViewOf(chain.m_InnerSource).GetWorldRect());
    EXPECT_EQ(2u, m_pController->GetEdgeMap().size());
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(inside->m_Receiving[0]));
    EXPECT_EQ(2u, m_pController->GetUndoStack().size());
    EXPECT_TRUE(menus.m_Shown.empty());
    // Undone, only that edge goes; redone, it comes back.
    m_pController->Undo();
    EXPECT_FALSE(m_pBlueprint->IsPortConnected(inside->m_Receiving[0]));
    EXPECT_EQ(1u, m_pController->GetEdgeMap().size());
    m_pController->Redo();
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(inside->m_Receiving[0]));
    EXPECT_EQ(2u, m_pController->GetEdgeMap().size());

    // Onto the scope's empty row: the scope's menu, at the drop point; a loop variable in the scope.
    menus.m_iChoice = ConnectLoopVariable;
    const wxRect drop = EmptyRowOf(*scope.GetLeftBox());
    DragConnection(PortViewOf(inside->m_Receiving[1]), drop);
    ASSERT_EQ(1u, menus.m_Shown.size());
    EXPECT_EQ(kInputMenu, menus.m_Shown[0]);
    EXPECT_EQ(Style().ToScreen(Style().ToWorld(ScreenIn(drop))), menus.m_Positions[0]);
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(inside->m_Receiving[1]));
    EXPECT_EQ(3u, m_pController->GetUndoStack().size());
    // The loop variable's four ports, two of them in the scope.
    EXPECT_EQ(2u, m_pLoop->GetChains().at(scope.GetScopeHandle()).size());
    EXPECT_EQ(2u, scope.GetLeftBox()->GetSourcePortViews().size());
    EXPECT_EQ(1u, scope.GetRightBox()->GetReceivingPortViews().size());
}

TEST_F(ConnectingControlFlowFilters, AMenuChoiceThatFailsIsLoggedAndShown)
{
    m_pLoop->m_bRefuse = true;
    UlvoTest::ModalDialogRecorder dialogs;
    const int rows = ErrorRows();
    // The menu as the canvas builds it, chosen as the toolkit chooses: nothing may leave the handler.
    const std::unique_ptr<wxMenu> menu =
        MakeMenuCtrlConnect(*View().GetController(), m_pSource->m_Source[0], ScopeHandle(), false);
    EXPECT_EQ(kInputMenu, ConnectMenus::ItemsOf(*menu));
    EXPECT_NO_THROW(menu->SendEvent(ConnectScopeInput));
    ASSERT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ("The test filter refuses new ports.", ErrorRow(rows));
    ASSERT_EQ(1u, dialogs.GetShown().size());
    EXPECT_EQ("Error", dialogs.GetShown()[0].title);
    EXPECT_EQ("The test filter refuses new ports.", dialogs.GetShown()[0].message);
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());

    // An identifier that is no connect kind is ignored.
    m_pLoop->m_bRefuse = false;
    EXPECT_NO_THROW(menu->SendEvent(7));
    EXPECT_EQ(2u, PortCount(*m_pLoop));
}

TEST_F(ConnectingControlFlowFilters, ChainedPortsAreRenamedWithTheirTwins)
{
    View().GetController()->ConnectPort(m_pSource->m_Source[0], ConnectLoopVariable);
    View().UpdateLayoutTwice();
    const ControlFlowFilter::Chain chain = OnlyChain(*m_pLoop);
    const std::vector<PortHandle<Port>> twins = {chain.m_OuterReceiving, chain.m_OuterSource, chain.m_InnerSource,
                                                 chain.m_InnerReceiving};
    for (const PortHandle<Port>& port : twins)
        ASSERT_FALSE(port.IsEmpty());

    std::string defaultText;
    std::string message;
    wxString answer = "renamed";
    int button = wxID_OK;
    UlvoTest::ModalDialogRecorder dialogs([&](wxDialog* dialog) -> int {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (!entry)
            return static_cast<int>(wxID_CANCEL);
        defaultText = entry->GetValue().utf8_string();
        for (wxWindow* child : entry->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                message += text->GetLabel().utf8_string();
        entry->SetValue(answer);
        return button;
    });

    const int widthBefore = View().GetLeftBox()->GetWidth();
    // A right click on the inner source port: the dialog; OK renames all four.
    Click(ScreenIn(PortViewOf(chain.m_InnerSource).GetWorldRect()), false, wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(1u, dialogs.GetShown().size());
    EXPECT_EQ("Port renaming", dialogs.GetShown()[0].title);
    EXPECT_EQ("Please enter a new name for the port", message);
    EXPECT_EQ("out", defaultText);
    for (const PortHandle<Port>& port : twins)
        EXPECT_EQ("renamed", port->GetName());
    // The view was laid out with the longer names.
    EXPECT_EQ(TextWidth("renamed") + 30, View().GetLeftBox()->GetWidth());
    EXPECT_TRUE(View().GetLeftBox()->GetWorldRect().Contains(PortViewOf(chain.m_OuterReceiving).GetWorldRect()));

    // Cancel keeps the name; the outer source port offers the same dialog.
    button = wxID_CANCEL;
    answer = "never";
    Click(ScreenIn(PortViewOf(chain.m_OuterSource).GetWorldRect()), false, wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(2u, dialogs.GetShown().size());
    EXPECT_EQ("renamed", defaultText);
    for (const PortHandle<Port>& port : twins)
        EXPECT_EQ("renamed", port->GetName());

    // A port of no chain offers no dialog.
    Click(ScreenIn(PortViewOf(m_pLoop->m_OwnReceiving).GetWorldRect()), false, wxMOUSE_BTN_RIGHT);
    Click(ScreenIn(PortViewOf(m_pLoop->m_OwnSource).GetWorldRect()), false, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(2u, dialogs.GetShown().size());
    EXPECT_EQ("own in", m_pLoop->m_OwnReceiving->GetName());

    // The rename is one command, after the connection; cancelled, none is made. Undone, all four
    // have their old name again, laid out; redone, the new one.
    ASSERT_EQ(2u, m_pController->GetUndoStack().size());
    m_pController->Undo();
    for (const PortHandle<Port>& port : twins)
        EXPECT_EQ("out", port->GetName());
    EXPECT_EQ(widthBefore, View().GetLeftBox()->GetWidth());
    m_pController->Redo();
    for (const PortHandle<Port>& port : twins)
        EXPECT_EQ("renamed", port->GetName());
    EXPECT_EQ(TextWidth("renamed") + 30, View().GetLeftBox()->GetWidth());
}

// A rename in progress is the renaming dialog, which takes the keyboard: Ctrl+Z and Ctrl+Y typed into
// it undo and redo nothing of the graph, and its OK renames the chain as one step after the ones
// already made.
TEST_F(ConnectingControlFlowFilters, UndoAndRedoKeysDuringARenameChangeNothingOfTheGraph)
{
    View().GetController()->ConnectPort(m_pSource->m_Source[0], ConnectLoopVariable);
    View().UpdateLayoutTwice();
    const ControlFlowFilter::Chain chain = OnlyChain(*m_pLoop);
    ASSERT_EQ(1u, m_pController->GetUndoStack().size());
    m_pController->Undo();
    m_pController->Redo();
    // A step to redo: a selection undone.
    m_pController->ExecuteCommand(std::make_unique<CommandSetSelection>(
        *m_pController, std::vector<BlueprintViewChild*>{&ViewOf(m_pSource)}));
    m_pController->Undo();
    ASSERT_EQ(1u, m_pController->GetRedoStack().size());

    bool typed = false;
    UlvoTest::ModalDialogRecorder dialogs([&](wxDialog* dialog) -> int {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (!entry)
            return static_cast<int>(wxID_CANCEL);
        // Shown for real; once it is, the keys go to it, then its OK.
        entry->CallAfter([&, entry] {
            UlvoTest::WaitFor([&] { return entry->IsShownOnScreen(); });
            entry->SetValue("renamed");
            for (const char key : {'Z', 'Y'})
                m_Simulator.Char(key, wxMOD_CONTROL);
            UlvoTest::WaitUntilSettled();
            typed = m_pController->GetUndoStack().size() == 1 && m_pController->GetRedoStack().size() == 1;
            entry->EndModal(wxID_OK);
        });
        return static_cast<int>(wxID_NONE);
    });
    Click(ScreenIn(PortViewOf(chain.m_InnerSource).GetWorldRect()), false, wxMOUSE_BTN_RIGHT);
    ASSERT_EQ(1u, dialogs.GetShown().size());
    EXPECT_TRUE(typed) << "the keys reached the graph while the dialog was open";
    EXPECT_EQ("renamed", chain.m_OuterReceiving->GetName());
    ASSERT_EQ(2u, m_pController->GetUndoStack().size());
    EXPECT_TRUE(m_pController->GetRedoStack().empty());
    EXPECT_NE(nullptr, dynamic_cast<CommandRenamePort*>(m_pController->GetUndoStack().back().get()));
}

TEST_F(ConnectingControlFlowFilters, ScopesAreResizedFromTheStripsAndNeverBelowTheirMinimum)
{
    ControlFlowFilterViewScopeBox& box = *View().GetScopeBox();
    CtrlScopeView& scope = ScopeView(m_pLoop);
    const wxSize minimum(410, 240);
    ASSERT_EQ(minimum, SizeOf(scope));
    // A filter right of the scope is inside once the scope is wide enough.
    auto beyond = AddFilter("Beyond", scope.GetWorldRect().GetTopRight() + wxPoint(40, 20));
    ASSERT_EQ(m_pBlueprint->GetGlobalScope(), m_pBlueprint->GetScopeOfItem(beyond));

    // Wider: every scope reaches from its left edge to the pointer.
    const wxPoint start = ScreenIn(Reachable(box.GetRightStrip()));
    Drag({start, start + wxPoint(40, 0), start + wxPoint(80, 0)});
    const int expectedWidth = Style().ToWorld(start + wxPoint(80, 0)).x - View().GetX() - scope.GetX();
    EXPECT_GT(expectedWidth, 500);
    EXPECT_EQ(expectedWidth, scope.GetWidth());
    EXPECT_EQ(expectedWidth + 10, box.GetWidth());
    EXPECT_EQ(1u, ListenerCount());
    EXPECT_TRUE(m_pCanvas->GetCursor().IsSameAs(*wxSTANDARD_CURSOR));
    EXPECT_EQ(scope.GetScopeHandle(), m_pBlueprint->GetScopeOfItem(beyond));
    // Later layouts keep the size.
    View().SetPosition(wxPoint(30, 20));
    View().UpdateLayoutTwice();
    EXPECT_EQ(expectedWidth, scope.GetWidth());

    // Taller from the bottom strip, then up beyond the minimum: it stops there.
    const wxPoint bottom = ScreenIn(Reachable(box.GetBottomStrip()));
    Drag({bottom, bottom + wxPoint(0, 30), bottom + wxPoint(0, 60)});
    const int expectedHeight = Style().ToWorld(bottom + wxPoint(0, 60)).y - View().GetY() - scope.GetY();
    EXPECT_EQ(expectedHeight, scope.GetHeight());
    EXPECT_GT(expectedHeight, minimum.y);
    const wxPoint lower = ScreenIn(Reachable(box.GetBottomStrip()));
    Drag({lower, lower + wxPoint(0, -100), lower + wxPoint(0, -200)});
    EXPECT_EQ(minimum.y, scope.GetHeight());
    EXPECT_EQ(minimum.y + 10, box.GetHeight());
    View().UpdateLayoutTwice();
    EXPECT_EQ(minimum.y, scope.GetHeight());
    EXPECT_EQ(expectedWidth, scope.GetWidth());
}

TEST_F(ControlFlowViews, LosingTheMouseCaptureEndsBothResizers)
{
    // Two scopes, at zoom 0.8 and moved up, so that every strip is on the canvas.
    Style().m_fZoom = 0.8f;
    Style().m_iOffsetY = -80;
    auto loop = AddLoop("Loop", wxPoint(20, 20), 2);
    ControlFlowFilterViewScopeBox& box = *LoopView(loop).GetScopeBox();
    CtrlScopeView& first = ScopeView(loop, 0);
    CtrlScopeView& second = ScopeView(loop, 1);
    struct Case
    {
        const char* what;
        std::function<wxRect()> strip;
        wxPoint motion;
        CtrlScopeView* resized; // the one scope whose height changes, or null: the width of both
    };
    const Case cases[] = {
        {"right strip", [&] { return box.GetRightStrip(); }, wxPoint(30, 0), nullptr},
        {"bottom strip", [&] { return box.GetBottomStrip(); }, wxPoint(0, 30), &second},
        {"strip below the first scope", [&] { return box.GetStripBelow(first); }, wxPoint(0, 30), &first},
    };
    for (const Case& c : cases)
    {
        const std::vector<wxSize> before = {SizeOf(first), SizeOf(second)};
        const wxPoint start = ScreenIn(Reachable(c.strip()));
        MoveTo(start);
        Press();
        ASSERT_EQ(2u, ListenerCount()) << c.what;
        MoveTo(start + c.motion);
        const std::vector<wxSize> resized = {SizeOf(first), SizeOf(second)};
        if (c.resized)
        {
            const size_t index = c.resized == &first ? 0 : 1;
            EXPECT_GT(resized[index].y, before[index].y) << c.what;
            EXPECT_EQ(before[1 - index], resized[1 - index]) << c.what;
        }
        else
        {
            EXPECT_GT(resized[0].x, before[0].x) << c.what;
            EXPECT_EQ(resized[0].x, resized[1].x) << c.what;
        }
        SendCaptureLost();
        EXPECT_EQ(1u, ListenerCount()) << c.what;
        EXPECT_TRUE(m_pCanvas->GetCursor().IsSameAs(*wxSTANDARD_CURSOR)) << c.what;
        // Further motion resizes nothing.
        MoveTo(start + c.motion + c.motion);
        EXPECT_EQ(resized, (std::vector<wxSize>{SizeOf(first), SizeOf(second)})) << c.what;
        Release();
        WaitForRelease();
    }
}

// Ctrl+Z and Ctrl+Y pressed in the middle of a gesture end it first, as losing the mouse would,
// and only then take a step from a stack. A gesture that makes a step (a move, a resize) makes it
// then: an undo takes that one back, and a redo finds that its push emptied the redo stack. The
// rest of the gesture changes nothing.
TEST_F(ControlFlowViews, UndoAndRedoDuringAGestureEndTheGestureFirst)
{
    std::shared_ptr<ScopeFilter> loop;
    std::shared_ptr<PortFilter> filter;
    struct Case
    {
        const char* what;
        int button;
        std::function<wxPoint()> start;
        bool makesStep;
    };
    const Case cases[] = {
        {"a filter's title dragged", wxMOUSE_BTN_LEFT,
         [&] { return Style().ToScreen(ViewOf(filter).GetPosition() + wxPoint(20, 12)); }, true},
        {"a scope widened from its strip", wxMOUSE_BTN_LEFT,
         [&] { return ScreenIn(Reachable(LoopView(loop).GetScopeBox()->GetRightStrip())); }, true},
        {"a connection dragged", wxMOUSE_BTN_LEFT, [&] { return ScreenIn(PortViewOf(filter->m_Source[0]).GetWorldRect()); },
         false},
        {"a rectangle drawn", wxMOUSE_BTN_LEFT, [&] { return Style().ToScreen(wxPoint(780, 60)); }, false},
        {"the canvas panned", wxMOUSE_BTN_RIGHT, [&] { return Style().ToScreen(wxPoint(780, 60)); }, false},
    };
    // What the gestures may change of the graph.
    const auto graph = [&] {
        const wxPoint at = ViewOf(filter).GetPosition();
        return std::vector<int>{at.x, at.y, ScopeView(loop).GetWidth(), int(m_pBlueprint->GetEdges().size()),
                                int(m_pController->GetControlFlowFilterMap().size())};
    };
    int shift = 0;
    for (const Case& c : cases)
        for (const char key : {'Z', 'Y'})
        {
            SCOPED_TRACE(std::string(c.what) + ", Ctrl+" + key);
            m_pController->NewGraph();
            m_pController->ClearCommands();
            Style().m_fZoom = 0.5f;
            // Apart, so that the toolkit never joins two cases' presses into a double click.
            Style().m_iOffsetX = Style().m_iOffsetY = 7 * (shift++ % 4);
            loop = AddLoop("Loop", wxPoint(20, 20));
            filter = AddFilter("Filter", wxPoint(40, 420), {}, {"out"});
            // A step to redo, far off the canvas.
            m_pController->ExecuteCommand(std::make_unique<CommandCreateControlFlowFilter>(*m_pController, kLoopType, wxPoint(1400, 20)));
            m_pController->Undo();
            ASSERT_EQ(1u, m_pController->GetRedoStack().size());
            Repaint();
            const std::vector<int> before = graph();

            const wxPoint start = c.start();
            MoveTo(start);
            Press(c.button);
            MoveTo(start + wxPoint(30, 10));
            ASSERT_EQ(2u, ListenerCount());
            const std::vector<int> during = graph();
            m_pCanvas->SetFocus();
            m_Simulator.Char(key, wxMOD_CONTROL);
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return ListenerCount() == 1; }));
            ASSERT_TRUE(UlvoTest::WaitUntilSettled());
            EXPECT_FALSE(m_pController->IsMouseCaptured());
            EXPECT_FALSE(m_pCanvas->HasCapture());
            const size_t undo = m_pController->GetUndoStack().size(), redo = m_pController->GetRedoStack().size();
            if (key == 'Z')
            {
                // The gesture's own step, when it made one, emptied the redo stack before the undo.
                EXPECT_EQ(before, graph());
                EXPECT_EQ(0u, undo);
                ASSERT_EQ(1u, redo);
                EXPECT_NE(c.makesStep, nullptr != dynamic_cast<CommandCreateControlFlowFilter*>(
                                                      m_pController->GetRedoStack().back().get()));
            }
            else if (c.makesStep)
            {
                EXPECT_NE(before, during);
                EXPECT_EQ(during, graph());
                EXPECT_EQ(1u, undo);
                EXPECT_EQ(0u, redo);
            }
            else
            {
                EXPECT_EQ(2, graph().back()) << "the step redone";
                EXPECT_EQ(1u, undo);
                EXPECT_EQ(0u, redo);
            }

            const std::vector<int> after = graph();
            MoveTo(start + wxPoint(60, 20));
            Release(c.button);
            WaitForRelease();
            EXPECT_EQ(after, graph());
            EXPECT_EQ(undo, m_pController->GetUndoStack().size());
            EXPECT_EQ(redo, m_pController->GetRedoStack().size());
            EXPECT_EQ(1u, ListenerCount());
            CloseFilterWizards();
        }
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(ControlFlowViews, ScopeSizesAndPositionsSurviveFilesAndDeleteWithUndo)
{
    auto loop = m_pController->CreateControlFlowFilterAt(kLoopType, wxPoint(35, 45));
    ASSERT_TRUE(loop);
    ScopeView(loop, 0).SetHeight(300);
    ScopeView(loop, 1).SetWidth(520);
    ScopeView(loop, 1).SetHeight(260);
    LoopView(loop).UpdateLayoutTwice();
    const std::vector<wxSize> sizes = {SizeOf(ScopeView(loop, 0)), SizeOf(ScopeView(loop, 1))};
    ASSERT_EQ(wxSize(520, 300), sizes[0]);
    ASSERT_EQ(wxSize(520, 260), sizes[1]);

    // Through a file: a new object with the same layout.
    TiXmlDocument document;
    m_pController->Save(&document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    const std::string text = printer.CStr();
    EXPECT_NE(std::string::npos, text.find("<w value=\"520\" />")) << text;
    EXPECT_NE(std::string::npos, text.find("<h value=\"300\" />")) << text;
    m_pController->NewGraph();
    EXPECT_TRUE(m_pController->GetScopeMap().empty());
    m_pController->Load(&document);
    ASSERT_EQ(1u, m_pController->GetControlFlowFilterMap().size());
    auto loaded = m_pController->GetControlFlowFilterMap().begin()->first;
    EXPECT_NE(loop, loaded);
    EXPECT_EQ(wxPoint(35, 45), LoopView(loaded).GetPosition());
    EXPECT_EQ(sizes[0], SizeOf(ScopeView(loaded, 0)));
    EXPECT_EQ(sizes[1], SizeOf(ScopeView(loaded, 1)));
    // The boxes were laid out with the sizes read.
    EXPECT_EQ(wxSize(530, 300 + 260 + 15), SizeOf(*LoopView(loaded).GetScopeBox()));
    EXPECT_EQ(ScopeView(loaded, 0).GetWorldRect().GetBottom() + 6, ScopeView(loaded, 1).GetWorldRect().y);

    // Through delete and undo: the same object.
    LoopView(loaded).SetSelected(true);
    m_pController->DeleteSelection();
    EXPECT_TRUE(m_pController->GetControlFlowFilterMap().empty());
    EXPECT_TRUE(m_pController->GetScopeMap().empty());
    m_pController->Undo();
    ASSERT_EQ(1u, m_pController->GetControlFlowFilterMap().count(loaded));
    EXPECT_EQ(wxPoint(35, 45), LoopView(loaded).GetPosition());
    EXPECT_EQ(sizes[0], SizeOf(ScopeView(loaded, 0)));
    EXPECT_EQ(sizes[1], SizeOf(ScopeView(loaded, 1)));
    EXPECT_EQ(&ScopeView(loaded, 1), m_pController->GetScopeMap().at(loaded->GetScopeHandles()[1]));
    // Laid out with the sizes restored, as after the load.
    EXPECT_EQ(wxSize(530, 300 + 260 + 15), SizeOf(*LoopView(loaded).GetScopeBox()));
    EXPECT_EQ(ScopeView(loaded, 0).GetWorldRect().GetBottom() + 6, ScopeView(loaded, 1).GetWorldRect().y);
}

TEST_F(ControlFlowViews, LayoutErrorsOfScopesAndControlFlowFiltersAreLoggedAndTheRestLoads)
{
    auto loop = m_pController->CreateControlFlowFilterAt(kLoopType, wxPoint(35, 45));
    ASSERT_TRUE(loop);
    ScopeView(loop, 0).SetHeight(300);
    ScopeView(loop, 1).SetHeight(280);
    LoopView(loop).UpdateLayoutTwice();
    Style().m_fZoom = 0.5f;
    TiXmlDocument document;
    m_pController->Save(&document);
    TiXmlElement* filterElement =
        document.FirstChildElement("root")->FirstChildElement("DiveDedav")->FirstChildElement("ControlFlowFilter");
    ASSERT_TRUE(filterElement);
    TiXmlElement* firstScope = filterElement->FirstChildElement("Scopes")->FirstChildElement("Scope");
    ASSERT_TRUE(firstScope);
    firstScope->RemoveChild(firstScope->FirstChildElement("GUI"));

    // The first scope keeps its smallest height; the rest loads.
    m_pController->NewGraph();
    const int rows = ErrorRows();
    m_pController->Load(&document);
    ASSERT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ("Failed to load auxiliary data for controlflow filter because: expected an element <GUI> inside <Scope>; "
              "there is none.",
              ErrorRow(rows));
    auto loaded = m_pController->GetControlFlowFilterMap().begin()->first;
    EXPECT_EQ(wxPoint(35, 45), LoopView(loaded).GetPosition());
    EXPECT_EQ(240, ScopeView(loaded, 0).GetHeight());
    EXPECT_EQ(280, ScopeView(loaded, 1).GetHeight());
    EXPECT_EQ(0.5f, Style().m_fZoom);

    // A size too large to draw is refused alike; the scope keeps its size, the rest loads.
    TiXmlElement* secondScope = firstScope->NextSiblingElement("Scope");
    ASSERT_TRUE(secondScope);
    TiXmlElement* secondLayout = secondScope->FirstChildElement("GUI");
    const std::string width = secondLayout->FirstChildElement("w")->Attribute("value");
    secondLayout->FirstChildElement("w")->SetAttribute("value", "2000000000");
    m_pController->NewGraph();
    const int refusedRows = ErrorRows();
    m_pController->Load(&document);
    ASSERT_EQ(refusedRows + 2, ErrorRows());
    EXPECT_EQ("Failed to load auxiliary data for controlflow filter because: Refused scope size 2000000000 x 280: a "
              "scope is at most 1048576 units wide and high; the scope keeps its size.",
              ErrorRow(refusedRows + 1));
    loaded = m_pController->GetControlFlowFilterMap().begin()->first;
    EXPECT_EQ(wxSize(410, 240), SizeOf(ScopeView(loaded, 1)));
    EXPECT_EQ(wxPoint(35, 45), LoopView(loaded).GetPosition());
    // A height too large alike.
    secondLayout->FirstChildElement("w")->SetAttribute("value", width.c_str());
    secondLayout->FirstChildElement("h")->SetAttribute("value", "2000000000");
    m_pController->NewGraph();
    const int tallRows = ErrorRows();
    m_pController->Load(&document);
    ASSERT_EQ(tallRows + 2, ErrorRows());
    EXPECT_EQ("Failed to load auxiliary data for controlflow filter because: Refused scope size " + width +
                  " x 2000000000: a scope is at most 1048576 units wide and high; the scope keeps its size.",
              ErrorRow(tallRows + 1));
    loaded = m_pController->GetControlFlowFilterMap().begin()->first;
    EXPECT_EQ(wxSize(410, 240), SizeOf(ScopeView(loaded, 1)));

    // Without its own "GUI" the control-flow filter keeps its default position alike, and the rest
    // of the layout, the view's zoom included, loads.
    filterElement->RemoveChild(filterElement->FirstChildElement("GUI"));
    m_pController->NewGraph();
    UlvoTest::ModalDialogRecorder dialogs;
    const int before = ErrorRows();
    GuardEventHandler(m_pCanvas, m_pLogger.get(), [&] { m_pController->Load(&document); });
    // Its own row, then those of the two scopes above.
    ASSERT_EQ(before + 3, ErrorRows());
    EXPECT_EQ("Failed to load auxiliary data for controlflow filter because: expected an element <GUI> inside "
              "<ControlFlowFilter>; there is none.",
              ErrorRow(before));
    EXPECT_TRUE(dialogs.GetShown().empty());
    EXPECT_EQ(1u, m_pController->GetControlFlowFilterMap().size());
    EXPECT_EQ(0.5f, Style().m_fZoom);
}

TEST_F(ControlFlowViews, ItemsMovedIntoAScopeRunThereAndMovedOutLeaveIt)
{
    auto loop = AddLoop("Loop", wxPoint(10, 10));
    const CtrlScopeView& scope = ScopeView(loop);
    const wxRect scopeRect = scope.GetWorldRect();
    auto moved = AddFilter("Moved", wxPoint(20, 280), {"in"}, {"out"});
    auto outside = AddFilter("Outside", wxPoint(300, 290), {"in"});
    ASSERT_TRUE(m_pController->ConnectIfPossible(moved->m_Source[0], outside->m_Receiving[0]));
    ASSERT_EQ(1u, m_pController->GetEdgeMap().size());

    // At zoom 1 and offset (0, 0), released exactly at the last motion point.
    const wxPoint start = Centre(ViewOf(moved).GetHeaderBox()->GetWorldRect());
    const wxPoint target = scopeRect.GetPosition() + wxPoint(60, 40);
    const wxPoint end = start + (target - ViewOf(moved).GetPosition());
    Drag({start, start + wxPoint(20, -100), end});
    EXPECT_EQ(target, ViewOf(moved).GetPosition());
    EXPECT_EQ(scope.GetScopeHandle(), m_pBlueprint->GetScopeOfItem(moved));
    // Its edge to the item of the old scope is gone.
    EXPECT_TRUE(m_pController->GetEdgeMap().empty());

    // Out again: the surrounding scope.
    const wxPoint back = Centre(ViewOf(moved).GetHeaderBox()->GetWorldRect());
    Drag({back, back + wxPoint(0, 150), back + wxPoint(0, 230)});
    EXPECT_EQ(m_pBlueprint->GetGlobalScope(), m_pBlueprint->GetScopeOfItem(moved));
}

// An edge made inside the scope after a move (here by no command) is taken by the move's undo,
// which leaves the item outside the scope, and comes back with the move's redo; twice.
TEST_F(ControlFlowViews, RedoingAMoveIntoAScopeBringsBackTheEdgesItsUndoTook)
{
    auto loop = AddLoop("Loop", wxPoint(10, 10));
    const CtrlScopeView& scope = ScopeView(loop);
    const wxRect scopeRect = scope.GetWorldRect();
    auto moved = AddFilter("Moved", wxPoint(20, 280), {"in"}, {"out"});
    auto inside = AddFilter("Inside", scopeRect.GetPosition() + wxPoint(60, 120), {"in"});
    ASSERT_EQ(scope.GetScopeHandle(), m_pBlueprint->GetScopeOfItem(inside));
    const wxPoint from = ViewOf(moved).GetPosition();

    const wxPoint start = Centre(ViewOf(moved).GetHeaderBox()->GetWorldRect());
    const wxPoint target = scopeRect.GetPosition() + wxPoint(60, 40);
    Drag({start, start + wxPoint(20, -100), start + (target - from)});
    ASSERT_EQ(scope.GetScopeHandle(), m_pBlueprint->GetScopeOfItem(moved));
    ASSERT_TRUE(m_pController->ConnectIfPossible(moved->m_Source[0], inside->m_Receiving[0]));
    ASSERT_EQ(1u, m_pController->GetUndoStack().size());

    for (int round = 0; round < 2; ++round)
    {
        m_pController->Undo();
        EXPECT_EQ(from, ViewOf(moved).GetPosition()) << round;
        EXPECT_EQ(m_pBlueprint->GetGlobalScope(), m_pBlueprint->GetScopeOfItem(moved)) << round;
        EXPECT_TRUE(m_pController->GetEdgeMap().empty()) << round;
        m_pController->Redo();
        EXPECT_EQ(target, ViewOf(moved).GetPosition()) << round;
        EXPECT_EQ(scope.GetScopeHandle(), m_pBlueprint->GetScopeOfItem(moved)) << round;
        const std::shared_ptr<Edge> edge = OnlyEdge();
        ASSERT_TRUE(edge) << round;
        EXPECT_EQ(moved->m_Source[0], edge->GetSource()) << round;
        EXPECT_EQ(inside->m_Receiving[0], edge->GetDestination()) << round;
    }
}

// A filter dragged out of its scope, or a scope narrowed from its strip until a filter lies outside
// it, takes away the edges that cross the scope's border. Undone, they come back and the graph saves
// byte for byte as before the gesture; redone, they go again.
TEST_F(ControlFlowViews, UndoingAMoveOrAResizeThatTookEdgesBringsThemBack)
{
    for (const bool resize : {false, true})
    {
        SCOPED_TRACE(resize ? "a scope narrowed under a filter" : "a filter dragged out of its scope");
        m_pController->NewGraph();
        m_pController->ClearCommands();
        Style().m_fZoom = 0.5f;
        auto loop = AddLoop("Loop", wxPoint(10, 10));
        ScopeView(loop).SetWidth(600);
        LoopView(loop).UpdateLayoutTwice();
        const wxRect scopeRect = ScopeView(loop).GetWorldRect();
        auto source = AddFilter("Source", scopeRect.GetPosition() + wxPoint(20, 30), {}, {"out"});
        auto far = AddFilter("Far", scopeRect.GetPosition() + wxPoint(470, 90), {"in"}, {"out"});
        auto sink = AddFilter("Sink", scopeRect.GetPosition() + wxPoint(20, 150), {"in"});
        for (const auto& filter : {source, far, sink})
            ASSERT_EQ(ScopeView(loop).GetScopeHandle(), m_pBlueprint->GetScopeOfItem(filter));
        ASSERT_TRUE(m_pController->ConnectIfPossible(source->m_Source[0], far->m_Receiving[0]));
        ASSERT_TRUE(m_pController->ConnectIfPossible(far->m_Source[0], sink->m_Receiving[0]));
        Repaint();
        const std::string before = m_pController->GetSavedText();

        if (resize)
        {
            const wxPoint strip = ScreenIn(Reachable(LoopView(loop).GetScopeBox()->GetRightStrip()));
            Drag({strip, strip - wxPoint(60, 0), strip - wxPoint(120, 0)});
        }
        else
        {
            const wxPoint title = Style().ToScreen(Centre(ViewOf(far).GetHeaderBox()->GetWorldRect()));
            Drag({title, title + wxPoint(0, 60), title + wxPoint(0, 140)});
        }
        ASSERT_EQ(1u, m_pController->GetUndoStack().size());
        ASSERT_EQ(m_pBlueprint->GetGlobalScope(), m_pBlueprint->GetScopeOfItem(far));
        ASSERT_TRUE(m_pController->GetEdgeMap().empty());
        const std::string after = m_pController->GetSavedText();

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            m_pController->Undo();
            EXPECT_EQ(2u, m_pController->GetEdgeMap().size());
            EXPECT_EQ(ScopeView(loop).GetScopeHandle(), m_pBlueprint->GetScopeOfItem(far));
            EXPECT_EQ(before, m_pController->GetSavedText());
            m_pController->Redo();
            EXPECT_TRUE(m_pController->GetEdgeMap().empty());
            EXPECT_EQ(after, m_pController->GetSavedText());
        }
    }
}

TEST_F(ControlFlowViews, WithNestedScopesTheNearestTopLeftCornerWins)
{
    const auto loops = AddNestedLoops();
    const std::shared_ptr<ScopeFilter> outer = loops.first, inner = loops.second;
    CtrlScopeView& outerScope = ScopeView(outer);
    const wxRect outerRect = outerScope.GetWorldRect();
    ASSERT_EQ(outerScope.GetScopeHandle(), m_pBlueprint->GetScopeOfItem(inner));
    const wxRect innerRect = ScopeView(inner).GetWorldRect();
    ASSERT_TRUE(outerRect.Contains(innerRect));

    struct Case
    {
        const char* what;
        wxPoint at;
        ScopeHandle expected;
    };
    const Case cases[] = {
        {"outer only", outerRect.GetPosition() + wxPoint(5, 400), outerScope.GetScopeHandle()},
        {"inner (inside both)", innerRect.GetPosition() + wxPoint(5, 5), ScopeView(inner).GetScopeHandle()},
        {"inner's last point", innerRect.GetBottomRight(), ScopeView(inner).GetScopeHandle()},
        {"outside both", outerRect.GetBottomRight() + wxPoint(1, 1), m_pBlueprint->GetGlobalScope()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, m_pCanvas->FindScopeAt(c.at)) << c.what;
        auto placed = AddFilter(c.what, c.at);
        EXPECT_EQ(c.expected, m_pBlueprint->GetScopeOfItem(placed)) << c.what;
    }
}

// Deleting a loop takes what its scope holds at any depth: a loop nested in it and the filters
// of both scopes; undo brings each back into its own scope, redo takes them again.
TEST_F(ControlFlowViews, DeletingALoopTakesTheLoopsAndFiltersNestedInItAndUndoRestoresThem)
{
    const auto loops = AddNestedLoops();
    const std::shared_ptr<ScopeFilter> outer = loops.first, inner = loops.second;
    CtrlScopeView& outerScope = ScopeView(outer);
    const wxRect outerRect = outerScope.GetWorldRect();
    const wxRect innerRect = ScopeView(inner).GetWorldRect();
    auto deep = AddFilter("Deep", innerRect.GetPosition() + wxPoint(10, 10));
    auto shallow = AddFilter("Shallow", wxPoint(outerRect.x + 10, outerRect.GetBottom() - 60));
    auto outside = AddFilter("Outside", outerRect.GetBottomRight() + wxPoint(50, 50));
    const std::vector<std::pair<std::shared_ptr<ScopeItem>, ScopeHandle>> scopes = {
        {inner, outerScope.GetScopeHandle()},
        {deep, ScopeView(inner).GetScopeHandle()},
        {shallow, outerScope.GetScopeHandle()},
        {outside, m_pBlueprint->GetGlobalScope()},
    };
    for (const auto& item : scopes)
        ASSERT_EQ(item.second, m_pBlueprint->GetScopeOfItem(item.first)) << item.first->GetName();
    const auto expectAllBack = [&](const char* when) {
        EXPECT_EQ(2u, m_pController->GetControlFlowFilterMap().size()) << when;
        EXPECT_EQ(3u, m_pController->GetFilterMap().size()) << when;
        for (const auto& item : scopes)
            EXPECT_EQ(item.second, m_pBlueprint->GetScopeOfItem(item.first)) << when << ": " << item.first->GetName();
        EXPECT_EQ(innerRect, ScopeView(inner).GetWorldRect()) << when;
    };
    const auto expectOnlyOutside = [&](const char* when) {
        EXPECT_TRUE(m_pController->GetControlFlowFilterMap().empty()) << when;
        ASSERT_EQ(1u, m_pController->GetFilterMap().size()) << when;
        EXPECT_EQ(outside, m_pController->GetFilterMap().begin()->first) << when;
        EXPECT_TRUE(m_pController->GetScopeMap().empty()) << when;
    };

    LoopView(outer).SetSelected(true);
    m_pController->DeleteSelection();
    expectOnlyOutside("deleted");
    m_pController->Undo();
    expectAllBack("undone");
    m_pController->Redo();
    expectOnlyOutside("redone");
    m_pController->Undo();
    expectAllBack("undone again");
}

TEST_F(ControlFlowViews, ARestoredFilterNotifiesOnlyItsNewViews)
{
    auto loop = AddLoop("Loop", wxPoint(20, 30));
    Scope& scope = *loop->GetScopeHandles().front().GetScope();
    const size_t filterObservers = CountObservers<ControlFlowFilterObserver>(*loop);
    const size_t scopeObservers = CountObservers<ScopeObserver>(scope);
    LoopView(loop).SetSelected(true);
    m_pController->DeleteSelection();
    // The view, its four boxes and the item controller; the scope view and its two boxes.
    EXPECT_EQ(filterObservers - 6, CountObservers<ControlFlowFilterObserver>(*loop));
    EXPECT_EQ(scopeObservers - 3, CountObservers<ScopeObserver>(scope));
    PortHandle<Port> meanwhile;
    loop->AddScopePortTo(loop->GetScopeHandles().front(), meanwhile,
                         FlowGraphTest::MakeNumberPort(PortType::Source, "meanwhile"));

    m_pController->Undo();
    EXPECT_EQ(filterObservers, CountObservers<ControlFlowFilterObserver>(*loop));
    EXPECT_EQ(scopeObservers, CountObservers<ScopeObserver>(scope));
    EXPECT_EQ(1u, ScopeView(loop).GetLeftBox()->GetSourcePortViews().size());
    PortHandle<Port> added;
    loop->AddScopePortTo(loop->GetScopeHandles().front(), added, FlowGraphTest::MakeNumberPort(PortType::Source, "x"));
    loop->AddPort(added, FlowGraphTest::MakeNumberPort(PortType::Receiving, "y"));
    EXPECT_EQ(2u, ScopeView(loop).GetLeftBox()->GetSourcePortViews().size());
    EXPECT_EQ(1u, LoopView(loop).GetLeftBox()->GetReceivingPortViews().size());
    Repaint();
}
// Removing an item by a command or its undo takes its edges and the items of its scopes with it,
// and the redo or undo brings them back.
class ScopeItemRemoval : public ConnectingControlFlowFilters
{
protected:
    void SetUp() override
    {
        ConnectingControlFlowFilters::SetUp();
        m_pRegistry->RegisterFilter(FilterDesc(kInnerType, "", "", "Test", [](Ulvo::Core& core, const std::string& type) -> Filter* {
            return new PortFilter(core, type, type, {"in"}, {"out"});
        }));
        ConnectMenus menus;
        View().GetController()->ConnectPort(m_pSource->m_Source[0], ConnectScopeInput);
        View().UpdateLayoutTwice();
        m_Chain = OnlyChain(*m_pLoop);
        m_pController->ClearCommands();
    }

    // A filter made by a command inside the loop's scope, joined to the scope's inner port by a drag.
    std::shared_ptr<PortFilter> CreateJoinedInside()
    {
        const wxPoint at = ScopeView(m_pLoop).GetWorldRect().GetPosition() + wxPoint(150, 30);
        m_pController->ExecuteCommand(std::make_unique<CommandCreateFilter>(*m_pController, kInnerType, at));
        auto* command = dynamic_cast<CommandCreateFilter*>(m_pController->GetUndoStack().back().get());
        auto inside = command ? std::dynamic_pointer_cast<PortFilter>(command->GetFilter()) : nullptr;
        if (!inside)
            return nullptr;
        EXPECT_EQ(ScopeView(m_pLoop).GetScopeHandle(), m_pBlueprint->GetScopeOfItem(inside));
        DragConnection(PortViewOf(inside->m_Receiving[0]), PortViewOf(m_Chain.m_InnerSource).GetWorldRect());
        EXPECT_TRUE(m_pBlueprint->IsPortConnected(inside->m_Receiving[0]));
        return inside;
    }

    // Edges of the blueprint with an end on the item's ports.
    size_t EdgesOf(const std::shared_ptr<PortFilter>& filter)
    {
        return static_cast<size_t>(std::count_if(m_pBlueprint->GetEdges().begin(), m_pBlueprint->GetEdges().end(),
                                                 [&](const std::shared_ptr<Edge>& edge) {
                                                     return edge->GetSource().GetOwner() == filter.get() ||
                                                            edge->GetDestination().GetOwner() == filter.get();
                                                 }));
    }

    // A key on the canvas, as the user types it.
    void Key(int key, int modifiers = wxMOD_NONE)
    {
        m_pCanvas->SetFocus();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->HasFocus(); }));
        m_Simulator.Char(key, modifiers);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }

    // What a save writes names only items it saves: every item sits in the global scope or in a
    // scope of a control-flow filter of the graph, and every edge ends on such items or scopes.
    void ExpectNothingOrphaned()
    {
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        std::set<ScopeHandle> scopes{m_pBlueprint->GetGlobalScope()};
        std::set<const PortOwner*> owners;
        for (const auto& entry : filters)
            owners.insert(entry.first.get());
        for (const auto& entry : controlFlowFilters)
        {
            owners.insert(entry.first.get());
            for (const ScopeHandle& scope : entry.first->GetScopeHandles())
            {
                scopes.insert(scope);
                owners.insert(scope.GetScope());
            }
        }
        for (const auto& entry : filters)
            EXPECT_EQ(1u, scopes.count(entry.second)) << entry.first->GetName();
        for (const auto& entry : controlFlowFilters)
            EXPECT_EQ(1u, scopes.count(entry.second)) << entry.first->GetName();
        for (const auto& edge : m_pBlueprint->GetEdges())
        {
            EXPECT_EQ(1u, owners.count(edge->GetSource().GetOwner()));
            EXPECT_EQ(1u, owners.count(edge->GetDestination().GetOwner()));
        }
        EXPECT_EQ(m_pBlueprint->GetEdges().size(), m_pController->GetEdgeMap().size());
    }

    static constexpr const char* kInnerType = "Test.Inner";
    ControlFlowFilter::Chain m_Chain;
};

TEST_F(ScopeItemRemoval, UndoingTheCreationOfAFilterJoinedInsideAScopeTakesItsEdgeAndRedoRestoresIt)
{
    auto inside = CreateJoinedInside();
    ASSERT_TRUE(inside);
    ASSERT_EQ(2u, m_pBlueprint->GetEdges().size());
    // The creation, then the connection inside the scope.
    ASSERT_EQ(2u, m_pController->GetUndoStack().size());

    Key('Z', wxMOD_CONTROL);
    EXPECT_EQ(1u, m_pController->GetFilterMap().count(inside));
    EXPECT_EQ(0u, EdgesOf(inside));
    Key('Z', wxMOD_CONTROL);
    EXPECT_TRUE(m_pController->GetFilterMap().count(inside) == 0);
    EXPECT_EQ(0u, EdgesOf(inside));
    EXPECT_EQ(1u, m_pBlueprint->GetEdges().size());
    EXPECT_EQ(m_pBlueprint->GetEdges().size(), m_pController->GetEdgeMap().size());

    Key('Y', wxMOD_CONTROL);
    EXPECT_EQ(1u, m_pController->GetFilterMap().count(inside));
    Key('Y', wxMOD_CONTROL);
    ASSERT_EQ(1u, m_pController->GetFilterMap().count(inside));
    EXPECT_EQ(ScopeView(m_pLoop).GetScopeHandle(), m_pBlueprint->GetScopeOfItem(inside));
    EXPECT_EQ(1u, EdgesOf(inside));
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(inside->m_Receiving[0]));
    EXPECT_EQ(2u, m_pController->GetEdgeMap().size());
    ExpectNothingOrphaned();
}

// Undoing a creation takes the filter with every edge it has, also one that no command made, and
// no chain that was there before it; the redo brings the filter and its edges back.
TEST_F(ScopeItemRemoval, UndoingACreationTakesTheFilterWithItsEdgesAndNoChainBesides)
{
    // A second scope input whose connection is undone: its chain stays without an edge.
    ConnectMenus menus;
    View().GetController()->ConnectPort(m_pSource->m_Source[0], ConnectScopeInput);
    View().UpdateLayoutTwice();
    const ScopeHandle scope = ScopeView(m_pLoop).GetScopeHandle();
    ASSERT_EQ(2u, m_pLoop->GetChains().at(scope).size());
    m_pController->Undo();
    ASSERT_EQ(2u, m_pLoop->GetChains().at(scope).size());

    m_pController->ExecuteCommand(std::make_unique<CommandCreateFilter>(*m_pController, kInnerType, wxPoint(20, 700)));
    auto* command = dynamic_cast<CommandCreateFilter*>(m_pController->GetUndoStack().back().get());
    const auto created = command ? std::dynamic_pointer_cast<PortFilter>(command->GetFilter()) : nullptr;
    ASSERT_TRUE(created);
    ASSERT_TRUE(m_pBlueprint->Connect(m_pSource->m_Source[0], created->m_Receiving[0]));

    m_pController->Undo();
    EXPECT_EQ(0u, m_pController->GetFilterMap().count(created));
    EXPECT_EQ(0u, EdgesOf(created));
    EXPECT_EQ(2u, m_pLoop->GetChains().at(scope).size());
    ExpectNothingOrphaned();
    m_pController->Redo();
    ASSERT_EQ(1u, m_pController->GetFilterMap().count(created));
    EXPECT_EQ(1u, EdgesOf(created));
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(created->m_Receiving[0]));
    EXPECT_EQ(2u, m_pLoop->GetChains().at(scope).size());
    ExpectNothingOrphaned();
}

// A deletion takes the chains that it leaves without an edge on either side, so that the undo
// brings the item back without the edge that went to such a chain; a chain that still has an edge
// inside its scope stays, and the undo joins the item to it again.
TEST_F(ScopeItemRemoval, ADeletionTakesTheChainsItLeavesWithoutAnEdge)
{
    const auto chains = [this] {
        size_t count = 0;
        for (const auto& entry : m_pLoop->GetChains())
            count += entry.second.size();
        return count;
    };
    ASSERT_EQ(1u, chains());

    // Joined inside the scope: the chain stays, and the undo restores the edge to it.
    auto inside = CreateJoinedInside();
    ASSERT_TRUE(inside);
    m_pController->ClearCommands();
    Click(ScreenIn(ViewOf(m_pSource).GetHeaderBox()->GetWorldRect()));
    ASSERT_TRUE(ViewOf(m_pSource).IsSelected());
    Key(WXK_DELETE);
    ASSERT_EQ(0u, m_pController->GetFilterMap().count(m_pSource));
    EXPECT_EQ(1u, chains());
    EXPECT_NE(nullptr, m_pLoop->GetPort(m_Chain.m_OuterReceiving.GetIndex()));
    EXPECT_EQ(1u, m_pBlueprint->GetEdges().size());
    ExpectNothingOrphaned();
    Key('Z', wxMOD_CONTROL);
    ASSERT_EQ(1u, m_pController->GetFilterMap().count(m_pSource));
    EXPECT_EQ(2u, m_pBlueprint->GetEdges().size());
    EXPECT_TRUE(m_pBlueprint->IsPortConnected(m_Chain.m_OuterReceiving));

    // Nothing inside: the chain goes with the source's edge, and the undo cannot join them again.
    m_pController->ExecuteCommand(MakeDeleteCommand(*m_pController, {inside}, {}, {}));
    ASSERT_EQ(1u, chains());
    m_pController->ExecuteCommand(MakeDeleteCommand(*m_pController, {m_pSource}, {}, {}));
    ASSERT_EQ(0u, m_pController->GetFilterMap().count(m_pSource));
    EXPECT_EQ(0u, chains());
    EXPECT_EQ(nullptr, m_pLoop->GetPort(m_Chain.m_OuterReceiving.GetIndex()));
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());
    ExpectNothingOrphaned();
    m_pController->Undo();
    ASSERT_EQ(1u, m_pController->GetFilterMap().count(m_pSource));
    EXPECT_EQ(0u, chains());
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());
    ExpectNothingOrphaned();
}

TEST_F(ScopeItemRemoval, DeletingAControlFlowFilterDeletesTheItemsOfItsScopesInOneUndoableCommand)
{
    auto inside = CreateJoinedInside();
    ASSERT_TRUE(inside);
    m_pController->ClearCommands();
    Click(ScreenIn(View().GetHeaderBox()->GetWorldRect()));
    ASSERT_TRUE(View().IsSelected());
    ASSERT_FALSE(ViewOf(inside).IsSelected());

    Key(WXK_DELETE);
    EXPECT_TRUE(m_pController->GetControlFlowFilterMap().empty());
    EXPECT_EQ(0u, m_pController->GetFilterMap().count(inside));
    EXPECT_EQ(1u, m_pController->GetFilterMap().size()); // the source outside
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());
    EXPECT_EQ(1u, m_pController->GetUndoStack().size());
    ExpectNothingOrphaned();
}

TEST_F(ScopeItemRemoval, UndoingTheDeletionOfAControlFlowFilterRestoresTheItemsOfItsScopes)
{
    auto inside = CreateJoinedInside();
    ASSERT_TRUE(inside);
    const wxPoint insidePosition = ViewOf(inside).GetPosition();
    const ScopeHandle scope = ScopeView(m_pLoop).GetScopeHandle();
    m_pController->ClearCommands();
    Click(ScreenIn(View().GetHeaderBox()->GetWorldRect()));
    Key(WXK_DELETE);
    ASSERT_EQ(0u, m_pController->GetFilterMap().count(inside));

    Key('Z', wxMOD_CONTROL);
    ASSERT_EQ(1u, m_pController->GetControlFlowFilterMap().count(m_pLoop));
    ASSERT_EQ(1u, m_pController->GetFilterMap().count(inside));
    EXPECT_EQ(scope, m_pBlueprint->GetScopeOfItem(inside));
    EXPECT_EQ(insidePosition, ViewOf(inside).GetPosition());
    EXPECT_EQ(1u, EdgesOf(inside));
    EXPECT_EQ(2u, m_pBlueprint->GetEdges().size());
}

TEST_F(ScopeItemRemoval, UndoingTheCreationOfAControlFlowFilterTakesTheItemsMovedIntoItsScope)
{
    m_pController->ExecuteCommand(
        std::make_unique<CommandCreateControlFlowFilter>(*m_pController, kLoopType, wxPoint(20, 700)));
    auto* command = dynamic_cast<CommandCreateControlFlowFilter*>(m_pController->GetUndoStack().back().get());
    ASSERT_TRUE(command && command->GetFilter());
    const std::shared_ptr<ControlFlowFilter> loop = command->GetFilter();
    const ScopeHandle scope = loop->GetScopeHandles().front();
    auto inside = AddFilter("Moved in", ScopeView(loop).GetWorldRect().GetPosition() + wxPoint(20, 30), {"in?"}, {"out"});
    ASSERT_EQ(scope, m_pBlueprint->GetScopeOfItem(inside));

    Key('Z', wxMOD_CONTROL);
    EXPECT_EQ(0u, m_pController->GetControlFlowFilterMap().count(loop));
    EXPECT_EQ(0u, m_pController->GetFilterMap().count(inside));

    Key('Y', wxMOD_CONTROL);
    ASSERT_EQ(1u, m_pController->GetControlFlowFilterMap().count(loop));
    ASSERT_EQ(1u, m_pController->GetFilterMap().count(inside));
    EXPECT_EQ(scope, m_pBlueprint->GetScopeOfItem(inside));
    ExpectNothingOrphaned();
}
} // namespace
