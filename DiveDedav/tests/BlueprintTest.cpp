// The blueprint: connection rules, edges, items, observers and the validated flag.
#include "support/FlowGraphTestSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/FilterRegistry.h"

#include <gtest/gtest.h>

using namespace FlowGraphTest;

namespace
{
// Records every blueprint notification as text.
class BlueprintRecorder : public BlueprintObserver
{
public:
    // Registration lasts exactly as long as the recorder, which keeps a plain reference, so a
    // recorder must go before its blueprint does. The tests create it after their setup, and so
    // the log starts empty.
    explicit BlueprintRecorder(Blueprint& blueprint) : m_Blueprint(blueprint) { blueprint.RegisterObserver(this); }
    ~BlueprintRecorder() override { m_Blueprint.UnregisterObserver(this); }

    void OnFilterAdded(std::shared_ptr<Filter> filter) override { m_Log.push_back("+filter " + filter->GetName()); }
    void OnFilterRemoved(std::shared_ptr<Filter> filter) override { m_Log.push_back("-filter " + filter->GetName()); }
    void OnControlFlowFilterAdded(std::shared_ptr<ControlFlowFilter> filter) override
    {
        m_Log.push_back("+control " + filter->GetName());
    }
    void OnControlFlowFilterRemoved(std::shared_ptr<ControlFlowFilter> filter) override
    {
        m_Log.push_back("-control " + filter->GetName());
    }
    void OnEdgeAdded(std::shared_ptr<Edge> edge) override { m_Log.push_back("+edge " + Describe(*edge)); }
    void OnEdgeRemoved(std::shared_ptr<Edge> edge) override { m_Log.push_back("-edge " + Describe(*edge)); }
    // The sender goes into a list of its own, so that comparing m_Log still sees nothing but the
    // added and removed items and edges.
    void OnFilterSetsChanged(void* sender) override { m_Senders.push_back(sender); }

    // Gives the source first, as in "S.Out>R.In". Both handles are dereferenced, so an edge can be
    // described only while both of its ports still resolve; the tests that remove a port rely on
    // the edge notification coming before the port is gone.
    static std::string Describe(const Edge& edge)
    {
        return edge.GetSource().GetOwner()->GetName() + "." + edge.GetSource()->GetName() + ">" +
               edge.GetDestination().GetOwner()->GetName() + "." + edge.GetDestination()->GetName();
    }

    Blueprint& m_Blueprint;
    std::vector<std::string> m_Log;
    std::vector<void*> m_Senders;
};

// One scope, whose ports the tests add themselves.
class ScopedFilter : public ControlFlowFilter
{
public:
    ScopedFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    // Until this has run, m_Body is a default handle and the filter has no scope. The fixture
    // calls it by hand, while a filter made through the registry gets it during creation.
    void CreatePorts() override { m_Body = AddScope(std::unique_ptr<Scope>(new Scope("Body"))); }
    ScopeHandle m_Body;
};

// Hands a concrete port over as its base type, ready for the AddPort calls, which take ownership.
// P must be constructible from a port type and a name.
template <typename P>
std::unique_ptr<Port> Make(PortType type, const std::string& name)
{
    return std::unique_ptr<Port>(new P(type, name));
}

struct BlueprintFixture : ::testing::Test
{
    // The members declared further down are already constructed here. The global scope comes
    // first, and the control filter has its body scope before the blueprint takes it in, so tests
    // can place filters in control->m_Body straight away.
    BlueprintFixture()
    {
        blueprint->CreateGlobalScope();
        control->SetBlueprint(blueprint.get());
        control->CreatePorts();
        blueprint->AddControlFlowFilter(ScopeHandle(), control);
    }

    // A default scope handle stands for the global scope when an item is added, so callers name a
    // scope only for filters that belong in the control filter's body.
    std::shared_ptr<PlainFilter> AddFilter(const std::string& name, ScopeHandle scope = ScopeHandle())
    {
        auto filter = std::make_shared<PlainFilter>(core, name);
        blueprint->AddFilter(scope, filter);
        return filter;
    }
    // The filter fills the handle through its reference parameter. The filter is already in the
    // blueprint at this point, so adding a port is itself a change that the blueprint notices.
    template <typename P>
    PortHandle<Port> AddPort(const std::shared_ptr<PlainFilter>& filter, PortType type, const std::string& name)
    {
        PortHandle<Port> handle;
        filter->AddPort(handle, Make<P>(type, name));
        return handle;
    }

    // Declared first and therefore destroyed last: the control filter is built with a reference to
    // this core.
    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, nullptr);
    std::shared_ptr<ScopedFilter> control = std::make_shared<ScopedFilter>(core, "Control");
};
} // namespace

// Each case breaks a rule and must give exactly one error text. Some pairs also show which rule
// wins: out and out2 are both sources, yet sharing the filter S is what gets reported. Count and
// Out are passed receiving end first, and the message still names Out as the source.
TEST_F(BlueprintFixture, EveryConnectionRuleRefusesWithItsText)
{
    auto s = AddFilter("S"), r = AddFilter("R"), t = AddFilter("T");
    // Lies in the body scope while the other three lie in the global one, which is what the case
    // with innerIn needs.
    auto inner = AddFilter("Inner", control->m_Body);
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    const PortHandle<Port> out2 = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out2");
    const PortHandle<Port> in = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "In");
    const PortHandle<Port> count = AddPort<Ulvo::IntPort>(r, PortType::Receiving, "Count");
    const PortHandle<Port> taken = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "Taken");
    const PortHandle<Port> otherOut = AddPort<Ulvo::FloatPort>(t, PortType::Source, "TOut");
    const PortHandle<Port> otherIn = AddPort<Ulvo::FloatPort>(t, PortType::Receiving, "TIn");
    const PortHandle<Port> innerIn = AddPort<Ulvo::FloatPort>(inner, PortType::Receiving, "InnerIn");
    // Occupies Taken, so a second edge into it must be refused. This is also the one edge that the
    // count after the loop expects.
    ASSERT_TRUE(blueprint->Connect(otherOut, taken));

    struct Case
    {
        PortHandle<Port> a, b;
        std::string text;
    } cases[] = {
        {PortHandle<Port>(), in, "Invalid Source Port Handle.\n"},
        {out, PortHandle<Port>(), "Invalid Receiving Port Handle.\n"},
        {out, out2, "Self Connection not allowed.\n"},
        {PortHandle<Port>(s.get(), 99), in, "Could not retrieve Port from 1st Handle.\n"},
        {out, PortHandle<Port>(r.get(), 99), "Could not retrieve Port from 2nd Handle.\n"},
        {out, otherOut, "Cannot connect two Source Ports.\n"},
        {in, otherIn, "Cannot connect two Receiving Ports.\n"},
        {out, taken, "Destination port \"Taken\" has already an edge assigned.\n"},
        {count, out, "Type mismatch: Source port (\"Out\") has type \"float\" while destination (\"Count\") has type "
                     "\"int\".\n"},
        {out, innerIn, "Ports live in different scopes. Source Port lives in \"Global\", while destination lives in "
                       "\"Body\"."},
    };
    BlueprintRecorder recorder(*blueprint);
    for (const Case& c : cases)
    {
        // A new logger for every case keeps the texts of earlier refusals out of the comparison.
        RecordingLogger logger;
        EXPECT_FALSE(blueprint->CanConnect(c.a, c.b, &logger)) << c.text;
        EXPECT_EQ(std::vector<std::string>{c.text}, logger.m_Errors);
        // The answer must be the same without a logger. The third argument is false here, so an
        // edge already on the destination counts against the connection.
        EXPECT_FALSE(blueprint->CheckConnection(c.a, c.b, false, nullptr)) << c.text;
        // Connect has to refuse by the same rules and leave nothing behind; the empty recorder log
        // and the unchanged edge count after the loop confirm that.
        EXPECT_FALSE(blueprint->Connect(c.a, c.b)) << c.text;
    }
    EXPECT_TRUE(recorder.m_Log.empty());
    EXPECT_EQ(1u, blueprint->GetEdges().size());

    // The existing edge is not held against the port when asked to ignore it.
    EXPECT_TRUE(blueprint->CheckConnection(out, taken, true, nullptr));
    // Two ports of one scope may be connected.
    PortHandle<Port> scopeOut, scopeIn;
    // Both ports belong to the same Scope object. For two ports of one filter that was a self
    // connection and refused, but a scope may be linked straight through.
    control->m_Body.GetScope()->AddPort(scopeOut, Make<Ulvo::FloatPort>(PortType::Source, "ScopeOut"));
    control->m_Body.GetScope()->AddPort(scopeIn, Make<Ulvo::FloatPort>(PortType::Receiving, "ScopeIn"));
    // Passed with the receiving port first, since the order of the arguments does not decide which
    // end is the source.
    EXPECT_TRUE(blueprint->Connect(scopeIn, scopeOut));
}

// Follows one edge from connecting to disconnecting, and checks what the destination port holds at
// both moments.
TEST_F(BlueprintFixture, ConnectOrdersSourceFirstAndDisconnectResetsTheDestination)
{
    auto s = AddFilter("S"), r = AddFilter("R");
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    // Kept as a typed handle because the test calls SetData, GetData and Invalidate on the port.
    // It still converts to PortHandle<Port> for the blueprint's methods.
    const PortHandle<Ulvo::FloatPort> in = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "In");
    BlueprintRecorder recorder(*blueprint);

    // The receiving port goes in first on purpose, so the checks on the edge show that Connect
    // swapped the ends.
    ASSERT_TRUE(blueprint->Connect(in, out));
    ASSERT_EQ(1u, blueprint->GetEdges().size());
    const std::shared_ptr<Edge> edge = *blueprint->GetEdges().begin();
    EXPECT_EQ(out, edge->GetSource());
    EXPECT_EQ(PortHandle<Port>(in), edge->GetDestination());
    EXPECT_TRUE(in->IsValid());
    EXPECT_TRUE(blueprint->IsPortConnected(out));
    // This asks with the port itself, whereas the line before asks with a handle.
    EXPECT_TRUE(blueprint->IsPortConnected(*in));
    EXPECT_EQ(1u, blueprint->GetEdgesOfPort(out).size());

    float value = 1.0f;
    // Gives the port a pointer, and the next line takes its validity away. The null pointer and
    // the valid state found further down can then only be the work of Disconnect.
    in->SetData(&value, false);
    in->Invalidate();
    blueprint->Disconnect(out, in);
    blueprint->Disconnect(out, in); // no edge any more: nothing happens
    EXPECT_EQ(nullptr, in->GetData());
    EXPECT_TRUE(in->IsValid());
    EXPECT_TRUE(blueprint->GetEdges().empty());
    EXPECT_FALSE(blueprint->IsPortConnected(in));
    // Two calls to Disconnect leave one removal in the log, so the second one notified nobody.
    EXPECT_EQ((std::vector<std::string>{"+edge S.Out>R.In", "-edge S.Out>R.In"}), recorder.m_Log);

    EXPECT_TRUE(blueprint->GetEdgesOfPort(PortHandle<Port>()).empty());
    // A default handle just has no edges, but one with an index and no owner is an error: index 0
    // without an owner throws. Disconnect is stricter and throws for the default handle too.
    PortHandle<Port> ownerless;
    ownerless.SetIndex(0);
    EXPECT_EQ("Null pointer exception in PortHandle",
              ErrorText<std::runtime_error>([&] { blueprint->GetEdgesOfPort(ownerless); }));
    EXPECT_EQ("Null pointer exception in PortHandle",
              ErrorText<std::runtime_error>([&] { blueprint->Disconnect(PortHandle<Port>(), in); }));
}

// A port that a filter removed took its edges with it; disconnecting it afterwards, as the undo of
// the command that connected it does, finds nothing to remove, from either end.
TEST_F(BlueprintFixture, DisconnectingAPortThatIsGoneDoesNothing)
{
    auto s = AddFilter("S"), r = AddFilter("R");
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    const PortHandle<Port> kept = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Kept");
    const PortHandle<Port> in = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "In");
    const PortHandle<Port> other = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "Other");
    ASSERT_TRUE(blueprint->Connect(out, in));
    ASSERT_TRUE(blueprint->Connect(kept, other));
    // Takes the edge from Out to In along and leaves the one from Kept to Other, hence the count
    // of one. The handle out is stale from here on.
    s->RemovePort(out);
    ASSERT_EQ(1u, blueprint->GetEdges().size());
    // Starts after the first removal, so the log must stay empty through the two calls that name
    // the stale handle, in either order.
    BlueprintRecorder recorder(*blueprint);
    blueprint->Disconnect(out, in);
    blueprint->Disconnect(in, out);
    // The same again with the receiving end gone. This removal writes the single expected entry,
    // and the two disconnects that follow add none.
    r->RemovePort(other);
    blueprint->Disconnect(other, kept);
    blueprint->Disconnect(kept, other);
    EXPECT_TRUE(blueprint->GetEdges().empty());
    EXPECT_EQ(std::vector<std::string>{"-edge S.Kept>R.Other"}, recorder.m_Log);
}

// Looks items up by the scope recorded when they were added. A default handle means the global
// scope on the way in, but as a result it means that the item is unknown, as for X, which was
// never added.
TEST_F(BlueprintFixture, ItemsLiveInTheirRecordedScope)
{
    auto global = AddFilter("G");
    auto inner = AddFilter("I", control->m_Body);
    auto stranger = std::make_shared<PlainFilter>(core, "X");
    EXPECT_EQ(blueprint->GetGlobalScope(), blueprint->GetScopeOfItem(global));
    EXPECT_EQ(control->m_Body, blueprint->GetScopeOfItem(inner));
    EXPECT_EQ(ScopeHandle(), blueprint->GetScopeOfItem(stranger));
    // For a scope as port owner the answer is that scope itself, not the one around it. For a
    // control-flow filter it is the scope the filter lies in, here the global one.
    EXPECT_EQ(control->m_Body, blueprint->GetScopeOfPortOwner(control->m_Body.GetScope()));
    EXPECT_EQ(blueprint->GetGlobalScope(), blueprint->GetScopeOfPortOwner(control.get()));
    EXPECT_TRUE(blueprint->IsControlFlowFilter(control));
    EXPECT_FALSE(blueprint->IsControlFlowFilter(global));
    EXPECT_EQ((std::vector<std::shared_ptr<ScopeItem>>{inner}), blueprint->GetItemsOfScope(control->m_Body));
    EXPECT_EQ("Global", blueprint->GetGlobalScope().GetScope()->GetName());
}

TEST_F(BlueprintFixture, EveryChangeClearsTheValidatedFlag)
{
    auto s = AddFilter("S"), r = AddFilter("R");
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    const PortHandle<Port> in = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "In");
    const PortHandle<Port> spare = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "Spare");
    auto gone = AddFilter("Gone");
    // The cases run in order and build on each other: "disconnect" removes the edge that "connect"
    // made. The control filter, already added by the fixture, is added a second time and then
    // removed once, and the later cases still expect its new ports to clear the flag. Clearing
    // comes last because it empties the graph.
    struct Case
    {
        const char* change;
        std::function<void()> action;
    } cases[] = {
        {"add filter", [&] { AddFilter("New"); }},
        {"remove filter", [&] { blueprint->RemoveFilter(gone); }},
        {"add control-flow filter", [&] { blueprint->AddControlFlowFilter(ScopeHandle(), control); }},
        {"remove control-flow filter", [&] { blueprint->RemoveControlFlowFilter(control); }},
        {"connect", [&] { blueprint->Connect(out, in); }},
        {"disconnect", [&] { blueprint->Disconnect(out, in); }},
        {"port added to a filter", [&] { AddPort<Ulvo::FloatPort>(s, PortType::Source, "More"); }},
        {"port removed from a filter", [&] { r->RemovePort(spare); }},
        {"port added to a control-flow filter",
         [&] {
             PortHandle<Port> handle;
             control->AddPort(handle, Make<Ulvo::FloatPort>(PortType::Source, "Own"));
         }},
        {"port added to a scope",
         [&] {
             PortHandle<Port> handle;
             // Goes through the control filter rather than straight to the scope, and the
             // blueprint must still notice the new port.
             control->AddScopePortTo(control->m_Body, handle, Make<Ulvo::FloatPort>(PortType::Source, "Inner"));
         }},
        {"clear", [&] { blueprint->Clear(); }},
    };
    for (const Case& c : cases)
    {
        // Validating again before each action sets the flag anew, so that finding it cleared is
        // due to that action alone. A failure here ends the test, as the following cases depend on
        // the state.
        ASSERT_TRUE(blueprint->Validate(nullptr)) << c.change;
        ASSERT_TRUE(blueprint->IsValidated()) << c.change;
        c.action();
        EXPECT_FALSE(blueprint->IsValidated()) << c.change;
    }
}

TEST_F(BlueprintFixture, ClearRemovesEdgesThenFiltersThenControlFlowFilters)
{
    auto s = AddFilter("S"), r = AddFilter("R");
    auto second = std::make_shared<ScopedFilter>(core, "Second");
    // Together with the fixture's own this makes two control-flow filters, so Clear has two edges,
    // two filters and two control-flow filters to report, six entries in all.
    blueprint->AddControlFlowFilter(ScopeHandle(), second);
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    ASSERT_TRUE(blueprint->Connect(out, AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "A")));
    ASSERT_TRUE(blueprint->Connect(out, AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "B")));
    BlueprintRecorder recorder(*blueprint);
    const size_t scopes = blueprint->GetScopes().size();

    blueprint->Clear();
    // Has to stop the test on failure, because the loop below indexes the log up to entry five.
    ASSERT_EQ(6u, recorder.m_Log.size());
    // Cuts an entry at its first blank, so "-edge S.Out>R.A" becomes "-edge". The order of the
    // kinds is thereby checked, but not the order within a kind.
    auto kind = [](const std::string& entry) { return entry.substr(0, entry.find(' ')); };
    const std::vector<std::string> kinds{"-edge", "-edge", "-filter", "-filter", "-control", "-control"};
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(kinds[i], kind(recorder.m_Log[i])) << i;
    EXPECT_TRUE(blueprint->GetEdges().empty());
    EXPECT_TRUE(blueprint->GetItemsOfScope(blueprint->GetGlobalScope()).empty());
    EXPECT_EQ(scopes, blueprint->GetScopes().size()); // registered scopes stay
}

TEST_F(BlueprintFixture, RemovingAPortRemovesEachOfItsEdges)
{
    auto s = AddFilter("S"), r = AddFilter("R");
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    const PortHandle<Port> a = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "A");
    const PortHandle<Port> b = AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "B");
    ASSERT_TRUE(blueprint->Connect(out, a));
    ASSERT_TRUE(blueprint->Connect(out, b));
    PortHandle<Port> outer;
    // This port is the control filter's own and not one of its body scope. The filter lies in the
    // global scope, so S can connect to it.
    control->AddPort(outer, Make<Ulvo::FloatPort>(PortType::Receiving, "Outer"));
    ASSERT_TRUE(blueprint->Connect(out, outer));
    BlueprintRecorder recorder(*blueprint);

    // Removed first and on its own, which fixes the first log entry.
    control->RemovePort(outer);
    s->RemovePort(out);
    std::vector<std::string> sorted = recorder.m_Log;
    // Removing Out drops two edges, to A and to B, and the test leaves their order open. Sorting
    // starts at the second entry so that the one for Outer must really have come first.
    std::sort(sorted.begin() + 1, sorted.end());
    EXPECT_EQ((std::vector<std::string>{"-edge S.Out>Control.Outer", "-edge S.Out>R.A", "-edge S.Out>R.B"}), sorted);
    EXPECT_TRUE(blueprint->GetEdges().empty());

    // An item added twice is observed once more, and a removal still finds each edge once.
    blueprint->AddFilter(ScopeHandle(), r);
    const PortHandle<Port> again = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Again");
    ASSERT_TRUE(blueprint->Connect(again, a));
    // Drops the entry for the edge just added, so that only what the port removal causes is
    // compared.
    recorder.m_Log.clear();
    r->RemovePort(a);
    EXPECT_EQ((std::vector<std::string>{"-edge S.Again>R.A"}), recorder.m_Log);
}

// Swaps in a whole new set of filters and scopes. S and R stay in the global scope and keep their
// edge, while Q moves into the body scope, so the edge from S to Q breaks the rule on scopes and
// is removed.
TEST_F(BlueprintFixture, SetFilterSetsKeepsTheEdgesThatStillPass)
{
    auto s = AddFilter("S"), r = AddFilter("R"), q = AddFilter("Q");
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    ASSERT_TRUE(blueprint->Connect(out, AddPort<Ulvo::FloatPort>(r, PortType::Receiving, "In")));
    ASSERT_TRUE(blueprint->Connect(out, AddPort<Ulvo::FloatPort>(q, PortType::Receiving, "In")));
    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    // Fills the test's own maps. The edit to Q's scope takes effect only when they are handed back
    // through SetFilterSets.
    blueprint->GetFilterSets(filters, controlFlowFilters);
    filters[q] = control->m_Body; // Q now lies in another scope than S
    BlueprintRecorder recorder(*blueprint);
    // Serves only as a distinct address; the observers must receive the very pointer that was
    // passed in.
    int sender = 0;

    blueprint->SetFilterSets(&sender, filters, controlFlowFilters);
    EXPECT_EQ((std::vector<std::string>{"-edge S.Out>Q.In"}), recorder.m_Log);
    EXPECT_EQ(1u, blueprint->GetEdges().size());
    EXPECT_EQ(std::vector<void*>{&sender}, recorder.m_Senders);
    EXPECT_EQ(control->m_Body, blueprint->GetScopeOfItem(q));
}

// A graph that goes clears the data pointers of the inputs its edges lead into, of its own
// filters and of filters taken out of it that still live, and never reaches a filter taken out
// of it that has gone since (its edges stay in the graph).
TEST_F(BlueprintFixture, AGraphThatGoesClearsThePointersIntoItOfFiltersThatStillLive)
{
    auto s = AddFilter("S");
    auto kept = AddFilter("Kept");
    auto removed = AddFilter("Removed");
    auto gone = AddFilter("Gone");
    const PortHandle<Port> out = AddPort<Ulvo::FloatPort>(s, PortType::Source, "Out");
    std::vector<PortHandle<Ulvo::FloatPort>> inputs;
    // The list order decides the indexes used below: 0 is Kept, 1 is Removed and 2 is Gone. The
    // list holds copies of the shared pointers, but these end with the loop and do not keep Gone
    // alive.
    for (const auto& filter : {kept, removed, gone})
    {
        inputs.push_back(AddPort<Ulvo::FloatPort>(filter, PortType::Receiving, "In"));
        ASSERT_TRUE(blueprint->Connect(out, inputs.back()));
    }
    float value = 1.0f;
    // Gives the inputs a pointer that is not null, so that finding null at the end proves they
    // were cleared.
    for (const auto& input : inputs)
        input->SetData(&value, true);
    blueprint->RemoveFilter(removed);
    blueprint->RemoveFilter(gone);
    ASSERT_EQ(3u, blueprint->GetEdges().size()) << "removing a filter leaves its edges";
    const std::weak_ptr<PlainFilter> watched = gone;
    // Releases the last reference, as the check on the weak pointer confirms. The edge into the
    // destroyed filter is still in the graph.
    gone.reset();
    ASSERT_TRUE(watched.expired());

    blueprint.reset();
    // Kept and Removed live on through the local pointers, so their ports can be read. The third
    // input is left out because its owner no longer exists and its handle must not be
    // dereferenced.
    EXPECT_EQ(nullptr, inputs[0]->GetData());
    EXPECT_EQ(nullptr, inputs[1]->GetData());
}

// Uses no fixture, since the blueprint has to end in an inner block while both items are still
// held outside it.
TEST(Blueprint, ObserversLeaveItemsThatOutliveTheBlueprint)
{
    Ulvo::Core core;
    auto filter = std::make_shared<PlainFilter>(core, "F");
    auto control = std::make_shared<ScopedFilter>(core, "C");
    {
        Blueprint blueprint(nullptr, nullptr);
        blueprint.CreateGlobalScope();
        blueprint.AddFilter(ScopeHandle(), filter);
        blueprint.AddControlFlowFilter(ScopeHandle(), control);
        EXPECT_EQ(1u, filter->GetObservers().size());
    }
    // The lists may still have entries for the blueprint, but these must be null. An empty list
    // passes as well.
    for (FilterObserver* observer : filter->GetObservers())
        EXPECT_EQ(nullptr, observer);
    for (ControlFlowFilterObserver* observer : control->GetObservers())
        EXPECT_EQ(nullptr, observer);
    PortHandle<Port> handle;
    // Adding and removing a port makes the filter notify its observers once more. There is no
    // expectation on it; the calls just have to get through without reaching the blueprint that is
    // gone.
    filter->AddPort(handle, Make<Ulvo::FloatPort>(PortType::Source, "Out"));
    filter->RemovePort(handle);
}

TEST(Blueprint, CreatesItemsByNameThroughItsRegistry)
{
    Ulvo::Core core;
    FilterRegistry registry(core);
    // The factory ignores the name it is given and returns a new object, which the blueprint's
    // create call hands back as a shared pointer.
    registry.RegisterFilter("Test.Plain", [](Ulvo::Core& c, const std::string&) -> Filter* {
        return new PlainFilter(c, "Plain");
    });
    registry.RegisterControlFlowFilter("Test.Scoped", [](Ulvo::Core& c, const std::string&) -> ControlFlowFilter* {
        return new ScopedFilter(c, "Scoped");
    });
    // The blueprint gets the registry by pointer and uses it in the create calls below, so the
    // registry is declared first and outlives it.
    Blueprint blueprint(&registry, nullptr);
    blueprint.CreateGlobalScope();
    auto filter = blueprint.CreateFilter("Test.Plain", ScopeHandle());
    auto control = blueprint.CreateControlFlowFilter("Test.Scoped", ScopeHandle());
    ASSERT_TRUE(filter && control);
    EXPECT_EQ(blueprint.GetGlobalScope(), blueprint.GetScopeOfItem(filter));
    // The fixture had to set this by hand; here creating the filter has done it.
    EXPECT_EQ(&blueprint, control->GetBlueprint());
    // Only CreatePorts sets m_Body, so finding the filter under that scope shows that creation ran
    // it and registered the scope. The cast is valid because the factory above makes a
    // ScopedFilter.
    EXPECT_EQ(control, blueprint.GetScopes().at(std::static_pointer_cast<ScopedFilter>(control)->m_Body));
    EXPECT_THROW(blueprint.CreateFilter("Missing", ScopeHandle()), std::runtime_error);
    // The filter and the control-flow filter are the two items; the failed creation added none.
    EXPECT_EQ(2u, blueprint.GetItemsOfScope(blueprint.GetGlobalScope()).size());

    Blueprint bare(nullptr, nullptr);
    // Without a registry the result is an empty pointer, unlike the unknown name above, which
    // throws.
    EXPECT_FALSE(bare.CreateFilter("Test.Plain", 0));
    EXPECT_FALSE(bare.CreateControlFlowFilter("Test.Scoped", 0));
}
