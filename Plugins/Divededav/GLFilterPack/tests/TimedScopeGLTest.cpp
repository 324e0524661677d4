// "Ctrl.TimingScopeOpenGL": its ports and chains, the hand-over into and out of its scope, the
// GPU time it measures, runs that fail, saving and the lifetime of its query.
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Plugins/Divededav/GLFilterPack/src/CtrlTimedScopeWithQuery.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Chain = ControlFlowFilter::Chain;

// The type name used for creating the filter and for finding it in a saved document. The name
// shown to the user is a different one.
const char* const TimedScopeName = "Ctrl.TimingScopeOpenGL";
using FloatProbe = ProbeFilterT<float>;

// Inside the scope: "Out" = "In" + 1, so a value that comes out has passed through it.
class PlusOneFilter : public Filter
{
public:
    PlusOneFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hIn, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "In")));
        AddPort(m_hOut, std::make_unique<Ulvo::FloatPort>(PortSettings(Source, "Out")));
    }
    // Stores the port handles under fixed keys, so that a loaded filter finds its ports again.
    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hIn", m_hIn);
        serializer.Serialize("hOut", m_hOut);
    }
    void Execute(ScopeExecuter&) override
    {
        // Throws before the counter and the output are touched, so a failed run leaves both as
        // they were.
        if (m_bThrow)
            throw std::runtime_error("the inner filter failed");
        ++m_iRuns;
        // Needs a connected input that carries data. The valid flag is not looked at, so a value
        // that is not flagged as new is still used.
        m_fValue = *m_hIn->GetData() + 1.0f;
        // Hands on the address of the member, so the value must outlive this call. One test
        // compares that very address at the far end of the chain.
        m_hOut->SetData(&m_fValue, true);
    }

    bool m_bThrow = false;
    int m_iRuns = 0;
    float m_fValue = 0.0f;
    PortHandle<Ulvo::FloatPort> m_hIn, m_hOut;
};

// Inside the scope: one compute dispatch of Invocations threads, each stepping a linear
// congruential generator Iterations times from its own index; the results stay in a buffer.
class HeavyDispatchFilter : public Filter
{
public:
    // Must stay a multiple of the shader's local size of 64, because the dispatch divides by it:
    // 4096 / 64 gives 64 groups.
    static constexpr GLuint Invocations = 4096;

    HeavyDispatchFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    // OpenGL ignores the name 0 in both calls, so a filter that never ran can be destroyed too. A
    // filter that did run needs its context to be current here.
    ~HeavyDispatchFilter() override
    {
        glDeleteBuffers(1, &m_uiBuffer);
        glDeleteProgram(m_uiProgram);
    }
    // Without ports nothing connects this filter to others; it runs because it was created in the
    // scope.
    void CreatePorts() override {}
    void Serialize(Serialization::Serializer&) override {}
    void Execute(ScopeExecuter&) override
    {
        // Program and buffer are made together in the first run and reused later; the program's
        // name serves as the flag for both.
        if (!m_uiProgram)
        {
            // The multiplier and the increment in the shader must match those in GeneratorAfter,
            // or the check of the results against the CPU fails.
            m_uiProgram = Ulvo::OpenGL::BuildProgramFromMemory({{GL_COMPUTE_SHADER, R"(#version 430
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer Results { uint values[]; };
uniform uint uIterations;
void main()
{
    uint x = gl_GlobalInvocationID.x;
    for (uint i = 0u; i < uIterations; ++i)
        x = x * 1664525u + 1013904223u;
    values[gl_GlobalInvocationID.x] = x;
}
)"}});
            glCreateBuffers(1, &m_uiBuffer);
            // Reserves 4096 values of 4 bytes, 16384 bytes in all. The content is undefined until
            // the first dispatch has written it.
            glNamedBufferData(m_uiBuffer, Invocations * sizeof(GLuint), nullptr, GL_DYNAMIC_COPY);
        }
        glUseProgram(m_uiProgram);
        // Sets the uniform of the program in use, so it has to follow glUseProgram.
        glUniform1ui(glGetUniformLocation(m_uiProgram, "uIterations"), m_uiIterations);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, m_uiBuffer);
        glDispatchCompute(Invocations / 64, 1, 1);
        // Clears the buffer binding and the program, so neither carries over to the filters that
        // run next.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, 0);
        glUseProgram(0);
    }

    // Call it only after a run, since the buffer does not exist before.
    std::vector<GLuint> Results() const
    {
        std::vector<GLuint> values(Invocations);
        // Writes from a shader to a storage buffer are not ordered with later reads by themselves.
        // This barrier makes them visible to the read-back on the next line.
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        glGetNamedBufferSubData(m_uiBuffer, 0, Invocations * sizeof(GLuint), values.data());
        return values;
    }

    // With 4096 invocations this makes about 82 million generator steps, enough work to stand out
    // against an empty scope.
    GLuint m_uiIterations = 20000;
    GLuint m_uiProgram = 0;
    GLuint m_uiBuffer = 0;
};

// Repeats the shader's loop on the CPU. Unsigned 32-bit arithmetic wraps in the same way in both,
// so the results must match exactly. One step from 0 gives 1013904223, and one step from 1 gives
// 1015568748.
GLuint GeneratorAfter(GLuint start, GLuint iterations)
{
    std::uint32_t x = start;
    for (GLuint i = 0; i < iterations; ++i)
        x = x * 1664525u + 1013904223u;
    return x;
}

// Meant to be taken before and after an action, so that the difference shows which queries the
// action brought to life.
std::set<GLuint> LiveQueries()
{
    return LivingNames([](GLuint name) { return glIsQuery(name) == GL_TRUE; });
}

// The direction is part of the search because a chain with both halves gives the filter a
// receiving and a source port of the same name.
PortHandle<Port> PortOf(const PortOwner& owner, const std::string& name, bool source)
{
    for (const PortHandle<Port>& handle : owner.GetPortHandles())
        if (handle->GetName() == name && handle->IsSourcePort() == source)
            return handle;
    throw std::logic_error("no port " + name);
}

class TimedScopeGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        GLFilterPackGLTest::SetUp();
        // The types must be registered before the filters below are created by name, and a saved
        // blueprint needs them again when it is loaded.
        Registry().RegisterFilter("Test.PlusOne", FactoryOf<PlusOneFilter>());
        Registry().RegisterFilter("Test.HeavyDispatch", FactoryOf<HeavyDispatchFilter>());
        Registry().RegisterFilter("Test.Probe.Float", FactoryOf<FloatProbe>());
        m_pTimed = m_pBlueprint->CreateControlFlowFilter(TimedScopeName, m_pBlueprint->GetGlobalScope());
        ASSERT_TRUE(m_pTimed);
        m_pTimeProbe = Add<FloatProbe>("Test.Probe.Float");
        // Every test starts with a probe at "Time", so each run that reaches the probe adds one
        // entry to its list.
        ASSERT_TRUE(m_pBlueprint->Connect(PortOf(*m_pTimed, "Time", true), FindPort(*m_pTimeProbe, "In")));
    }

    void TearDown() override
    {
        // Drops this reference before the base class tears down, so that it does not keep the
        // filter and its query alive any longer.
        m_pTimed.reset();
        GLFilterPackGLTest::TearDown();
    }

    // Asks the current m_pTimed each time, so after a load that member has to be set to the loaded
    // filter first. An empty handle list makes at() throw.
    ScopeHandle TimedScope() const { return m_pTimed->GetScopeHandles().at(0); }

    template <typename F = Filter>
    std::shared_ptr<F> AddInScope(const std::string& name)
    {
        // Gives null when the filter created is not of type F.
        return std::dynamic_pointer_cast<F>(m_pBlueprint->CreateFilter(name, TimedScope()));
    }

    // The chain that holds the port, looked up in the filter's chain map.
    Chain ChainOf(const PortHandle<Port>& port) const
    {
        // The chain is returned as a copy, so one fetched earlier still shows the old ports after
        // the filter has changed its map.
        for (const Chain& chain : m_pTimed->GetChains().at(TimedScope()))
            if (chain.m_OuterReceiving == port || chain.m_OuterSource == port || chain.m_InnerSource == port ||
                chain.m_InnerReceiving == port)
                return chain;
        throw std::logic_error("no chain holds the port");
    }

    // A float chain through the scope: source -> filter, scope -> plus one -> scope, filter -> probe.
    struct FloatPath
    {
        std::shared_ptr<FloatSource> source;
        std::shared_ptr<PlusOneFilter> inner;
        // Sits next to the inner filter at the same port and so sees the value as it enters the
        // scope, before 1 is added.
        std::shared_ptr<FloatProbe> innerProbe;
        std::shared_ptr<FloatProbe> probe;
        Chain chain;
    };
    FloatPath AddFloatPath()
    {
        FloatPath path{Add<FloatSource>("Test.Source.Float"), AddInScope<PlusOneFilter>("Test.PlusOne"),
                       AddInScope<FloatProbe>("Test.Probe.Float"), Add<FloatProbe>("Test.Probe.Float"), Chain()};
        PortHandle<Port> out;
        // Selector 3 asks for the input and the output half, and the empty scope handle says that
        // the port is meant for the filter itself and not for its scope.
        m_pTimed->AddScopePort(out, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Value")), 3,
                               ScopeHandle());
        path.chain = ChainOf(out);
        EXPECT_TRUE(m_pBlueprint->Connect(FindPort(*path.source, "Out"), path.chain.m_OuterReceiving));
        // The inner source port feeds two filters, the one that adds 1 and the probe beside it.
        EXPECT_TRUE(m_pBlueprint->Connect(path.chain.m_InnerSource, FindPort(*path.inner, "In")));
        EXPECT_TRUE(m_pBlueprint->Connect(path.chain.m_InnerSource, FindPort(*path.innerProbe, "In")));
        EXPECT_TRUE(m_pBlueprint->Connect(FindPort(*path.inner, "Out"), path.chain.m_InnerReceiving));
        EXPECT_TRUE(m_pBlueprint->Connect(path.chain.m_OuterSource, FindPort(*path.probe, "In")));
        return path;
    }

    // The probe filter whose input the port feeds.
    std::shared_ptr<FloatProbe> ProbeAt(const PortHandle<Port>& port) const
    {
        // Follows only the first edge of the port, and at() throws if there is none. Tests need
        // this after a load, when the probes they created earlier are no longer those of the
        // blueprint.
        const PortOwner* owner = m_pBlueprint->GetEdgesOfPort(port).at(0)->GetDestination().GetOwner();
        for (const std::shared_ptr<FloatProbe>& probe : FiltersOfType<FloatProbe>("Test.Probe.Float"))
            if (static_cast<const PortOwner*>(probe.get()) == owner)
                return probe;
        throw std::logic_error("no probe at the port");
    }

    // The time the last run offered on "Time", as the probe saw it; none when it saw no data.
    const FloatProbe::Seen& LastTime() const { return m_pTimeProbe->m_vSeen.back(); }

    std::shared_ptr<ControlFlowFilter> m_pTimed;
    std::shared_ptr<FloatProbe> m_pTimeProbe;
};

TEST_F(TimedScopeGLTest, ItIsCreatedByNameWithItsScopeAndTimePort)
{
    // The type can be created by name even though asking for its description throws.
    EXPECT_THROW(Registry().GetFilterDesc(TimedScopeName), std::runtime_error) << "registered without a record";
    EXPECT_EQ(TimedScopeName, m_pTimed->GetTypeName());
    EXPECT_EQ("Timed Scope (OpenGL)", m_pTimed->GetName());
    ASSERT_EQ(1u, m_pTimed->GetScopeHandles().size());
    EXPECT_EQ("Timed Scope", TimedScope().GetScope()->GetName());
    // "Time" is the only port at first; others appear only through AddScopePort.
    ASSERT_EQ(1u, m_pTimed->GetPortHandles().size());
    const PortHandle<Port> time = m_pTimed->GetPortHandles().front();
    EXPECT_EQ("Time", time->GetName());
    EXPECT_TRUE(time->IsSourcePort());
    EXPECT_FALSE(time->IsOptional());
    EXPECT_EQ("Ulvo::FloatPort", time->GetNameOfClass());
}

// The conversion is a plain function, so this test needs neither the fixture nor a GL context. For
// example, 1500000 ns divided by a million gives 1.5 ms.
TEST(TimedScopeTime, NanosecondsBecomeMilliseconds)
{
    const struct
    {
        GLuint64 nanoseconds;
        float milliseconds;
    } cases[] = {{0, 0.0f}, {1500000, 1.5f}, {2500000, 2.5f}, {1000000000ull, 1000.0f}};
    for (const auto& each : cases)
        EXPECT_FLOAT_EQ(each.milliseconds, DivededavGLFilterPack::NanosecondsToMilliseconds(each.nanoseconds))
            << each.nanoseconds;
}

// Where the given port ends up in its chain and which clones complete the chain.
TEST_F(TimedScopeGLTest, AddScopePortCompletesTheChainAroundTheGivenPort)
{
    // The values double as indices into the three arrays further down, so their order must match:
    // outer receiving, outer source, inner source, inner receiving.
    enum Slot
    {
        R,
        S,
        I,
        O
    };
    const struct
    {
        const char* name;
        bool source;
        bool forScope;
        // In these cases 1 makes the input half, 2 the output half, and both 3 and 0 make the two
        // halves.
        int selector;
        // The slot where the caller's own port must end up. With a source port for the scope that
        // is I, and the other slots in the list are filled with clones.
        Slot given;
        std::vector<Slot> present;
    } cases[] = {
        {"receiving for the filter, both halves", false, false, 3, R, {R, S, I, O}},
        {"source for the scope, both halves", true, true, 0, I, {R, S, I, O}},
        {"receiving for the filter, input half", false, false, 1, R, {R, I}},
        {"source for the scope, input half", true, true, 1, I, {R, I}},
        {"source for the filter, output half", true, false, 2, S, {S, O}},
        {"receiving for the scope, output half", false, true, 2, O, {S, O}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        // All cases add to the same filter, so a separate name for each keeps their ports apart.
        const std::string name = std::string("Port ") + each.name;
        PortHandle<Port> out;
        m_pTimed->AddScopePort(out,
                               std::make_unique<Ulvo::FloatPort>(PortSettings(each.source ? Source : Receiving, name)),
                               each.selector, each.forScope ? TimedScope() : ScopeHandle());
        ASSERT_FALSE(out.IsEmpty());
        const Chain chain = ChainOf(out);
        const PortHandle<Port> slots[] = {chain.m_OuterReceiving, chain.m_OuterSource, chain.m_InnerSource,
                                          chain.m_InnerReceiving};
        EXPECT_EQ(out, slots[each.given]);
        // The outer ports belong to the filter, the inner ones to its scope.
        const PortOwner* owners[] = {m_pTimed.get(), m_pTimed.get(), TimedScope().GetScope(),
                                     TimedScope().GetScope()};
        // Directions are seen from the owner. The scope's source port offers the incoming value to
        // the inner filters, and its receiving port takes their result.
        const bool sources[] = {false, true, true, false};
        for (int slot = R; slot <= O; ++slot)
        {
            const bool present =
                std::find(each.present.begin(), each.present.end(), static_cast<Slot>(slot)) != each.present.end();
            EXPECT_EQ(present, !slots[slot].IsEmpty()) << "slot " << slot;
            // An empty handle has no port to look at, so the checks below are only for slots that
            // are filled.
            if (!present)
                continue;
            EXPECT_EQ(owners[slot], slots[slot].GetOwner()) << "slot " << slot;
            EXPECT_EQ(sources[slot], slots[slot]->IsSourcePort()) << "slot " << slot;
            EXPECT_EQ(name, slots[slot]->GetName()) << "slot " << slot;
            EXPECT_EQ("Ulvo::FloatPort", slots[slot]->GetNameOfClass()) << "slot " << slot;
            // A new chain carries no data until a run passes some through.
            EXPECT_EQ(nullptr, slots[slot]->GetDataPointer()) << "slot " << slot;
        }
    }
}

TEST_F(TimedScopeGLTest, ASecondCallWithTheSameOuterPortsReplacesTheInnerPair)
{
    PortHandle<Port> first;
    m_pTimed->AddScopePort(first, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "x")), 1, ScopeHandle());
    const Chain before = ChainOf(first);
    // The outer port goes; the next port the filter takes gets its index again.
    m_pTimed->RemovePort(first);
    PortHandle<Port> second;
    m_pTimed->AddScopePort(second, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "x")), 1, ScopeHandle());
    // The rest of the test makes sense only if both handles are equal, hence the ASSERT.
    ASSERT_EQ(first, second);
    // Still one chain: the second call replaced the entry for this outer port and did not add
    // another.
    ASSERT_EQ(1u, m_pTimed->GetChains().at(TimedScope()).size());
    const Chain after = ChainOf(second);
    EXPECT_NE(before.m_InnerSource, after.m_InnerSource);
    EXPECT_FALSE(after.m_InnerSource.IsEmpty());
    // Selector 1 makes the input half only, so there is no port for a way out.
    EXPECT_TRUE(after.m_InnerReceiving.IsEmpty());
}

TEST_F(TimedScopeGLTest, AFloatPassesIntoTheScopeThroughAnInnerFilterAndOut)
{
    FloatPath path = AddFloatPath();
    path.source->m_Value = 41.0f;
    Run();
    ASSERT_EQ(1u, path.probe->m_vSeen.size());
    // Comparing addresses shows that the value is not copied on its way out of the scope. The
    // check of the inner probe shows the same for the way in.
    EXPECT_EQ(&path.inner->m_fValue, path.probe->m_vSeen[0].m_pData) << "handed on as a pointer";
    EXPECT_TRUE(path.probe->m_vSeen[0].m_bValid);
    EXPECT_FLOAT_EQ(42.0f, path.probe->m_vSeen[0].m_Value);
    EXPECT_EQ(&path.source->m_Value, path.innerProbe->m_vSeen[0].m_pData);

    // Connected but not valid: the pointer still passes, the inner flag stays as it was.
    path.source->m_bValid = false;
    path.source->m_Value = 7.0f;
    // Read before the run, so the probe's second entry can be compared with the flag as it stood.
    const bool innerFlag = path.chain.m_InnerSource->IsValid();
    Run();
    ASSERT_EQ(2u, path.innerProbe->m_vSeen.size());
    EXPECT_EQ(&path.source->m_Value, path.innerProbe->m_vSeen[1].m_pData);
    EXPECT_EQ(innerFlag, path.innerProbe->m_vSeen[1].m_bValid);
    // 7 + 1: the inner filter ran with the new number although the source did not flag it as
    // valid.
    EXPECT_FLOAT_EQ(8.0f, path.probe->m_vSeen[1].m_Value);
}

TEST_F(TimedScopeGLTest, TimeIsTheGpuTimeOfTheScope)
{
    Run();
    ASSERT_EQ(1u, m_pTimeProbe->m_vSeen.size());
    ASSERT_TRUE(LastTime().m_pData);
    EXPECT_TRUE(LastTime().m_bValid);
    // The time of a scope with nothing in it is the baseline for the comparison below.
    const float empty = LastTime().m_Value;
    EXPECT_GE(empty, 0.0f);

    // Added to the same blueprint after its first run; the next run takes it in.
    auto heavy = AddInScope<HeavyDispatchFilter>("Test.HeavyDispatch");
    Run();
    const float loaded = LastTime().m_Value;
    EXPECT_GT(loaded, empty);
    // The dispatch really ran: its results are those of the generator stepped on the CPU.
    const std::vector<GLuint> results = heavy->Results();
    // Checks the first two, one in between and the last index, 4095, so a dispatch that covered
    // only part of the buffer would be noticed.
    for (GLuint index : {0u, 1u, 777u, HeavyDispatchFilter::Invocations - 1})
        EXPECT_EQ(GeneratorAfter(index, heavy->m_uiIterations), results[index]) << index;
    std::cout << "empty scope " << empty << " ms, heavy dispatch " << loaded << " ms\n";
}

TEST_F(TimedScopeGLTest, WithoutDeviceOrContextTheScopeDoesNotRunAndTimeStaysUnset)
{
    FloatPath path = AddFloatPath();
    // The user chooses no context and presses "Reset".
    UlvoTest::RecordingInstrumenter pane;
    // Lets the filter show its controls to the recording pane, which the test then operates as a
    // user would.
    m_pTimed->Instrument(pane);
    pane.Choose("Main Context", 99);
    pane.Press("Reset");
    Run();
    EXPECT_EQ(0, path.inner->m_iRuns);
    EXPECT_TRUE(path.innerProbe->m_vSeen.empty());
    // The probe outside the scope still ran once, but with no data behind its input, unlike the
    // inner probe, which did not run at all.
    ASSERT_EQ(1u, m_pTimeProbe->m_vSeen.size());
    EXPECT_EQ(nullptr, LastTime().m_pData);
}

TEST_F(TimedScopeGLTest, AThrowingInnerFilterStopsTheRunAndTheNextRunMeasuresAgain)
{
    FloatPath path = AddFloatPath();
    path.inner->m_bThrow = true;
    // The exception has to come through the timed filter and out of Run unchanged in type.
    EXPECT_THROW(Run(), std::runtime_error);
    EXPECT_TRUE(path.probe->m_vSeen.empty());
    EXPECT_TRUE(m_pTimeProbe->m_vSeen.empty());
    // glGetError also clears the error it returns, so the same check after the second run speaks
    // for that run alone.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    path.inner->m_bThrow = false;
    path.source->m_Value = 1.0f;
    Run();
    // Beginning a query while another is active on the same target is an invalid operation, so a
    // query left open by the failed run would show here.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << "the query was left active";
    ASSERT_EQ(1u, m_pTimeProbe->m_vSeen.size());
    EXPECT_TRUE(LastTime().m_bValid);
    EXPECT_GE(LastTime().m_Value, 0.0f);
    ASSERT_EQ(1u, path.probe->m_vSeen.size());
    EXPECT_FLOAT_EQ(2.0f, path.probe->m_vSeen[0].m_Value);
}

TEST_F(TimedScopeGLTest, ItSurvivesSaveLoadAndRunAndMeasuresAfterInitialize)
{
    // The returned path is not kept: its filters belong to the blueprint as it was before saving.
    AddFloatPath();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"hScopeTimed", "hOutputTime"}), SavedKeys(document, TimedScopeName));

    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
    ASSERT_EQ(1u, controlFlowFilters.size());
    // From here on the helpers must work on the loaded filter, so the member is replaced. The size
    // check above guarantees that there is a first entry.
    m_pTimed = controlFlowFilters.begin()->first;
    ASSERT_EQ(1u, m_pTimed->GetScopeHandles().size());
    EXPECT_EQ("Timed Scope", TimedScope().GetScope()->GetName());
    ASSERT_EQ(1u, m_pTimed->GetChains().at(TimedScope()).size());
    const Chain chain = *m_pTimed->GetChains().at(TimedScope()).begin();
    for (const PortHandle<Port>& end :
         {chain.m_OuterReceiving, chain.m_OuterSource, chain.m_InnerSource, chain.m_InnerReceiving})
        EXPECT_EQ("Value", end->GetName());

    // LastTime reads this member, so it has to point to the loaded probe as well.
    m_pTimeProbe = ProbeAt(PortOf(*m_pTimed, "Time", true));
    const std::shared_ptr<FloatProbe> outerProbe = ProbeAt(chain.m_OuterSource);
    // Taken before Initialize, so a query made there or in the run counts as new. Exactly one is
    // expected.
    const std::set<GLuint> before = LiveQueries();
    m_pTimed->Initialize();
    Run();
    EXPECT_EQ(1u, NewNames(before, LiveQueries()).size()) << "the reloaded filter's query";
    ASSERT_EQ(1u, m_pTimeProbe->m_vSeen.size());
    EXPECT_TRUE(LastTime().m_bValid);
    EXPECT_GE(LastTime().m_Value, 0.0f);
    ASSERT_EQ(1u, outerProbe->m_vSeen.size());
    EXPECT_FLOAT_EQ(1.0f, outerProbe->m_vSeen[0].m_Value) << "0 from the reloaded source, plus one";
}

TEST_F(TimedScopeGLTest, ReplacingResetAndDestructionDeleteTheQuery)
{
    // A query name shows as one once it has been begun: the first run shows the filter's.
    const auto queryOfNextRun = [this] {
        // Taken anew in each call, after the old query has been deleted. If OpenGL gives the same
        // name out again, it still counts as new.
        const std::set<GLuint> before = LiveQueries();
        Run();
        const std::vector<GLuint> added = NewNames(before, LiveQueries());
        EXPECT_EQ(1u, added.size());
        // With no new query this returns 0, which is never the name of a query object, so the
        // checks that follow fail instead of reading an empty list.
        return added.empty() ? 0u : added.front();
    };
    const GLuint first = queryOfNextRun();
    EXPECT_TRUE(glIsQuery(first));

    m_pTimed->Initialize();
    // The old query is gone right after Initialize, without another run.
    EXPECT_FALSE(glIsQuery(first)) << "a second Initialize replaces the query";
    const GLuint second = queryOfNextRun();

    UlvoTest::RecordingInstrumenter pane;
    m_pTimed->Instrument(pane);
    // Pressing "Reset" alone deletes the query; the run after it shows the new one.
    pane.Press("Reset");
    EXPECT_FALSE(glIsQuery(second)) << "after Reset";
    const GLuint third = queryOfNextRun();

    // The blueprint holds the filter (its scope too): both go.
    m_pTimed.reset();
    m_pTimeProbe.reset();
    m_pBlueprint.reset();
    EXPECT_FALSE(glIsQuery(third)) << "after destruction";
}

TEST_F(TimedScopeGLTest, AScopeHandleThatResolvesToNoScopeRunsNothingAndThrowsNothing)
{
    // Made without its ports and scope (as loading does before it reads them): the handles are empty.
    const std::shared_ptr<ControlFlowFilter> bare =
        Registry().CreateControlFlowFilter(TimedScopeName, m_pBlueprint.get(), FilterRegistry::CreateFlagSkipPorts);
    ASSERT_TRUE(bare->GetScopeHandles().empty());
    const std::set<GLuint> before = LiveQueries();
    // The filter was created through the registry and not through the blueprint, so it is executed
    // directly and needs an executer of its own.
    DefaultScopeExecuter executer;
    EXPECT_NO_THROW(bare->Execute(executer));
    // With no scope to run, nothing is timed either, so the set of live queries stays the same.
    EXPECT_EQ(before, LiveQueries()) << "no query was begun";
}
} // namespace
