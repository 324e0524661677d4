// Validating and running a blueprint: order, left-out items, valid flags, scopes of control-flow filters.
#include "support/FlowGraphTestSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/PreparedScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace FlowGraphTest;

namespace
{
using RunLog = std::vector<std::string>;

// Receiving ports "In", "In2", ...; one source port "Out" that it fills with its own
// value in the runs its schedule says (every run without schedule).
class Node : public Filter
{
public:
    Node(Ulvo::Core& core, const std::string& name, RunLog& log, int inputs, bool optional)
        : Filter(core, name, name), m_Log(log), m_iInputs(inputs), m_bOptional(optional)
    {
    }

    void CreatePorts() override
    {
        // Ports are named "In", "In2", "In3" and so on; the error texts the tests expect contain
        // these names.
        for (int i = 0; i < m_iInputs; ++i)
        {
            // The handle has to stand in the vector before AddPort is called, because AddPort is
            // given that very element and the tests later connect through it.
            m_Ins.emplace_back();
            AddPort(m_Ins.back(),
                    std::unique_ptr<Port>(new NumberPort(PortSettings(
                        PortType::Receiving, i == 0 ? "In" : "In" + std::to_string(i + 1), m_bOptional))));
        }
        AddPort(m_Out, MakeNumberPort(PortType::Source, "Out"));
    }

    void Execute(ScopeExecuter&) override
    {
        m_Log.push_back(GetName());
        // Only the first receiving port is recorded, and a node without inputs records nothing, so
        // m_Seen has one entry per run only for nodes with at least one input.
        if (!m_Ins.empty())
            m_Seen.push_back(Seen{m_Ins[0]->IsValid(), m_Ins[0]->GetData()});
        // The counter advances in every run, delivering or not, so it indexes the schedule. With
        // {true, false, true} runs 0 and 2 deliver, run 1 does not, and from run 3 on nothing is
        // delivered because the schedule has ended.
        const size_t run = m_uiRuns++;
        if (m_Schedule.empty() || (run < m_Schedule.size() && m_Schedule[run]))
            m_Out->SetData(&m_Value, true);
    }

    // What the first port held during one run. It is copied at that moment because the port's
    // valid flag is cleared once the run is over; data is kept as an address, so tests can tell
    // whose value arrived.
    struct Seen
    {
        bool valid;
        const Number* data;
    };
    // Shared by the nodes and loops of one test, so that its entries show the order across items.
    // It is held by reference and must outlive them.
    RunLog& m_Log;
    int m_iInputs;
    bool m_bOptional;
    std::vector<PortHandle<NumberPort>> m_Ins;
    PortHandle<NumberPort> m_Out;
    // Its address is what the source port hands on. The number itself does not matter to the
    // tests, which compare addresses to find out which node a value came from.
    Number m_Value;
    std::vector<bool> m_Schedule;
    std::vector<Seen> m_Seen;
    size_t m_uiRuns = 0;
};

// Runs its scope "Body" three times, handing its chain in before and out after each run.
class Repeat : public ControlFlowFilter
{
public:
    Repeat(Ulvo::Core& core, const std::string& name, RunLog& log, bool withChain)
        : ControlFlowFilter(core, name, name), m_Log(log), m_bWithChain(withChain)
    {
    }

    void CreatePorts() override
    {
        // The scope comes first because the inner ports of the chain are added to it through its
        // handle. A Repeat without chain keeps just the scope and has no ports, so nothing has to
        // be connected for it to run.
        m_Body = AddScope(std::unique_ptr<Scope>(new Scope("Body")));
        if (!m_bWithChain)
            return;
        // A chain carries a value through the loop: from the outer receiving port to the inner
        // source port, through the items of the body to the inner receiving port, and on to the
        // outer source port. "In" and "Out" therefore each name two ports, one outside and one
        // inside the scope.
        Chain chain;
        AddPort(chain.m_OuterReceiving, MakeNumberPort(PortType::Receiving, "In"));
        AddPort(chain.m_OuterSource, MakeNumberPort(PortType::Source, "Out"));
        AddScopePortTo(m_Body, chain.m_InnerSource, MakeNumberPort(PortType::Source, "In"));
        AddScopePortTo(m_Body, chain.m_InnerReceiving, MakeNumberPort(PortType::Receiving, "Out"));
        AddChain(m_Body, chain);
        // Kept so that the tests can connect the four ports. Without a chain the member stays as
        // default constructed and its handles must not be connected.
        m_Chain = chain;
    }

    // Runs its body three times. Asked to run while it runs, its scope was run from inside itself,
    // which the executer refuses: had it not, the filter fails the test and throws, so that the run
    // ends at once instead of recursing until the stack is gone.
    void Execute(ScopeExecuter& executer) override
    {
        if (m_bRunning)
        {
            ADD_FAILURE() << GetName() << " was run from inside its own run";
            throw std::logic_error(GetName() + " was run from inside its own run");
        }
        m_bRunning = true;
        // Clears the flag on every way out, including an exception thrown from the body. Were it
        // left set, the next run of the same filter would be reported as a run from inside itself.
        struct Ran
        {
            bool& m_bRunning;
            ~Ran() { m_bRunning = false; }
        } ran{m_bRunning};
        // Logged once per run of the filter, ahead of the passes, so a loop around one node reads
        // "Loop", "Inner", "Inner", "Inner".
        m_Log.push_back(GetName());
        for (int i = 0; i < 3; ++i)
        {
            HandChainsIntoScope(m_Body);
            executer.ExecuteScope(m_Body.GetScope());
            HandChainsOutOfScope(m_Body);
        }
    }

    RunLog& m_Log;
    bool m_bWithChain;
    ScopeHandle m_Body;
    Chain m_Chain;
    bool m_bRunning = false;
};

struct GraphFixture : ::testing::Test
{
    // The global scope has to exist before items are added; the helpers below put items into it by
    // passing an empty ScopeHandle.
    GraphFixture() { blueprint->CreateGlobalScope(); }

    // By default a node has one optional input, so it runs without being connected. Tests about
    // missing connections pass false for optional.
    std::shared_ptr<Node> AddNode(const std::string& name, int inputs = 1, bool optional = true,
                                  ScopeHandle scope = ScopeHandle())
    {
        auto node = std::make_shared<Node>(core, name, log, inputs, optional);
        node->CreatePorts();
        blueprint->AddFilter(scope, node);
        return node;
    }
    std::shared_ptr<Repeat> AddRepeat(const std::string& name, bool withChain = true)
    {
        auto repeat = std::make_shared<Repeat>(core, name, log, withChain);
        // The filter learns its blueprint before CreatePorts, since creating the ports also adds a
        // scope. The tests that build a Repeat by hand keep the same order: blueprint, ports, then
        // adding it.
        repeat->SetBlueprint(blueprint.get());
        repeat->CreatePorts();
        blueprint->AddControlFlowFilter(ScopeHandle(), repeat);
        return repeat;
    }
    // ASSERT_TRUE needs a function returning void and leaves only this helper when it fails; the
    // test itself goes on with the connection missing.
    void Connect(PortHandle<Port> a, PortHandle<Port> b) { ASSERT_TRUE(blueprint->Connect(a, b)); }
    // Runs without validating first, so a test must call Validate itself after its last change;
    // otherwise nothing runs and the log comes back empty. The log is cleared here, but the nodes'
    // m_Seen and run counters go on from run to run.
    RunLog Run()
    {
        log.clear();
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(blueprint);
        return log;
    }
    // The names in the blueprint's map order: by address.
    template <typename T>
    static std::vector<std::string> ByAddress(std::vector<std::shared_ptr<T>> items)
    {
        // Shared pointers compare by the address they hold, which may differ from one test run to
        // the next. That is why expectations for items without an edge between them are computed
        // rather than written down.
        std::sort(items.begin(), items.end());
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item->GetName());
        return names;
    }

    // The members are destroyed in reverse order, so the blueprint and the items it keeps go
    // before the logger, the log and the core that they refer to. Keep the blueprint declared
    // last.
    Ulvo::Core core;
    RunLog log;
    RecordingLogger logger;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, &logger);
};

RunLog Join(std::initializer_list<RunLog> parts)
{
    RunLog joined;
    for (const RunLog& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}
} // namespace

TEST_F(GraphFixture, ADiamondRunsItsSourceFirstAndItsSinkLast)
{
    auto a = AddNode("A"), b = AddNode("B"), c = AddNode("C"), d = AddNode("D", 2);
    Connect(a->m_Out, b->m_Ins[0]);
    Connect(a->m_Out, c->m_Ins[0]);
    Connect(b->m_Out, d->m_Ins[0]);
    Connect(c->m_Out, d->m_Ins[1]);
    ASSERT_TRUE(blueprint->Validate(&logger));
    // B and C both wait for A alone and have no edge between them, so their order follows from
    // their addresses. D has to wait for both.
    EXPECT_EQ(Join({{"A"}, ByAddress<Node>({b, c}), {"D"}}), Run());
    EXPECT_TRUE(logger.m_Errors.empty());
}

TEST_F(GraphFixture, TwoEdgesBetweenTwoItemsCountAsOnePredecessor)
{
    // B is created first, so that address order alone cannot explain the result.
    auto b = AddNode("B", 2), a = AddNode("A");
    Connect(a->m_Out, b->m_Ins[0]);
    Connect(a->m_Out, b->m_Ins[1]);
    ASSERT_TRUE(blueprint->Validate(nullptr));
    EXPECT_EQ((RunLog{"A", "B"}), Run());
}

TEST_F(GraphFixture, ACycleRunsNothingUntilAnEdgeIsRemoved)
{
    auto a = AddNode("A"), b = AddNode("B"), c = AddNode("C");
    Connect(a->m_Out, b->m_Ins[0]);
    Connect(b->m_Out, c->m_Ins[0]);
    Connect(c->m_Out, a->m_Ins[0]);
    // A cycle is reported by an exception, not by a false return, and the blueprint stays
    // unvalidated, so the run below finds nothing it may execute.
    EXPECT_EQ("Cycle found in the graph!\n", ErrorText<std::runtime_error>([&] { blueprint->Validate(nullptr); }));
    EXPECT_FALSE(blueprint->IsValidated());
    EXPECT_TRUE(Run().empty());

    // Without this edge the three items form the plain chain A, B, C. The input of A is now
    // unconnected, which is allowed because it is optional.
    blueprint->Disconnect(c->m_Out, a->m_Ins[0]);
    ASSERT_TRUE(blueprint->Validate(nullptr));
    EXPECT_EQ((RunLog{"A", "B", "C"}), Run());
}

TEST_F(GraphFixture, ACycleBehindAFailingItemStillFailsValidation)
{
    // F lacks a required connection, which would leave out B and C behind it as well. The cycle
    // between B and C has to be found all the same, although neither would have run.
    auto failing = AddNode("F", 1, false), b = AddNode("B", 2), c = AddNode("C");
    Connect(failing->m_Out, b->m_Ins[0]);
    Connect(b->m_Out, c->m_Ins[0]);
    Connect(c->m_Out, b->m_Ins[1]);
    EXPECT_EQ("Cycle found in the graph!\n", ErrorText<std::runtime_error>([&] { blueprint->Validate(nullptr); }));
}

TEST_F(GraphFixture, UnconnectedItemsRunFiltersFirstThenControlFlowFiltersInMapOrder)
{
    // Filters and loops are created alternately, so the order of creation cannot produce the
    // expected result. The loops have empty bodies and log only their own names.
    auto first = AddRepeat("R1", false);
    auto n1 = AddNode("N1"), n2 = AddNode("N2");
    auto second = AddRepeat("R2", false);
    auto n3 = AddNode("N3");
    ASSERT_TRUE(blueprint->Validate(&logger));
    EXPECT_EQ(Join({ByAddress<Node>({n1, n2, n3}), ByAddress<Repeat>({first, second})}), Run());
}

TEST_F(GraphFixture, AMissingConnectionLeavesTheItemAndEverythingDownstreamOut)
{
    auto f1 = AddNode("F1", 1, false), f2 = AddNode("F2"), f3 = AddNode("F3", 1, false), unrelated = AddNode("U");
    Connect(f1->m_Out, f2->m_Ins[0]);
    Connect(f2->m_Out, f3->m_Ins[0]);
    ASSERT_TRUE(blueprint->Validate(&logger));
    // Only F1 is reported. F2 and F3 are left out for depending on it, but their own ports are
    // connected, so they give no error of their own. Validate still returns true: left-out items
    // do not make it fail.
    EXPECT_EQ((std::vector<std::string>{"F1: Port \"In\" requires a connection to run.\n"}), logger.m_Errors);
    EXPECT_EQ((RunLog{"U"}), Run());
    EXPECT_TRUE(blueprint->Validate(nullptr)); // silent without logger
    // The count is unchanged, so the second validation logged nothing, even though the blueprint
    // itself was constructed with this same logger.
    EXPECT_EQ(1u, logger.m_Errors.size());
}

TEST_F(GraphFixture, InsideAScopeOnlyTheFailingItemIsLeftOut)
{
    auto source = AddNode("Source");
    auto repeat = AddRepeat("Loop");
    Connect(source->m_Out, repeat->m_Chain.m_OuterReceiving);
    // G1 has a required input that nothing feeds, while G2 hangs on G1 through an optional one. In
    // the global scope G2 would be left out too; inside a scope it still runs, once for each of
    // the three passes.
    auto g1 = AddNode("G1", 1, false, repeat->m_Body), g2 = AddNode("G2", 1, true, repeat->m_Body);
    Connect(g1->m_Out, g2->m_Ins[0]);
    // The inner receiving port has to be connected, or the loop itself would be left out and the
    // test would show nothing about the items inside.
    Connect(g2->m_Out, repeat->m_Chain.m_InnerReceiving);
    ASSERT_TRUE(blueprint->Validate(&logger));
    EXPECT_EQ((std::vector<std::string>{"G1: Port \"In\" requires a connection to run.\n"}), logger.m_Errors);
    EXPECT_EQ((RunLog{"Source", "Loop", "G2", "G2", "G2"}), Run());
}

TEST_F(GraphFixture, AnUnconnectedScopePortLeavesItsControlFlowFilterOut)
{
    auto source = AddNode("Source");
    auto repeat = AddRepeat("Loop");
    Connect(source->m_Out, repeat->m_Chain.m_OuterReceiving);
    ASSERT_TRUE(blueprint->Validate(&logger));
    // The port meant is the inner receiving "Out", which nothing in the body feeds. The outer
    // source port has the same name and is unconnected as well, but a source port needs no
    // receiver.
    EXPECT_EQ((std::vector<std::string>{"Loop: Port \"Out\" requires a connection to run.\n"}), logger.m_Errors);
    EXPECT_EQ((RunLog{"Source"}), Run());
}

// An optional port inside a scope needs no connection; a required one leaves its filter out.
TEST_F(GraphFixture, OnlyARequiredScopePortLeavesItsControlFlowFilterOut)
{
    // Made without chains, so the "Spare" port added to each scope is the only port that can
    // decide whether the loop runs.
    auto kept = AddRepeat("Kept", false), left = AddRepeat("Left", false);
    PortHandle<NumberPort> optional, required;
    kept->AddScopePortTo(kept->m_Body, optional, MakeNumberPort(PortType::Receiving, "Spare", true));
    left->AddScopePortTo(left->m_Body, required, MakeNumberPort(PortType::Receiving, "Spare", false));
    ASSERT_TRUE(blueprint->Validate(&logger));
    EXPECT_EQ((std::vector<std::string>{"Left: Port \"Spare\" requires a connection to run.\n"}), logger.m_Errors);
    EXPECT_EQ((RunLog{"Kept"}), Run());
}

TEST_F(GraphFixture, AConsumerSeesANewValueOnlyWhenItsProducerDeliveredOne)
{
    auto producer = AddNode("P"), consumer = AddNode("C");
    producer->m_Schedule = {true, false, true};
    Connect(producer->m_Out, consumer->m_Ins[0]);
    ASSERT_TRUE(blueprint->Validate(nullptr));
    // One validation serves all three runs, since running does not change the blueprint. Each run
    // advances the producer's schedule by one.
    for (int i = 0; i < 3; ++i)
        Run();
    ASSERT_EQ(3u, consumer->m_Seen.size());
    const bool expected[] = {true, false, true};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i], consumer->m_Seen[i].valid) << i;
        // In the second run nothing new was delivered, yet the port still holds the address from
        // the first. Only the valid flag tells a fresh value from an old one.
        EXPECT_EQ(&producer->m_Value, consumer->m_Seen[i].data) << i; // the producer's own member
    }
    EXPECT_FALSE(producer->m_Out->IsValid());
    EXPECT_FALSE(consumer->m_Ins[0]->IsValid());
}

// However many ports an item has (none, a source alone, up to four receiving ports besides it),
// each one delivered to holds its value valid while the item runs, and every one is cleared after.
TEST_F(GraphFixture, EveryPortOfAnItemIsValidWhileItRunsAndClearedAfterWhateverItsPortCount)
{
    class Reader : public Node
    {
    public:
        using Node::Node;
        // Notes the flag of every input, where Node records only the first, and does so while the
        // item runs, before the flags are cleared.
        void Execute(ScopeExecuter& executer) override
        {
            for (const PortHandle<NumberPort>& in : m_Ins)
                m_Valid.push_back(in->IsValid());
            Node::Execute(executer);
        }
        std::vector<bool> m_Valid;
    };
    class Portless : public PlainFilter
    {
    public:
        Portless(Ulvo::Core& core, RunLog& log) : PlainFilter(core, "Portless"), m_Log(log) {}
        void Execute(ScopeExecuter&) override { m_Log.push_back(GetName()); }
        RunLog& m_Log;
    };
    blueprint->AddFilter(ScopeHandle(), std::make_shared<Portless>(core, log));
    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<std::shared_ptr<Reader>> readers;
    for (int inputs = 1; inputs <= 4; ++inputs)
    {
        // The inputs are required, so each must get a producer of its own below; a single missing
        // connection would leave the whole reader out.
        auto reader = std::make_shared<Reader>(core, "R" + std::to_string(inputs), log, inputs, false);
        reader->CreatePorts();
        blueprint->AddFilter(ScopeHandle(), reader);
        for (int i = 0; i < inputs; ++i)
        {
            // Producers have no inputs and so depend on nothing. Their names hold the reader's
            // input count and the port's index: "P31" feeds the second input of "R3".
            nodes.push_back(AddNode("P" + std::to_string(inputs) + std::to_string(i), 0));
            Connect(nodes.back()->m_Out, reader->m_Ins[i]);
        }
        readers.push_back(reader);
        nodes.push_back(reader);
    }
    ASSERT_TRUE(blueprint->Validate(nullptr));
    for (int run = 1; run <= 2; ++run)
    {
        const RunLog ran = Run();
        EXPECT_EQ(1, std::count(ran.begin(), ran.end(), "Portless"));
        // There are 1 + 2 + 3 + 4 = 10 producers and 4 readers, 14 nodes in all, and the portless
        // filter makes 15 entries per run.
        EXPECT_EQ(nodes.size() + 1, ran.size());
        // The readers' records grow from run to run: after the second run the reader with 3 inputs
        // must hold 2 * 3 = 6 entries, all true.
        for (const auto& reader : readers)
            EXPECT_EQ(std::vector<bool>(run * reader->m_Ins.size(), true), reader->m_Valid) << reader->GetName();
        for (const auto& node : nodes)
        {
            EXPECT_FALSE(node->m_Out->IsValid()) << node->GetName();
            for (const PortHandle<NumberPort>& in : node->m_Ins)
                EXPECT_FALSE(in->IsValid()) << node->GetName();
        }
    }
}

// An item with two source ports, each with its own value, whichever of them is connected and to how
// many receivers: every receiver sees the value of the port it is connected to, valid while it
// runs, and every port is cleared after.
TEST_F(GraphFixture, EachSourcePortHandsOnItsOwnValueWhicheverOfAnItemsPortsAreConnected)
{
    class Twin : public PlainFilter
    {
    public:
        using PlainFilter::PlainFilter;
        void Execute(ScopeExecuter&) override
        {
            // Both ports are filled in every run, connected or not, so a port without receivers
            // also has a flag that must be cleared afterwards.
            m_First->SetData(&m_Values[0], true);
            m_Second->SetData(&m_Values[1], true);
        }
        PortHandle<NumberPort> m_First, m_Second;
        Number m_Values[2];
    };
    // How many receivers each of the two source ports feeds.
    const struct
    {
        // An item whose first port is unconnected, as in {0, 1}, catches values that are assigned
        // by counting connected ports instead of by the port itself. {0, 0} leaves only the two
        // flags to check.
        int first, second;
    } cases[] = {{0, 1}, {1, 0}, {1, 1}, {0, 2}, {2, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + " and " + std::to_string(c.second) + " receivers");
        // Each case starts from an empty blueprint, so that items and edges of the case before do
        // not run along. AddNode, Connect and Run use the member and therefore follow the
        // replacement.
        blueprint = std::make_shared<Blueprint>(nullptr, &logger);
        blueprint->CreateGlobalScope();
        auto twin = std::make_shared<Twin>(core, "Twin");
        twin->AddPort(twin->m_First, MakeNumberPort(PortType::Source, "First"));
        twin->AddPort(twin->m_Second, MakeNumberPort(PortType::Source, "Second"));
        blueprint->AddFilter(ScopeHandle(), twin);
        // Each receiver is paired with the address it must see, that of the value belonging to the
        // port it is connected to.
        std::vector<std::pair<std::shared_ptr<Node>, const Number*>> receivers;
        for (int port = 0; port < 2; ++port)
            for (int i = 0; i < (port == 0 ? c.first : c.second); ++i)
            {
                receivers.emplace_back(AddNode("R" + std::to_string(port) + std::to_string(i)), &twin->m_Values[port]);
                Connect(port == 0 ? twin->m_First : twin->m_Second, receivers.back().first->m_Ins[0]);
            }
        ASSERT_TRUE(blueprint->Validate(nullptr));
        Run();
        for (const auto& receiver : receivers)
        {
            ASSERT_EQ(1u, receiver.first->m_Seen.size());
            EXPECT_EQ(receiver.second, receiver.first->m_Seen[0].data) << receiver.first->GetName();
            EXPECT_TRUE(receiver.first->m_Seen[0].valid) << receiver.first->GetName();
            EXPECT_FALSE(receiver.first->m_Ins[0]->IsValid()) << receiver.first->GetName();
        }
        EXPECT_FALSE(twin->m_First->IsValid());
        EXPECT_FALSE(twin->m_Second->IsValid());
    }
}

TEST_F(GraphFixture, AControlFlowFilterRunsItsScopeThroughItsChain)
{
    auto source = AddNode("Source");
    auto repeat = AddRepeat("Loop");
    auto inner = AddNode("Inner", 1, false, repeat->m_Body);
    auto sink = AddNode("Sink", 1, false);
    // The four connections lead one path through the loop: Source to the outer input, the inner
    // source to Inner, Inner to the inner receiving port, and the outer output to Sink. The inputs
    // of Inner and Sink are required, so neither would run if its link were missing.
    Connect(source->m_Out, repeat->m_Chain.m_OuterReceiving);
    Connect(repeat->m_Chain.m_InnerSource, inner->m_Ins[0]);
    Connect(inner->m_Out, repeat->m_Chain.m_InnerReceiving);
    Connect(repeat->m_Chain.m_OuterSource, sink->m_Ins[0]);
    ASSERT_TRUE(blueprint->Validate(&logger));
    EXPECT_TRUE(logger.m_Errors.empty());
    EXPECT_EQ((RunLog{"Source", "Loop", "Inner", "Inner", "Inner", "Sink"}), Run());
    ASSERT_EQ(3u, inner->m_Seen.size());
    // Each of the three passes must find the address of Source's own value, so the chain hands on
    // the pointer and not a copy. The valid flag is checked for the first pass only.
    for (const Node::Seen& seen : inner->m_Seen)
        EXPECT_EQ(&source->m_Value, seen.data);
    EXPECT_TRUE(inner->m_Seen[0].valid);
    ASSERT_EQ(1u, sink->m_Seen.size());
    // Sink gets the address of Inner's value, not of Source's: what leaves the loop is what the
    // body delivered.
    EXPECT_EQ(&inner->m_Value, sink->m_Seen[0].data);
    EXPECT_TRUE(sink->m_Seen[0].valid);
}

TEST_F(GraphFixture, AContainerPortCollectsOnePointerPerSourceEachRun)
{
    // Sized once and never resized afterwards, because each lamp keeps a reference to its element
    // and a reallocation would leave it dangling.
    std::vector<Light> lights(3);
    class Lamp : public PlainFilter
    {
    public:
        Lamp(Ulvo::Core& core, Light& light) : PlainFilter(core, "Lamp"), m_Light(light) {}
        void Execute(ScopeExecuter&) override { m_Out->SetData(&m_Light, true); }
        Light& m_Light;
        PortHandle<LightPort> m_Out;
    };
    class Collector : public PlainFilter
    {
    public:
        using PlainFilter::PlainFilter;
        // The size is taken during the run, as the container is emptied afterwards.
        void Execute(ScopeExecuter&) override { m_Seen.push_back(m_In->GetContainer().size()); }
        PortHandle<LightsPort> m_In;
        std::vector<size_t> m_Seen;
    };
    auto collector = std::make_shared<Collector>(core, "Collector");
    collector->AddPort(collector->m_In, std::unique_ptr<Port>(new LightsPort(PortType::Receiving, "Lights")));
    blueprint->AddFilter(ScopeHandle(), collector);
    for (Light& light : lights)
    {
        auto lamp = std::make_shared<Lamp>(core, light);
        lamp->AddPort(lamp->m_Out, std::unique_ptr<Port>(new LightPort(PortType::Source, "Light")));
        blueprint->AddFilter(ScopeHandle(), lamp);
        Connect(lamp->m_Out, collector->m_In);
    }
    ASSERT_TRUE(blueprint->Validate(nullptr));
    Run();
    Run();
    // Three in the second run too, not six: the pointers of the first run must be gone before the
    // new ones are collected.
    EXPECT_EQ((std::vector<size_t>{3, 3}), collector->m_Seen);
    EXPECT_TRUE(collector->m_In->GetContainer().empty());
}

TEST_F(GraphFixture, AChangedBlueprintDoesNotRun)
{
    auto a = AddNode("A");
    ASSERT_TRUE(blueprint->Validate(nullptr));
    // Adding an item makes the earlier validation void. The following run executes nothing at all,
    // not even A, which had been validated.
    AddNode("B");
    EXPECT_TRUE(Run().empty());
    ASSERT_TRUE(blueprint->Validate(nullptr));
    EXPECT_EQ(2u, Run().size());
}

TEST_F(GraphFixture, ARunStopsWhenAnItemRemovesAPort)
{
    class Remover : public PlainFilter
    {
    public:
        using PlainFilter::PlainFilter;
        // A scope the plan does not know runs nothing, and tells whether the whole run goes on.
        void Execute(ScopeExecuter& executer) override
        {
            m_Victim->m_Log.push_back(GetName());
            // Asked once before and once after the port is removed. The scope is null both times,
            // so the change from true to false can come only from the removal.
            m_RunsOn.push_back(executer.PrepareScope(nullptr).Run());
            m_Victim->RemovePort(m_Port);
            m_RunsOn.push_back(executer.PrepareScope(nullptr).Run());
        }
        std::shared_ptr<Node> m_Victim;
        PortHandle<Port> m_Port;
        std::vector<bool> m_RunsOn;
    };
    auto a = AddNode("A"), b = AddNode("B");
    Connect(a->m_Out, b->m_Ins[0]);
    auto remover = std::make_shared<Remover>(core, "Remover");
    remover->m_Victim = a;
    remover->m_Port = a->m_Out;
    blueprint->AddFilter(ScopeHandle(), remover);
    ASSERT_TRUE(blueprint->Validate(nullptr));
    // Nothing after the remover runs, and A's removed port is not touched.
    RunLog expected;
    // A and the remover do not depend on each other, so their order depends on addresses. The
    // expectation is read from the plan before the run, up to and including the remover;
    // afterwards the removal has invalidated the blueprint.
    for (const auto& item : blueprint->GetExecutionOrder().at(blueprint->GetGlobalScope().GetScope()))
    {
        expected.push_back(item->GetName());
        if (item == remover)
            break;
    }
    EXPECT_EQ(expected, Run());
    EXPECT_EQ((std::vector<bool>{true, false}), remover->m_RunsOn);
    // Removing A's output also removed the edge to B, and the blueprint has to be validated again
    // before it can run.
    EXPECT_TRUE(blueprint->GetEdges().empty());
    EXPECT_FALSE(blueprint->IsValidated());
}

// A prepared scope run after a port of the blueprint was removed runs none of its items and tells
// that the whole run ends, though its scope ran before.
TEST_F(GraphFixture, APreparedScopeRunsNothingOnceAPortWasRemovedBeforeItsRun)
{
    class Remover : public Repeat
    {
    public:
        using Repeat::Repeat;
        void Execute(ScopeExecuter& executer) override
        {
            // Prepared once and run twice, with the removal in between, so the second call works
            // with a preparation made while the port still existed.
            const PreparedScope body = executer.PrepareScope(m_Body.GetScope());
            m_RunsOn.push_back(body.Run());
            m_Victim->RemovePort(m_Port);
            m_RunsOn.push_back(body.Run());
        }
        std::shared_ptr<Node> m_Victim;
        PortHandle<Port> m_Port;
        std::vector<bool> m_RunsOn;
    };
    auto remover = std::make_shared<Remover>(core, "Remover", log, false);
    remover->SetBlueprint(blueprint.get());
    remover->CreatePorts();
    blueprint->AddControlFlowFilter(ScopeHandle(), remover);
    // Inner is in the remover's body and shows whether its items ran. The victim stands outside,
    // in the global scope, so a removal anywhere in the blueprint must stop the prepared scope.
    auto inner = AddNode("Inner", 1, true, remover->m_Body);
    auto victim = AddNode("Victim");
    remover->m_Victim = victim;
    remover->m_Port = victim->m_Out;
    ASSERT_TRUE(blueprint->Validate(nullptr));
    Run();
    EXPECT_EQ((std::vector<bool>{true, false}), remover->m_RunsOn);
    // Once for the first call and not again for the second. Only Inner is counted, since Victim
    // logs its own run to the same log.
    EXPECT_EQ(1, std::count(log.begin(), log.end(), "Inner"));
}

// A control-flow filter that asks to run the scope it stands in, or the root, ends the run with
// one error instead of running it from inside itself until the stack is gone.
TEST_F(GraphFixture, AScopeAskedToRunFromInsideItselfEndsTheRun)
{
    auto outer = AddRepeat("Outer", false);
    // Built by hand because AddRepeat puts its filter into the global scope, while this one has to
    // stand in the body of Outer.
    auto inner = std::make_shared<Repeat>(core, "Inner", log, false);
    inner->SetBlueprint(blueprint.get());
    inner->CreatePorts();
    blueprint->AddControlFlowFilter(outer->m_Body, inner);
    ASSERT_TRUE(blueprint->Validate(&logger));
    for (const ScopeHandle& hScope : {outer->m_Body, blueprint->GetGlobalScope()})
    {
        // Replaced after validation, which the blueprint does not notice, so it still counts as
        // validated. While Inner executes, both Outer's body and the global scope are already
        // running.
        inner->m_Body = hScope;
        DefaultScopeExecuter executer;
        EXPECT_EQ("The scope \"" + hScope.GetScope()->GetName() + "\" was asked to run from inside itself; the run stops.",
                  ErrorText<std::runtime_error>([&] { executer.ExecuteBlueprint(blueprint); }));
        // The executer runs again afterwards: what it ran is no longer running.
        inner->m_Body = ScopeHandle();
        // Needed because the blueprint is executed directly and not through Run(), which would
        // clear the log; the failed attempt has left its entries there.
        log.clear();
        executer.ExecuteBlueprint(blueprint);
        EXPECT_EQ((RunLog{"Outer", "Inner", "Inner", "Inner"}), log);
    }
}

TEST_F(GraphFixture, AnExceptionOfAnItemEndsTheRun)
{
    class Thrower : public PlainFilter
    {
    public:
        using PlainFilter::PlainFilter;
        void Execute(ScopeExecuter&) override { throw std::runtime_error("boom"); }
        PortHandle<NumberPort> m_Out;
    };
    auto thrower = std::make_shared<Thrower>(core, "Thrower");
    thrower->AddPort(thrower->m_Out, MakeNumberPort(PortType::Source, "Out"));
    blueprint->AddFilter(ScopeHandle(), thrower);
    // The input is required and fed by the thrower, so After comes behind it in the order. The
    // thrower logs nothing itself, and an empty log therefore means that After was not reached.
    auto after = AddNode("After", 1, false);
    Connect(thrower->m_Out, after->m_Ins[0]);
    ASSERT_TRUE(blueprint->Validate(nullptr));
    DefaultScopeExecuter executer;
    EXPECT_EQ("boom", ErrorText<std::runtime_error>([&] { executer.ExecuteBlueprint(blueprint); }));
    EXPECT_TRUE(log.empty());
    // The scope the exception left is not taken for running still: the next run reaches the item again.
    DefaultScopeExecuter again;
    EXPECT_EQ("boom", ErrorText<std::runtime_error>([&] { again.ExecuteBlueprint(blueprint); }));
}

// A set interruption flag ends the run at the next scope pass or item boundary, naming the
// control-flow filter whose scope was running; the items after that point do not run.
TEST_F(GraphFixture, AnInterruptedRunEndsAtTheNextBoundaryAndNamesItsLoop)
{
    std::atomic<bool> interrupt{false};
    class Interrupter : public Node
    {
    public:
        Interrupter(Ulvo::Core& core, RunLog& log, std::atomic<bool>& flag) : Node(core, "Inner", log, 0, true), m_Flag(flag) {}
        void Execute(ScopeExecuter& executer) override
        {
            // The node logs its run before the flag is set, so the interrupting item still appears
            // in the log; the flag takes effect only at the boundary after it.
            Node::Execute(executer);
            m_Flag = true;
        }
        std::atomic<bool>& m_Flag;
    };
    auto repeat = AddRepeat("Loop", false);
    auto inner = std::make_shared<Interrupter>(core, log, interrupt);
    inner->CreatePorts();
    blueprint->AddFilter(repeat->m_Body, inner);
    auto after = AddNode("After", 1, true);
    ASSERT_TRUE(blueprint->Validate(nullptr));

    // Returns the message of the interruption and hands the loop's name out through the parameter,
    // which stays as it was if the run is not interrupted. Only RunInterrupted is caught; any
    // other exception fails the test.
    const auto interruptedRun = [&](std::string& loopName) {
        log.clear();
        DefaultScopeExecuter executer;
        // The executer gets the address of the flag, so the flag has to live as long as the run.
        // It is set per executer: the one inside Run() has none and goes through all passes even
        // with the flag still set.
        executer.SetInterruptionFlag(&interrupt);
        try
        {
            executer.ExecuteBlueprint(blueprint);
        }
        catch (const RunInterrupted& e)
        {
            loopName = e.GetLoopName();
            return std::string(e.what());
        }
        return std::string("not interrupted");
    };
    // The filter "After" runs before the loop (filters first); the loop's second pass is not made.
    std::string loopName = "-";
    EXPECT_EQ("Run interrupted in the loop \"Loop\".", interruptedRun(loopName));
    EXPECT_EQ("Loop", loopName);
    EXPECT_EQ((RunLog{"After", "Loop", "Inner"}), log);

    // Already set when the run starts: nothing runs, and no loop was running.
    EXPECT_EQ("Run interrupted.", interruptedRun(loopName));
    // The name from the first call must be replaced by an empty one, as the run ended before any
    // loop had started. Nothing resets the flag between the calls, which is what makes this second
    // run stop at once.
    EXPECT_EQ("", loopName);
    EXPECT_TRUE(log.empty());

    // Without a flag nothing interrupts: the loop makes its three passes.
    EXPECT_EQ((RunLog{"After", "Loop", "Inner", "Inner", "Inner"}), Run());
}
