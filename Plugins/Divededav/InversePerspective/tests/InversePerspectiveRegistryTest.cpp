// The perspective study plug-in's description record, the filters it registers and its two node
// port types.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistry.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"
#include "support/PluginRegistryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace
{
using namespace Ulvo::DiveDedav;
using UlvoTest::RecordRow;

// The plug-in's twelve records, {name, class, keywords, description, source file}, in the order
// of its registration list. FilterRows holds those whose filters the plug-in registers; the plug-in
// must register exactly these.
const std::vector<RecordRow> FilterRows = {
    {"Bounding.Box.Display", "BoundingBoxDisplay", "Render;node;object", "For displaying boudingbox",
     "BoundingBoxDisplay"},
    {"CanonicalView", "CanonicalView", "OpenGL;CanonicalView", "Displaying buildings in canonical view",
     "CanonicalView"},
    {"ClickedMousePosition", "ClickedMousePosition", "Window;mouse;position",
     "For retrieving the mouse position within a window when clicking", "ClickedMousePosition"},
    {"DisplayObject", "DisplayObject", "Render;node;object", "For displaying one object in a scene", "DisplayObject"},
    {"Camera.FirstPersonforUserStudy", "DivededavSceneFilterPack::FilterFPCameraforUserStudy", "Window;Mouse;Camera;",
     "First Person Camera", "FPCameraforUserStudy"},
    {"Camera.FirstPersonNavigation", "FPCameraNavigation", "Window;Mouse;Camera;", "First Person Camera",
     "FPCameraNavigation"},
    {"Picking", "Pick", "Mouse;node;picking", "For picking a node in a scene", "Pick"},
    {"MeshToNodeList", "MeshToNodeList", "OpenGL;Mesh;NodeList", "Converting an OBJ mesh to a list of nodes",
     "MeshToNodeList"},
    {"InversePerspective", "InversePerspective", "OpenGL;InversePerspective",
     "Rendering certain nodes of an OBJ file in inverse perspective", "InversePerspective"},
    {"SkyboxRenderer", "SkyboxRenderer", "OpenGL;skybox", "Rendering the skybox", "SkyboxRenderer"},
};

// NOT YET REGISTERED: the records of filters that are still to be written. The plug-in must not
// register these names yet; the change that adds a filter moves its row into FilterRows (keeping
// the order above), until this list is empty.
const std::vector<RecordRow> RowsNotYetRegistered = {
    {"CameraRecording", "CameraRecording", "Camera;Recording",
     "Recording camera positions and playing back with a smooth transition", "CameraRecording"},
    {"TextToVectorOfFloat", "TextToVectorOfFloat", "Const;vector;float;string",
     "Converting a string delimited by commas to a vector of floats", "TextToVectorOfFloat"},
};

// Both lists count towards the total, now ten rows plus two, so moving a row from one list to the
// other keeps this test passing, while adding or dropping a record means changing the twelve.
TEST(InversePerspectiveRecords, TheTwoListsHoldTwelveRecordsOfDistinctNames)
{
    std::vector<std::string> names;
    for (const auto* rows : {&FilterRows, &RowsNotYetRegistered})
        for (const RecordRow& row : *rows)
            names.push_back(row.id);
    // Sorting puts equal names side by side, which adjacent_find needs because it compares
    // neighbours only. A name left behind in one list after being copied to the other is caught
    // here too.
    names = UlvoTest::Sorted(names);
    EXPECT_EQ(12u, names.size());
    EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));
}

class InversePerspectiveRegistry : public UlvoTest::PluginRegistryTest
{
protected:
    InversePerspectiveRegistry() : PluginRegistryTest(L"InversePerspective") {}

    // Runs the plug-in's own callback on the given core. A test that looks up filters or ports has
    // to go through this first; the description test does without it because it reads only the
    // record.
    void Init(Ulvo::Core& core) { m_Plugin.Description()->m_InitCallback(core); }
};

TEST_F(InversePerspectiveRegistry, TheDescriptionRecordHoldsItsTexts)
{
    const Ulvo::PluginDescription& description = *m_Plugin.Description();
    UlvoTest::ExpectRecordFields(description, {"InversePerspective", 1, "Inverse perspective filters", false});
    // Compares addresses, not contents: a second call to Description() has to return the very same
    // object.
    EXPECT_EQ(&description, m_Plugin.Description()) << "one static record";
    // The whole list is compared, so one additional exported symbol fails the test just as a
    // missing one does.
    EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
              UlvoTest::ExportedSymbols(UlvoTest::StagedPluginPath(L"InversePerspective")));
}

TEST_F(InversePerspectiveRegistry, RegistersEachFilterWithItsRecordAndTheTwoNodePorts)
{
    Init(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    std::vector<std::string> names;
    for (const RecordRow& row : FilterRows)
    {
        SCOPED_TRACE(row.id);
        names.push_back(row.id);
        const FilterDesc desc = registry.GetFilterDesc(row.id);
        EXPECT_EQ(row.tags, desc.m_sTags);
        EXPECT_EQ(row.description, desc.m_sDescription);
        EXPECT_EQ(row.sourceFile, desc.m_sSourceFile);
        // The filter is created with the skip-initialise flag, as the checks below need only its
        // name, type name and class.
        std::shared_ptr<Filter> filter = registry.CreateFilter(row.id, FilterRegistry::CreateFlagSkipInitialize);
        // Fatal, because the next lines dereference the pointer. A null filter ends the whole
        // test, so later rows and the comparisons after the loop are not reached.
        ASSERT_TRUE(filter);
        EXPECT_EQ(row.id, filter->GetName());
        EXPECT_EQ(row.id, filter->GetTypeName());
        // The class may differ from the registered name: "Picking" is made by Pick, and one camera
        // row carries a namespace in its class name.
        EXPECT_EQ(row.className, UlvoTest::ClassOf(*filter));
    }
    // The loop shows that each expected row is present; this equality also rules out extra
    // filters. Both sides are sorted, so the order of registration is not tested.
    EXPECT_EQ(UlvoTest::Sorted(names), UlvoTest::Sorted(registry.GetFilterNames()));
    EXPECT_TRUE(registry.GetControlFlowFilterNames().empty());
    // One local vector supplies the search range and the end iterator, since iterators of
    // different vectors must not be compared.
    const std::vector<std::string> registered = registry.GetFilterNames();
    // An early registration already breaks the equality above; this loop adds a message naming the
    // row to move.
    for (const RecordRow& row : RowsNotYetRegistered)
        EXPECT_EQ(registered.end(), std::find(registered.begin(), registered.end(), row.id))
            << row.id << " is registered now: move its row into FilterRows";
    EXPECT_EQ(UlvoTest::Sorted({"NodeListPort", "NodePort"}), UlvoTest::Sorted(registry.GetPortNames()));
}

TEST_F(InversePerspectiveRegistry, ASecondCallbackLeavesTheSameRecordsAndCreators)
{
    FilterRegistry& registry = RegistryOf(m_Core);
    // This body never calls Init on m_Core directly. The callback reaches that core only through
    // the lambda, so the port check below depends on the helper having run it.
    UlvoTest::ExpectSecondInitRestoresRows([this] { Init(m_Core); }, registry, FilterRows);
    EXPECT_EQ(UlvoTest::Sorted({"NodeListPort", "NodePort"}), UlvoTest::Sorted(registry.GetPortNames()));
    // A second core gets its own registry with the same entries.
    Init(m_OtherCore);
    EXPECT_EQ(UlvoTest::Sorted(registry.GetFilterNames()), UlvoTest::Sorted(RegistryOf(m_OtherCore).GetFilterNames()));
}

TEST_F(InversePerspectiveRegistry, PortsMadeByClassNameCarryTheNodeTypes)
{
    Init(m_Core);
    // Each port class is listed once per direction, and its data type text must be the same in
    // both: Node* for the single port, a vector of Node* for the list.
    UlvoTest::ExpectPortsMadeByClassName(RegistryOf(m_Core),
                                         {
                                             {"NodePort", Receiving, "Node", true, "Node*"},
                                             {"NodePort", Source, "Picked", false, "Node*"},
                                             {"NodeListPort", Receiving, "Node List", false, "std::vector<Node*>"},
                                             {"NodeListPort", Source, "Nodes", true, "std::vector<Node*>"},
                                         });
}

TEST(Node, StartsWithoutTrianglesBuffersOrBox)
{
    const Node node;
    EXPECT_TRUE(node.m_Name.empty());
    EXPECT_TRUE(node.m_Triangles.empty());
    EXPECT_TRUE(node.m_MaterialIndices.empty());
    // The empty box is inverted, with the minimum at the largest float and the maximum at its
    // negative. Taking min and max with a first coordinate of 5 then gives 5 for both, whereas a
    // minimum starting at 0 would stay 0.
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(3.4028235e38f, node.m_BoundingBoxMin[c]);
        EXPECT_EQ(-3.4028235e38f, node.m_BoundingBoxMax[c]);
    }
    // OpenGL never hands out 0 as a buffer name, so 0 marks a buffer not yet created.
    EXPECT_EQ(0u, node.m_IndexBuffer.m_uiID);
    EXPECT_EQ(0u, node.m_MaterialIndexBuffer.m_uiID);
}

// Two filters with a port of each node type; the list output reaches only a list input.
class PortFilter : public Filter
{
public:
    PortFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        // The test finds these ports by their text, so the three names here and in the FindPort
        // calls must stay equal.
        AddPort(m_hListOut, std::make_unique<NodeListPort>(PortSettings(Source, "Nodes")));
        AddPort(m_hNodeIn, std::make_unique<NodePort>(PortSettings(Receiving, "Node")));
        AddPort(m_hListIn, std::make_unique<NodeListPort>(PortSettings(Receiving, "Node List")));
    }
    // Empty because the test only connects ports and never runs the graph.
    void Execute(ScopeExecuter&) override {}
    PortHandle<NodeListPort> m_hListOut;
    PortHandle<NodePort> m_hNodeIn;
    PortHandle<NodeListPort> m_hListIn;
};

TEST_F(InversePerspectiveRegistry, ANodeListOutputConnectsToANodeListInputOnly)
{
    Init(m_Core);
    FilterRegistry& registry = RegistryOf(m_Core);
    // The blueprint creates filters by name from this same registry, so the type has to be
    // registered before the CreateFilter calls.
    registry.RegisterFilter("Test.NodePorts", UlvoTest::FactoryOf<PortFilter>());
    auto blueprint = std::make_shared<Blueprint>(&registry, nullptr);
    blueprint->CreateGlobalScope();
    auto from = std::dynamic_pointer_cast<PortFilter>(blueprint->CreateFilter("Test.NodePorts", blueprint->GetGlobalScope()));
    auto to = std::dynamic_pointer_cast<PortFilter>(blueprint->CreateFilter("Test.NodePorts", blueprint->GetGlobalScope()));
    // Either pointer is null if creation or the cast failed, and both are dereferenced below.
    ASSERT_TRUE(from && to);
    EXPECT_FALSE(blueprint->Connect(UlvoTest::FindPort(*from, "Nodes", true), UlvoTest::FindPort(*to, "Node", false)));
    // A false result alone would not show that the input stayed unconnected, so its edges are
    // checked as well.
    EXPECT_TRUE(blueprint->GetEdgesOfPort(UlvoTest::FindPort(*to, "Node", false)).empty());
    // Uses the same output port again, which shows that the refused attempt did not block it.
    EXPECT_TRUE(blueprint->Connect(UlvoTest::FindPort(*from, "Nodes", true), UlvoTest::FindPort(*to, "Node List", false)));
}
} // namespace
