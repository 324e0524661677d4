// Shared fixtures of the control-flow plug-in's tests and benchmark: small integer filters to put into
// scopes, a scripted platform clock, and a fixture that builds graphs around the plug-in's filters.
#pragma once

#include "DiveDedav/PortData.h"
#include "DiveDedav/Scope.h"
#include "Platform/System.h"
#include "support/PluginTestSupport.h"
#include "support/ScriptedClock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace ControlFlowTest
{
using namespace Ulvo::DiveDedav;
using Chain = ControlFlowFilter::Chain;
using IntSource = UlvoTest::SourceFilterT<int>;
using BoolSource = UlvoTest::SourceFilterT<bool>;
using IntProbe = UlvoTest::ProbeFilterT<int>;
using FloatProbe = UlvoTest::ProbeFilterT<float>;
using BoolPort = Ulvo::BoolPort;
using IntPort = SimplePortT<int>;

// The tests' loops pass a few dozen times. A test filter that runs more often than its bound is in
// a loop that does not end: it fails the test and throws, which ends the graph's run at once
// instead of at CI's time limit or once the memory is full. The benchmark's loop, which passes
// 10,000 times in every run, lifts the bound (0).
struct RunBound
{
    // Counts a run of the filter; past the bound, fails the test and throws.
    void Count(const std::string& filter)
    {
        if (m_iBound == 0 || ++m_iRuns <= m_iBound)
            return;
        ADD_FAILURE() << filter << " ran more than " << m_iBound << " times: its loop does not end";
        throw std::runtime_error(filter + " ran more than " + std::to_string(m_iBound) + " times");
    }
    int m_iBound = 1000;
    int m_iRuns = 0;
};

// "Out" = "A" < "B"; "B" is optional and reads as 10 without a value. Records every "A" it saw.
class LessFilter : public Filter
{
public:
    LessFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hA, std::make_unique<IntPort>(PortSettings(Receiving, "A")));
        AddPort(m_hB, std::make_unique<IntPort>(PortSettings(Receiving, "B", true)));
        AddPort(m_hOut, std::make_unique<BoolPort>(PortSettings(Source, "Out")));
    }
    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hA", m_hA);
        serializer.Serialize("hB", m_hB);
        serializer.Serialize("hOut", m_hOut);
    }
    void Execute(ScopeExecuter&) override
    {
        m_Bound.Count(GetName());
        if (!HaveData(m_hA))
            return;
        const int a = *m_hA->GetData();
        if (m_bRecord)
            m_vSeen.push_back(a);
        m_bValue = a < ValueOr(m_hB, 10);
        m_hOut->SetData(&m_bValue, true);
    }

    RunBound m_Bound;
    bool m_bRecord = true;
    bool m_bValue = false;
    std::vector<int> m_vSeen;
    PortHandle<IntPort> m_hA, m_hB;
    PortHandle<BoolPort> m_hOut;
};

// "Sum" = "A" + "B"; "B" is optional and reads as 1 without a value. Counts its runs.
class AddFilter : public Filter
{
public:
    AddFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hA, std::make_unique<IntPort>(PortSettings(Receiving, "A")));
        AddPort(m_hB, std::make_unique<IntPort>(PortSettings(Receiving, "B", true)));
        AddPort(m_hSum, std::make_unique<IntPort>(PortSettings(Source, "Sum")));
    }
    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hA", m_hA);
        serializer.Serialize("hB", m_hB);
        serializer.Serialize("hSum", m_hSum);
    }
    void Execute(ScopeExecuter&) override
    {
        m_Bound.Count(GetName());
        if (!HaveData(m_hA))
            return;
        ++m_iRuns;
        m_iValue = *m_hA->GetData() + ValueOr(m_hB, 1);
        m_hSum->SetData(&m_iValue, true);
    }

    RunBound m_Bound;
    int m_iRuns = 0;
    int m_iValue = 0;
    PortHandle<IntPort> m_hA, m_hB;
    PortHandle<IntPort> m_hSum;
};

// Throws "thrown inside the scope" while told to.
class ThrowFilter : public Filter
{
public:
    ThrowFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override {}
    void Execute(ScopeExecuter&) override
    {
        if (m_bThrow)
            throw std::runtime_error("thrown inside the scope");
    }
    bool m_bThrow = false;
};

// Work that takes 20 ms of the monotonic clock.
class SleepFilter : public Filter
{
public:
    SleepFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override {}
    void Execute(ScopeExecuter&) override { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
};

using UlvoTest::ScriptedClock;

// The plug-in loaded into a core with the test filters: "Test.Source.Int", "Test.Probe.Int",
// "Test.Probe.Float", "Test.Source.Bool", "Test.Less", "Test.Add", "Test.Throw", "Test.Sleep".
class ControlFlowGraphTest : public UlvoTest::PluginGraphTest
{
protected:
    ControlFlowGraphTest() : PluginGraphTest(L"ControlFlowFilter") {}

    void SetUp() override
    {
        PluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Int", UlvoTest::FactoryOf<IntSource>());
        Registry().RegisterFilter("Test.Probe.Int", UlvoTest::FactoryOf<IntProbe>());
        Registry().RegisterFilter("Test.Probe.Float", UlvoTest::FactoryOf<FloatProbe>());
        Registry().RegisterFilter("Test.Source.Bool", UlvoTest::FactoryOf<BoolSource>());
        Registry().RegisterFilter("Test.Less", UlvoTest::FactoryOf<LessFilter>());
        Registry().RegisterFilter("Test.Add", UlvoTest::FactoryOf<AddFilter>());
        Registry().RegisterFilter("Test.Throw", UlvoTest::FactoryOf<ThrowFilter>());
        Registry().RegisterFilter("Test.Sleep", UlvoTest::FactoryOf<SleepFilter>());
    }

    // A control-flow filter made through the registry (ports and scopes made) in the global scope.
    std::shared_ptr<ControlFlowFilter> AddControl(const std::string& name)
    {
        std::shared_ptr<ControlFlowFilter> filter =
            m_pBlueprint->CreateControlFlowFilter(name, m_pBlueprint->GetGlobalScope());
        if (!filter)
            throw std::logic_error("the registry made no " + name);
        return filter;
    }

    // A filter made through the registry in the scope.
    template <typename F>
    std::shared_ptr<F> AddIn(const std::string& name, ScopeHandle scope)
    {
        return std::dynamic_pointer_cast<F>(m_pBlueprint->CreateFilter(name, scope));
    }

    // What the editor does when the user drags a port onto a control-flow filter (an empty scope
    // handle) or into one of its scopes and picks the kind: the filter gets the port's opposite
    // clone, and the dragged port is connected to what the filter made of it.
    PortHandle<Port> Drag(ControlFlowFilter& filter, const PortHandle<Port>& dragged, int kind, ScopeHandle scope)
    {
        PortHandle<Port> out;
        filter.AddScopePort(out, dragged->CloneOpposite(), kind, scope);
        if (!out.IsEmpty())
        {
            EXPECT_TRUE(m_pBlueprint->Connect(dragged, out)) << dragged->GetName();
        }
        return out;
    }

    void Connect(const PortHandle<Port>& from, const PortHandle<Port>& to)
    {
        ASSERT_TRUE(m_pBlueprint->Connect(from, to)) << from->GetName() << " -> " << to->GetName();
    }
    using PluginGraphTest::Connect;

    // The blueprint's only control-flow filter of the type (a loaded graph's are found this way).
    std::shared_ptr<ControlFlowFilter> ControlOfType(const std::string& type) const
    {
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        std::vector<std::shared_ptr<ControlFlowFilter>> found;
        for (const auto& entry : controlFlowFilters)
            if (entry.first->GetTypeName() == type)
                found.push_back(entry.first);
        if (found.size() != 1)
            throw std::logic_error(std::to_string(found.size()) + " control-flow filters of type " + type);
        return found.front();
    }

    // The runs of the probe so far, and what it saw last.
    static const IntProbe::Seen& LastSeen(const IntProbe& probe)
    {
        if (probe.m_vSeen.empty())
            throw std::logic_error("the probe did not run");
        return probe.m_vSeen.back();
    }
};

// The filter's scope of that name.
inline ScopeHandle ScopeNamed(const ControlFlowFilter& filter, const std::string& name)
{
    for (const ScopeHandle& scope : filter.GetScopeHandles())
        if (scope.GetScope()->GetName() == name)
            return scope;
    throw std::logic_error("no scope " + name);
}

// The scope's inner port of that name and direction.
inline PortHandle<Port> InnerPort(const ScopeHandle& scope, const std::string& name, bool source)
{
    for (const PortHandle<Port>& handle : scope.GetScope()->GetPortHandles())
        if (handle->GetName() == name && handle->IsSourcePort() == source)
            return handle;
    throw std::logic_error("no inner port " + name + " in " + scope.GetScope()->GetName());
}

// The chain of the scope that holds the port as one of its four ends.
inline Chain ChainOf(const ControlFlowFilter& filter, const ScopeHandle& scope, const PortHandle<Port>& port)
{
    const auto chains = filter.GetChains().find(scope);
    if (chains != filter.GetChains().end())
        for (const Chain& chain : chains->second)
            if (chain.m_OuterReceiving == port || chain.m_OuterSource == port || chain.m_InnerSource == port ||
                chain.m_InnerReceiving == port)
                return chain;
    throw std::logic_error("no chain of " + scope.GetScope()->GetName() + " holds the port");
}

// The owner's port of that name and direction (a control-flow filter's own ports are found this way).
inline PortHandle<Port> OwnPort(const PortOwner& owner, const std::string& name, bool source)
{
    for (const PortHandle<Port>& handle : owner.GetPortHandles())
        if (handle->GetName() == name && handle->IsSourcePort() == source)
            return handle;
    throw std::logic_error("no port " + name + " on " + owner.GetName());
}

// How many ports the filter and all its scopes hold.
inline size_t PortCount(const ControlFlowFilter& filter)
{
    size_t count = filter.GetPortHandles().size();
    for (const ScopeHandle& scope : filter.GetScopeHandles())
        count += scope.GetScope()->GetPortHandles().size();
    return count;
}

// One end of a chain: where it must sit (an empty scope handle: on the filter), its direction,
// and the handle found in the chain map.
struct ChainRole
{
    const char* m_sName;
    ScopeHandle m_Place;
    bool m_bSource;
    PortHandle<Port> m_Handle;
};

// Checks the chain ends against a pattern of one letter per role: 'T' the template (the port the
// filter handed out), 'c' a clone of it, '-' empty. Template and clones carry the dragged port's
// class and name and sit where their role says, in the role's direction.
inline void ExpectChainRoles(const std::string& pattern, const std::vector<ChainRole>& roles,
                             const ControlFlowFilter& filter, const Port& dragged, const PortHandle<Port>& out)
{
    ASSERT_EQ(pattern.size(), roles.size());
    for (size_t i = 0; i < roles.size(); ++i)
    {
        const ChainRole& role = roles[i];
        SCOPED_TRACE(role.m_sName);
        if (pattern[i] == '-')
        {
            EXPECT_TRUE(role.m_Handle.IsEmpty());
            continue;
        }
        ASSERT_FALSE(role.m_Handle.IsEmpty());
        const PortOwner* owner = role.m_Place.IsEmpty() ? static_cast<const PortOwner*>(&filter)
                                                        : static_cast<const PortOwner*>(role.m_Place.GetScope());
        EXPECT_EQ(owner, role.m_Handle.GetOwner());
        const Port& port = *role.m_Handle;
        EXPECT_EQ(role.m_bSource, port.IsSourcePort());
        EXPECT_EQ(dragged.GetName(), port.GetName());
        EXPECT_EQ(dragged.GetNameOfClass(), port.GetNameOfClass());
        EXPECT_EQ(pattern[i] == 'T', role.m_Handle == out);
    }
}

// How many chains the scope's chain map holds.
inline size_t ChainCount(const ControlFlowFilter& filter, const ScopeHandle& scope)
{
    const auto chains = filter.GetChains().find(scope);
    return chains == filter.GetChains().end() ? 0 : chains->second.size();
}
} // namespace ControlFlowTest
