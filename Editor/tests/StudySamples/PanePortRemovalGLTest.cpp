// A filter's pane removes ports that have edges (a lower port count, a removed attribute), then the
// commands that connected those edges are undone and redone, and the filter is deleted, brought
// back and deleted again: no command fails, no edge or view is left to a port that is gone, and the
// graph still saves and loads. A button's action that makes ports anew is undone and redone to
// the bytes a save writes and the picture the windows show.
#include "StudySampleFixture.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "GFXGraph/src/Commands.h"

#include <wx/spinctrl.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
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

    // The edges that touch the filter's ports, whatever the order they were made in.
    using EdgeSet = std::set<std::pair<PortHandle<Port>, PortHandle<Port>>>;
    EdgeSet EdgeSetOf(const Filter& filter)
    {
        const auto edges = EdgesOf(filter);
        return EdgeSet(edges.begin(), edges.end());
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

    // Every port of the filter has its view on the canvas, each column in port order.
    void ExpectPortViewsInPortOrder(const Filter& filter)
    {
        int lastY[2] = {INT_MIN, INT_MIN};
        for (const PortHandle<Port>& handle : filter.GetPortHandles())
        {
            const UlvoEditor::DiveDedavEditor::PortViewBase* view = PortView(handle);
            ASSERT_NE(nullptr, view) << handle->GetName();
            int& last = lastY[handle->IsSourcePort() ? 1 : 0];
            EXPECT_LT(last, view->GetWorldCentre().y) << handle->GetName();
            last = view->GetWorldCentre().y;
        }
    }

    // The graph saved with "Save As" under that name in the test's folder; the file's path.
    std::wstring SaveAs(const std::string& name)
    {
        const std::wstring path = m_Files.Write(name, "");
        UseFileTool(DivededavPanel::ID_SAVE_AS, wxString(path));
        EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
        return path;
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
        const int rows = ErrorRows();
        const size_t connects = ConnectAgainByCommands(*filter);
        const size_t edgesBefore = EdgesOf(*filter).size();
        const size_t portsBefore = filter->GetPortHandles().size();
        c.removePorts(*this);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_LT(filter->GetPortHandles().size(), portsBefore) << "the pane removed ports";
        EXPECT_LT(EdgesOf(*filter).size(), edgesBefore) << "and edges with them";
        RunAndExpectNoFault("ports removed", rows);
        const auto kept = EdgesOf(*filter);
        // An edit of a pane's value and a button's action are each a step of their own: undone, it
        // gives back the ports with their edges; redone, it takes them again.
        const size_t steps = connects + 1;
        ASSERT_EQ(steps + 1, Controller().GetUndoStack().size());
        Controller().Undo();
        EXPECT_EQ(portsBefore, filter->GetPortHandles().size());
        EXPECT_EQ(edgesBefore, EdgesOf(*filter).size());
        RunAndExpectNoFault("the pane's change undone", rows);
        Controller().Redo();
        EXPECT_EQ(EdgeSet(kept.begin(), kept.end()), EdgeSetOf(*filter));
        RunAndExpectNoFault("the pane's change redone", rows);

        // Each step undone (the pane's change first), then the delete of the edges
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
        boxes.reset();
        const std::wstring copy = SaveAs("PanePortRemoval.xml");
        boxes.emplace([](wxDialog*) { return wxID_OK; });
        const int loadRows = ErrorRows();
        Panel().LoadBlueprintFile(copy);
        EXPECT_EQ(std::vector<std::string>(), ErrorRowsFrom(loadRows)) << "the saved graph loads whole";
        EXPECT_EQ(filters, Controller().GetFilterMap().size());
        EXPECT_EQ(edges, Controller().GetBlueprint()->GetEdges().size());
        RunAndExpectNoFault("saved and loaded", loadRows);
    }
    wxSetWorkingDirectory(previousDirectory);
}

// Each port of the filter by index: its class and name; the ports of the saved form.
std::vector<std::string> PortList(const Filter& filter)
{
    std::vector<std::string> ports;
    for (const PortHandle<Port>& handle : filter.GetPortHandles())
        ports.push_back(std::to_string(handle.GetIndex()) + " " + handle->GetNameOfClass() + " " + handle->GetName());
    return ports;
}

// The two saved texts are the same bytes but for the values of "GLSLProgramID": the name the
// driver gives a program, which it gives anew each time the filter builds its program again (a
// load reads no such name). The first other line that differs is named.
void ExpectSameSaveButProgramNames(const std::string& expected, const std::string& actual)
{
    const auto lines = [](const std::string& text) {
        std::vector<std::string> split;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);)
            split.push_back(line);
        return split;
    };
    const std::vector<std::string> want = lines(expected);
    const std::vector<std::string> got = lines(actual);
    const auto isProgramName = [](const std::string& line) {
        return line.find("<GLSLProgramID value=\"") != std::string::npos;
    };
    for (size_t i = 0; i < std::min(want.size(), got.size()); ++i)
        if (want[i] != got[i] && !(isProgramName(want[i]) && isProgramName(got[i])))
        {
            ADD_FAILURE() << "line " << i + 1 << " is\n"
                          << got[i] << "\ninstead of\n"
                          << want[i];
            return;
        }
    EXPECT_EQ(want.size(), got.size()) << "lines";
}

// What the generic-deferred sample's windows show, computed here: the cube's +z face lies across
// each window's centre, where "Normals" shows the face's normal (0, 0, 1) and "TexCoords" its
// texture coordinates (0.5, 0.5) within a pixel; a corner shows the targets' clear colour, grey
// 0.25, without blue in "TexCoords".
bool ShowsTheSample(const std::string& window, const std::vector<Rgb>& picture)
{
    constexpr int size = 128;
    const auto at = [&](int x, int y) { return picture[size_t(y / 2) * (size / 2) + size_t(x / 2)]; };
    if (picture.size() != size_t(size / 2) * (size / 2))
        return false;
    if (window == "Normals")
        return Within(at(64, 64), {0, 0, 255}, 2) && Within(at(0, 0), {64, 64, 64}, 2);
    return Within(at(64, 64), {128, 128, 0}, 3) && Within(at(0, 0), {64, 64, 0}, 2);
}

// A button's action that makes the renderer's ports anew, as a user takes it in the pane: the
// button's label and the name typed into the pane before, if any.
struct AttributeAction
{
    const char* button;
    const char* name;
};

// Adding an attribute, removing the last one, and removing the first one (whose successor then
// gets ports of its own anew) are each one step. Undone, the graph saves the sample's bytes again:
// the ports under their indices, the edges that met them, the canvas showing them in port order,
// and the windows show the sample's picture again; redone, the graph is as the action left it.
TEST_F(PanePortRemoval, AnActionThatMakesPortsAnewIsAStepThatUndoAndRedoPutBackByteForByte)
{
    const char* const type = "OpenGL.GenericDeferred";
    const AttributeAction actions[] = {
        {"Add Attribute", "Tangents"},
        {"Remove Attribute Normals", nullptr},
        {"Remove Attribute TexCoords", nullptr},
    };
    const std::vector<std::string> windows = {"Normals", "TexCoords"};
    std::optional<UlvoTest::ModalDialogRecorder> boxes;
    const wxString previousDirectory = wxGetCwd();
    for (const AttributeAction& action : actions)
    {
        SCOPED_TRACE(action.button);
        Open({type, L"", L"GenericDeferred.xml", {}});
        const std::shared_ptr<Filter> filter = FilterOfType(type);
        ASSERT_NE(nullptr, filter);
        std::map<std::string, std::vector<Rgb>> pictures;
        for (const std::string& window : windows)
            pictures[window] = SteadyPictureOf(window, 128, [&](const std::vector<Rgb>& picture) {
                return ShowsTheSample(window, picture);
            });
        const std::wstring before = SaveAs("Before.xml");
        // Whatever the run says of inputs the action leaves unconnected is answered at once.
        boxes.emplace([](wxDialog*) { return wxID_OK; });
        if (action.name)
            TypeIntoRow(type, "New Attribute Name", action.name);
        const int rows = ErrorRows();
        const std::string saved = Controller().GetSavedText();
        const std::vector<std::string> ports = PortList(*filter);
        const EdgeSet edges = EdgeSetOf(*filter);
        const size_t steps = Controller().GetUndoStack().size();

        PressButton(type, action.button);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_EQ(steps + 1, Controller().GetUndoStack().size());
        const std::string taken = Controller().GetSavedText();
        const std::vector<std::string> portsTaken = PortList(*filter);
        const EdgeSet edgesTaken = EdgeSetOf(*filter);
        EXPECT_NE(ports, portsTaken);
        RunAndExpectNoFault("the action taken", rows);

        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            Controller().Undo();
            ExpectSameSaveButProgramNames(saved, Controller().GetSavedText());
            EXPECT_EQ(ports, PortList(*filter));
            EXPECT_EQ(edges, EdgeSetOf(*filter));
            ExpectPortViewsInPortOrder(*filter);
            EXPECT_EQ(steps, Controller().GetUndoStack().size());
            RunAndExpectNoFault("undone", rows);
            for (const std::string& window : windows)
                SteadyPictureOf(window, 128, [&](const std::vector<Rgb>& picture) { return picture == pictures[window]; });

            Controller().Redo();
            ExpectSameSaveButProgramNames(taken, Controller().GetSavedText());
            EXPECT_EQ(portsTaken, PortList(*filter));
            EXPECT_EQ(edgesTaken, EdgeSetOf(*filter));
            ExpectPortViewsInPortOrder(*filter);
            RunAndExpectNoFault("redone", rows);
        }

        // Undone, the graph saves the bytes of the file saved before the action.
        Controller().Undo();
        boxes.reset();
        ExpectSameSaveButProgramNames(PanelTest::ReadFile(before), PanelTest::ReadFile(SaveAs("Undone.xml")));

        // A later action takes only the ports of what it removes: nothing that the undone action
        // made is left behind to take other ports with it. (The rows that the pane made anew
        // replace the old ones, hidden at once, once the events being handled are done.)
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        boxes.emplace([](wxDialog*) { return wxID_OK; });
        const int rowsBeforePress = ErrorRows();
        PressButton(type, "Remove Attribute Normals");
        EXPECT_EQ(std::vector<std::string>(), ErrorRowsFrom(rowsBeforePress));
        std::vector<std::string> kept;
        for (const std::string& port : ports)
            if (port.find(" Normals") == std::string::npos)
                kept.push_back(port);
        EXPECT_EQ(kept, PortList(*filter));
        boxes.reset();
    }
    wxSetWorkingDirectory(previousDirectory);
}
} // namespace
