// Shared fixtures of the flow-graph tests: test port types, a recording logger and observers,
// a partner filter that gives a port an edge.
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ContainerPortT.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/SimplePortT.h"
#include "support/ErrorText.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace FlowGraphTest
{
struct Number
{
    float m_fValue = 0.0f;
};
struct Light
{
    int m_iId = 0;
};
} // namespace FlowGraphTest

namespace Ulvo
{
namespace DiveDedav
{
template <>
struct PortTypeNames<FlowGraphTest::Number>
{
    static constexpr const char* ClassName = "Test::NumberPort";
    static constexpr const char* TransportedType = "Test::Number";
    static constexpr const char* StoredType = "Test::NumberStored";
};
template <>
struct PortTypeNames<FlowGraphTest::Light>
{
    static constexpr const char* ClassName = "Test::LightPort";
    static constexpr const char* TransportedType = "Test::Light";
    static constexpr const char* StoredType = "Test::Light";
};
template <>
struct ContainerPortTypeNames<FlowGraphTest::Light, std::vector>
{
    static constexpr const char* ClassName = "Test::ContainerPortVecOfLights";
    static constexpr const char* TransportedType = "Test::Light";
    static constexpr const char* StoredType = "std::vector";
};
} // namespace DiveDedav
} // namespace Ulvo

namespace FlowGraphTest
{
using namespace Ulvo::DiveDedav;
using NumberPort = SimplePortT<Number>;
using LightPort = SimplePortT<Light>;
using LightsPort = ContainerPortT<Light, std::vector>;

inline std::unique_ptr<Port> MakeNumberPort(PortType type, const std::string& name, bool optional = false)
{
    return std::unique_ptr<Port>(new NumberPort(PortSettings(type, name, optional)));
}

class RecordingLogger : public Ulvo::LoggerInterface
{
public:
    void LogError(const std::string& message) override { m_Errors.push_back(message); }
    std::vector<std::string> m_Errors;
};

using UlvoTest::ErrorText;

// A filter whose ports are given by the test.
class PlainFilter : public Filter
{
public:
    PlainFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override {}
};

// Gives the port an edge to (or from) a new filter in the port owner's scope; the
// blueprint keeps that filter.
inline void ConnectToPartner(Blueprint& blueprint, Ulvo::Core& core, PortHandle<Port> port)
{
    auto partner = std::make_shared<PlainFilter>(core, "Partner");
    PortHandle<Port> other;
    partner->AddPort(other, port->CloneOpposite());
    blueprint.AddFilter(blueprint.GetScopeOfPortOwner(port.GetOwner()), partner);
    if (!blueprint.Connect(port, other))
        throw std::logic_error("the partner edge was refused");
}
} // namespace FlowGraphTest
