// The operator and conversion filters allocate nothing while they execute.
#include "support/AllocationCounter.h"
#include "support/MathFilterTables.h"

namespace
{
using namespace MathFilterPackTest;

using OperatorAllocationTest = MathFilterGraphTest;

// The counter sees what the plug-in allocates: the registry's factory makes the filter there.
TEST_F(OperatorAllocationTest, TheCounterSeesThePluginsAllocations)
{
    const std::size_t before = UlvoTest::AllocationCount();
    const std::shared_ptr<Filter> filter = Registry().CreateFilter("Float.Plus", 0);
    ASSERT_TRUE(filter);
    EXPECT_LT(before, UlvoTest::AllocationCount());
}

// One member of each family, its inputs flagged valid in every call, so that every Execute
// computes and hands its result on.
TEST_F(OperatorAllocationTest, AThousandExecutesAllocateNothing)
{
    for (const char* name : {"Matrix44f.Multiplies", "Vec3i.Minus", "Int.Divides", "Double.Cos", "Int.FromFloat"})
    {
        SCOPED_TRACE(name);
        m_pBlueprint = NewBlueprint();
        Wire(name);
        std::vector<PortHandle<Port>> inputs;
        for (const PortHandle<Port>& port : m_pFilter->GetPortHandles())
            if (!port->IsSourcePort())
            {
                Feed(port->GetName(), TestKinds().at(port->GetNameOfClass()).m_Sample);
                inputs.push_back(port);
            }
        Run();
        PortHandle<Port> output;
        for (const PortHandle<Port>& port : m_pFilter->GetPortHandles())
            if (port->IsSourcePort())
                output = port;

        DefaultScopeExecuter executer;
        Filter& filter = *m_pFilter;
        const std::size_t before = UlvoTest::AllocationCount();
        for (int i = 0; i < 1000; ++i)
        {
            for (const PortHandle<Port>& input : inputs)
                (*input).SetValid(true);
            (*output).SetValid(false);
            filter.Execute(executer);
        }
        const std::size_t allocations = UlvoTest::AllocationCount() - before;
        EXPECT_EQ(0u, allocations);
        EXPECT_TRUE((*output).IsValid()) << "the last Execute computed";
    }
}
} // namespace
