// Tests of hooked ports inside a blueprint: edges across shader reloads, and a save and load.
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/tests/AnnotatedShaders.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "support/GLTestFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::GLSLShaderPortHooker;

// The fragment source that the next Initialize of a HookedFilter links.
const char* g_pFragment = UlvoTest::ScaleGainFragment;

// Links its program when initialised and keeps the annotated ports, as GL filters do.
class HookedFilter : public UlvoTest::HookedTestFilter
{
public:
    // The base class is complete by the time m_Hooker is built, so the hooker can take this filter
    // as the owner of the ports it will add.
    HookedFilter(Ulvo::Core& core, const std::string& name) : HookedTestFilter(core, name), m_Hooker(*this) {}
    ~HookedFilter() override
    {
        // Zero means that Initialize never ran. Otherwise the context must still be current when
        // the filter is destroyed.
        if (m_uiProgram)
            glDeleteProgram(m_uiProgram);
    }
    // Links the program itself: the tests' context is current and the core has no device.
    void Initialize() override
    {
        if (m_uiProgram)
        {
            // Hooks are looked up by program name, and GL may give a deleted name to the next
            // program, so they are released before the name is freed.
            m_Hooker.RemoveHooks(m_uiProgram);
            glDeleteProgram(m_uiProgram);
        }
        m_uiProgram = UlvoTest::LinkProgram(UlvoTest::FullScreenVertex, g_pFragment);
        // The order of these three calls keeps ports alive across a reload. The first sets the
        // existing ports aside, the second takes back those whose variable still has the same
        // type, and the last removes what nobody claimed. Removing the leftovers earlier would
        // also drop the edges of variables that stayed.
        m_Hooker.RemoveAllShaderPorts();
        m_Hooker.AddPortsFromShaderMemory(m_uiProgram, g_pFragment, L"");
        m_Hooker.RemoveTemporaryPorts();
    }
    // Only the hooker's state is saved. The member m_uiProgram is left out, since Initialize links
    // a new program.
    void Serialize(Serialization::Serializer& serializer) override
    {
        Ulvo::Serialization::Serialize(serializer, "ShaderHooks", m_Hooker);
    }

    GLSLShaderPortHooker m_Hooker;
    // Zero until the first Initialize, which uses this to tell a first link from a reload.
    GLuint m_uiProgram = 0;
};

// A float producer.
class FloatSource : public Filter
{
public:
    FloatSource(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        // AddPort fills m_hOut, the handle through which the tests connect this output.
        AddPort(m_hOut, std::unique_ptr<Port>(new SimplePortT<float>(PortSettings(PortType::Source, "Out"))));
    }
    PortHandle<SimplePortT<float>> m_hOut;
};

// Registers both filter classes by name, because a blueprint creates its filters through the
// registry, and gives the tests lookups of ports by name.
class HookedBlueprintGLTest : public UlvoTest::GLTestFixture
{
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        // The tests overwrite this global, so it is reset here; otherwise a test would start with
        // the shader of the one before it.
        g_pFragment = UlvoTest::ScaleGainFragment;
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Core);
        // The registry belongs to m_Core and is only pointed at. The saving and the loading
        // blueprint both use it.
        m_Registry = &Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core);
        m_Registry->RegisterFilter("Test::Hooked",
                                   [](Ulvo::Core& core, const std::string& name) { return new HookedFilter(core, name); });
        m_Registry->RegisterFilter("Test::FloatSource",
                                   [](Ulvo::Core& core, const std::string& name) { return new FloatSource(core, name); });
    }

    // Returns the first match, or an empty handle when no port has the name. Callers that
    // dereference the result need a name that exists.
    static PortHandle<Port> FindPort(const Filter& filter, const std::string& name)
    {
        for (const auto& handle : filter.GetPortHandles())
            if (handle->GetName() == name)
                return handle;
        return PortHandle<Port>();
    }
    // Keeps the order of the filter's handles, which the tests compare as well as the names.
    static std::vector<std::string> PortNames(const Filter& filter)
    {
        std::vector<std::string> names;
        for (const auto& handle : filter.GetPortHandles())
            names.push_back(handle->GetName());
        return names;
    }

    Ulvo::Core m_Core;
    FilterRegistry* m_Registry = nullptr;
};

TEST_F(HookedBlueprintGLTest, AVariableThatStayedKeepsItsPortAndItsEdges)
{
    Blueprint blueprint(m_Registry, nullptr);
    blueprint.CreateGlobalScope();
    const auto hooked = std::static_pointer_cast<HookedFilter>(
        blueprint.CreateFilter("Test::Hooked", blueprint.GetGlobalScope()));
    const auto source = std::static_pointer_cast<FloatSource>(
        blueprint.CreateFilter("Test::FloatSource", blueprint.GetGlobalScope()));
    ASSERT_TRUE(hooked && source);
    // This handle is kept across the reload so that the port found afterwards can be compared with
    // it for identity.
    const PortHandle<Port> scale = FindPort(*hooked, "Scale");
    ASSERT_TRUE(blueprint.Connect(source->m_hOut, scale));
    // One output feeds two inputs, so the blueprint now has two edges. The first reload leaves
    // one, the second none.
    ASSERT_TRUE(blueprint.Connect(source->m_hOut, FindPort(*hooked, "Gain")));

    // uScale stays a float, uGain goes: its port goes with its edge.
    g_pFragment = UlvoTest::ScaleOnlyFragment;
    hooked->Initialize();
    EXPECT_EQ(std::vector<std::string>({"Scale"}), PortNames(*hooked));
    // Equal handles show that the port was taken back and not created anew under the same name,
    // which is why its edge survives.
    EXPECT_EQ(scale, FindPort(*hooked, "Scale"));
    EXPECT_EQ(1u, blueprint.GetEdgesOfPort(scale).size());
    EXPECT_EQ(1u, blueprint.GetEdges().size());

    // uScale becomes an int: a new port without the old edge.
    g_pFragment = UlvoTest::IntScaleFragment;
    hooked->Initialize();
    const PortHandle<Port> intScale = FindPort(*hooked, "Scale");
    EXPECT_EQ("Ulvo::IntPort", intScale->GetNameOfClass());
    EXPECT_TRUE(blueprint.GetEdges().empty());
}

TEST_F(HookedBlueprintGLTest, ALoadedBlueprintGivesBackTheSamePortsWithTheirEdges)
{
    g_pFragment = UlvoTest::ToyFragment;
    TiXmlDocument document;
    std::vector<std::string> savedNames;
    {
        // The inner block destroys this blueprint before the load, so the ports and edges found
        // later can only come from the document.
        Blueprint blueprint(m_Registry, nullptr);
        blueprint.CreateGlobalScope();
        const auto hooked = blueprint.CreateFilter("Test::Hooked", blueprint.GetGlobalScope());
        const auto source = std::static_pointer_cast<FloatSource>(
            blueprint.CreateFilter("Test::FloatSource", blueprint.GetGlobalScope()));
        ASSERT_TRUE(blueprint.Connect(source->m_hOut, FindPort(*hooked, "Time")));
        savedNames = PortNames(*hooked);
        Serialization::SaveInfo info;
        blueprint.Save(info, &document);
    }
    ASSERT_EQ(std::vector<std::string>({"Resolution", "Time"}), savedNames);

    Blueprint loaded(m_Registry, nullptr);
    Serialization::SaveInfo info;
    loaded.Load(info, &document);
    std::shared_ptr<Filter> hooked;
    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    loaded.GetFilterSets(filters, controlFlowFilters);
    // The map is keyed by filter, and the loaded filters are new objects, so the hooked one is
    // found by its registered type name.
    for (const auto& entry : filters)
        if (entry.first->GetTypeName() == "Test::Hooked")
            hooked = entry.first;
    ASSERT_TRUE(hooked);
    EXPECT_EQ(savedNames, PortNames(*hooked));
    const PortHandle<Port> time = FindPort(*hooked, "Time");
    // Ports that are set aside become optional. A port that is not optional therefore belongs to a
    // linked program again.
    EXPECT_FALSE(time->IsOptional());
    EXPECT_EQ(1u, loaded.GetEdgesOfPort(time).size());

    // Initialising again links a new program, which takes the same ports back once more.
    hooked->Initialize();
    EXPECT_EQ(savedNames, PortNames(*hooked));
    EXPECT_EQ(time, FindPort(*hooked, "Time"));
    EXPECT_EQ(1u, loaded.GetEdgesOfPort(time).size());
}
} // namespace
