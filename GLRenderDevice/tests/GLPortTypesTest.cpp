// The OpenGL port types: registration with the filter registry, type names and value hand-over.
#include "GLRenderDevice/Device/DefaultPorts.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include "support/FlowGraphTestSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/FilterRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <string>
#include <vector>

using Ulvo::DiveDedav::FilterRegistry;
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortSettings;
using Ulvo::DiveDedav::PortType;

namespace
{
// Checks eight OpenGL port classes at three levels: creation by name through the registry,
// connection inside a blueprint, and direct hand-over between two ports. The registry tests share
// a fixture in which each test gets its own core, so a test starts without the OpenGL names until
// it calls RegisterDefaultPorts. The hand-over tests build ports directly and follow one pointer
// from the source to the receiving port. The order of this list matters, because one test compares
// it position by position with the transported type names.
const std::vector<std::string> g_GLPortNames = {
    "Ulvo::OpenGL::TexturePort2D",
    "Ulvo::OpenGL::TexturePort3D",
    "Ulvo::OpenGL::TexturePortCube",
    "Ulvo::OpenGL::BufferPort",
    "Ulvo::OpenGL::VecOfMaterialGroupPort",
    "Ulvo::OpenGL::VecOfMaterials",
    "Ulvo::OpenGL::SimpleMaterialPort",
    "Ulvo::OpenGL::GLuintPort",
};

struct RegistryFixture : ::testing::Test
{
    // The body runs before the members are destroyed, so the instances that depend on core are
    // released while core still exists.
    ~RegistryFixture() override { Ulvo::DependentSingletonBase::ReleaseInstances(core); }

    Ulvo::Core core;
    // Must stay below core: members are initialised in declaration order, and GetInstance needs a
    // constructed core.
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
};
} // namespace

// The registry offers no list of port names, so each of the eight is shown to create a port of
// its own class; any other name stays unknown.
TEST_F(RegistryFixture, RegisteringTwiceKeepsOneCreatorPerName)
{
    // Asking before the registration shows that the name comes from RegisterDefaultPorts and is
    // not known to the registry beforehand.
    EXPECT_EQ(FlowGraphTest::ErrorText<Ulvo::ExceptionInvalidArgument>([&] {
                  registry.CreatePort("Ulvo::OpenGL::TexturePort2D", PortSettings(PortType::Source, "T"));
              }),
              "No creational method for creating a port of type \"Ulvo::OpenGL::TexturePort2D\" exists.");

    Ulvo::OpenGL::RegisterDefaultPorts(core);
    // The second call must neither throw nor add entries. A duplicated name would make the sorted
    // lists below differ in length.
    Ulvo::OpenGL::RegisterDefaultPorts(core);
    std::vector<std::string> registered = registry.GetPortNames();
    std::vector<std::string> expected(std::begin(g_GLPortNames), std::end(g_GLPortNames));
    // Both lists are sorted, so the comparison does not depend on the order in which the registry
    // returns its names.
    std::sort(registered.begin(), registered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(registered, expected);
    for (const std::string& name : g_GLPortNames)
    {
        // The third setting marks the port as optional, which the last check of the loop reads
        // back.
        const std::unique_ptr<Port> port = registry.CreatePort(name, PortSettings(PortType::Receiving, "In", true));
        ASSERT_TRUE(port) << name;
        EXPECT_EQ(port->GetNameOfClass(), name);
        EXPECT_EQ(port->GetNameOfBaseClass(), "Ulvo::DiveDedav::Port") << name;
        EXPECT_TRUE(port->IsClassDerivedFrom("Ulvo::DiveDedav::Port")) << name;
        // The query covers base classes only: a class does not count as derived from itself.
        EXPECT_FALSE(port->IsClassDerivedFrom(name)) << name;
        EXPECT_EQ(port->GetTransportedType(), port->GetStoredType()) << name;
        EXPECT_EQ(port->GetName(), "In");
        EXPECT_FALSE(port->IsSourcePort()) << name;
        EXPECT_TRUE(port->IsOptional()) << name;
    }
    EXPECT_THROW(registry.CreatePort("Ulvo::OpenGL::TexturePort1D", PortSettings(PortType::Source, "T")),
                 Ulvo::ExceptionInvalidArgument);
}

// The expected types stand in the order of g_GLPortNames, so a new port name needs its type at the
// same position here.
TEST_F(RegistryFixture, EachValueTypeTransportsItsOwnTypeName)
{
    Ulvo::OpenGL::RegisterDefaultPorts(core);
    std::vector<std::string> transported;
    // The port is a temporary that lives until the end of this statement, long enough for its type
    // name to be stored in the vector.
    for (const std::string& name : g_GLPortNames)
        transported.push_back(registry.CreatePort(name, PortSettings(PortType::Source, "Out"))->GetTransportedType());
    EXPECT_EQ(transported, (std::vector<std::string>{
                               "Ulvo::OpenGL::TextureObject2D", "Ulvo::OpenGL::TextureObject3D",
                               "Ulvo::OpenGL::TextureObjectCube", "Ulvo::OpenGL::BufferObject",
                               "std::vector<Ulvo::OpenGL::SimpleMaterialGroup>",
                               "std::vector<Ulvo::OpenGL::SimpleMaterial>", "Ulvo::OpenGL::SimpleMaterial", "GLuint"}));
}

TEST(GLPortTypes, TwoDimensionalTextureCannotFeedAVolume)
{
    Ulvo::Core core;
    auto blueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(nullptr, nullptr);
    blueprint->CreateGlobalScope();
    auto producer = std::make_shared<FlowGraphTest::PlainFilter>(core, "Producer");
    auto consumer = std::make_shared<FlowGraphTest::PlainFilter>(core, "Consumer");
    blueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), producer);
    blueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), consumer);
    // The handles are typed on the base class Port, so the compiler cannot see the texture types
    // and the mismatch has to be found at run time.
    Ulvo::DiveDedav::PortHandle<Port> color, volume, other;
    producer->AddPort(color, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortType::Source, "Color"));
    consumer->AddPort(volume, std::make_unique<Ulvo::OpenGL::TexturePort3D>(PortType::Receiving, "Volume"));
    consumer->AddPort(other, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortType::Receiving, "Texture"));

    FlowGraphTest::RecordingLogger logger;
    // CanConnect only answers and reports to the logger; the edge is made by Connect further down.
    EXPECT_FALSE(blueprint->CanConnect(color, volume, &logger));
    EXPECT_EQ(logger.m_Errors, (std::vector<std::string>{
                                   "Type mismatch: Source port (\"Color\") has type \"Ulvo::OpenGL::TextureObject2D\" "
                                   "while destination (\"Volume\") has type \"Ulvo::OpenGL::TextureObject3D\".\n"}));
    // The refused check leaves the source port usable: the same output connects to an input of its
    // own type.
    EXPECT_TRUE(blueprint->Connect(color, other));
}

TEST(GLuintPort, HandsOnThePointerAndKeepsASetValidFlag)
{
    GLuint sampler = 7;
    Ulvo::OpenGL::GLuintPort source(PortType::Source, "Sampler");
    EXPECT_TRUE(source.IsSourcePort());
    EXPECT_FALSE(source.IsOptional());
    source.SetData(&sampler, true);
    // Passing false after true does not clear the flag, so the port stays valid.
    source.SetData(&sampler, false);
    EXPECT_TRUE(source.IsValid());

    // The clone takes over class and name with the direction reversed, but neither the data
    // pointer nor the valid flag.
    const std::unique_ptr<Port> clone = source.CloneOpposite();
    EXPECT_EQ(clone->GetNameOfClass(), "Ulvo::OpenGL::GLuintPort");
    EXPECT_EQ(clone->GetName(), "Sampler");
    EXPECT_FALSE(clone->IsSourcePort());
    EXPECT_FALSE(clone->IsValid());
    EXPECT_EQ(clone->GetDataPointer(), nullptr);

    auto& receiving = static_cast<Ulvo::OpenGL::GLuintPort&>(*clone);
    receiving.TakeDataFrom(source);
    // Comparing addresses shows that the pointer itself was handed on, not a copy of the value 7.
    EXPECT_EQ(receiving.GetData(), &sampler);
    EXPECT_TRUE(receiving.IsValid());
}

TEST(GLPortTypes, TexturePortsPointAtTheProducersHolder)
{
    Ulvo::OpenGL::TextureObject2D produced;
    produced.m_uiID = 42;
    Ulvo::OpenGL::TexturePort2D source(PortType::Source, "Color");
    source.SetData(&produced, true);
    Ulvo::OpenGL::TexturePort2D receiving(PortSettings(PortType::Receiving, "Color"));
    receiving.TakeDataFrom(source);
    ASSERT_EQ(receiving.GetData(), &produced);
    // The change from 42 to 43 is made after the hand-over and still shows through the receiving
    // port. The producer must therefore keep its holder alive while ports point at it.
    produced.m_uiID = 43;
    EXPECT_EQ(receiving.GetData()->m_uiID, 43u);

    std::vector<Ulvo::OpenGL::SimpleMaterial> materials(1);
    // This holder is a copy made after the change, so it carries 43.
    materials[0].m_Textures.push_back({std::make_shared<Ulvo::OpenGL::TextureObject2D>(produced), "Diffuse"});
    Ulvo::OpenGL::VecOfMaterials materialPort(PortType::Source, "Materials");
    materialPort.SetData(&materials, false);
    // SetData with false stores the pointer but leaves a fresh port invalid; the data can still be
    // read through it.
    EXPECT_FALSE(materialPort.IsValid());
    EXPECT_EQ(materialPort.GetData()->at(0).m_Textures[0].first->m_uiID, 43u);
}
