// The libraries that share one entry: each returns the same description record, registers its own
// filter records and object port types, and its object ports connect only among themselves.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/FilterRegistry.h"
#include "Plugins/Divededav/FilterInversePerspective/src/KestruneObject.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"
#include "support/PluginRegistryTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cwchar>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;
using UlvoTest::RecordRow;

// One library of the entry: its file stem, the namespace of its filter classes, every filter it
// registers and the class names of its port types.
struct LibraryRow
{
    // Names the plug-in file that StagedPlugin loads. It goes through Narrow for trace messages,
    // so it has to stay plain ASCII.
    const wchar_t* stem;
    const char* classNamespace;
    // One row per registered name, not per class: a class registered under two names, as in the
    // FilterInversePerspective library, needs two rows.
    std::vector<RecordRow> filters;
    // Empty for a library without object ports. The tests compare this list with all port names of
    // the registry, so empty means that the library may register no port type.
    std::vector<std::string> portTypes;
};

// The tests loop over this table, so a library that gains a port type needs it here too, or the
// comparison of port names fails. The texts repeat what the libraries register and must match them
// exactly.
const std::vector<LibraryRow> Libraries = {
    {L"InversePerspectiveTextured",
     "InversePerspectivewithTexture",
     {
         {"Camera.Recording", "FilterCameraRecording", "Camera.Recording.Playing;", "Define different camera positions",
          "CameraRecordingFilter"},
         {"MeshtoObjectListBuffer", "FilterMeshToObjectListBuffer", "OpenGL;Mesh;Object List,Texture;",
          "converting mesh and partiting the groups in the mesh", "MeshtoObjectListBufferFilter"},
         {"InversePerspectivewithTexture", "FilterInversePerspectivewithTexture",
          "OpenGL;Mesh;InversePerspective,Texture;", "Deferred Rendering of a mesh",
          "InversePerspectivewithTextureFilter"},
         {"RPwithTextureMultiObjects", "FilterRPwithTextureMultiObjects",
          "OpenGL;Mesh;InversePerspective,Texture;MultiObjects", "Deferred Rendering of a mesh",
          "RPwithTexturesMultiObjectsFilter"},
     },
     {"InversePerspectivewithTexture::KestruneObjectListPort", "InversePerspectivewithTexture::KestruneObjectPort"}},
    {L"FilterInversePerspective",
     "InversePerspective",
     {
         {"InversePerspective", "FilterInversePerspective", "OpenGL;reverse;filter;", "For defining projection matrix",
          "InversePerspectiveFilter"},
         {"InversePerspective.FrustumPlanes", "FilterInversePerspective", "OpenGL;reverse;filter;",
          "For defining projection matrix", "InversePerspectiveFilter"},
     },
     {"InversePerspective::KestruneObjectListPort", "InversePerspective::KestruneObjectPort"}},
    {L"TextToVector",
     "EssentialFilters",
     {
         {"TextToVector", "FilterTextToVector", "Const;vector;string", "For constructing a vector of floats from a string",
          "FilterTextToVector"},
     },
     {}},
    {L"FilterFrustumDisplay",
     "DrawingFrustum",
     {
         {"DrawingFrustum", "FilterFrustumDisplay", "OpenGL;frustum;filter;", "For drawing frustum",
          "DrawingFrustumFilter"},
     },
     {}},
};

// Turns a stem into the narrow text that SCOPED_TRACE prints.
std::string Narrow(const wchar_t* stem)
{
    // The range constructor converts one wchar_t to one char with no encoding step.
    // L"TextToVector" has length 12, so the range covers 12 characters and leaves out the
    // terminator.
    return std::string(stem, stem + std::wcslen(stem));
}

TEST(OrvsPlugin, EveryLibraryReturnsTheSharedRecordAndExportsItAlone)
{
    for (const LibraryRow& library : Libraries)
    {
        SCOPED_TRACE(Narrow(library.stem));
        // Made inside the loop, so one library's plug-in object is gone before the next one is
        // made.
        UlvoTest::StagedPlugin plugin(library.stem);
        const Ulvo::PluginDescription& description = *plugin.Description();
        // These values repeat the arguments of ULVO_FILTER_LIBRARY_ENTRY in OrvsPlugin.cpp. A
        // change of name, version or description there must be made here as well.
        UlvoTest::ExpectRecordFields(description, {"OrvsPlugin", 16, "Orv's collection of amazing filters", false});
        // Compares addresses, not contents: a second call has to return the very same record, not
        // an equal copy.
        EXPECT_EQ(&description, plugin.Description()) << "one static record";
        // Compares the whole list, so one more exported symbol fails the test just as a missing
        // entry point does.
        EXPECT_EQ(std::vector<std::string>{"GetPluginDescription"},
                  UlvoTest::ExportedSymbols(UlvoTest::StagedPluginPath(library.stem)));
    }
}

// The library's staged plug-in and two cores, one registry each.
class OrvsLibrary : public ::testing::Test
{
protected:
    // Also called by hand at the end of a loop pass in
    // ACallbackCalledTwiceLeavesTheSameRecordsAndCreators, so it must stay harmless when run again
    // on cores that were already released.
    void TearDown() override
    {
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
        Ulvo::DependentSingletonBase::ReleaseInstances(m_OtherCore);
    }
    // The registry belongs to the core: the same core gives the same registry again, which lets a
    // test look at what a callback registered, while m_Core and m_OtherCore stay apart.
    static FilterRegistry& RegistryOf(Ulvo::Core& core) { return Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core); }

    Ulvo::Core m_Core;
    Ulvo::Core m_OtherCore;
};

TEST_F(OrvsLibrary, EachRegistersItsOwnRecordsThenItsObjectPortTypes)
{
    for (const LibraryRow& library : Libraries)
    {
        SCOPED_TRACE(Narrow(library.stem));
        UlvoTest::StagedPlugin plugin(library.stem);
        // A new core for each library, so that names registered by the previous one cannot appear
        // in the comparison of port names below.
        Ulvo::Core core;
        plugin.Description()->m_InitCallback(core);
        FilterRegistry& registry = RegistryOf(core);
        UlvoTest::ExpectRegisteredRows(registry, library.filters, library.classNamespace,
                                       FilterRegistry::CreateFlagSkipInitialize);
        EXPECT_TRUE(registry.GetControlFlowFilterNames().empty());
        // Both sides are sorted because the order of registration does not matter here, while a
        // surplus, missing or doubled name does.
        EXPECT_EQ(UlvoTest::Sorted(library.portTypes), UlvoTest::Sorted(registry.GetPortNames()));
        // TearDown releases only the two member cores, so this local one is released here, while
        // the plug-in whose callback filled its registry is still in scope.
        Ulvo::DependentSingletonBase::ReleaseInstances(core);
    }
}

TEST_F(OrvsLibrary, ACallbackCalledTwiceLeavesTheSameRecordsAndCreators)
{
    for (const LibraryRow& library : Libraries)
    {
        SCOPED_TRACE(Narrow(library.stem));
        UlvoTest::StagedPlugin plugin(library.stem);
        FilterRegistry& registry = RegistryOf(m_Core);
        // Fetches the description anew on each call and registers into m_Core, the core whose
        // registry is checked in this pass.
        auto init = [&] { plugin.Description()->m_InitCallback(m_Core); };
        UlvoTest::ExpectSecondInitRestoresRows(init, registry, library.filters);
        // Creators replaced meanwhile by ones that make nothing: the next call puts the library's back.
        for (const std::string& portType : library.portTypes)
            registry.RegisterPort(portType, [](const PortSettings&) -> Port* { return nullptr; });
        init();
        // The names alone do not prove that the creators are back, because the replacements were
        // registered under the same names. The loop below therefore makes a port of each type.
        EXPECT_EQ(UlvoTest::Sorted(library.portTypes), UlvoTest::Sorted(registry.GetPortNames()));
        for (const std::string& portType : library.portTypes)
        {
            std::unique_ptr<Port> port = registry.CreatePort(portType, PortSettings(Receiving, "In"));
            // A replacement creator that survived would return null. The assertion ends the test
            // there, before the next line uses the port.
            ASSERT_TRUE(port) << portType;
            EXPECT_EQ(portType, port->GetNameOfClass());
        }
        // Another core gets the same entries from one call.
        plugin.Description()->m_InitCallback(m_OtherCore);
        // m_Core has seen repeated calls and m_OtherCore one, so equal lists show that repeating
        // the callback adds no names.
        EXPECT_EQ(UlvoTest::Sorted(registry.GetFilterNames()), UlvoTest::Sorted(RegistryOf(m_OtherCore).GetFilterNames()));
        EXPECT_EQ(UlvoTest::Sorted(registry.GetPortNames()), UlvoTest::Sorted(RegistryOf(m_OtherCore).GetPortNames()));
        // Empties both registries before the next library's pass, while this plug-in is still in
        // scope. The reference taken from RegistryOf above must not be used after this.
        TearDown();
    }
}

// Both libraries in one core, a test filter with an output and an input of each object port
// type, and a blueprint.
class ObjectPorts : public OrvsLibrary
{
protected:
    using TexturedObjectPort = InversePerspectivewithTexture::KestruneObjectPort;
    using TexturedListPort = InversePerspectivewithTexture::KestruneObjectListPort;
    using ProjectionObjectPort = InversePerspective::KestruneObjectPort;
    using ProjectionListPort = InversePerspective::KestruneObjectListPort;

    // Ports "<type> Out" and "<type> In" for the four types, named by short type names.
    class PortFilter : public Filter
    {
    public:
        // The one name serves for both name arguments of the Filter base.
        PortFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
        void CreatePorts() override
        {
            Pair<TexturedObjectPort>("Textured Object");
            Pair<TexturedListPort>("Textured List");
            Pair<ProjectionObjectPort>("Projection Object");
            Pair<ProjectionListPort>("Projection List");
        }
        // Nothing to compute: the tests look at ports and connections, not at values passed
        // between filters.
        void Execute(ScopeExecuter&) override {}

    private:
        // Adds the output and the input of one port type. Pair<TexturedListPort>("Textured List")
        // makes "Textured List Out" and "Textured List In", the names the tests search for. The
        // handles are local because the ports are looked up by name later.
        template <typename P>
        void Pair(const std::string& type)
        {
            PortHandle<P> out;
            PortHandle<P> in;
            AddPort(out, std::make_unique<P>(PortSettings(Source, type + " Out")));
            AddPort(in, std::make_unique<P>(PortSettings(Receiving, type + " In", true)));
        }
    };

    void SetUp() override
    {
        // Both callbacks fill the same registry, so the object ports of the two libraries can meet
        // in one blueprint.
        for (UlvoTest::StagedPlugin* plugin : {&m_Textured, &m_Projection})
            plugin->Description()->m_InitCallback(m_Core);
        // Registered by name, because the blueprint creates the filter by this type name, in
        // AddPortFilter and again when a saved document is loaded.
        RegistryOf(m_Core).RegisterFilter("Test.ObjectPorts", UlvoTest::FactoryOf<PortFilter>());
        m_pBlueprint = NewBlueprint();
    }
    void TearDown() override
    {
        // The blueprint was given a pointer to m_Core's registry, so it goes before the base class
        // releases that registry.
        m_pBlueprint.reset();
        OrvsLibrary::TearDown();
    }

    std::shared_ptr<Blueprint> NewBlueprint()
    {
        auto blueprint = std::make_shared<Blueprint>(&RegistryOf(m_Core), nullptr);
        // AddPortFilter places its filters in the global scope, so the scope has to exist before
        // the first filter is added.
        blueprint->CreateGlobalScope();
        return blueprint;
    }
    std::shared_ptr<Filter> AddPortFilter()
    {
        return m_pBlueprint->CreateFilter("Test.ObjectPorts", m_pBlueprint->GetGlobalScope());
    }

    // The plug-ins are members of the derived fixture and so are destroyed before the cores of the
    // base. TearDown has released the registries by then, so no registry outlives the libraries
    // that filled it.
    UlvoTest::StagedPlugin m_Textured{L"InversePerspectiveTextured"};
    UlvoTest::StagedPlugin m_Projection{L"FilterInversePerspective"};
    std::shared_ptr<Blueprint> m_pBlueprint;
};

TEST_F(ObjectPorts, PortsMadeByClassNameAreEmptyAndCarryTheirLibrarysTypes)
{
    UlvoTest::ExpectPortsMadeByClassName(
        RegistryOf(m_Core),
        {
            {"InversePerspectivewithTexture::KestruneObjectPort", Receiving, "Object", true,
             "InversePerspectivewithTexture::KestruneObject*"},
            {"InversePerspectivewithTexture::KestruneObjectPort", Source, "Picked", false,
             "InversePerspectivewithTexture::KestruneObject*"},
            {"InversePerspectivewithTexture::KestruneObjectListPort", Receiving, "ObjectList", false,
             "std::vector<InversePerspectivewithTexture::KestruneObject*>"},
            {"InversePerspective::KestruneObjectPort", Receiving, "Object", true, "InversePerspective::KestruneObject*"},
            {"InversePerspective::KestruneObjectListPort", Source, "Objects", true,
             "std::vector<InversePerspective::KestruneObject*>"},
        });
}

TEST_F(ObjectPorts, AnObjectOutputConnectsOnlyToAnInputOfItsOwnTypeAndLibrary)
{
    // The short type names without direction: the loop appends " Out" to the first and " In" to
    // the second.
    struct ConnectionCase
    {
        const char* from;
        const char* to;
        bool connects;
    };
    // The accepted cases pair a type with itself. The refused ones differ either in library with
    // the same kind of port, or in kind (object against list) within one library.
    const ConnectionCase cases[] = {
        {"Textured List", "Textured List", true},
        {"Textured List", "Projection List", false},
        {"Projection List", "Textured List", false},
        {"Projection List", "Projection List", true},
        {"Textured Object", "Textured Object", true},
        {"Textured Object", "Projection Object", false},
        {"Textured Object", "Textured List", false},
        {"Textured List", "Textured Object", false},
        {"Projection Object", "Projection Object", true},
    };
    for (const ConnectionCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // New filters for each case, so the edge count at the input starts from zero and an
        // earlier connection cannot be counted.
        std::shared_ptr<Filter> from = AddPortFilter();
        std::shared_ptr<Filter> to = AddPortFilter();
        ASSERT_TRUE(from && to);
        const PortHandle<Port> in = UlvoTest::FindPort(*to, std::string(c.to) + " In", false);
        EXPECT_EQ(c.connects, m_pBlueprint->Connect(UlvoTest::FindPort(*from, std::string(c.from) + " Out", true), in));
        // Checks the graph as well as the result of Connect: a refused connection must leave no
        // edge behind, an accepted one exactly one.
        EXPECT_EQ(c.connects ? 1u : 0u, m_pBlueprint->GetEdgesOfPort(in).size());
    }
}

TEST_F(ObjectPorts, ABlueprintThatSavedObjectPortsLoadsThemBack)
{
    std::shared_ptr<Filter> from = AddPortFilter();
    std::shared_ptr<Filter> to = AddPortFilter();
    ASSERT_TRUE(m_pBlueprint->Connect(UlvoTest::FindPort(*from, "Textured List Out", true),
                                      UlvoTest::FindPort(*to, "Textured List In", false)));
    ASSERT_TRUE(m_pBlueprint->Connect(UlvoTest::FindPort(*from, "Projection Object Out", true),
                                      UlvoTest::FindPort(*to, "Projection Object In", false)));
    // Name, class name, direction and optional flag of each port, in port order.
    std::vector<std::tuple<std::string, std::string, bool, bool>> saved;
    // Only the ports of one filter are recorded. Both filters are of the same type and get their
    // ports from the same CreatePorts, so this list serves for comparing both loaded filters.
    for (const auto& handle : from->GetPortHandles())
        saved.emplace_back(handle->GetName(), handle->GetNameOfClass(), handle->IsSourcePort(), handle->IsOptional());

    TiXmlDocument document;
    Serialization::SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, &document);
    // Loading goes into a new blueprint with only a global scope, so the filters and edges found
    // afterwards come from the document.
    m_pBlueprint = NewBlueprint();
    Serialization::SaveInfo loadInfo;
    m_pBlueprint->Load(loadInfo, &document);

    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
    ASSERT_EQ(2u, filters.size());
    size_t edges = 0;
    for (const auto& entry : filters)
    {
        std::vector<std::tuple<std::string, std::string, bool, bool>> loaded;
        for (const auto& handle : entry.first->GetPortHandles())
        {
            loaded.emplace_back(handle->GetName(), handle->GetNameOfClass(), handle->IsSourcePort(), handle->IsOptional());
            // Edges are counted at inputs only, because each would otherwise be counted at both of
            // its ends. The two connections made above give 1 + 1 = 2.
            if (!handle->IsSourcePort())
                edges += m_pBlueprint->GetEdgesOfPort(handle).size();
        }
        // Vectors of tuples compare element by element, so the order of the ports must survive
        // loading as well as their properties.
        EXPECT_EQ(saved, loaded);
    }
    EXPECT_EQ(2u, edges);
}
} // namespace
