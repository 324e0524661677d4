// A filter's pane removes ports that have edges (a lower port count, a removed attribute), then the
// commands that connected those edges are undone and redone, and the filter is deleted, brought
// back and deleted again: no command fails, no edge or view is left to a port that is gone, and the
// graph still saves and loads.
#include "StudySampleFixture.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "GFXGraph/src/Commands.h"

#include <wx/spinctrl.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
::testing::Environment* const g_PanePortRemovalEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;
using Ulvo::DiveDedav::Edge;
using Ulvo::DiveDedav::Filter;
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;
using UlvoEditor::DiveDedavEditor::BlueprintController;

class PanePortRemoval;

// A filter whose pane removes ports that have edges in a sample, and what the user does in it.
struct PortRemovalCase
{
    const char* type;
    std::wstring configuration; // "Configurations/<name>Configuration.xml"; empty: in the blueprint file
    std::wstring blueprint; // the staged sample file
    std::function<void(PanePortRemoval&)> removePorts;
};

class PanePortRemoval : public StudySampleFixture
{
public:
    using StudySampleFixture::PressButton;

    // Sets the spin field of the pane's ranged row of that caption as a user's change does.
    void SpinRow(const std::string& type, const std::string& caption, double value)
    {
        wxWindow& pane = ParameterPaneOf(type);
        for (auto* panel : UlvoTest::Descendants<UlvoEditor::Instrumentation::InstrumenterWxPanel>(&pane))
        {
            const std::vector<wxWindow*> cells = UlvoTest::GridWindows(*panel);
            for (size_t i = 1; i < cells.size(); i += 2)
                if (cells[i - 1]->GetLabel().utf8_string() == caption)
                    for (wxSpinCtrlDouble* spin : UlvoTest::Descendants<wxSpinCtrlDouble>(cells[i]))
                    {
                        spin->SetValue(value);
                        wxSpinDoubleEvent change(wxEVT_SPINCTRLDOUBLE, spin->GetId(), spin->GetValue());
                        change.SetEventObject(spin);
                        spin->GetEventHandler()->ProcessEvent(change);
                        return;
                    }
        }
        ADD_FAILURE() << "no ranged row " << caption << " in the pane of " << type;
    }

protected:
    void Open(const PortRemovalCase& c)
    {
        if (!m_pPanel)
            CreatePanel();
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        if (!c.configuration.empty())
            Configuration().LoadFromFile(UlvoTest::SamplePath(L"Configurations/" + c.configuration + L"Configuration.xml"));
        // Images are named relative to the sample's folder, which the open dialog makes current.
        wxSetWorkingDirectory(wxString(UlvoTest::SamplePath(L"")));
        const int rows = ErrorRows();
        Panel().LoadBlueprintFile(UlvoTest::SamplePath(c.blueprint));
        ASSERT_EQ(rows, ErrorRows()) << ErrorRowsText();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }

    std::shared_ptr<Filter> FilterOfType(const std::string& type)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
                return entry.first;
        return nullptr;
    }

    // The edges that touch the filter's ports, each as its source and destination.
    std::vector<std::pair<PortHandle<Port>, PortHandle<Port>>> EdgesOf(const Filter& filter)
    {
        std::vector<std::pair<PortHandle<Port>, PortHandle<Port>>> edges;
        for (const auto& edge : Controller().GetBlueprint()->GetEdges())
            if (edge->GetSource().GetOwner() == &filter || edge->GetDestination().GetOwner() == &filter)
                edges.emplace_back(edge->GetSource(), edge->GetDestination());
        return edges;
    }

    // The filter's edges taken away by one delete and made again one by one, each by the command a
    // drag from the filter's port to the other port makes; the number of those commands.
    size_t ConnectAgainByCommands(Filter& filter)
    {
        const auto edges = EdgesOf(filter);
        std::vector<std::shared_ptr<Edge>> taken;
        for (const auto& edge : Controller().GetBlueprint()->GetEdges())
            if (edge->GetSource().GetOwner() == &filter || edge->GetDestination().GetOwner() == &filter)
                taken.push_back(edge);
        Controller().ExecuteCommand(UlvoEditor::DiveDedavEditor::MakeDeleteCommand(Controller(), {}, {}, taken));
        for (const auto& edge : edges)
        {
            const bool fromFilter = edge.first.GetOwner() == &filter;
            const PortHandle<Port> own = fromFilter ? edge.first : edge.second;
            const PortHandle<Port> other = fromFilter ? edge.second : edge.first;
            Controller().ConnectPortViews(PortView(own), PortView(other));
        }
        EXPECT_EQ(edges.size(), EdgesOf(filter).size());
        return edges.size();
    }

    const UlvoEditor::DiveDedavEditor::PortViewBase* PortView(const PortHandle<Port>& handle)
    {
        const auto receiving = Controller().GetReceivingPortViews().find(handle);
        if (receiving != Controller().GetReceivingPortViews().end())
            return receiving->second;
        const auto source = Controller().GetSourcePortViews().find(handle);
        return source != Controller().GetSourcePortViews().end() ? source->second : nullptr;
    }

    // What is wrong in the graph and on the canvas: an edge to a port or an item that is gone, or
    // that points the wrong way, an edge without its view or a view without its edge, a port view of a port
    // that is gone, and every error row since `rows`.
    std::vector<std::string> Faults(int rows)
    {
        std::vector<std::string> faults = ErrorRowsFrom(rows);
        const auto portOf = [](const PortHandle<Port>& handle) -> const Port* {
            return handle.IsEmpty() ? nullptr : handle.GetOwner()->GetPort(handle.GetIndex());
        };
        // The owners of the ports an edge may join: the graph's items and their scopes.
        std::set<const Ulvo::DiveDedav::PortOwner*> owners;
        Ulvo::DiveDedav::Blueprint::FilterMap filters;
        Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap controlFlowFilters;
        Controller().GetBlueprint()->GetFilterSets(filters, controlFlowFilters);
        for (const auto& entry : filters)
            owners.insert(entry.first.get());
        for (const auto& entry : controlFlowFilters)
        {
            owners.insert(entry.first.get());
            for (const auto& scope : entry.first->GetScopeHandles())
                owners.insert(scope.GetScope());
        }
        const auto& edges = Controller().GetBlueprint()->GetEdges();
        for (const auto& edge : edges)
        {
            const Port* source = portOf(edge->GetSource());
            const Port* destination = portOf(edge->GetDestination());
            if (!source || !destination || !source->IsSourcePort() || destination->IsSourcePort())
                faults.push_back("an edge to a port that is gone");
            if (!owners.count(edge->GetSource().GetOwner()) || !owners.count(edge->GetDestination().GetOwner()))
                faults.push_back("an edge to an item that is gone");
            if (!Controller().GetEdgeMap().count(edge))
                faults.push_back("an edge without its view");
        }
        for (const auto& entry : Controller().GetEdgeMap())
            if (!edges.count(entry.first))
                faults.push_back("an edge view without its edge");
        for (const auto& entry : Controller().GetReceivingPortViews())
            if (!portOf(entry.first))
                faults.push_back("a view of a receiving port that is gone");
        for (const auto& entry : Controller().GetSourcePortViews())
            if (!portOf(entry.first))
                faults.push_back("a view of a source port that is gone");
        return faults;
    }

    // Runs the graph once; a run that stops on a required input that lost its edge only reports.
    void RunAndExpectNoFault(const std::string& step, int rows)
    {
        RunOnce();
        std::vector<std::string> faults;
        for (const std::string& fault : Faults(rows))
            if (fault.find("requires a connection to run") == std::string::npos)
                faults.push_back(fault);
        EXPECT_TRUE(faults.empty()) << step << "\n"
                                    << ::testing::PrintToString(faults);
    }
};

const PortRemovalCase kPortRemovalCases[] = {
    {"Tutorial.DynamicPortChange", L"Tutorials", L"TutorialsBlueprint.xml",
     [](PanePortRemoval& test) { test.SpinRow("Tutorial.DynamicPortChange", "Number of Additional Ports", 1); }},
    {"OpenGL.Texture.MultiSource2D", L"", L"GenericDeferred.xml",
     [](PanePortRemoval& test) { test.SpinRow("OpenGL.Texture.MultiSource2D", "Number of Textures", 2); }},
    {"OpenGL.Texture.MultiClear", L"", L"GenericDeferred.xml",
     [](PanePortRemoval& test) { test.SpinRow("OpenGL.Texture.MultiClear", "Number of Targets", 1); }},
    {"OpenGL.GenericDeferred", L"", L"GenericDeferred.xml",
     [](PanePortRemoval& test) { test.PressButton("OpenGL.GenericDeferred", "Remove Attribute Normals"); }},
};

TEST_F(PanePortRemoval, EdgesThePaneRemovesStayConsistentThroughUndoRedoDeleteAndASave)
{
    // Answers every box of a failed run at once; the save dialog has an answer of its own.
    std::optional<UlvoTest::ModalDialogRecorder> boxes;
    boxes.emplace([](wxDialog*) { return wxID_OK; });
    const wxString previousDirectory = wxGetCwd();
    for (const PortRemovalCase& c : kPortRemovalCases)
    {
        SCOPED_TRACE(c.type);
        Open(c);
        const std::shared_ptr<Filter> filter = FilterOfType(c.type);
        ASSERT_NE(nullptr, filter);
        int rows = ErrorRows();
        const size_t connects = ConnectAgainByCommands(*filter);
        const size_t edgesBefore = EdgesOf(*filter).size();
        const size_t portsBefore = filter->GetPortHandles().size();
        c.removePorts(*this);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_LT(filter->GetPortHandles().size(), portsBefore) << "the pane removed ports";
        EXPECT_LT(EdgesOf(*filter).size(), edgesBefore) << "and edges with them";
        RunAndExpectNoFault("ports removed", rows);
        const auto kept = EdgesOf(*filter);
        // An edit of a pane's value is a step of its own. A button's action is a step that cannot be
        // undone: its undo says so and leaves the ports as the action left them.
        ASSERT_EQ(connects + 2, Controller().GetUndoStack().size());
        const bool paneStep = !dynamic_cast<const UlvoEditor::DiveDedavEditor::CommandPaneAction*>(
            Controller().GetUndoStack().back().get());
        if (!paneStep)
        {
            const size_t portsLeft = filter->GetPortHandles().size();
            Controller().Undo();
            EXPECT_EQ(portsLeft, filter->GetPortHandles().size());
            EXPECT_EQ(kept.size(), EdgesOf(*filter).size());
            const std::vector<std::string> said = ErrorRowsFrom(rows);
            ASSERT_FALSE(said.empty());
            EXPECT_NE(std::string::npos, said.back().find("in a way that cannot be undone")) << said.back();
            rows = ErrorRows();
            RunAndExpectNoFault("the action's undo", rows);
        }
        const size_t steps = connects + (paneStep ? 1 : 0);
        ASSERT_EQ(steps + 1, Controller().GetUndoStack().size());
        if (paneStep)
        {
            // Undone, the edit gives back the ports with their edges; redone, it takes them again.
            Controller().Undo();
            EXPECT_EQ(portsBefore, filter->GetPortHandles().size());
            EXPECT_EQ(edgesBefore, EdgesOf(*filter).size());
            RunAndExpectNoFault("the pane's edit undone", rows);
            Controller().Redo();
            using EdgeSet = std::set<std::pair<PortHandle<Port>, PortHandle<Port>>>;
            const auto again = EdgesOf(*filter);
            EXPECT_EQ(EdgeSet(kept.begin(), kept.end()), EdgeSet(again.begin(), again.end()));
            RunAndExpectNoFault("the pane's edit redone", rows);
        }

        // Each step undone (the pane's edit first, when it is one), then the delete of the edges
        // before them (it brings back those whose ports are still there), then all of it redone.
        for (size_t i = 0; i < steps; ++i)
        {
            Controller().Undo();
            RunAndExpectNoFault("step " + std::to_string(steps - i) + " undone", rows);
        }
        EXPECT_TRUE(EdgesOf(*filter).empty()) << "the connections made every edge of the filter";
        Controller().Undo();
        RunAndExpectNoFault("the edges' delete undone", rows);
        Controller().Redo();
        RunAndExpectNoFault("the edges' delete redone", rows);
        for (size_t i = 0; i < steps; ++i)
        {
            Controller().Redo();
            RunAndExpectNoFault("step " + std::to_string(i + 1) + " redone", rows);
        }
        EXPECT_EQ(steps + 1, Controller().GetUndoStack().size()) << "every command is on the undo stack";
        // The edges the pane left are back; a connection to a port the pane made anew in the place
        // of a removed one may be back as well.
        const auto redone = EdgesOf(*filter);
        for (const auto& edge : kept)
            EXPECT_NE(redone.end(), std::find(redone.begin(), redone.end(), edge)) << "an edge the pane left";

        // The filter with the ports it has now: deleted, brought back, deleted again and back.
        Controller().ExecuteCommand(UlvoEditor::DiveDedavEditor::MakeDeleteCommand(Controller(), {filter}, {}, {}));
        EXPECT_EQ(nullptr, FilterOfType(c.type));
        RunAndExpectNoFault("filter deleted", rows);
        Controller().Undo();
        EXPECT_EQ(filter, FilterOfType(c.type));
        RunAndExpectNoFault("delete undone", rows);
        const size_t edgesBack = EdgesOf(*filter).size();
        Controller().Redo();
        RunAndExpectNoFault("delete redone", rows);
        Controller().Undo();
        EXPECT_EQ(edgesBack, EdgesOf(*filter).size());
        RunAndExpectNoFault("delete undone again", rows);

        // The steps undone after the ports went, then the delete redone: each command finds what
        // is left.
        for (size_t i = 0; i < steps; ++i)
            Controller().Undo();
        RunAndExpectNoFault("every connection undone", rows);
        for (size_t i = 0; i < steps + 1; ++i)
            Controller().Redo();
        RunAndExpectNoFault("every connection and the delete redone", rows);
        Controller().Undo();
        RunAndExpectNoFault("the delete undone", rows);

        // The graph saves and loads as it is.
        const size_t filters = Controller().GetFilterMap().size();
        const size_t edges = Controller().GetBlueprint()->GetEdges().size();
        const std::wstring copy = m_Files.Write("PanePortRemoval.xml", "");
        boxes.reset();
        UseFileTool(DivededavPanel::ID_SAVE_AS, wxString(copy));
        boxes.emplace([](wxDialog*) { return wxID_OK; });
        EXPECT_EQ(copy, Panel().GetFileName().ToStdWstring());
        const int loadRows = ErrorRows();
        Panel().LoadBlueprintFile(copy);
        EXPECT_EQ(std::vector<std::string>(), ErrorRowsFrom(loadRows)) << "the saved graph loads whole";
        EXPECT_EQ(filters, Controller().GetFilterMap().size());
        EXPECT_EQ(edges, Controller().GetBlueprint()->GetEdges().size());
        RunAndExpectNoFault("saved and loaded", loadRows);
    }
    wxSetWorkingDirectory(previousDirectory);
}
} // namespace
