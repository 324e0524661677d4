// Ports: construction, handing values on, the container port, cloning and class names.
#include "support/FlowGraphTestSupport.h"

#include <gtest/gtest.h>

using namespace FlowGraphTest;

// Each row lists the settings and the answers expected from a freshly built port. Multiple edges
// go with the direction here: the source row allows them, both receiving rows do not. No row sets
// data, so the pointer must be null and the port not valid, whatever its settings.
TEST(Port, SettingsDecideDirectionOptionalAndName)
{
    struct Case
    {
        PortType type;
        bool optional;
        bool source;
        bool multipleEdges;
    } cases[] = {
        {PortType::Source, false, true, true},
        {PortType::Receiving, false, false, false},
        {PortType::Receiving, true, false, false},
    };
    for (const Case& c : cases)
    {
        NumberPort port(PortSettings(c.type, "Value", c.optional));
        EXPECT_EQ(c.source, port.IsSourcePort());
        EXPECT_EQ(c.optional, port.IsOptional());
        EXPECT_EQ(c.multipleEdges, port.AllowsMultipleEdges());
        EXPECT_EQ("Value", port.GetName());
        EXPECT_EQ(nullptr, port.GetData());
        EXPECT_FALSE(port.IsValid());
    }
}

TEST(Port, SetDataAndTakeDataFromKeepASetFlag)
{
    // Only the addresses of these two matter; their contents are not read.
    Number a, b;
    NumberPort source(PortType::Source, "Out");
    NumberPort receiving(PortType::Receiving, "In");

    source.SetData(&a, true);
    receiving.TakeDataFrom(source);
    EXPECT_EQ(&a, receiving.GetData());
    EXPECT_TRUE(receiving.IsValid());

    // A source without a new value still hands its pointer on, but the flag stays set.
    source.Invalidate();
    // The flag was cleared just before, and passing false stores the new pointer without setting
    // it. The pointer and the flag are therefore separate: a non-null pointer does not make a port
    // valid.
    source.SetData(&b, false);
    EXPECT_FALSE(source.IsValid());
    receiving.TakeDataFrom(source);
    EXPECT_EQ(&b, receiving.GetData());
    EXPECT_TRUE(receiving.IsValid());

    // Without this call the flag would still be set from the first hand-on, and the next check
    // could not show that false leaves a clear flag clear.
    receiving.Invalidate();
    receiving.SetData(&a, false);
    EXPECT_FALSE(receiving.IsValid());
    EXPECT_EQ(&a, receiving.GetData());
}

TEST(ContainerPort, CollectsOnePointerPerSourceInHandOnOrder)
{
    Light lights[3];
    LightsPort container(PortType::Receiving, "Lights");
    for (Light& light : lights)
    {
        // The source lives for one pass only, so the container has to keep the pointer to the
        // light and not anything inside the source port.
        LightPort source(PortType::Source, "Light");
        source.SetData(&light, false); // the container sets its flag whatever the source's
        container.TakeDataFrom(source);
    }
    EXPECT_EQ((std::vector<Light*>{&lights[0], &lights[1], &lights[2]}), container.GetContainer());
    EXPECT_TRUE(container.IsValid());
    // This differs from the receiving number port in the first test, which does not allow several
    // edges.
    EXPECT_TRUE(container.AllowsMultipleEdges());

    // Invalidating drops the collected pointers as well as the flag, so a later collection starts
    // from an empty vector.
    container.Invalidate();
    EXPECT_TRUE(container.GetContainer().empty());
    EXPECT_FALSE(container.IsValid());
}

TEST(ContainerPort, AppendsAllPointersOfAContainerSource)
{
    Light lights[3];
    LightsPort first(PortType::Source, "A");
    LightsPort second(PortType::Receiving, "B");
    LightPort single(PortType::Source, "L");
    single.SetData(&lights[0], true);
    // The single source is reused: light 0 goes straight into the second container, lights 1 and 2
    // into the first.
    second.TakeDataFrom(single);
    single.SetData(&lights[1], true);
    first.TakeDataFrom(single);
    single.SetData(&lights[2], true);
    first.TakeDataFrom(single);

    // The second container already holds light 0. Taking from the first appends lights 1 and 2
    // behind it, which gives 0, 1, 2; replacing the content would give only 1, 2.
    second.TakeDataFrom(first);
    EXPECT_EQ((std::vector<Light*>{&lights[0], &lights[1], &lights[2]}), second.GetContainer());
}

TEST(Port, CloneMakesANonOptionalPortOfTheSameClassWithoutData)
{
    Number value;
    NumberPort optional(PortSettings(PortType::Receiving, "In", true));
    // The original gets a pointer and a set flag, and both originals are optional, so a clone that
    // copied any of this would fail the checks below.
    optional.SetData(&value, true);
    LightsPort container(PortSettings(PortType::Receiving, "Lights", true));

    const Port* originals[] = {&optional, &container};
    for (const Port* original : originals)
        for (PortType type : {PortType::Source, PortType::Receiving})
        {
            std::unique_ptr<Port> clone = original->Clone(type);
            ASSERT_TRUE(clone);
            EXPECT_EQ(original->GetNameOfClass(), clone->GetNameOfClass());
            EXPECT_EQ(original->GetName(), clone->GetName());
            EXPECT_EQ(type == PortType::Source, clone->IsSourcePort());
            EXPECT_FALSE(clone->IsOptional());
            EXPECT_FALSE(clone->IsValid());
            EXPECT_EQ(nullptr, clone->GetDataPointer());
        }

    // The opposite is taken from the port's own direction: receiving gives source, and source
    // gives receiving.
    EXPECT_TRUE(optional.CloneOpposite()->IsSourcePort());
    EXPECT_FALSE(NumberPort(PortType::Source, "Out").CloneOpposite()->IsSourcePort());
}

TEST(Port, ClassNames)
{
    NumberPort number(PortType::Source, "N");
    LightsPort lights(PortType::Receiving, "L");
    EXPECT_EQ("Test::NumberPort", number.GetNameOfClass());
    EXPECT_EQ("Test::Number", number.GetTransportedType());
    // The stored type can differ from the transported one. For the container below, the
    // transported type is that of one element, and the stored type names the vector without its
    // element type.
    EXPECT_EQ("Test::NumberStored", number.GetStoredType());
    EXPECT_EQ("Test::ContainerPortVecOfLights", lights.GetNameOfClass());
    EXPECT_EQ("Test::Light", lights.GetTransportedType());
    EXPECT_EQ("std::vector", lights.GetStoredType());

    const Port* ports[] = {&number, &lights};
    for (const Port* port : ports)
    {
        EXPECT_EQ("Ulvo::DiveDedav::Port", port->GetNameOfBaseClass());
        EXPECT_TRUE(port->IsClassDerivedFrom("Ulvo::DiveDedav::Port"));
        // The derivation test is strict: a class does not count as derived from itself. Only the
        // variant with OrSame, checked below, accepts the port's own name.
        for (const std::string& other : {port->GetNameOfClass(), std::string("Ulvo::IClass"), std::string()})
            EXPECT_FALSE(port->IsClassDerivedFrom(other)) << other;
        EXPECT_TRUE(port->IsClassDerivedFromOrSame(port->GetNameOfClass()));
    }
}

namespace
{
// The bare base, as far as a port without value type can be made.
class BarePort : public Port
{
public:
    BarePort() : Port(PortType::Source, "Bare") {}
    // The test below asks for class names only, so the results of these three overrides play no
    // part in it.
    std::unique_ptr<Port> Clone(PortType) const override { return nullptr; }
    std::string GetTransportedType() const override { return ""; }
    std::string GetStoredType() const override { return ""; }
};
} // namespace

TEST(Port, BaseClassNames)
{
    BarePort port;
    // The class does not override its name, so the answer comes from the base, and the strict
    // derivation test must reject that same name.
    EXPECT_EQ("Ulvo::DiveDedav::Port", port.GetNameOfClass());
    EXPECT_EQ("", port.GetNameOfBaseClass());
    EXPECT_FALSE(port.IsClassDerivedFrom("Ulvo::DiveDedav::Port"));
}
