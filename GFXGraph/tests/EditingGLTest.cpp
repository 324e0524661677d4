// Undoable editing on the real canvas: the command stacks, deleting and restoring items, and
// the gestures (pan, rectangle selection, moving, connecting, port information) driven by the
// toolkit's input simulator with events pumped between the steps.
#include "GFXGraph/tests/CanvasTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/ContainerPortT.h"
#include "DiveDedav/Edge.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/CtrlScopeView.h"
#include "GFXGraph/src/EdgeView.h"
#include "GFXGraph/src/MouseEventListener.h"
#include "GFXGraph/src/MouseListeners.h"

#include <wx/tooltip.h>

#include <functional>

namespace
{
::testing::Environment* const g_EditingEnvironment = ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

using namespace CanvasTest;

// A filter with a setting, one optional receiving port "in", one receiving port "many" that
// takes several edges, and one source port "out".
class SettingFilter : public Filter
{
public:
    // The name goes to the base twice, so a filter made by the registry reports the registered
    // name from GetTypeName(), which the C key test compares with "Float.Const".
    SettingFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_In, FlowGraphTest::MakeNumberPort(PortType::Receiving, "in", true));
        AddPort(m_Many, std::unique_ptr<Port>(new FlowGraphTest::LightsPort(PortSettings(PortType::Receiving, "many", true))));
        AddPort(m_Out, FlowGraphTest::MakeNumberPort(PortType::Source, "out"));
    }
    PortHandle<Port> m_In, m_Many, m_Out;
    // No command touches this value. A test sets it after the filter exists and reads it back
    // after undo and redo: it survives if the same object returns, whereas a newly built filter
    // would show 0.
    float m_fSetting = 0.0f;
};

// Filters get onto the canvas in two ways. Create() runs a command and so leaves an undo entry,
// while AddSetting() puts the filter there directly and leaves none. Tests that count stack
// entries or undo step by step depend on this difference. The point helpers return screen
// coordinates for the current zoom, offset and item positions, so they have to be called again
// after any of these changes.
class Editing : public CanvasFixture
{
public:
    void SetUp() override
    {
        // The base class must run first, because the registry filled below comes from it.
        CanvasFixture::SetUp();
        // Stand-ins for the constant filters the keys create.
        for (const char* name : {"Test.Setting", "Float.Const", "Vec3f.Const", "Color.Const"})
            m_pRegistry->RegisterFilter(FilterDesc(name, "", "", "Test",
                                                   [](Ulvo::Core& core, const std::string& type) -> Filter* {
                                                       return new SettingFilter(core, type);
                                                   }));
    }

    // Takes the filter from the command that was just pushed on the undo stack, so the caller
    // holds the very object the command keeps for redo. Returns null if the newest command is of
    // another kind; tests that go on to use the filter assert on it first.
    std::shared_ptr<SettingFilter> Create(const wxPoint& at)
    {
        m_pController->ExecuteCommand(std::make_unique<CommandCreateFilter>(*m_pController, "Test.Setting", at));
        auto* command = dynamic_cast<CommandCreateFilter*>(m_pController->GetUndoStack().back().get());
        return command ? std::dynamic_pointer_cast<SettingFilter>(command->GetFilter()) : nullptr;
    }

    // The ports are created by hand before the filter joins the graph, since no command or
    // registry does it here and the tests look up port views by these handles straight away.
    std::shared_ptr<SettingFilter> AddSetting(const wxPoint& at)
    {
        auto filter = std::make_shared<SettingFilter>(m_Core, "Test.Setting");
        filter->CreatePorts();
        m_pController->AddFilterAt(at, filter);
        return filter;
    }

    // Looks in the blueprint and not at the edge views, and is directional: the source port must
    // come first.
    bool Connected(const PortHandle<Port>& source, const PortHandle<Port>& destination) const
    {
        for (const auto& edge : m_pBlueprint->GetEdges())
            if (edge->GetSource() == source && edge->GetDestination() == destination)
                return true;
        return false;
    }

    // Screen point of a port square's centre.
    wxPoint PortPoint(const PortHandle<Port>& handle)
    {
        // A handle is in one of two maps, so the receiving ports are tried first and the source
        // ports taken otherwise. If the port has no view at all, for instance because its filter
        // was deleted, at() throws.
        const auto receiving = m_pController->GetReceivingPortViews().find(handle);
        if (receiving != m_pController->GetReceivingPortViews().end())
            return Style().ToScreen(receiving->second->GetWorldCentre());
        return Style().ToScreen(m_pController->GetSourcePortViews().at(handle)->GetWorldCentre());
    }

    // Aims 10 world units left of the header's right end and 15 below the view's top, a spot where
    // a press grabs the filter and not a port.
    wxPoint TitlePoint(const std::shared_ptr<Filter>& filter)
    {
        const FilterView& view = ViewOf(filter);
        return Style().ToScreen(view.GetPosition() + wxPoint(view.GetHeaderBox()->GetWidth() - 10, 15));
    }

    // One listener stays on the canvas while no gesture runs, so it is subtracted and 0 means
    // idle. The list must not be empty, because the unsigned result would wrap around.
    size_t GestureListeners() const { return m_pCanvas->GetMouseListeners().size() - 1; }
};

// The steps start from empty stacks and an empty graph; the two sizes are what the stacks must
// hold afterwards.
struct StackCase
{
    const char* name;
    std::function<void(Editing&, BlueprintController&)> steps;
    size_t undo;
    size_t redo;
    // Expected beginnings of the error rows the steps add, in order. The number of rows must match
    // exactly, but text after the given beginning is free.
    std::vector<std::string> errors;
};

TEST_F(Editing, CommandStacks)
{
    const StackCase cases[] = {
        {"create, undo, redo, redo",
         [](Editing& test, BlueprintController& c) {
             test.Create(wxPoint(10, 10));
             // Remembered to show that undo and redo move one command object between the stacks
             // instead of building another.
             BaseCommand* command = c.GetUndoStack().back().get();
             c.Undo();
             c.Redo();
             // The redo stack is already empty here, so this call must change nothing: still one
             // command and one filter.
             c.Redo();
             EXPECT_EQ(command, c.GetUndoStack().back().get());
             EXPECT_EQ(1u, c.GetFilterMap().size());
         },
         1,
         0,
         {}},
        {"undo twice, then a new command",
         [](Editing& test, BlueprintController& c) {
             test.Create(wxPoint(10, 10));
             test.Create(wxPoint(200, 10));
             c.Undo();
             c.Undo();
             EXPECT_EQ(2u, c.GetRedoStack().size());
             // A new command drops what was undone. The redo stack goes from 2 to 0, the Redo()
             // after it finds nothing, and one filter remains.
             test.Create(wxPoint(10, 200));
             c.Redo();
             EXPECT_EQ(1u, c.GetFilterMap().size());
         },
         1,
         0,
         {}},
        {"Delete with nothing selected",
         [](Editing& test, BlueprintController& c) {
             test.Create(wxPoint(10, 10));
             c.Undo();
             // Even an empty deletion is pushed as a command. The undone creation is dropped from
             // the redo stack by it, which gives the sizes 1 and 0.
             c.DeleteSelection();
             EXPECT_NE(nullptr, dynamic_cast<CommandDelete*>(c.GetUndoStack().back().get()));
         },
         1,
         0,
         {}},
        {"an unknown filter name",
         [](Editing& test, BlueprintController& c) {
             test.Create(wxPoint(10, 10));
             test.Create(wxPoint(200, 10));
             c.Undo();
             // A command that throws is not pushed and does not clear the redo stack. One creation
             // is still done and one undone, hence 1 and 1, and the failure shows up as two error
             // rows.
             c.ExecuteCommand(std::make_unique<CommandCreateFilter>(c, "Test.Unknown", wxPoint()));
         },
         1,
         1,
         {"Exception during Command Execution:\n", "Failed to create filter \"Test.Unknown\""}},
    };
    for (const StackCase& stackCase : cases)
    {
        SCOPED_TRACE(stackCase.name);
        // The cases share one fixture, and the expected sizes count from zero, so both the stacks
        // and the graph are emptied before each.
        m_pController->ClearCommands();
        m_pController->NewGraph();
        // Rows present before the steps are skipped, so a case is compared with its own errors
        // only.
        const int rows = ErrorRows();
        stackCase.steps(*this, *m_pController);
        EXPECT_EQ(stackCase.undo, m_pController->GetUndoStack().size());
        EXPECT_EQ(stackCase.redo, m_pController->GetRedoStack().size());
        std::vector<std::string> errors;
        for (int row = rows; row < ErrorRows(); ++row)
            errors.push_back(ErrorRow(row));
        // This has to be an ASSERT: the loop below indexes both vectors with one counter and would
        // read past the shorter one if the sizes differed.
        ASSERT_EQ(stackCase.errors.size(), errors.size());
        for (size_t i = 0; i < errors.size(); ++i)
            EXPECT_EQ(0u, errors[i].find(stackCase.errors[i])) << errors[i];
    }
}

// The undo stack holds two entries, the creation of the source and the connection. The destination
// is added without a command, so it stays in the graph throughout and accounts for the second
// filter at the end.
TEST_F(Editing, RedoingACreateBringsBackTheSameFilterSoLaterCommandsStillHoldIt)
{
    m_pController->SetExecutionStopped(true);
    auto source = Create(wxPoint(10, 10));
    auto destination = AddSetting(wxPoint(250, 10));
    ASSERT_TRUE(source);
    source->m_fSetting = 7.5f;
    m_pController->ConnectPortViews(m_pController->GetSourcePortViews().at(source->m_Out),
                                    m_pController->GetReceivingPortViews().at(destination->m_In));
    ASSERT_TRUE(Connected(source->m_Out, destination->m_In));

    // Undo runs backwards: the first call takes the edge, the second the filter it started from.
    m_pController->Undo();
    m_pController->Undo();
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());
    EXPECT_EQ(0u, m_pController->GetFilterMap().count(source));
    // The creation is replayed first and the connection second. The connection refers to the
    // source's ports, so it can succeed only if the creation puts back the same filter and not a
    // fresh one.
    m_pController->Redo();
    m_pController->Redo();
    EXPECT_EQ(1u, m_pController->GetFilterMap().count(source));
    EXPECT_EQ(wxPoint(10, 10), ViewOf(source).GetPosition());
    EXPECT_EQ(7.5f, source->m_fSetting);
    EXPECT_TRUE(Connected(source->m_Out, destination->m_In));
    EXPECT_EQ(2u, m_pController->GetFilterMap().size());
    EXPECT_EQ(0, ErrorRows());
}

// The filters, edges and selection are set up without commands, so the deletion is the one entry
// on the stack. The middle filter has an edge on each side, which covers both an incoming and an
// outgoing edge being removed and brought back.
TEST_F(Editing, UndoingADeleteRestoresTheSameFilterWithItsEdges)
{
    m_pController->SetExecutionStopped(true);
    auto left = AddSetting(wxPoint(10, 10));
    auto middle = AddSetting(wxPoint(200, 60));
    auto right = AddSetting(wxPoint(380, 10));
    middle->m_fSetting = 3.25f;
    ASSERT_TRUE(m_pController->ConnectIfPossible(left->m_Out, middle->m_In));
    ASSERT_TRUE(m_pController->ConnectIfPossible(middle->m_Out, right->m_In));
    ViewOf(middle).SetSelected(true);

    m_pController->DeleteSelection();
    EXPECT_EQ(0u, m_pController->GetFilterMap().count(middle));
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());

    m_pController->Undo();
    ASSERT_EQ(1u, m_pController->GetFilterMap().count(middle));
    EXPECT_EQ(wxPoint(200, 60), ViewOf(middle).GetPosition());
    EXPECT_EQ(3.25f, middle->m_fSetting);
    EXPECT_TRUE(Connected(left->m_Out, middle->m_In));
    EXPECT_TRUE(Connected(middle->m_Out, right->m_In));
    // Connected() has checked the blueprint; this checks that both edges have their views again.
    EXPECT_EQ(2u, m_pController->GetEdgeMap().size());

    // The filter has a different view since the undo, so repeating the deletion cannot rely on the
    // view that was removed the first time.
    m_pController->Redo();
    EXPECT_EQ(0u, m_pController->GetFilterMap().count(middle));
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());
    EXPECT_EQ(2u, m_pController->GetFilterMap().size());
    EXPECT_EQ(0, ErrorRows());
}

// The command is given view pointers, but deleting the filter destroys its view. To be undone or
// redone afterwards, the command has to reach the current view by way of the filter.
TEST_F(Editing, ASelectionCommandFindsTheViewOfARestoredFilter)
{
    m_pController->SetExecutionStopped(true);
    auto filter = AddSetting(wxPoint(10, 10));
    m_pController->ExecuteCommand(
        std::make_unique<CommandSetSelection>(*m_pController, std::vector<BlueprintViewChild*>{&ViewOf(filter)}));
    EXPECT_TRUE(ViewOf(filter).IsSelected());
    // The stack now holds the selection and above it the deletion, so the next Undo() restores the
    // filter and the one after it reverses the selection.
    m_pController->DeleteSelection();
    m_pController->Undo();
    // The restored filter has a new view; undoing the selection deselects that one.
    ViewOf(filter).SetSelected(true);
    m_pController->Undo();
    EXPECT_FALSE(ViewOf(filter).IsSelected());
    // The selection was undone last, so it is redone first; the deletion stays on the redo stack
    // and the filter remains in the graph.
    m_pController->Redo();
    EXPECT_TRUE(ViewOf(filter).IsSelected());
}

// The new filter's view may be allocated at the address the deleted view had. A command that still
// compared old view pointers could then select or deselect the wrong filter, so the second filter
// is checked after each step.
TEST_F(Editing, ASelectionCommandLeavesTheViewMadeWhileItsFilterWasDeleted)
{
    m_pController->SetExecutionStopped(true);
    auto filter = AddSetting(wxPoint(10, 10));
    m_pController->ExecuteCommand(
        std::make_unique<CommandSetSelection>(*m_pController, std::vector<BlueprintViewChild*>{&ViewOf(filter)}));
    m_pController->DeleteSelection();
    // A filter that joins while the first one is deleted gets a view of its own, which the
    // selection command never recorded.
    auto other = AddSetting(wxPoint(300, 10));
    // The second filter was added without a command, so the deletion is still the newest entry and
    // is what gets undone here.
    m_pController->Undo();
    ViewOf(filter).SetSelected(true);
    m_pController->Undo();
    EXPECT_FALSE(ViewOf(filter).IsSelected());
    EXPECT_FALSE(ViewOf(other).IsSelected());
    m_pController->Redo();
    EXPECT_TRUE(ViewOf(filter).IsSelected());
    EXPECT_FALSE(ViewOf(other).IsSelected());
}

TEST_F(Editing, ARightDragMovesTheGraphByThePointersMotion)
{
    // Each drag starts elsewhere: two presses at one point in quick succession are a double click.
    for (const float zoom : {0.5f, 2.0f})
    {
        SCOPED_TRACE(zoom);
        const wxPoint start(zoom < 1 ? 300 : 150, 300);
        Style().m_fZoom = zoom;
        Style().m_iOffsetX = 5;
        Style().m_iOffsetY = -7;
        // The offset is in screen pixels and takes the motion unscaled, so both zooms end at 5 +
        // 37 = 42 and -7 - 49 = -56. The stop on the way shows that steps are not counted twice:
        // adding each point's distance from the press would move by 57 and -59.
        Drag({start, start + wxPoint(20, -10), start + wxPoint(37, -49)}, wxMOUSE_BTN_RIGHT);
        EXPECT_EQ(wxPoint(5 + 37, -7 - 49), wxPoint(Style().m_iOffsetX, Style().m_iOffsetY));
        EXPECT_EQ(0u, GestureListeners());
        EXPECT_FALSE(m_pController->IsMouseCaptured());
        // Panning changes the view, not the graph, and leaves nothing to undo.
        EXPECT_TRUE(m_pController->GetUndoStack().empty());
    }
}

// The phases build on each other: the broken-off rectangle must leave no command, the plain drag
// leaves the first and the Ctrl drag the second, which the undos at the end take back in turn.
TEST_F(Editing, RectangleSelection)
{
    m_pController->SetExecutionStopped(true);
    Style().m_fZoom = 2.0f;
    auto a = AddSetting(wxPoint(100, 10));
    auto b = AddSetting(wxPoint(100, 120));
    ASSERT_TRUE(m_pController->ConnectIfPossible(a->m_Out, b->m_In));
    // A reference to the canvas's own rectangle, so later checks see its current state without
    // fetching it again.
    const SelectionRectangle& rectangle = m_pCanvas->GetSelectionRectangle();

    // The press starts the rectangle; a right press ends it without a command and hides it.
    MoveTo(wxPoint(100, 100));
    Press();
    ASSERT_TRUE(rectangle.m_bActive);
    EXPECT_EQ(wxRect(48, 48, 2, 2), wxRect(rectangle.m_iX, rectangle.m_iY, rectangle.m_iWidth, rectangle.m_iHeight));
    Press(wxMOUSE_BTN_RIGHT);
    EXPECT_FALSE(rectangle.m_bActive);
    Release(wxMOUSE_BTN_RIGHT);
    // Released where it went down, the right button also opened the filter search popup.
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return FilterWizards().size() == 1; }));
    ASSERT_TRUE(CloseFilterWizards());
    // The left button has been down since the press that started the rectangle. Its release comes
    // after the gesture has ended and must not select anything or add a command.
    Release();
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
    EXPECT_EQ(0u, GestureListeners());

    // Over the first filter's corner: it is taken, the other filter and the edge are not.
    ViewOf(b).SetSelected(true);
    // Without Ctrl the rectangle replaces the selection, so the second filter, selected by hand
    // just before, has to lose it. With no offset, the drag covers world (95, 5) to (105, 15) at
    // zoom 2, around the first filter's corner at (100, 10).
    Drag({wxPoint(190, 10), wxPoint(200, 20), wxPoint(210, 30)});
    EXPECT_TRUE(ViewOf(a).IsSelected());
    EXPECT_FALSE(ViewOf(b).IsSelected());
    for (const auto& edge : m_pController->GetEdgeMap())
        EXPECT_FALSE(edge.second.first->IsSelected());
    EXPECT_FALSE(rectangle.m_bActive);

    // With Ctrl the selection stays and the covered filter joins it.
    const wxPoint bTitle = Style().ToScreen(ViewOf(b).GetPosition());
    // At zoom 2 this runs from 3 world units outside the corner to 5 inside it, enough to touch
    // the filter.
    Drag({bTitle - wxPoint(6, 6), bTitle + wxPoint(10, 10)}, wxMOUSE_BTN_LEFT, true);
    EXPECT_TRUE(ViewOf(a).IsSelected());
    EXPECT_TRUE(ViewOf(b).IsSelected());
    // Two drags, two commands; selecting the filter by hand and the cancelled rectangle added
    // none.
    ASSERT_EQ(2u, m_pController->GetUndoStack().size());

    // Undo takes back only what the rectangle added.
    m_pController->Undo();
    EXPECT_TRUE(ViewOf(a).IsSelected());
    EXPECT_FALSE(ViewOf(b).IsSelected());
    m_pController->Undo();
    EXPECT_FALSE(ViewOf(a).IsSelected());
    EXPECT_EQ(0, ErrorRows());
}

// The rectangle reaches the pixel of the release, whichever way it is drawn: released one pixel
// short of a filter's edge it leaves the filter, on the edge it takes it.
TEST_F(Editing, ARectangleReachesThePixelOfTheReleaseFromEverySide)
{
    m_pController->SetExecutionStopped(true);
    // At zoom 1 without an offset, world and screen coordinates are the same, so points worked out
    // from the world bounds can be passed to Drag() unconverted.
    Style().m_fZoom = 1.0f;
    Style().m_iOffsetX = Style().m_iOffsetY = 0;
    auto a = AddSetting(wxPoint(200, 110));
    // GetRight() and GetBottom() give the last pixel inside the box, x + width - 1. A box at 200
    // with a width of 100 ends at 299: a release at 300 leaves the filter, one at 299 takes it.
    const wxRect box = ViewOf(a).GetWorldBounds();
    const int titleY = ViewOf(a).GetHeaderBox()->GetWorldRect().y;
    // Each press lies further off than the last: presses on one spot would make a double click.
    const int far = 40, further = 12;
    // The third press of a case lies 40 + 2 * 12 = 64 pixels from the box. These checks stop the
    // test if such a press would miss the canvas, where the drag would prove nothing.
    ASSERT_LT(box.GetRight() + far + 2 * further, Width);
    ASSERT_LT(box.GetBottom() + far + 2 * further, Height);
    ASSERT_GT(box.y - far - 2 * further, 0);
    const struct
    {
        const char* side;
        // The first press, the step by which each later press moves further off, and the two
        // release points, which differ by a single pixel.
        wxPoint press, away, shortOfEdge, onEdge;
    } cases[] = {
        {"from above", {box.x + 10, box.y - far}, {0, -further}, {box.x + 20, box.y - 1}, {box.x + 20, box.y}},
        {"from below", {box.x + 10, box.GetBottom() + far}, {0, further}, {box.x + 20, box.GetBottom() + 1}, {box.x + 20, box.GetBottom()}},
        {"from the left", {box.x - far, titleY + 2}, {-further, 0}, {box.x - 1, titleY + 8}, {box.x, titleY + 8}},
        {"from the right", {box.GetRight() + far, titleY + 2}, {further, 0}, {box.GetRight() + 1, titleY + 8}, {box.GetRight(), titleY + 8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.side);
        Drag({c.press, c.shortOfEdge});
        EXPECT_FALSE(ViewOf(a).IsSelected());
        Drag({c.press + c.away, c.onEdge});
        EXPECT_TRUE(ViewOf(a).IsSelected());
        // Releasing short of the edge again shows more than the first drag did: the filter is
        // selected now, and a rectangle that misses it has to clear that.
        Drag({c.press + c.away + c.away, c.shortOfEdge});
        EXPECT_FALSE(ViewOf(a).IsSelected());
    }

    EXPECT_EQ(0u, GestureListeners());
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(Editing, ATitleDragMovesByTheWorldMotionAndCtrlMovesTheSelection)
{
    m_pController->SetExecutionStopped(true);
    Style().m_fZoom = 2.0f;
    auto a = AddSetting(wxPoint(10, 10));
    auto b = AddSetting(wxPoint(10, 100));
    const wxPoint start = TitlePoint(a);
    // Screen motion is divided by the zoom: (20, 8) at zoom 2 is (10, 4) in the world, which takes
    // the filter from (10, 10) to (20, 14). The other filter must stay.
    Drag({start, start + wxPoint(10, 4), start + wxPoint(20, 8)});
    EXPECT_EQ(wxPoint(20, 14), ViewOf(a).GetPosition());
    EXPECT_EQ(wxPoint(10, 100), ViewOf(b).GetPosition());
    EXPECT_FALSE(m_pController->IsMouseCaptured());

    ViewOf(b).SetSelected(true);
    // The title has moved with the filter, so the grab point is worked out anew.
    const wxPoint again = TitlePoint(a);
    // Both filters move by (-40, 30) / 2 = (-20, 15): the first from (20, 14) to (0, 29), the
    // second from (10, 100) to (-10, 115).
    Drag({again, again + wxPoint(-40, 30)}, wxMOUSE_BTN_LEFT, true);
    EXPECT_EQ(wxPoint(0, 29), ViewOf(a).GetPosition());
    EXPECT_EQ(wxPoint(-10, 115), ViewOf(b).GetPosition());

    // Each drag is one command: undone, the items stand where the drag found them; redone,
    // where it left them.
    ASSERT_EQ(2u, m_pController->GetUndoStack().size());
    m_pController->Undo();
    EXPECT_EQ(wxPoint(20, 14), ViewOf(a).GetPosition());
    EXPECT_EQ(wxPoint(10, 100), ViewOf(b).GetPosition());
    m_pController->Undo();
    EXPECT_EQ(wxPoint(10, 10), ViewOf(a).GetPosition());
    m_pController->Redo();
    m_pController->Redo();
    EXPECT_EQ(wxPoint(0, 29), ViewOf(a).GetPosition());
    EXPECT_EQ(wxPoint(-10, 115), ViewOf(b).GetPosition());
}

TEST_F(Editing, AnItemDraggedIntoAScopeJoinsItAtZoomOne)
{
    m_pController->SetExecutionStopped(true);
    auto loop = std::make_shared<ScopeFilter>(m_Core, "Loop");
    loop->CreatePorts();
    m_pController->AddControlFlowFilterAt(wxPoint(200, 20), loop, {});
    const ScopeHandle scope = loop->GetScopeHandles().front();
    auto& loopView = *m_pController->GetControlFlowFilterMap().at(loop).first;
    CtrlScopeView& scopeView = *loopView.FindScopeView(scope);
    // A fixed size and place keep the drop point below independent of the scope's default layout.
    scopeView.SetWidth(250);
    scopeView.SetHeight(250);
    scopeView.SetPosition(wxPoint(0, 50));
    // Makes sure the view resized above is the one the controller has on record for this scope.
    ASSERT_EQ(&scopeView, m_pController->GetScopeMap().at(scope));

    auto filter = AddSetting(wxPoint(10, 100));
    const wxPoint start = TitlePoint(filter);
    // The pointer moves 220 pixels, which at zoom 1 are 220 world units: 10 + 220 = 230.
    Drag({start, start + wxPoint(100, 0), start + wxPoint(220, 0)});
    EXPECT_EQ(wxPoint(230, 100), ViewOf(filter).GetPosition());
    // The move and the change of scope belong to one command, so a single Undo() below has to
    // reverse both.
    EXPECT_EQ(scope, m_pBlueprint->GetScopeOfItem(filter));
    // Undone, it is outside the scope again; redone, inside.
    m_pController->Undo();
    EXPECT_EQ(wxPoint(10, 100), ViewOf(filter).GetPosition());
    EXPECT_EQ(m_pBlueprint->GetGlobalScope(), m_pBlueprint->GetScopeOfItem(filter));
    m_pController->Redo();
    EXPECT_EQ(wxPoint(230, 100), ViewOf(filter).GetPosition());
    EXPECT_EQ(scope, m_pBlueprint->GetScopeOfItem(filter));
}

TEST_F(Editing, DraggingAConnection)
{
    m_pController->SetExecutionStopped(true);
    auto a = AddSetting(wxPoint(10, 10));
    auto b = AddSetting(wxPoint(250, 10));

    Drag({PortPoint(a->m_Out), PortPoint(a->m_Out) + wxPoint(50, 5), PortPoint(b->m_In)});
    ASSERT_TRUE(Connected(a->m_Out, b->m_In));
    // The whole drag counts as one command, whatever the number of motions in it.
    ASSERT_EQ(1u, m_pController->GetUndoStack().size());
    EXPECT_NE(nullptr, dynamic_cast<CommandCreateEdge*>(m_pController->GetUndoStack().back().get()));
    EXPECT_EQ(nullptr, m_pCanvas->GetRubberBand());
    m_pController->Undo();
    EXPECT_FALSE(Connected(a->m_Out, b->m_In));
    m_pController->Redo();
    EXPECT_TRUE(Connected(a->m_Out, b->m_In));

    // From the connected receiving port nothing starts; from the source port another one does.
    MoveTo(PortPoint(b->m_In));
    Press();
    EXPECT_EQ(nullptr, m_pCanvas->GetRubberBand());
    Release();
    MoveTo(PortPoint(a->m_Out));
    Press();
    // The band exists from the press on, before any motion, and a source port that already has an
    // edge may start another.
    EXPECT_NE(nullptr, m_pCanvas->GetRubberBand());
    EXPECT_EQ(1u, GestureListeners());
    // The rubber band follows the pointer.
    const wxPoint loose(200, 200);
    MoveTo(loose);
    // The free end is kept in world coordinates, so the screen point is converted before
    // comparing.
    EXPECT_EQ(Style().ToWorld(loose), m_pCanvas->GetRubberBand()->GetFreeEnd());

    // Released over empty canvas, or onto another filter's source port: nothing.
    MoveTo(wxPoint(200, 300));
    Release();
    EXPECT_EQ(nullptr, m_pCanvas->GetRubberBand());
    Drag({PortPoint(a->m_Out), PortPoint(a->m_Out) + wxPoint(60, 0), PortPoint(b->m_Out)});
    EXPECT_EQ(nullptr, m_pCanvas->GetRubberBand());
    // The edge and the command are those of the first drag, which was undone and redone; the later
    // attempts added neither.
    EXPECT_EQ(1u, m_pBlueprint->GetEdges().size());
    EXPECT_EQ(1u, m_pController->GetUndoStack().size());
    EXPECT_EQ(0u, GestureListeners());
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(Editing, PortInformationTooltips)
{
    m_pController->SetExecutionStopped(true);
    auto filter = AddSetting(wxPoint(10, 10));
    const std::string head = "Port Information\nClass Name:                  ";
    // The port that takes several edges stores its values in a container and gets an extra "Stored
    // Type" line; the number ports' text ends with the transported type.
    const struct
    {
        PortHandle<Port> port;
        std::string text;
    } cases[] = {
        {filter->m_Many, head + "Test::ContainerPortVecOfLights\nTransported Type:        Test::Light\n"
                                "Stored Type:                 std::vector"},
        {filter->m_Out, head + "Test::NumberPort\nTransported Type:        Test::Number"},
        {filter->m_In, head + "Test::NumberPort\nTransported Type:        Test::Number"},
    };
    for (const auto& tooltip : cases)
    {
        MoveTo(PortPoint(tooltip.port) + wxPoint(1, 1));
        // The text changes when the canvas handles the motion event, so the test pumps events
        // until it matches and prints the last text if it never does.
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->GetToolTipText().utf8_string() == tooltip.text; }))
            << m_pCanvas->GetToolTipText().utf8_string();
    }
    MoveTo(wxPoint(400, 300));
    // Over empty canvas the tooltip object itself has to be gone; an empty text would not do.
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->GetToolTip() == nullptr; }));
}

TEST_F(Editing, CKeyCreatesAFloatConstantUnderThePointerOnly)
{
    m_pController->SetExecutionStopped(true);
    MoveTo(wxPoint(120, 80));
    m_pCanvas->SetFocus();
    // Key events go to the focused window, so the key is not sent before the canvas has the focus.
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->HasFocus(); }));
    m_Simulator.Char('C');
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pController->GetFilterMap().size() == 1; }));
    // This reference into the map is good only until the Undo() below removes the entry.
    const auto& entry = *m_pController->GetFilterMap().begin();
    EXPECT_EQ("Float.Const", entry.first->GetTypeName());
    EXPECT_EQ(Style().ToWorld(wxPoint(120, 80)), entry.second.first->GetPosition());
    m_pController->Undo();
    EXPECT_TRUE(m_pController->GetFilterMap().empty());

    // With the pointer below the canvas (over the error list) the key makes nothing.
    MoveTo(wxPoint(100, Height + 50));
    m_pCanvas->SetFocus();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->HasFocus(); }));
    m_Simulator.Char('C');
    // Nothing is expected to happen, so there is no change to wait for. The events are pumped
    // until none are pending, for at most half a second, and the result is deliberately not
    // checked.
    UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
    EXPECT_TRUE(m_pController->GetFilterMap().empty());
    EXPECT_EQ(0u, m_pController->GetUndoStack().size());
    // The creation undone above is still there to redo. Had the key run any command, the redo
    // stack would have been cleared.
    EXPECT_EQ(1u, m_pController->GetRedoStack().size());
}
// An edit made by a key while a gesture is in progress ends the gesture first: the gesture's
// next motion or release touches nothing that the edit freed.
struct EditDuringGestureCase
{
    const char* name;
    int key;
    int modifiers;
    // True if the key has to be sent twice, since the first press is used up by taking back the
    // move.
    bool undoesTheDragFirst;
};

// Ctrl+Z ends the drag as a move, which it then takes back: a second one undoes the creation.
const EditDuringGestureCase kEditsDuringGestures[] = {
    {"Delete", WXK_DELETE, wxMOD_NONE, false},
    {"Ctrl+Z (undo of the drag, then of the creation)", 'Z', wxMOD_CONTROL, true},
};

// Uses Create() and not AddSetting(), because the second Ctrl+Z needs a creation command to undo.
TEST_F(Editing, AKeyThatRemovesTheDraggedFilterEndsTheMoveFirst)
{
    m_pController->SetExecutionStopped(true);
    int column = 0;
    for (const EditDuringGestureCase& c : kEditsDuringGestures)
    {
        SCOPED_TRACE(c.name);
        // Apart, so that the toolkit never joins two cases' presses into a double click.
        auto filter = Create(wxPoint(40 + 200 * column++, 40));
        ASSERT_TRUE(filter);
        const wxPoint start = TitlePoint(filter);
        MoveTo(start);
        Press();
        MoveTo(start + wxPoint(15, 10));
        // If no gesture were running, the key would remove the filter in the ordinary way and the
        // test would show nothing, so these two checks end it.
        ASSERT_EQ(1u, GestureListeners());
        ASSERT_TRUE(m_pController->IsMouseCaptured());

        m_Simulator.Char(c.key, c.modifiers);
        if (c.undoesTheDragFirst)
        {
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return GestureListeners() == 0; }));
            // The filter is back where the drag found it, which shows that the move was completed
            // as a command and then undone, and not just dropped.
            EXPECT_EQ(TitlePoint(filter), start);
            m_Simulator.Char(c.key, c.modifiers);
        }
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pController->GetFilterMap().empty(); }));
        EXPECT_EQ(0u, GestureListeners());
        EXPECT_FALSE(m_pController->IsMouseCaptured());
        // The toolkit's own capture is checked besides the controller's flag; if it were left on,
        // the canvas would go on receiving the mouse events of other windows.
        EXPECT_FALSE(m_pCanvas->HasCapture());

        // The gesture's rest reaches the empty canvas.
        MoveTo(start + wxPoint(30, 20));
        // For the simulator the button is still down although the gesture has ended. It has to
        // come up, or the next case could not press it anew.
        Release();
        WaitForRelease();
        EXPECT_TRUE(m_pController->GetFilterMap().empty());
        EXPECT_EQ(0u, GestureListeners());
        // Empties the stacks so that Ctrl+Z in the next case meets that case's own commands.
        m_pController->ClearCommands();
    }
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(Editing, DeletingTheFilterOfADraggedConnectionEndsTheRubberBand)
{
    m_pController->SetExecutionStopped(true);
    auto a = AddSetting(wxPoint(10, 10));
    auto b = AddSetting(wxPoint(250, 10));
    // The Delete key works on the selection, so the filter is selected first; the connection is
    // then dragged from its port.
    Click(TitlePoint(a));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ViewOf(a).IsSelected(); }));
    // Both points are taken before the deletion, as PortPoint() needs the port's view to exist.
    const wxPoint start = PortPoint(a->m_Out);
    const wxPoint drop = PortPoint(b->m_In);
    MoveTo(start);
    Press();
    MoveTo(start + wxPoint(40, 5));
    ASSERT_NE(nullptr, m_pCanvas->GetRubberBand());
    ASSERT_EQ(1u, GestureListeners());

    m_Simulator.Char(WXK_DELETE);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pController->GetFilterMap().size() == 1; }));
    EXPECT_EQ(nullptr, m_pCanvas->GetRubberBand());
    EXPECT_EQ(0u, GestureListeners());
    // Painting now would reach the deleted port if the canvas still held the rubber band.
    Repaint();
    MoveTo(drop);
    // The button comes up over a receiving port that could take the edge, yet with the gesture
    // over no connection may result.
    Release();
    WaitForRelease();
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());
    // The deletion is the one command here: neither the click that selected the filter nor the
    // broken-off connection leaves an entry.
    EXPECT_EQ(1u, m_pController->GetUndoStack().size());
    // Undo brings the filter back, unconnected.
    m_pController->Undo();
    EXPECT_EQ(2u, m_pController->GetFilterMap().size());
    EXPECT_TRUE(m_pBlueprint->GetEdges().empty());
}

TEST_F(Editing, ANewGraphDuringAMoveEndsItFirst)
{
    m_pController->SetExecutionStopped(true);
    auto filter = AddSetting(wxPoint(40, 40));
    const wxPoint start = TitlePoint(filter);
    MoveTo(start);
    Press();
    MoveTo(start + wxPoint(15, 10));
    ASSERT_EQ(1u, GestureListeners());
    // Called directly and not through an event, so the gesture must have ended by the time it
    // returns and the checks below need no waiting.
    m_pController->NewGraph();
    EXPECT_EQ(0u, GestureListeners());
    EXPECT_FALSE(m_pController->IsMouseCaptured());
    MoveTo(start + wxPoint(30, 20));
    // The late motion and release meet a graph whose dragged filter is gone, and must not bring
    // anything back.
    Release();
    WaitForRelease();
    EXPECT_TRUE(m_pController->GetFilterMap().empty());
}
} // namespace
