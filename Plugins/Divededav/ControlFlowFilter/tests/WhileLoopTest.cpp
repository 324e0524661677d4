// "Ctrl.While": its scopes and "Test", the chains it makes when ports are dragged onto it, the loop
// run with loop variables, scope inputs and scope outputs, and the round trip through a file.
#include "Plugins/Divededav/ControlFlowFilter/tests/support/ControlFlowTestSupport.h"

#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/PreparedScope.h"
#include "Platform/Sanitizers.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using namespace ControlFlowTest;
using UlvoTest::FindPort;

// The counting loop: a start value from outside is a loop variable; "Condition" tests it with
// Less (< 10 unless "B" is fed), "While" adds 1 to it, and a probe takes the loop's output.
struct CountingLoop
{
    std::shared_ptr<ControlFlowFilter> loop;
    ScopeHandle condition, body;
    std::shared_ptr<IntSource> start;
    std::shared_ptr<LessFilter> less;
    std::shared_ptr<AddFilter> plusOne;
    std::shared_ptr<IntProbe> probe;
    Chain conditionChain, bodyChain;
};

class WhileLoopTest : public ControlFlowGraphTest
{
protected:
    CountingLoop AddCountingLoop(int startValue)
    {
        CountingLoop c;
        c.loop = AddControl("Ctrl.While");
        c.condition = ScopeNamed(*c.loop, "Condition");
        c.body = ScopeNamed(*c.loop, "While");
        c.start = Add<IntSource>("Test.Source.Int");
        c.start->m_Value = startValue;
        const PortHandle<Port> in = Drag(*c.loop, FindPort(*c.start, "Out"), LoopVariable, ScopeHandle());
        c.conditionChain = ChainOf(*c.loop, c.condition, in);
        c.bodyChain = ChainOf(*c.loop, c.body, in);

        c.less = AddIn<LessFilter>("Test.Less", c.condition);
        Connect(c.conditionChain.m_InnerSource, FindPort(*c.less, "A"));
        Connect(FindPort(*c.less, "Out"), InnerPort(c.condition, "Test", false));
        c.plusOne = AddIn<AddFilter>("Test.Add", c.body);
        Connect(c.bodyChain.m_InnerSource, FindPort(*c.plusOne, "A"));
        Connect(FindPort(*c.plusOne, "Sum"), c.bodyChain.m_InnerReceiving);
        c.probe = Add<IntProbe>("Test.Probe.Int");
        Connect(c.conditionChain.m_OuterSource, FindPort(*c.probe, "In"));
        return c;
    }

    // Two runs: valid flags mean something from the second run on (connecting flags an input).
    void RunTwice()
    {
        Run();
        Run();
    }
};

// Interrupts the executer's run once it has not ended by a deadline, as the editor's watchdog does,
// so that a loop that does not end and runs nothing that counts its passes (a body that runs
// nothing) fails its test instead of hanging. The executer must not run past the watchdog's life.
class Watchdog
{
public:
    explicit Watchdog(ScopeExecuter& executer) { executer.SetInterruptionFlag(&m_Stop); }
    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            m_bDone = true;
        }
        m_Ended.notify_one();
        m_Thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_bDone = false;
    // Started last, once what it waits on is made.
    std::thread m_Thread{[this] {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Ended.wait_for(lock, std::chrono::seconds(10 * Ulvo::Platform::SanitizedSlowdown), [this] { return m_bDone; }))
            m_Stop = true;
    }};
};

std::vector<int> Counting(int from, int to)
{
    std::vector<int> values;
    for (int i = from; i <= to; ++i)
        values.push_back(i);
    return values;
}
} // namespace

TEST_F(WhileLoopTest, ANewLoopHasTheScopesConditionAndWhileAndTheRequiredTestInside)
{
    const std::shared_ptr<ControlFlowFilter> loop = AddControl("Ctrl.While");
    ASSERT_EQ(2u, loop->GetScopeHandles().size());
    EXPECT_EQ("Condition", loop->GetScopeHandles()[0].GetScope()->GetName());
    EXPECT_EQ("While", loop->GetScopeHandles()[1].GetScope()->GetName());
    EXPECT_TRUE(loop->GetPortHandles().empty());
    EXPECT_TRUE(loop->GetScopeHandles()[1].GetScope()->GetPortHandles().empty());

    const std::vector<PortHandle<Port>> inCondition = loop->GetScopeHandles()[0].GetScope()->GetPortHandles();
    ASSERT_EQ(1u, inCondition.size());
    EXPECT_EQ("Test", inCondition[0]->GetName());
    EXPECT_EQ("Ulvo::BoolPort", inCondition[0]->GetNameOfClass());
    EXPECT_FALSE(inCondition[0]->IsSourcePort());
    EXPECT_FALSE(inCondition[0]->IsOptional());
}

TEST_F(WhileLoopTest, ACountingLoopEndsAtTenAndEachConditionSeesThePassBefore)
{
    const CountingLoop c = AddCountingLoop(0);
    RunTwice();

    const IntProbe::Seen& seen = LastSeen(*c.probe);
    EXPECT_EQ(10, seen.m_Value);
    EXPECT_TRUE(seen.m_bValid);
    EXPECT_EQ(&c.plusOne->m_iValue, seen.m_pData) << "the output points at the last pass's result";
    // Each run starts again from the value outside: 0, then each pass's sum, up to the one that ends it.
    std::vector<int> twice = Counting(0, 10);
    twice.insert(twice.end(), twice.begin(), twice.end());
    EXPECT_EQ(twice, c.less->m_vSeen);
    EXPECT_EQ(20, c.plusOne->m_iRuns);
}

TEST_F(WhileLoopTest, ATestFalseOnTheFirstPassHandsTheInputOnAsItCame)
{
    const struct
    {
        int start;
        bool valid;
    } cases[] = {{12, true}, {12, false}, {10, true}, {10, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + (c.valid ? " valid" : " not valid"));
        m_pBlueprint = NewBlueprint();
        const CountingLoop loop = AddCountingLoop(c.start);
        loop.start->m_bValid = c.valid;
        RunTwice();

        const IntProbe::Seen& seen = LastSeen(*loop.probe);
        EXPECT_EQ(&loop.start->m_Value, seen.m_pData);
        EXPECT_EQ(c.valid, seen.m_bValid);
        EXPECT_EQ(0, loop.plusOne->m_iRuns);
        EXPECT_EQ(std::vector<int>({c.start, c.start}), loop.less->m_vSeen);
    }
}

// A limit enters both scopes as a scope input: the condition compares with it and a probe in the
// body sees it in every pass. The body's sum also leaves as a scope output.
TEST_F(WhileLoopTest, ScopeInputsReachBothScopesAndAScopeOutputCarriesTheLastPass)
{
    const CountingLoop c = AddCountingLoop(0);
    const auto limit = Add<IntSource>("Test.Source.Int");
    limit->m_Value = 5;
    const PortHandle<Port> limitIn = Drag(*c.loop, FindPort(*limit, "Out"), ScopeInput, ScopeHandle());
    Connect(ChainOf(*c.loop, c.condition, limitIn).m_InnerSource, FindPort(*c.less, "B"));
    const auto limitInBody = AddIn<IntProbe>("Test.Probe.Int", c.body);
    Connect(ChainOf(*c.loop, c.body, limitIn).m_InnerSource, FindPort(*limitInBody, "In"));

    const PortHandle<Port> resultInside = Drag(*c.loop, FindPort(*c.plusOne, "Sum"), ScopeOutput, c.body);
    const Chain result = ChainOf(*c.loop, c.body, resultInside);
    const auto resultProbe = Add<IntProbe>("Test.Probe.Int");
    Connect(result.m_OuterSource, FindPort(*resultProbe, "In"));

    ASSERT_NO_THROW(RunTwice());
    EXPECT_EQ(5, LastSeen(*c.probe).m_Value);
    EXPECT_EQ(10u, limitInBody->m_vSeen.size()) << "five passes a run";
    for (const IntProbe::Seen& seen : limitInBody->m_vSeen)
        EXPECT_EQ(&limit->m_Value, seen.m_pData);
    EXPECT_EQ(&c.plusOne->m_iValue, LastSeen(*resultProbe).m_pData);
    EXPECT_EQ(5, LastSeen(*resultProbe).m_Value);
    EXPECT_TRUE(LastSeen(*resultProbe).m_bValid);

    // With "Test" false at once the body never runs, and the scope output is left as it was: not
    // flagged valid (the body's receiving port still is, so handing it on would flag it).
    c.start->m_Value = 7;
    const void* before = (*result.m_OuterSource).GetDataPointer();
    ASSERT_NO_THROW(Run());
    EXPECT_EQ(&c.start->m_Value, LastSeen(*c.probe).m_pData);
    EXPECT_EQ(before, (*result.m_OuterSource).GetDataPointer());
    EXPECT_FALSE(LastSeen(*resultProbe).m_bValid);
    EXPECT_EQ(10, c.plusOne->m_iRuns);
}

// A scope output added after the loop ran takes part in the next run.
TEST_F(WhileLoopTest, AChainAddedBetweenRunsCarriesTheNextRunsResult)
{
    const CountingLoop c = AddCountingLoop(0);
    RunTwice();
    const PortHandle<Port> resultInside = Drag(*c.loop, FindPort(*c.plusOne, "Sum"), ScopeOutput, c.body);
    const auto resultProbe = Add<IntProbe>("Test.Probe.Int");
    Connect(ChainOf(*c.loop, c.body, resultInside).m_OuterSource, FindPort(*resultProbe, "In"));

    Run();
    EXPECT_EQ(&c.plusOne->m_iValue, LastSeen(*resultProbe).m_pData);
    EXPECT_EQ(10, LastSeen(*resultProbe).m_Value);
    EXPECT_EQ(10, LastSeen(*c.probe).m_Value);
}

// An item inside the loop that notes, in every run, where the added chain's source port in its own
// scope points (null while there is no such chain); given a run's number, it adds that chain to the
// loop as a scope input in that run, its outer port pointing at a value of its own.
class ChainAdder : public Filter
{
public:
    ChainAdder(Ulvo::Core& core, ControlFlowFilter& loop, ScopeHandle scope, PortHandle<Port>& added, int addAt)
        : Filter(core, "ChainAdder", "ChainAdder"), m_Loop(loop), m_Scope(scope), m_Added(added), m_iAddAt(addAt)
    {
    }
    void CreatePorts() override {}
    void Execute(ScopeExecuter&) override
    {
        m_vSeen.push_back(m_Added.IsEmpty() ? nullptr : SourceIn(m_Scope));
        if (++m_iRuns != m_iAddAt)
            return;
        m_Loop.AddScopePort(m_Added, std::make_unique<IntPort>(PortSettings(Receiving, "Extra")), ScopeInput,
                            ScopeHandle());
        static_cast<IntPort&>(*m_Added).SetData(&m_iExtra, true);
    }
    const void* SourceIn(const ScopeHandle& scope) const
    {
        return (*ChainOf(m_Loop, scope, m_Added).m_InnerSource).GetDataPointer();
    }

    ControlFlowFilter& m_Loop;
    ScopeHandle m_Scope;
    PortHandle<Port>& m_Added;
    int m_iAddAt;
    int m_iRuns = 0;
    int m_iExtra = 7;
    std::vector<const void*> m_vSeen;
};

// A chain added while the loop runs is handed into each scope from that scope's next run on, and
// into no scope that does not run again. The counting loop runs its condition 11 times and its body
// 10 times, each body run after the condition's run of the same number.
TEST_F(WhileLoopTest, AScopeInputAddedDuringTheRunReachesEachScopeFromItsNextRunOn)
{
    const struct
    {
        const char* name;
        bool byBody;
        int addAt;
        int conditionRunsWithout, bodyRunsWithout;
    } cases[] = {
        {"added by the body's third run", true, 3, 3, 3},
        {"added by the condition's third run", false, 3, 3, 2},
        {"added by the condition's last run", false, 11, 11, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pBlueprint = NewBlueprint();
        const CountingLoop loop = AddCountingLoop(0);
        PortHandle<Port> added;
        const auto inCondition =
            std::make_shared<ChainAdder>(m_Core, *loop.loop, loop.condition, added, c.byBody ? 0 : c.addAt);
        const auto inBody = std::make_shared<ChainAdder>(m_Core, *loop.loop, loop.body, added, c.byBody ? c.addAt : 0);
        m_pBlueprint->AddFilter(loop.condition, inCondition);
        m_pBlueprint->AddFilter(loop.body, inBody);
        ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger));

        DefaultScopeExecuter executer;
        ASSERT_NO_THROW(executer.ExecuteBlueprint(m_pBlueprint));
        ASSERT_FALSE(added.IsEmpty());
        const void* const extra = c.byBody ? &inBody->m_iExtra : &inCondition->m_iExtra;
        const auto expected = [extra](int runs, int without) {
            std::vector<const void*> seen(runs, extra);
            std::fill(seen.begin(), seen.begin() + without, nullptr);
            return seen;
        };
        const std::vector<const void*> inConditionRuns = expected(11, c.conditionRunsWithout);
        const std::vector<const void*> inBodyRuns = expected(10, c.bodyRunsWithout);
        EXPECT_EQ(inConditionRuns, inCondition->m_vSeen);
        EXPECT_EQ(inBodyRuns, inBody->m_vSeen);
        // Once the loop ended each scope holds what its last run saw: nothing is handed into a scope
        // after its last run.
        EXPECT_EQ(inConditionRuns.back(), inCondition->SourceIn(loop.condition));
        EXPECT_EQ(inBodyRuns.back(), inBody->SourceIn(loop.body));
    }
}

// An item that removes a port ends the whole run, as it does outside loops: the loop stops with
// the pass in which that happened instead of passing again and again over scopes that the executer
// no longer runs.
TEST_F(WhileLoopTest, AnItemThatRemovesAPortEndsTheLoopWithTheRun)
{
    // Removes its own optional input in its first run.
    class Remover : public Filter
    {
    public:
        Remover(Ulvo::Core& core) : Filter(core, "Remover", "Remover") {}
        void CreatePorts() override { AddPort(m_hSpare, std::make_unique<IntPort>(PortSettings(Receiving, "Spare", true))); }
        void Execute(ScopeExecuter&) override
        {
            ++m_iRuns;
            RemovePort(m_hSpare);
        }
        int m_iRuns = 0;
        PortHandle<IntPort> m_hSpare;
    };
    const CountingLoop c = AddCountingLoop(0);
    const auto remover = std::make_shared<Remover>(m_Core);
    remover->CreatePorts();
    m_pBlueprint->AddFilter(c.body, remover);
    ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger));

    // A loop that would not end is stopped at a deadline, as the editor's watchdog stops it; the
    // scope runs it keeps asking for are interruption points even when they run nothing.
    DefaultScopeExecuter executer;
    {
        const Watchdog watchdog(executer);
        EXPECT_NO_THROW(executer.ExecuteBlueprint(m_pBlueprint)) << "the loop did not end";
    }
    EXPECT_EQ(1, remover->m_iRuns);
    EXPECT_EQ(std::vector<int>{0}, c.less->m_vSeen);
    EXPECT_FALSE(m_pBlueprint->IsValidated());
}

// A loop passes as often as its condition holds, whether its body is empty or is a scope that the
// run does not know, which runs nothing: each pass runs the condition alone.
TEST_F(WhileLoopTest, ABodyThatRunsNothingPassesAsOftenAsTheConditionHolds)
{
    // Holds in its first three runs.
    class Countdown : public Filter
    {
    public:
        Countdown(Ulvo::Core& core) : Filter(core, "Countdown", "Countdown") {}
        void CreatePorts() override { AddPort(m_hOut, std::make_unique<BoolPort>(PortSettings(Source, "Out"))); }
        void Execute(ScopeExecuter&) override
        {
            m_Bound.Count(GetName());
            m_bValue = ++m_iRuns <= 3;
            m_hOut->SetData(&m_bValue, true);
        }
        RunBound m_Bound;
        int m_iRuns = 0;
        bool m_bValue = false;
        PortHandle<BoolPort> m_hOut;
    };
    // Knows no run of the scope it hides, as for a scope that the graph's run does not hold.
    class HidingExecuter : public DefaultScopeExecuter
    {
    public:
        PreparedScope PrepareScope(Scope* scope) override
        {
            if (scope != m_pHidden)
                return DefaultScopeExecuter::PrepareScope(scope);
            return PreparedScope(*this, nullptr, scope, GetBlueprint().get(), GetBlueprint()->GetPortRemovals());
        }
        Scope* m_pHidden = nullptr;
    };
    for (const bool hidden : {false, true})
    {
        SCOPED_TRACE(hidden ? "a body the run does not know" : "an empty body");
        m_pBlueprint = NewBlueprint();
        const auto loop = AddControl("Ctrl.While");
        const ScopeHandle condition = ScopeNamed(*loop, "Condition");
        const auto countdown = std::make_shared<Countdown>(m_Core);
        countdown->CreatePorts();
        m_pBlueprint->AddFilter(condition, countdown);
        Connect(countdown->m_hOut, InnerPort(condition, "Test", false));
        ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger));

        HidingExecuter executer;
        if (hidden)
            executer.m_pHidden = ScopeNamed(*loop, "While").GetScope();
        {
            const Watchdog watchdog(executer);
            ASSERT_NO_THROW(executer.ExecuteBlueprint(m_pBlueprint));
        }
        EXPECT_EQ(4, countdown->m_iRuns);
    }
}

// The loop reads "Test" only when something delivered a value to it; without one it ends.
TEST_F(WhileLoopTest, ATestWithoutValueEndsTheLoopAtOnce)
{
    // Fed from a producer inside "Condition" that delivers nothing.
    {
        const CountingLoop c = AddCountingLoop(3);
        const auto nothing = AddIn<BoolSource>("Test.Source.Bool", c.condition);
        nothing->m_pHandOn = nullptr;
        const PortHandle<Port> test = InnerPort(c.condition, "Test", false);
        m_pBlueprint->DisconnectPort(test);
        Connect(FindPort(*nothing, "Out"), test);

        ASSERT_NO_THROW(RunTwice());
        EXPECT_EQ(&c.start->m_Value, LastSeen(*c.probe).m_pData);
        EXPECT_TRUE(LastSeen(*c.probe).m_bValid);
        EXPECT_EQ(0, c.plusOne->m_iRuns);
    }
    // Not connected at all: the graph leaves the loop out of the run, but the loop itself, run
    // as an executer would run it, reads no value either and ends.
    {
        m_pBlueprint = NewBlueprint();
        const auto loop = AddControl("Ctrl.While");
        PortHandle<Port> in;
        loop->AddScopePort(in, std::make_unique<IntPort>(PortSettings(Receiving, "In")), LoopVariable, ScopeHandle());
        m_pBlueprint->Validate(&m_Logger);
        EXPECT_NE(m_Logger.m_Errors.end(), std::find(m_Logger.m_Errors.begin(), m_Logger.m_Errors.end(),
                                                     "While-Loop: Port \"Test\" requires a connection to run.\n"));
        int value = 3;
        static_cast<IntPort&>(*in).SetData(&value, true);
        DefaultScopeExecuter executer;
        ASSERT_NO_THROW(loop->Execute(executer));
        const Port& out = *ChainOf(*loop, ScopeNamed(*loop, "Condition"), in).m_OuterSource;
        EXPECT_EQ(&value, out.GetDataPointer());
        EXPECT_TRUE(out.IsValid());
    }
}

// One letter per chain end: outer receiving, outer source, condition's inner source, body's
// inner source, body's inner receiving ('T' the template, 'c' a clone, '-' none).
TEST_F(WhileLoopTest, DraggedPortsBecomeChainsOfTheirKind)
{
    enum Place
    {
        Outside,
        InCondition,
        InBody
    };
    const struct
    {
        const char* what;
        Place place;
        bool draggedSource;
        int kind;
        const char* pattern;
    } cases[] = {
        {"loop variable from an output outside", Outside, true, LoopVariable, "Tcccc"},
        {"loop variable to an input outside", Outside, false, LoopVariable, "cTccc"},
        {"loop variable from an output in the body", InBody, true, LoopVariable, "ccccT"},
        {"loop variable to an input in the body", InBody, false, LoopVariable, "cccTc"},
        {"loop variable to an input in the condition", InCondition, false, LoopVariable, "ccTcc"},
        {"scope input from an output outside", Outside, true, ScopeInput, "T-cc-"},
        {"scope input to an input in the body", InBody, false, ScopeInput, "c-cT-"},
        {"scope input to an input in the condition", InCondition, false, ScopeInput, "c-Tc-"},
        {"scope output to an input outside", Outside, false, ScopeOutput, "-T--c"},
        {"scope output from an output in the body", InBody, true, ScopeOutput, "-c--T"},
        {"loop variable from an output in the condition", InCondition, true, LoopVariable, "-----"},
        {"scope input from an output in the condition", InCondition, true, ScopeInput, "-----"},
        {"scope output from an output in the condition", InCondition, true, ScopeOutput, "-----"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto loop = AddControl("Ctrl.While");
        const ScopeHandle condition = ScopeNamed(*loop, "Condition");
        const ScopeHandle body = ScopeNamed(*loop, "While");
        const ScopeHandle place = c.place == Outside ? m_pBlueprint->GetGlobalScope() : c.place == InBody ? body
                                                                                                          : condition;
        const auto adder = AddIn<AddFilter>("Test.Add", place);
        const PortHandle<Port> dragged = FindPort(*adder, c.draggedSource ? "Sum" : "A");
        const size_t portsBefore = PortCount(*loop);

        const PortHandle<Port> out = Drag(*loop, dragged, c.kind, c.place == Outside ? ScopeHandle() : place);

        const std::string pattern = c.pattern;
        const size_t made = pattern.size() - std::count(pattern.begin(), pattern.end(), '-');
        EXPECT_EQ(portsBefore + made, PortCount(*loop));
        if (made == 0)
        {
            EXPECT_TRUE(out.IsEmpty());
            EXPECT_TRUE(loop->GetChains().empty() || (ChainCount(*loop, condition) == 0 && ChainCount(*loop, body) == 0));
            continue;
        }
        ASSERT_EQ(1u, ChainCount(*loop, condition));
        ASSERT_EQ(1u, ChainCount(*loop, body));
        const Chain inCondition = *loop->GetChains().at(condition).begin();
        const Chain inBody = *loop->GetChains().at(body).begin();
        // Both scopes know the chain under the same outer pair; the condition delivers nothing back.
        EXPECT_EQ(inCondition.m_OuterReceiving, inBody.m_OuterReceiving);
        EXPECT_EQ(inCondition.m_OuterSource, inBody.m_OuterSource);
        EXPECT_TRUE(inCondition.m_InnerReceiving.IsEmpty());
        ExpectChainRoles(pattern,
                         {{"outer receiving", ScopeHandle(), false, inCondition.m_OuterReceiving},
                          {"outer source", ScopeHandle(), true, inCondition.m_OuterSource},
                          {"condition's inner source", condition, true, inCondition.m_InnerSource},
                          {"body's inner source", body, true, inBody.m_InnerSource},
                          {"body's inner receiving", body, false, inBody.m_InnerReceiving}},
                         *loop, *dragged, out);
        EXPECT_TRUE(m_pBlueprint->IsPortConnected(out)) << "the editor connects the dragged port to it";
    }
}

TEST_F(WhileLoopTest, ALoopVariableWithoutEdgeIsReportedAndKeepsTheLoopOutOfTheRun)
{
    const auto loop = AddControl("Ctrl.While");
    PortHandle<Port> in;
    loop->AddScopePort(in, std::make_unique<IntPort>(PortSettings(Receiving, "In")), LoopVariable, ScopeHandle());
    const ScopeHandle condition = ScopeNamed(*loop, "Condition");
    const ScopeHandle body = ScopeNamed(*loop, "While");
    const auto less = AddIn<LessFilter>("Test.Less", condition);
    Connect(ChainOf(*loop, condition, in).m_InnerSource, FindPort(*less, "A"));
    Connect(FindPort(*less, "Out"), InnerPort(condition, "Test", false));
    const auto plusOne = AddIn<AddFilter>("Test.Add", body);
    Connect(ChainOf(*loop, body, in).m_InnerSource, FindPort(*plusOne, "A"));
    Connect(FindPort(*plusOne, "Sum"), ChainOf(*loop, body, in).m_InnerReceiving);

    m_pBlueprint->Validate(&m_Logger);
    EXPECT_EQ(std::vector<std::string>{"While-Loop: Port \"In\" requires a connection to run.\n"}, m_Logger.m_Errors);
    DefaultScopeExecuter executer;
    ASSERT_NO_THROW(executer.ExecuteBlueprint(m_pBlueprint));
    EXPECT_TRUE(less->m_vSeen.empty()) << "the loop did not run";
}

TEST_F(WhileLoopTest, SavingAndLoadingKeepsScopesTestAndChainsAndTheLoopCountsToTenAgain)
{
    AddCountingLoop(0);
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ(std::vector<std::string>({"hScopeCondition", "hScopeWhile", "hPortCondition"}),
              SavedKeys(document, "Ctrl.While"));

    const std::shared_ptr<ControlFlowFilter> loop = ControlOfType("Ctrl.While");
    EXPECT_EQ("While-Loop", loop->GetName());
    const ScopeHandle condition = ScopeNamed(*loop, "Condition");
    const ScopeHandle body = ScopeNamed(*loop, "While");
    EXPECT_EQ("Ulvo::BoolPort", InnerPort(condition, "Test", false)->GetNameOfClass());
    ASSERT_EQ(1u, ChainCount(*loop, condition));
    ASSERT_EQ(1u, ChainCount(*loop, body));
    const Chain inCondition = *loop->GetChains().at(condition).begin();
    const Chain inBody = *loop->GetChains().at(body).begin();
    EXPECT_EQ(OwnPort(*loop, "Out", false), inCondition.m_OuterReceiving);
    EXPECT_EQ(OwnPort(*loop, "Out", true), inCondition.m_OuterSource);
    EXPECT_EQ(InnerPort(condition, "Out", true), inCondition.m_InnerSource);
    EXPECT_TRUE(inCondition.m_InnerReceiving.IsEmpty());
    EXPECT_EQ(InnerPort(body, "Out", true), inBody.m_InnerSource);
    EXPECT_EQ(InnerPort(body, "Out", false), inBody.m_InnerReceiving);

    const auto probe = FilterOfType<IntProbe>("Test.Probe.Int");
    Run();
    Run();
    EXPECT_EQ(10, LastSeen(*probe).m_Value);
    EXPECT_TRUE(LastSeen(*probe).m_bValid);
}

TEST_F(WhileLoopTest, ALoadedLoopWithoutItsTestPortStopsTheRunWithTheHandleError)
{
    AddCountingLoop(0);
    TiXmlDocument document;
    SaveAndLoad(document, [](TiXmlDocument& file) {
        SavedUserData(file, "Ctrl.While").FirstChildElement("hPortCondition")->SetAttribute("PortID", -1);
    });
    ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger));
    DefaultScopeExecuter executer;
    EXPECT_EQ("Null pointer exception in PortHandle",
              UlvoTest::ErrorText<std::runtime_error>([&] { executer.ExecuteBlueprint(m_pBlueprint); }));
}
