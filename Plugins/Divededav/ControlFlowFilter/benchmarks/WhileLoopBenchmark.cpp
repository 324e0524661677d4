// A while loop of 10,000 passes run through the executer, against a hand-written loop that calls the
// same two filters' Execute with the same pointer hand-offs, timed in alternating pairs; prints the
// median ratio against its goal, and each side's instructions per pass counted by callgrind (the
// single-run mode "--single=Executer,HandWritten:10000" runs one loop of each).
#include "Plugins/Divededav/ControlFlowFilter/tests/support/ControlFlowTestSupport.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "support/PairedTiming.h"
#include "support/SingleRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace
{
using namespace ControlFlowTest;

constexpr int kPasses = 10000;

// The loop as a graph: a counter from 0 is a loop variable, a limit of 10,000 a scope input;
// "Condition" holds Less(counter, limit), "While" Add(counter, 1). Made in a core that loaded the
// staged plug-in, as the editor makes it.
struct LoopGraph
{
    LoopGraph() : plugin(L"ControlFlowFilter")
    {
        RegisterDefaultPorts(core);
        plugin.Description()->m_InitCallback(core);
        FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
        registry.RegisterFilter("Test.Source.Int", UlvoTest::FactoryOf<IntSource>());
        registry.RegisterFilter("Test.Less", UlvoTest::FactoryOf<LessFilter>());
        registry.RegisterFilter("Test.Add", UlvoTest::FactoryOf<AddFilter>());
        blueprint = std::make_shared<Blueprint>(&registry, nullptr);
        blueprint->CreateGlobalScope();
        const ScopeHandle global = blueprint->GetGlobalScope();

        loop = blueprint->CreateControlFlowFilter("Ctrl.While", global);
        const ScopeHandle condition = ScopeNamed(*loop, "Condition");
        const ScopeHandle body = ScopeNamed(*loop, "While");
        auto counter = std::dynamic_pointer_cast<IntSource>(blueprint->CreateFilter("Test.Source.Int", global));
        auto limit = std::dynamic_pointer_cast<IntSource>(blueprint->CreateFilter("Test.Source.Int", global));
        limit->m_Value = kPasses;
        const Chain variable = AddChain(counter->m_hOut, LoopVariable);
        const Chain limitChain = AddChain(limit->m_hOut, ScopeInput);
        result = variable.m_OuterSource;

        auto less = std::dynamic_pointer_cast<LessFilter>(blueprint->CreateFilter("Test.Less", condition));
        less->m_bRecord = false;
        auto add = std::dynamic_pointer_cast<AddFilter>(blueprint->CreateFilter("Test.Add", body));
        less->m_Bound.m_iBound = add->m_Bound.m_iBound = 0;
        const Chain variableInCondition = ChainOf(*loop, condition, variable.m_OuterReceiving);
        const Chain limitInCondition = ChainOf(*loop, condition, limitChain.m_OuterReceiving);
        const Chain variableInBody = ChainOf(*loop, body, variable.m_OuterReceiving);
        Connect(variableInCondition.m_InnerSource, less->m_hA);
        Connect(limitInCondition.m_InnerSource, less->m_hB);
        Connect(less->m_hOut, InnerPort(condition, "Test", false));
        Connect(variableInBody.m_InnerSource, add->m_hA);
        Connect(add->m_hSum, variableInBody.m_InnerReceiving);
        if (!blueprint->Validate(nullptr))
            throw std::runtime_error("the loop does not validate");
    }
    ~LoopGraph()
    {
        loop.reset();
        blueprint.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(core);
    }

    // The dragged port's opposite goes onto the loop, and the two are connected.
    Chain AddChain(const PortHandle<Port>& dragged, int kind)
    {
        PortHandle<Port> out;
        loop->AddScopePort(out, dragged->CloneOpposite(), kind, ScopeHandle());
        Connect(dragged, out);
        return ChainOf(*loop, ScopeNamed(*loop, "Condition"), out);
    }
    void Connect(const PortHandle<Port>& a, const PortHandle<Port>& b)
    {
        if (!blueprint->Connect(a, b))
            throw std::runtime_error("cannot connect " + a->GetName() + " and " + b->GetName());
    }

    void Run(DefaultScopeExecuter& executer) { executer.ExecuteBlueprint(blueprint); }
    int Result() const
    {
        const void* value = (*result).GetDataPointer();
        return value ? *static_cast<const int*>(value) : -1;
    }

    UlvoTest::StagedPlugin plugin;
    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint;
    std::shared_ptr<ControlFlowFilter> loop;
    PortHandle<Port> result;
};

// The same two filters called by hand: each pass hands the counter to Less, its result to the
// test, the counter to Add and Add's sum back to the counter, as ports do, invalidating as the
// executer does after each filter. The filters' ports have no hand-on of their own, so they are
// handed on and invalidated without a virtual call, as the executer does.
struct HandLoop
{
    HandLoop()
    {
        less.CreatePorts();
        add.CreatePorts();
        less.m_bRecord = false;
        less.m_Bound.m_iBound = add.m_Bound.m_iBound = 0;
        start.SetData(&startValue, true);
        limit.SetData(&limitValue, true);
    }

    int Run(ScopeExecuter& executer)
    {
        Port& lessA = *less.m_hA;
        Port& lessB = *less.m_hB;
        Port& lessOut = *less.m_hOut;
        Port& addA = *add.m_hA;
        Port& addSum = *add.m_hSum;
        counter.TakeDataFrom(start);
        for (;;)
        {
            lessA.Port::TakeDataFrom(counter);
            lessB.Port::TakeDataFrom(limit);
            lessItem->Execute(executer);
            test.TakeDataFrom(lessOut);
            lessOut.SetValid(false);
            lessA.Port::Invalidate();
            lessB.Port::Invalidate();
            const bool* holds = test.GetData();
            if (!holds || !*holds)
                break;
            addA.Port::TakeDataFrom(counter);
            addItem->Execute(executer);
            bodyResult.TakeDataFrom(addSum);
            addSum.SetValid(false);
            addA.Port::Invalidate();
            counter.TakeDataFrom(bodyResult);
        }
        const int* value = counter.GetData();
        return value ? *value : -1;
    }

    Ulvo::Core core;
    LessFilter less{core, "Test.Less"};
    AddFilter add{core, "Test.Add"};
    // Run through the item's interface, as the executer runs them: called through the filters' own
    // classes, the compiler would inline them.
    ScopeItem* lessItem = &less;
    ScopeItem* addItem = &add;
    int startValue = 0;
    int limitValue = kPasses;
    IntPort start{PortSettings(PortType::Source, "Start")};
    IntPort limit{PortSettings(PortType::Source, "Limit")};
    IntPort counter{PortSettings(PortType::Receiving, "Counter")};
    IntPort bodyResult{PortSettings(PortType::Receiving, "Result")};
    BoolPort test{PortSettings(PortType::Receiving, "Test")};
};

bool BothLoopsEndAt10000()
{
    LoopGraph graph;
    DefaultScopeExecuter executer;
    graph.Run(executer);
    HandLoop hand;
    const int byHand = hand.Run(executer);
    std::printf("The executer's loop ends at %d, the hand-written loop at %d (both must be %d)\n", graph.Result(),
                byHand, kPasses);
    return graph.Result() == kPasses && byHand == kPasses;
}

} // namespace

int main(int argc, char** argv)
{
    UlvoTest::SingleRun single;
    if (UlvoTest::FindSingleRun(argc, argv, single))
    {
        // One loop of each side, for the instructions per pass (the size is the passes, kPasses).
        const std::pair<const char*, std::function<std::function<void()>(int)>> sides[] = {
            {"Executer",
             [](int) {
                 auto graph = std::make_shared<LoopGraph>();
                 return std::function<void()>([graph] {
                     DefaultScopeExecuter executer;
                     graph->Run(executer);
                 });
             }},
            {"HandWritten",
             [](int) {
                 auto hand = std::make_shared<HandLoop>();
                 return std::function<void()>([hand] {
                     DefaultScopeExecuter unused;
                     benchmark::DoNotOptimize(hand->Run(unused));
                 });
             }},
        };
        return UlvoTest::RunSingle(single, sides);
    }
    LoopGraph graph;
    HandLoop hand;
    DefaultScopeExecuter unused;
    const auto byExecuter = [&graph] {
        DefaultScopeExecuter executer;
        graph.Run(executer);
    };
    const auto byHand = [&hand, &unused] { benchmark::DoNotOptimize(hand.Run(unused)); };
    const int result = UlvoTest::RunCheckedPairedBenchmarks(argc, argv, BothLoopsEndAt10000,
                                                            {{"WhileLoop", byExecuter, byHand, 2.0}});
    // Beside the time, the instructions of each side per pass, which the machine's load does not move.
    const auto counts = UlvoTest::CountedInstructions({"Executer", "HandWritten"}, kPasses);
    if (counts.size() == 2)
        std::printf("INSTRUCTIONS WhileLoop per pass (callgrind): executer %.1f, hand-written %.1f, ratio %.3f\n",
                    double(counts.at("Executer")) / kPasses, double(counts.at("HandWritten")) / kPasses,
                    double(counts.at("Executer")) / double(counts.at("HandWritten")));
    else
        std::printf("INSTRUCTIONS WhileLoop per pass (callgrind): not counted (valgrind is missing)\n");
    return result;
}
