// Every sample graph as the canvas lays it out: no two filter boxes overlap, no filter box covers
// a box of a control-flow filter or of its scopes, and every edge between two filters runs from
// left to right.
#include "StudySampleFixture.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/CtrlScopeView.h"
#include "GFXGraph/src/FilterView.h"

#include <map>

namespace
{
::testing::Environment* const g_SampleLayoutsEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

// Each blueprint with the configuration it is opened with: the one-file samples hold theirs.
const struct
{
    const wchar_t* blueprint;
    // Must be a null pointer, not an empty string, for a one-file sample: Open tests the pointer
    // alone and would try to load L"" as a file.
    const wchar_t* configuration; // nothing: in the blueprint's own file
} kSamples[] = {
    {L"ImageEffects.xml", nullptr},
    {L"MeshAndCamera.xml", nullptr},
    {L"DeferredShading.xml", nullptr},
    {L"GenericDeferred.xml", nullptr},
    {L"CubeMap.xml", nullptr},
    {L"Volume.xml", nullptr},
    {L"CheckerboardBlueprint.xml", L"Configurations/CheckerboardConfiguration.xml"},
    {L"ControlFlowBlueprint.xml", L"Configurations/ControlFlowConfiguration.xml"},
    {L"TutorialsBlueprint.xml", L"Configurations/TutorialsConfiguration.xml"},
    {L"ObjectAndBoxBlueprint.xml", L"Configurations/ObjectAndBoxConfiguration.xml"},
    {L"CanonicalViewBlueprint.xml", L"Configurations/CanonicalViewConfiguration.xml"},
    {L"WalkBlueprint.xml", L"Configurations/WalkConfiguration.xml"},
    {L"PerspectiveStudyRegularBlueprint.xml", L"Configurations/PerspectiveStudyConfiguration.xml"},
    {L"PerspectiveStudyInverseBlueprint.xml", L"Configurations/PerspectiveStudyConfiguration.xml"},
    {L"PerspectiveStudyInceptionBlueprint.xml", L"Configurations/PerspectiveStudyConfiguration.xml"},
    {L"RecordingBlueprint.xml", L"Configurations/RecordingConfiguration.xml"},
    {L"LayeredTexturedBlueprint.xml", L"Configurations/LayeredTexturedConfiguration.xml"},
    {L"MultiObjectBlueprint.xml", L"Configurations/MultiObjectConfiguration.xml"},
    {L"LitLayersBlueprint.xml", L"Configurations/LitLayersConfiguration.xml"},
    {L"StochasticBlueprint.xml", L"Configurations/StochasticConfiguration.xml"},
    {L"OcclusionBlueprint.xml", L"Configurations/OcclusionConfiguration.xml"},
    {L"ConvolutionOcclusionBlueprint.xml", L"Configurations/ConvolutionOcclusionConfiguration.xml"},
};

// The box a filter's view covers on the canvas: its title and its ports.
wxRect BoxOf(const UlvoEditor::DiveDedavEditor::FilterView& view)
{
    // Union gives the smallest rectangle around both boxes, so space between title and ports
    // counts as covered too. A title at x 10, 100 wide, over ports at x 0, 120 wide, gives a box
    // from x 0, 120 wide.
    return view.GetHeaderBox()->GetWorldRect().Union(view.GetParameterBox()->GetWorldRect());
}

// Position first, then size, for failure messages: a box at x 40, y 20 of 120 by 60 reads "(40,
// 20, 120 x 60)".
std::string Text(const wxRect& box)
{
    return "(" + std::to_string(box.x) + ", " + std::to_string(box.y) + ", " + std::to_string(box.width) + " x " +
           std::to_string(box.height) + ")";
}

// Works from the geometry of the views alone. Its own Open therefore neither waits for the
// sample's render windows nor raises them, as the shared fixture's OpenSample does.
class SampleLayouts : public StudySampleFixture
{
protected:
    // Opens the sample as a user does: its configuration, then the blueprint through "Load".
    void Open(const wchar_t* blueprint, const wchar_t* configuration)
    {
        // One test goes through all the samples, so the pane is made for the first and used again
        // for the rest.
        if (!m_pPanel)
            CreatePanel();
        // The previous sample must be gone before the next configuration is loaded; otherwise its
        // graph and windows would still be there.
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        if (configuration)
            Configuration().LoadFromFile(UlvoTest::SamplePath(configuration));
        const std::string path =
            std::filesystem::path(Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(blueprint))).lexically_normal().string();
        // Rows may remain from earlier samples, so the count is compared with the one before the
        // load, not with zero.
        const int errors = ErrorRows();
        ASSERT_EQ(1u, UseFileTool(DivededavPanel::ID_LOAD, wxString::FromUTF8(path)).size());
        ASSERT_EQ(errors, ErrorRows()) << ErrorRow(ErrorRows() - 1);
        // Stricter than the shared fixture, which also accepts a graph of control-flow filters
        // alone: without a filter box the checks below would pass with nothing compared.
        ASSERT_FALSE(Controller().GetFilterMap().empty());
    }

    // The filters' boxes by name ("type@x,y") and the filter of every port; the boxes of the
    // control-flow filters and their scopes (title and port boxes) by name likewise.
    void ReadLayout()
    {
        // What is left from the sample before would mix two graphs, and its port pointers belong
        // to a graph that has been closed.
        m_Boxes.clear();
        m_Owners.clear();
        m_ControlFlowBoxes.clear();
        for (const auto& entry : Controller().GetControlFlowFilterMap())
        {
            const UlvoEditor::DiveDedavEditor::ControlFlowFilterView& view = *entry.second.first;
            const std::string name = entry.first->GetTypeName() + "@" + std::to_string(view.GetX()) + "," +
                                     std::to_string(view.GetY());
            // Title and port boxes stay separate entries instead of one union as in BoxOf, so a
            // filter may stand in the space between them without counting as an overlap.
            m_ControlFlowBoxes.emplace_back(name + " title", view.GetHeaderBox()->GetWorldRect());
            m_ControlFlowBoxes.emplace_back(name + " left ports", view.GetLeftBox()->GetWorldRect());
            m_ControlFlowBoxes.emplace_back(name + " right ports", view.GetRightBox()->GetWorldRect());
            for (const auto& scope : view.GetScopeBox()->GetScopeViews())
            {
                m_ControlFlowBoxes.emplace_back(name + " scope's left ports", scope->GetLeftBox()->GetWorldRect());
                m_ControlFlowBoxes.emplace_back(name + " scope's right ports", scope->GetRightBox()->GetWorldRect());
            }
        }
        for (const auto& entry : Controller().GetFilterMap())
        {
            const wxRect box = BoxOf(*entry.second.first);
            const std::string name = entry.first->GetTypeName() + "@" + std::to_string(box.x) + "," + std::to_string(box.y);
            m_Boxes.emplace_back(name, box);
            // The key is the address of the port behind the handle, which an edge's handles lead
            // to as well. The value is an index because m_Boxes still grows, and growing may move
            // its elements.
            for (const auto& port : entry.first->GetPortHandles())
                m_Owners[port.operator->()] = m_Boxes.size() - 1;
        }
    }

    std::vector<std::pair<std::string, wxRect>> m_Boxes;
    std::vector<std::pair<std::string, wxRect>> m_ControlFlowBoxes;
    // Port to index in m_Boxes. It holds only for the graph last read, so ReadLayout must run
    // after each Open.
    std::map<const Ulvo::DiveDedav::Port*, size_t> m_Owners;
};
} // namespace

TEST_F(SampleLayouts, NoTwoBoxesOverlapAndEveryEdgeRunsFromLeftToRight)
{
    for (const auto& sample : kSamples)
    {
        // Names the sample in every failure below, since one test covers the whole table.
        SCOPED_TRACE(Ulvo::Platform::PathFromWide(sample.blueprint).string());
        Open(sample.blueprint, sample.configuration);
        ReadLayout();
        for (size_t a = 0; a < m_Boxes.size(); ++a)
        {
            // Starting after a compares each pair once and no box with itself: three boxes give
            // 0-1, 0-2 and 1-2. Boxes that merely touch pass: one at x 0, 10 wide, ends at column
            // 9 and does not intersect one starting at x 10.
            for (size_t b = a + 1; b < m_Boxes.size(); ++b)
                EXPECT_FALSE(m_Boxes[a].second.Intersects(m_Boxes[b].second))
                    << m_Boxes[a].first << " " << Text(m_Boxes[a].second) << " overlaps " << m_Boxes[b].first << " "
                    << Text(m_Boxes[b].second);
            // Filters are checked against these boxes, but the boxes are not checked against each
            // other.
            for (const auto& box : m_ControlFlowBoxes)
                EXPECT_FALSE(m_Boxes[a].second.Intersects(box.second))
                    << m_Boxes[a].first << " " << Text(m_Boxes[a].second) << " overlaps " << box.first << " "
                    << Text(box.second);
        }
        for (const auto& edge : Controller().GetBlueprint()->GetEdges())
        {
            const auto source = m_Owners.find(edge->GetSource().operator->());
            const auto destination = m_Owners.find(edge->GetDestination().operator->());
            // ReadLayout enters only the ports of plain filters, so a port missing from the map
            // means that this end has no filter box to compare.
            if (source == m_Owners.end() || destination == m_Owners.end())
                continue; // an edge of a control-flow filter's scope
            const auto& from = m_Boxes[source->second];
            const auto& to = m_Boxes[destination->second];
            // GetRight is the last column inside the box, x + width - 1. A source at x 100, 80
            // wide, ends at 179, so its destination may start at 180 but not at 179.
            EXPECT_LT(from.second.GetRight(), to.second.GetLeft())
                << from.first << " " << Text(from.second) << " feeds " << to.first << " " << Text(to.second);
        }
    }
}
