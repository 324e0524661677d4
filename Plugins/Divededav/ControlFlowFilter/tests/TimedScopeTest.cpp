// "Ctrl.TimingScope": its scope and "Time", the chains it makes, what the clock measures (a
// scripted clock, and the real one around a sleeping filter), failures inside the scope, and the
// round trip through a file.
#include "Plugins/Divededav/ControlFlowFilter/tests/support/ControlFlowTestSupport.h"

#include "DiveDedav/DefaultScopeExecuter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>

namespace
{
using namespace ControlFlowTest;
using UlvoTest::FindPort;

// Builds a graph around one timed scope, runs it and checks what the probes saw. SetUp leaves a
// filter whose "Time" feeds a float probe; AddPlusOnePath can thread an integer through the scope,
// and tests add further items of their own. Probes record pointer, value and valid flag, so a test
// can tell a pointer handed on from a copied value. A scripted clock has to exist before Run,
// because Execute takes its readings during the run.
class TimedScopeTest : public ControlFlowGraphTest
{
protected:
    void SetUp() override
    {
        ControlFlowGraphTest::SetUp();
        m_pTimed = AddControl("Ctrl.TimingScope");
        m_Scope = ScopeNamed(*m_pTimed, "Timed Scope");
        m_pTimeProbe = Add<FloatProbe>("Test.Probe.Float");
        Connect(OwnPort(*m_pTimed, "Time", true), FindPort(*m_pTimeProbe, "In"));
        // Connecting flags the input valid; cleared, the first run shows what the filter flags.
        (*FindPort(*m_pTimeProbe, "In")).Invalidate();
    }

    void TearDown() override
    {
        // Lets go of the filter before the base class tears down, so that this member does not
        // keep it alive past that point.
        m_pTimed.reset();
        ControlFlowGraphTest::TearDown();
    }

    // A loop variable through the scope: start -> filter -> Add (+1) -> filter -> probe.
    struct PlusOnePath
    {
        std::shared_ptr<IntSource> start;
        std::shared_ptr<AddFilter> plusOne;
        std::shared_ptr<IntProbe> probe;
        Chain chain;
    };
    // Dragging the source's output onto the filter creates the chain, and the three connections
    // after it close the path. A start value of 4 reaches the probe as 5. The returned struct
    // shares ownership of the filters, so tests can read their counters and addresses after a run.
    PlusOnePath AddPlusOnePath(int startValue)
    {
        PlusOnePath path{Add<IntSource>("Test.Source.Int"), AddIn<AddFilter>("Test.Add", m_Scope),
                         Add<IntProbe>("Test.Probe.Int"), Chain()};
        path.start->m_Value = startValue;
        // The empty scope handle says that the dragged port lies outside the filter.
        path.chain =
            ChainOf(*m_pTimed, m_Scope, Drag(*m_pTimed, FindPort(*path.start, "Out"), LoopVariable, ScopeHandle()));
        Connect(path.chain.m_InnerSource, FindPort(*path.plusOne, "A"));
        Connect(FindPort(*path.plusOne, "Sum"), path.chain.m_InnerReceiving);
        Connect(path.chain.m_OuterSource, FindPort(*path.probe, "In"));
        return path;
    }

    // What "Time" points at now.
    const float* TimeValue() const
    {
        // Null until a run has delivered a time. The pointer leads to the filter's own member, so
        // a later run changes the value behind it.
        return static_cast<const float*>((*OwnPort(*m_pTimed, "Time", true)).GetDataPointer());
    }

    std::shared_ptr<ControlFlowFilter> m_pTimed;
    ScopeHandle m_Scope;
    std::shared_ptr<FloatProbe> m_pTimeProbe;
};
} // namespace

TEST_F(TimedScopeTest, ANewTimedScopeHasItsScopeAndTheOutputTime)
{
    ASSERT_EQ(1u, m_pTimed->GetScopeHandles().size());
    EXPECT_EQ("Timed Scope", m_Scope.GetScope()->GetName());
    EXPECT_TRUE(m_Scope.GetScope()->GetPortHandles().empty());
    ASSERT_EQ(1u, m_pTimed->GetPortHandles().size());
    const Port& time = *m_pTimed->GetPortHandles()[0];
    EXPECT_EQ("Time", time.GetName());
    EXPECT_EQ("Ulvo::FloatPort", time.GetNameOfClass());
    EXPECT_TRUE(time.IsSourcePort());
    EXPECT_FALSE(time.IsOptional());
}

TEST_F(TimedScopeTest, TimeIsTheClockDifferenceAroundTheScopeAloneValidInTheFirstRun)
{
    const PlusOnePath path = AddPlusOnePath(4);
    // What the chain's ports and the inner filter looked like at the moment of one clock reading.
    // This shows the order of steps inside Execute, which the final results alone would not
    // reveal.
    struct AtReading
    {
        const void* innerSource;
        int innerRuns;
        const void* outerSource;
    };
    std::vector<AtReading> readings;
    // The callback runs at both readings, and its index argument is not needed because the
    // snapshots are stored in order.
    ScriptedClock clock({10.0, 10.25}, [&](size_t) {
        readings.push_back({(*path.chain.m_InnerSource).GetDataPointer(), path.plusOne->m_iRuns,
                            (*path.chain.m_OuterSource).GetDataPointer()});
    });

    Run();
    ASSERT_EQ(2u, readings.size());
    // The chains hand in before the first reading and out after the second.
    EXPECT_EQ(&path.start->m_Value, readings[0].innerSource);
    EXPECT_EQ(0, readings[0].innerRuns);
    EXPECT_EQ(1, readings[1].innerRuns);
    // The adder has run by now, yet its result has not left the scope: handing out comes after the
    // second reading and is not timed.
    EXPECT_EQ(nullptr, readings[1].outerSource);

    ASSERT_EQ(1u, m_pTimeProbe->m_vSeen.size());
    // Exact comparison works here because 10.0, 10.25 and their difference 0.25 are all
    // representable in a float.
    EXPECT_EQ(0.25f, m_pTimeProbe->m_vSeen[0].m_Value);
    EXPECT_TRUE(m_pTimeProbe->m_vSeen[0].m_bValid);
    // The address proves that the adder's own storage was passed through the chain, without a copy
    // on the way.
    EXPECT_EQ(&path.plusOne->m_iValue, LastSeen(*path.probe).m_pData);
    EXPECT_EQ(5, LastSeen(*path.probe).m_Value);
}

TEST_F(TimedScopeTest, AnExceptionInsideTheScopePassesThroughAndTimeKeepsItsValue)
{
    const auto thrower = AddIn<ThrowFilter>("Test.Throw", m_Scope);
    // The first run uses 10.0 and 10.25. The second takes 20.0 and then throws, so 21.0 is left
    // over; had the time been updated regardless, it would read 1.0 instead of 0.25.
    ScriptedClock clock({10.0, 10.25, 20.0, 21.0});
    Run();
    ASSERT_NE(nullptr, TimeValue());
    EXPECT_EQ(0.25f, *TimeValue());

    thrower->m_bThrow = true;
    ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger));
    DefaultScopeExecuter executer;
    EXPECT_EQ("thrown inside the scope",
              UlvoTest::ErrorText<std::runtime_error>([&] { executer.ExecuteBlueprint(m_pBlueprint); }));
    // Two readings from the first run and one from the second, which never got to its closing
    // reading.
    EXPECT_EQ(3u, clock.Readings());
    EXPECT_EQ(0.25f, *TimeValue());
}

TEST_F(TimedScopeTest, AScopeWithoutChainsOrItemsStillRunsAndIsTimed)
{
    // Execute reads the clock twice whatever the scope holds, so an empty one still yields 3.5 -
    // 3.0 = 0.5.
    ScriptedClock clock({3.0, 3.5});
    Run();
    EXPECT_EQ(2u, clock.Readings());
    ASSERT_EQ(1u, m_pTimeProbe->m_vSeen.size());
    EXPECT_EQ(0.5f, m_pTimeProbe->m_vSeen[0].m_Value);
    EXPECT_TRUE(m_pTimeProbe->m_vSeen[0].m_bValid);
}

// A loop variable carries in and out, a scope input only in, a scope output only out; each once
// per run.
TEST_F(TimedScopeTest, EachKindOfChainCarriesItsValueOncePerRun)
{
    const PlusOnePath loopVariable = AddPlusOnePath(4);

    const auto limit = Add<IntSource>("Test.Source.Int");
    limit->m_Value = 7;
    const Chain input =
        ChainOf(*m_pTimed, m_Scope, Drag(*m_pTimed, FindPort(*limit, "Out"), ScopeInput, ScopeHandle()));
    const auto innerProbe = AddIn<IntProbe>("Test.Probe.Int", m_Scope);
    Connect(input.m_InnerSource, FindPort(*innerProbe, "In"));

    const auto innerSource = AddIn<IntSource>("Test.Source.Int", m_Scope);
    innerSource->m_Value = 9;
    // Unlike the two drags before it, this one starts inside the scope, so the scope's handle goes
    // along to say where the port lies.
    const Chain output = ChainOf(*m_pTimed, m_Scope, Drag(*m_pTimed, FindPort(*innerSource, "Out"), ScopeOutput, m_Scope));
    const auto outerProbe = Add<IntProbe>("Test.Probe.Int");
    Connect(output.m_OuterSource, FindPort(*outerProbe, "In"));

    // Three runs take six readings from this script of one; the test expects nothing of "Time".
    ScriptedClock clock({1.0});
    for (int run = 1; run <= 3; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        Run();
        EXPECT_EQ(static_cast<size_t>(run), loopVariable.probe->m_vSeen.size());
        EXPECT_EQ(run, loopVariable.plusOne->m_iRuns);
        // Stays 5 in all three runs, since the loop variable starts again from the outside value
        // 4. A result carried over from the run before would give 6 in the second.
        EXPECT_EQ(5, LastSeen(*loopVariable.probe).m_Value);
        EXPECT_EQ(static_cast<size_t>(run), innerProbe->m_vSeen.size());
        EXPECT_EQ(&limit->m_Value, LastSeen(*innerProbe).m_pData);
        EXPECT_EQ(static_cast<size_t>(run), outerProbe->m_vSeen.size());
        EXPECT_EQ(&innerSource->m_Value, LastSeen(*outerProbe).m_pData);
        // In the first run the flag may still be the one set by connecting, so it says something
        // about the filter from the second run on.
        if (run > 1)
        {
            EXPECT_TRUE(LastSeen(*loopVariable.probe).m_bValid);
            EXPECT_TRUE(LastSeen(*innerProbe).m_bValid);
            EXPECT_TRUE(LastSeen(*outerProbe).m_bValid);
        }
    }
}

// One letter per chain end: outer receiving, outer source, inner source, inner receiving ('T' the
// template, 'c' a clone, '-' none). Unlike the loop's condition, the scope takes receiving ports.
TEST_F(TimedScopeTest, DraggedPortsBecomeChainsOfTheirKind)
{
    const struct
    {
        const char* what;
        bool inScope;
        bool draggedSource;
        int kind;
        const char* pattern;
    } cases[] = {
        {"loop variable from an output outside", false, true, LoopVariable, "Tccc"},
        {"loop variable to an input outside", false, false, LoopVariable, "cTcc"},
        {"loop variable to an input inside", true, false, LoopVariable, "ccTc"},
        {"loop variable from an output inside", true, true, LoopVariable, "cccT"},
        {"scope input from an output outside", false, true, ScopeInput, "T-c-"},
        {"scope input to an input inside", true, false, ScopeInput, "c-T-"},
        {"scope output to an input outside", false, false, ScopeOutput, "-T-c"},
        {"scope output from an output inside", true, true, ScopeOutput, "-c-T"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto timed = AddControl("Ctrl.TimingScope");
        const ScopeHandle scope = ScopeNamed(*timed, "Timed Scope");
        const auto adder = AddIn<AddFilter>("Test.Add", c.inScope ? scope : m_pBlueprint->GetGlobalScope());
        // "Sum" is the adder's output and "A" an input, which gives both drag directions from one
        // filter type.
        const PortHandle<Port> dragged = FindPort(*adder, c.draggedSource ? "Sum" : "A");
        const size_t portsBefore = PortCount(*timed);

        const PortHandle<Port> out = Drag(*timed, dragged, c.kind, c.inScope ? scope : ScopeHandle());

        const std::string pattern = c.pattern;
        // The filter gains one port for each letter that is not a dash: "T-c-" adds 4 - 2 = 2,
        // "Tccc" adds 4. The count before is subtracted out because a new filter already has
        // "Time".
        EXPECT_EQ(portsBefore + pattern.size() - std::count(pattern.begin(), pattern.end(), '-'), PortCount(*timed));
        ASSERT_EQ(1u, ChainCount(*timed, scope));
        const Chain chain = *timed->GetChains().at(scope).begin();
        ExpectChainRoles(pattern,
                         {{"outer receiving", ScopeHandle(), false, chain.m_OuterReceiving},
                          {"outer source", ScopeHandle(), true, chain.m_OuterSource},
                          {"inner source", scope, true, chain.m_InnerSource},
                          {"inner receiving", scope, false, chain.m_InnerReceiving}},
                         *timed, *dragged, out);
        // The port handed back must be the one joined to the dragged port, not another end of the
        // same chain.
        EXPECT_TRUE(m_pBlueprint->IsPortConnected(out));
    }
}

TEST_F(TimedScopeTest, TheRealClockMeasuresAFilterThatSleeps20Milliseconds)
{
    AddIn<SleepFilter>("Test.Sleep", m_Scope);
    Run();
    ASSERT_EQ(1u, m_pTimeProbe->m_vSeen.size());
    // A lower bound alone, because a sleep may last longer than asked on a busy machine.
    EXPECT_GE(m_pTimeProbe->m_vSeen[0].m_Value, 0.020f);
    EXPECT_TRUE(m_pTimeProbe->m_vSeen[0].m_bValid);
}

TEST_F(TimedScopeTest, SavingAndLoadingKeepsTheScopeAndChainsButNotTheTime)
{
    AddPlusOnePath(4);
    {
        // This clock ends with the block, before the second one is made. Its difference of 8
        // cannot be mistaken for the 0.25 measured after loading.
        ScriptedClock clock({1.0, 9.0});
        Run();
    }
    TiXmlDocument document;
    // Gives up the fixture's hold on the old filter; from here on the loaded items are looked up
    // by type.
    m_pTimed.reset();
    SaveAndLoad(document);
    // The complete key list is compared, so saving the measured time as well would fail here.
    EXPECT_EQ(std::vector<std::string>({"hScopeTimed", "hOutputTime"}), SavedKeys(document, "Ctrl.TimingScope"));

    const std::shared_ptr<ControlFlowFilter> timed = ControlOfType("Ctrl.TimingScope");
    EXPECT_EQ("Timed Scope", timed->GetName());
    const ScopeHandle scope = ScopeNamed(*timed, "Timed Scope");
    ASSERT_EQ(1u, ChainCount(*timed, scope));
    const Chain chain = *timed->GetChains().at(scope).begin();
    // All four ends carry the name "Out" of the port that was dragged, so they are told apart by
    // direction and by lying on the filter or in its scope.
    EXPECT_EQ(OwnPort(*timed, "Out", false), chain.m_OuterReceiving);
    EXPECT_EQ(OwnPort(*timed, "Out", true), chain.m_OuterSource);
    EXPECT_EQ(InnerPort(scope, "Out", true), chain.m_InnerSource);
    EXPECT_EQ(InnerPort(scope, "Out", false), chain.m_InnerReceiving);
    EXPECT_EQ(nullptr, (*OwnPort(*timed, "Time", true)).GetDataPointer()) << "nothing measured yet";

    const auto timeProbe = FilterOfType<FloatProbe>("Test.Probe.Float");
    const auto probe = FilterOfType<IntProbe>("Test.Probe.Int");
    FilterOfType<IntSource>("Test.Source.Int")->m_Value = 4; // the test source saves no value
    ScriptedClock clock({10.0, 10.25});
    Run();
    ASSERT_EQ(1u, timeProbe->m_vSeen.size());
    // The loaded connections are complete if the new time reaches its probe and 4 + 1 arrives as 5
    // at the other.
    EXPECT_EQ(0.25f, timeProbe->m_vSeen.back().m_Value);
    EXPECT_EQ(5, LastSeen(*probe).m_Value);
}
