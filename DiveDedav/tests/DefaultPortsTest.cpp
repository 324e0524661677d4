// The built-in port types: names, creation by name, connection by transported type.
#include "support/FlowGraphTestSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace FlowGraphTest;

namespace
{
// Registers the built-in ports with a core of its own and then works through that core's
// FilterRegistry. One test creates a port of each listed class by name and checks its type texts
// and its initial state; the other puts such ports on filters in a blueprint and checks which of
// them may be connected. The registry is a singleton per core, so the destructor releases the
// core's instances while the core member still exists.
struct DefaultPortsFixture : ::testing::Test
{
    DefaultPortsFixture() { RegisterDefaultPorts(core); }
    ~DefaultPortsFixture() override { Ulvo::DependentSingletonBase::ReleaseInstances(core); }

    FilterRegistry& Registry() { return Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core); }

    Ulvo::Core core;
};
} // namespace

TEST_F(DefaultPortsFixture, AllThirtyAreCreatableUnderTheirExactNames)
{
    // The type texts are compared exactly, including the spaces in "std::vector< float >".
    // Transported and stored type are the same except in the last row, where the port accepts
    // single light sources and stores them in a std::vector.
    struct Row
    {
        // Serves both as the key for CreatePort and as the name the created port must report.
        const char* className;
        const char* transported;
        const char* stored;
    } rows[] = {
        {"Ulvo::BoolPort", "bool", "bool"},
        {"Ulvo::IntPort", "int", "int"},
        {"Ulvo::UnsignedIntPort", "unsigned int", "unsigned int"},
        {"Ulvo::FloatPort", "float", "float"},
        {"Ulvo::DoublePort", "double", "double"},
        {"Ulvo::StringPort", "std::string", "std::string"},
        {"Ulvo::WStringPort", "std::wstring", "std::wstring"},
        {"Ulvo::Vector2fPort", "Ulvo::Vector2f", "Ulvo::Vector2f"},
        {"Ulvo::Vector2dPort", "Ulvo::Vector2d", "Ulvo::Vector2d"},
        {"Ulvo::Vector2iPort", "Ulvo::Vector2i", "Ulvo::Vector2i"},
        {"Ulvo::Vector3fPort", "Ulvo::Vector3f", "Ulvo::Vector3f"},
        {"Ulvo::Vector3dPort", "Ulvo::Vector3d", "Ulvo::Vector3d"},
        {"Ulvo::Vector3iPort", "Ulvo::Vector3i", "Ulvo::Vector3i"},
        {"Ulvo::Vector4fPort", "Ulvo::Vector4f", "Ulvo::Vector4f"},
        {"Ulvo::Vector4dPort", "Ulvo::Vector4d", "Ulvo::Vector4d"},
        {"Ulvo::Vector4iPort", "Ulvo::Vector4i", "Ulvo::Vector4i"},
        {"Ulvo::Matrix44fPort", "Ulvo::Matrix44f", "Ulvo::Matrix44f"},
        {"Ulvo::Matrix33fPort", "Ulvo::Matrix33f", "Ulvo::Matrix33f"},
        {"Ulvo::VecOfFloatPort", "std::vector< float >", "std::vector< float >"},
        {"Ulvo::VecOfDoublePort", "std::vector< double >", "std::vector< double >"},
        {"Ulvo::VecOfIntPort", "std::vector< int >", "std::vector< int >"},
        {"Ulvo::VecOfUIntPort", "std::vector< unsigned int >", "std::vector< unsigned int >"},
        {"Ulvo::VecOfVec2fPort", "std::vector< Ulvo::Vector2f >", "std::vector< Ulvo::Vector2f >"},
        {"Ulvo::VecOfVec3fPort", "std::vector< Ulvo::Vector3f >", "std::vector< Ulvo::Vector3f >"},
        {"Ulvo::VecOfVec4fPort", "std::vector< Ulvo::Vector4f >", "std::vector< Ulvo::Vector4f >"},
        {"Ulvo::GFX::ImagePort", "Ulvo::GFX::ImageData", "Ulvo::GFX::ImageData"},
        {"Ulvo::GFX::MeshPort", "Ulvo::GFX::Mesh", "Ulvo::GFX::Mesh"},
        {"Ulvo::GFX::LightSourcePort", "Ulvo::GFX::LightSource", "Ulvo::GFX::LightSource"},
        {"Ulvo::GFX::VecOfMeshPort", "std::vector< Ulvo::GFX::Mesh >", "std::vector< Ulvo::GFX::Mesh >"},
        {"Ulvo::GFX::ContainerPortVecOfLightSources", "Ulvo::GFX::LightSource", "std::vector"},
    };
    std::vector<std::string> expectedNames;
    for (const Row& row : rows)
    {
        std::unique_ptr<Port> port = Registry().CreatePort(row.className, PortSettings(PortType::Receiving, "Value", true));
        // An assertion that stops the test, because the lines below dereference the port.
        ASSERT_TRUE(port) << row.className;
        EXPECT_EQ(row.className, port->GetNameOfClass());
        EXPECT_EQ(row.transported, port->GetTransportedType()) << row.className;
        EXPECT_EQ(row.stored, port->GetStoredType()) << row.className;
        EXPECT_EQ("Value", port->GetName());
        EXPECT_FALSE(port->IsSourcePort());
        EXPECT_TRUE(port->IsOptional());
        // A new port has neither a valid flag nor a data pointer until SetData is called.
        EXPECT_FALSE(port->IsValid());
        EXPECT_EQ(nullptr, port->GetDataPointer());
        EXPECT_TRUE(port->IsClassDerivedFrom("Ulvo::DiveDedav::Port"));
        // A class does not count as derived from itself: the base class name gives true, the
        // port's own name false.
        EXPECT_FALSE(port->IsClassDerivedFrom(row.className));
        expectedNames.push_back(row.className);
    }

    // Registering again replaces: still thirty creators, the same names.
    RegisterDefaultPorts(core);
    std::vector<std::string> names = Registry().GetPortNames();
    // Both lists are sorted so that the test does not depend on the order in which the registry
    // returns its names. Comparing whole lists also catches a registered port that has no row
    // above.
    std::sort(names.begin(), names.end());
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(expectedNames, names);
}

TEST_F(DefaultPortsFixture, EdgesFollowTheTransportedType)
{
    Blueprint blueprint(&Registry(), nullptr);
    blueprint.CreateGlobalScope();
    // Makes a filter and adds it to the blueprint before it gets its ports, so the ports added
    // later belong to a filter the blueprint already holds.
    auto make = [&](const std::string& name) {
        auto filter = std::make_shared<PlainFilter>(core, name);
        blueprint.AddFilter(ScopeHandle(), filter);
        return filter;
    };
    // The class name doubles as the port's name. AddPort fills the handle, which identifies the
    // port by owner and index and is what Connect takes.
    auto add = [&](const std::shared_ptr<PlainFilter>& filter, const char* className, PortType type) {
        PortHandle<Port> handle;
        filter->AddPort(handle, Registry().CreatePort(className, PortSettings(type, className)));
        return handle;
    };

    auto vectors = make("Vectors");
    auto receiver = make("Receiver");
    const PortHandle<Port> vector3f = add(vectors, "Ulvo::Vector3fPort", PortType::Source);
    const PortHandle<Port> vector3d = add(receiver, "Ulvo::Vector3dPort", PortType::Receiving);
    // Both ports carry three components, but float and double vectors are different transported
    // types and no conversion is made, so the connection is refused.
    EXPECT_FALSE(blueprint.Connect(vector3f, vector3d));

    // Three light sources feed one container port; a single light port takes one.
    const PortHandle<Port> lights =
        add(receiver, "Ulvo::GFX::ContainerPortVecOfLightSources", PortType::Receiving);
    const PortHandle<Port> single = add(receiver, "Ulvo::GFX::LightSourcePort", PortType::Receiving);
    // Sized before the loop, so the vector does not reallocate and the element addresses given to
    // SetData stay valid.
    std::vector<Ulvo::GFX::LightSource> values(3);
    for (int i = 0; i < 3; ++i)
    {
        auto source = make("Light" + std::to_string(i));
        // The general handle is converted to a typed one here, because SetData needs the concrete
        // port class.
        PortHandle<Ulvo::GFX::LightSourcePort> out = add(source, "Ulvo::GFX::LightSourcePort", PortType::Source);
        out->SetData(&values[i], true);
        EXPECT_TRUE(blueprint.Connect(out, lights)) << i;
        // For i = 0 the single port is still free and accepts the edge. For i = 1 and 2 it already
        // has one, so Connect must return false, while the container port on the line above
        // accepts all three.
        EXPECT_EQ(i == 0, blueprint.Connect(out, single)) << i;
    }
    // Counting the edges afterwards shows that the refused attempts left nothing behind.
    EXPECT_EQ(3u, blueprint.GetEdgesOfPort(lights).size());
    EXPECT_EQ(1u, blueprint.GetEdgesOfPort(single).size());
}
