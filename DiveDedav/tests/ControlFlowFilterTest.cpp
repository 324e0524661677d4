// Scopes, scope owners and control-flow filters: numbering, registration, scope ports and chains.
#include "support/FlowGraphTestSupport.h"

#include "DiveDedav/GlobalScopeOwner.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace FlowGraphTest;

namespace
{
// Records every notification of a control-flow filter and of its scopes as text.
class Recorder : public ControlFlowFilterObserver, public ScopeObserver
{
public:
    using ScopeObserver::UpdateLayout;
    // The using-declaration above keeps the ScopeObserver overload visible, which this one would
    // otherwise hide. The filter's layout notice carries no port, so a fixed word is logged.
    void UpdateLayout(ControlFlowFilter*) override { m_Log.push_back("layout"); }
    void OnScopePortAdded(ScopeHandle, PortHandle<Port> handle) override
    {
        m_Log.push_back("scope port added " + handle->GetName());
    }
    void OnPortAdded(PortHandle<Port> handle) override { m_Log.push_back("port added " + handle->GetName()); }
    // Reading the name goes through the handle, so a removal has to be announced while the handle
    // still resolves to its port. The same holds for the two OnPortRemoved overloads below.
    void OnScopePortRemoved(ScopeHandle, PortHandle<Port> handle) override
    {
        m_Log.push_back("scope port removed " + handle->GetName());
    }
    void OnPortRemoved(PortHandle<Port> handle) override { m_Log.push_back("port removed " + handle->GetName()); }
    // This overload comes from the scope itself and names it, so the log tells a removal in "Body"
    // from one in "Else".
    void OnPortRemoved(Scope* scope, PortHandle<Port> handle) override
    {
        m_Log.push_back(scope->GetName() + " removes " + handle->GetName());
    }
    using ScopeObserver::OnPortAdded;

    // The filter and its scopes write to this one list, so a test can check the order between
    // their notifications as well as their number. A test that isn't interested in its own setup
    // clears the list first.
    std::vector<std::string> m_Log;
};

// Two scopes; AddScopePort makes chains of clones around the given port.
class FlowLoopFilter : public ControlFlowFilter
{
public:
    FlowLoopFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}

    // The order of the two calls fixes the scope indices: Body gets 0 and Else gets 1. Callers set
    // the blueprint beforehand, and the registration test then finds the scopes in the blueprint's
    // map.
    void CreatePorts() override
    {
        m_Body = AddScope(std::unique_ptr<Scope>(new Scope("Body")));
        m_Else = AddScope(std::unique_ptr<Scope>(new Scope("Else")));
    }

    // The given port is the outer one of its direction (the filter's own side only); the
    // option picks the halves: 0 both, 1 inbound, 2 outbound.
    void AddScopePort(PortHandle<Port>& handle, std::unique_ptr<Port> port, int option, ScopeHandle scope) override
    {
        // On either early return the given handle stays as it was, and the port is destroyed along
        // with the unique_ptr parameter.
        if (!scope.IsEmpty() || !port)
            return;
        // Option 0 makes both flags true, 1 leaves only inbound and 2 only outbound. Any other
        // number behaves like 0.
        const bool inbound = option != 2, outbound = option != 1;
        // The clone has to be taken before the port is moved into the filter, because the pointer
        // is null afterwards. Every further port of the chain is cloned from this model.
        const std::unique_ptr<Port> model = port->Clone(PortType::Source);
        Chain chain;
        // The given port takes the outer end of its own direction whatever the option says. A
        // receiving port with option 2 therefore still fills m_OuterReceiving, although only the
        // outbound half was asked for.
        PortHandle<Port>& own = port->IsSourcePort() ? chain.m_OuterSource : chain.m_OuterReceiving;
        AddPort(own, std::move(port));
        handle = own;
        // The emptiness test keeps the end already filled by the given port from getting a second
        // one. With a receiving port and option 0, only the source end is cloned here.
        if (inbound && chain.m_OuterReceiving.IsEmpty())
            AddPort(chain.m_OuterReceiving, model->Clone(PortType::Receiving));
        if (outbound && chain.m_OuterSource.IsEmpty())
            AddPort(chain.m_OuterSource, model->Clone(PortType::Source));
        // Each scope starts from a copy of the chain, so the outer ports are shared by all scopes
        // while the inner ones are made per scope. Option 0 with two scopes gives two outer and
        // four inner ports.
        for (const ScopeHandle& each : GetScopeHandles())
        {
            Chain inner = chain;
            if (inbound)
                AddScopePortTo(each, inner.m_InnerSource, model->Clone(PortType::Source));
            if (outbound)
                AddScopePortTo(each, inner.m_InnerReceiving, model->Clone(PortType::Receiving));
            // Registration comes last because AddChain refuses a chain whose set ends are not yet
            // ports of the filter or of the scope.
            AddChain(each, inner);
        }
    }

    // Both handles are empty until CreatePorts has run.
    ScopeHandle m_Body, m_Else;
};

// A control-flow filter that does not override AddScopePort.
class BareControlFlowFilter : public ControlFlowFilter
{
public:
    BareControlFlowFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    void CreatePorts() override {}
};

// Gives each test a blueprint with a global scope, a filter with two scopes and one recorder
// listening to all three of them.
struct ControlFlowFixture : ::testing::Test
{
    ControlFlowFixture()
    {
        blueprint.CreateGlobalScope();
        // The blueprint is set before CreatePorts so that the scopes made there are entered in it.
        // The recorder can only be registered with the scopes once they exist.
        loop->SetBlueprint(&blueprint);
        loop->CreatePorts();
        loop->RegisterObserver(&recorder);
        // Covers just the scopes present now. One that a test adds later, such as "Third", does
        // not report to the recorder.
        for (const ScopeHandle& scope : loop->GetScopeHandles())
            scope.GetScope()->RegisterObserver(&recorder);
    }
    ~ControlFlowFixture() override
    {
        // Observers are registered by plain pointer, and the recorder is destroyed before the
        // blueprint, which may still refer to the filter. Unregistering here, while all members
        // are alive, leaves no pointer to the recorder behind.
        loop->UnregisterObserver(&recorder);
        for (const ScopeHandle& scope : loop->GetScopeHandles())
            scope.GetScope()->UnregisterObserver(&recorder);
    }

    // Finds the chain by either of its outer ports and returns a copy, so a test can keep its
    // handles after the filter has dropped the chain. The lookup with at() needs an entry for the
    // scope, which exists once a chain has been added to it.
    ControlFlowFilter::Chain ChainIn(const ScopeHandle& scope, const PortHandle<Port>& outer) const
    {
        for (const ControlFlowFilter::Chain& chain : loop->GetChains().at(scope))
            if (chain.m_OuterReceiving == outer || chain.m_OuterSource == outer)
                return chain;
        // No match gives a chain with four empty ends, which callers recognise with IsEmpty.
        return ControlFlowFilter::Chain();
    }
    // The template is a receiving port, so the returned handle is the outer receiving end for
    // every option. The empty scope handle is what makes AddScopePort build the chain in all
    // scopes.
    PortHandle<Port> AddChain(const std::string& name, int option = 0)
    {
        PortHandle<Port> handle;
        loop->AddScopePort(handle, MakeNumberPort(PortType::Receiving, name), option, ScopeHandle());
        return handle;
    }

    Ulvo::Core core;
    Blueprint blueprint{nullptr, nullptr};
    Recorder recorder;
    // Declared after core because its initializer uses it. Shared ownership matters too: a filter
    // that no shared_ptr owns cannot hand out a shared scope owner.
    std::shared_ptr<FlowLoopFilter> loop = std::make_shared<FlowLoopFilter>(core, "Loop");
};
} // namespace

TEST_F(ControlFlowFixture, ScopesAreNumberedAndRegisteredWithTheBlueprint)
{
    EXPECT_EQ(0u, loop->m_Body.GetIndex());
    EXPECT_EQ(1u, loop->m_Else.GetIndex());
    // Numbering continues after the scopes from CreatePorts, so the third one gets index 2.
    EXPECT_EQ(2u, loop->AddScope(std::unique_ptr<Scope>(new Scope("Third"))).GetIndex());
    EXPECT_EQ(3u, loop->GetScopeHandles().size());
    ASSERT_EQ(4u, blueprint.GetScopes().size()); // with the global scope
    EXPECT_EQ(loop, blueprint.GetScopes().at(loop->m_Else));
    EXPECT_EQ("Body", loop->m_Body.GetScope()->GetName());
    // An index past the last scope and a handle without an owner both resolve to null instead of
    // throwing.
    EXPECT_EQ(nullptr, ScopeHandle(loop.get(), 9).GetScope());
    EXPECT_EQ(nullptr, ScopeHandle().GetScope());
    EXPECT_FALSE(loop->m_Body.GetScope()->GetScopeItem());
    EXPECT_EQ(loop.get(), loop->GetScopeItem().get());

    // Numbering starts again at 0 for each owner. This scope shares its index with Body, so the
    // blueprint's map has to tell handles apart by owner as well as by index.
    auto global = std::make_shared<GlobalScopeOwner>(&blueprint);
    global->SetGlobalScope(global->AddScope(std::unique_ptr<Scope>(new Scope("Global"))));
    EXPECT_EQ(0u, global->GetGlobalScope().GetIndex());
    EXPECT_EQ(global, blueprint.GetScopes().at(global->GetGlobalScope()));
}

TEST_F(ControlFlowFixture, ScopePortsAreAnnouncedAndRemovedWhileReadable)
{
    PortHandle<NumberPort> inner;
    loop->AddScopePortTo(loop->m_Body, inner, MakeNumberPort(PortType::Source, "i"));
    // The handle names the scope as owner and not the filter through which the port was added.
    EXPECT_EQ(loop->m_Body.GetScope(), inner.GetOwner());
    loop->RemoveScopePort(loop->m_Body, inner);
    loop->RemoveScopePort(loop->m_Body, inner); // gone: nobody is told
    // Adding logs one entry and removing logs two, because the recorder overrides the scope's own
    // OnPortRemoved but only re-exposes its OnPortAdded. The second removal adds nothing, so three
    // entries remain.
    EXPECT_EQ((std::vector<std::string>{"scope port added i", "scope port removed i", "Body removes i"}),
              recorder.m_Log);

    PortHandle<Port> foreign;
    // A scope handle without an owner has nowhere to put the port, so the output handle stays
    // empty.
    loop->AddScopePortTo(ScopeHandle(nullptr, 0), foreign, MakeNumberPort(PortType::Source, "x"));
    EXPECT_TRUE(foreign.IsEmpty());
}

TEST_F(ControlFlowFixture, ChainsJoinOuterAndInnerPortsPerOption)
{
    // The flags follow from a receiving template. Option 1 needs the outer receiving and inner
    // source ends. Option 2 needs the outer source and inner receiving ends, and has the outer
    // receiving one too because the template itself sits there.
    struct Case
    {
        int option;
        bool receiving, source, innerSource, innerReceiving;
    } cases[] = {{0, true, true, true, true}, {1, true, false, true, false}, {2, true, true, false, true}};
    for (const Case& c : cases)
    {
        const PortHandle<Port> outer = AddChain("v" + std::to_string(c.option), c.option);
        for (const ScopeHandle& scope : {loop->m_Body, loop->m_Else})
        {
            const ControlFlowFilter::Chain chain = ChainIn(scope, outer);
            EXPECT_EQ(c.receiving, !chain.m_OuterReceiving.IsEmpty()) << c.option;
            EXPECT_EQ(c.source, !chain.m_OuterSource.IsEmpty()) << c.option;
            EXPECT_EQ(c.innerSource, !chain.m_InnerSource.IsEmpty()) << c.option;
            EXPECT_EQ(c.innerReceiving, !chain.m_InnerReceiving.IsEmpty()) << c.option;
            if (c.innerSource)
            {
                // Port indices count per owner, so the scope has to be passed along with the
                // index.
                EXPECT_TRUE(loop->IsChainedPort(chain.m_InnerSource.GetIndex(), scope.GetScope()));
            }
        }
    }
    PortHandle<Port> lone;
    // A port added directly belongs to no chain, whereas port 0 of the filter was made for the
    // first chain above.
    loop->AddPort(lone, MakeNumberPort(PortType::Receiving, "lone"));
    EXPECT_FALSE(loop->IsChainedPort(lone.GetIndex(), loop.get()));
    EXPECT_TRUE(loop->IsChainedPort(0, loop.get()));
}

// A chain's outer ports must be the filter's, its inner ones the scope's, and the two ends of each
// half must carry one type; a chain that breaks this is refused whole.
TEST_F(ControlFlowFixture, ChainsOfForeignPortsOrTwoTypesAreRefused)
{
    auto other = std::make_shared<FlowLoopFilter>(core, "Other");
    other->SetBlueprint(&blueprint);
    other->CreatePorts();
    // Holds a valid inbound half: a number port on the filter joined to a number port in Body.
    // Every case below changes a single end of it, so the expected error can only come from that
    // change.
    ControlFlowFilter::Chain fitting;
    loop->AddPort(fitting.m_OuterReceiving, MakeNumberPort(PortType::Receiving, "n"));
    loop->AddScopePortTo(loop->m_Body, fitting.m_InnerSource, MakeNumberPort(PortType::Source, "n"));
    PortHandle<Port> light, elsewhere, foreign;
    loop->AddScopePortTo(loop->m_Body, light, std::unique_ptr<Port>(new LightPort(PortSettings(PortType::Source, "l"))));
    loop->AddScopePortTo(loop->m_Else, elsewhere, MakeNumberPort(PortType::Source, "e"));
    other->AddPort(foreign, MakeNumberPort(PortType::Receiving, "f"));

    // Works on a copy, so the cases don't affect each other and the fitting chain is still
    // unchanged for the last check.
    const auto with = [&](auto change) {
        ControlFlowFilter::Chain chain = fitting;
        change(chain);
        return chain;
    };
    // Two cases set an end whose partner is empty, the outer source and the inner receiving one.
    // They show that ownership is checked for each end that is set, even when its half is
    // incomplete.
    const struct
    {
        const char* what;
        ControlFlowFilter::Chain chain;
        std::string error;
    } cases[] = {
        {"outer port of another filter", with([&](auto& c) { c.m_OuterReceiving = foreign; }),
         "The outer receiving port of a chain of \"Loop\" is not one of its ports."},
        {"inner port of another scope", with([&](auto& c) { c.m_InnerSource = elsewhere; }),
         "The inner source port of a chain of \"Body\" is not one of its ports."},
        {"outer port that is the scope's", with([&](auto& c) { c.m_OuterSource = fitting.m_InnerSource; }),
         "The outer source port of a chain of \"Loop\" is not one of its ports."},
        {"index the filter does not hold", with([&](auto& c) { c.m_InnerReceiving = PortHandle<Port>(c.m_InnerSource.GetOwner(), 99); }),
         "The inner receiving port of a chain of \"Body\" is not one of its ports."},
        {"two types", with([&](auto& c) { c.m_InnerSource = light; }),
         "A chain joins the port \"n\" of type Test::Number with the port \"l\" of type Test::Light."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.error, ErrorText<std::runtime_error>([&] { loop->AddChain(loop->m_Body, c.chain); })) << c.what;
        // A refused chain must not even leave an empty list for its scope in the map.
        EXPECT_TRUE(loop->GetChains().empty()) << c.what;
    }
    // The unchanged chain is accepted, which shows that the refusals were not caused by the ports
    // all the cases share.
    loop->AddChain(loop->m_Body, fitting);
    EXPECT_EQ(1u, loop->GetChains().at(loop->m_Body).size());
}

TEST_F(ControlFlowFixture, RenamingAnOuterPortRenamesItsChainEverywhere)
{
    const PortHandle<Port> outer = AddChain("old");
    // Renaming leaves the handles as they are, so the chains can still be found by the outer port
    // afterwards.
    loop->RenamePort(outer, "new");
    const ControlFlowFilter::Chain body = ChainIn(loop->m_Body, outer);
    const ControlFlowFilter::Chain other = ChainIn(loop->m_Else, outer);
    for (const PortHandle<Port>& handle :
         {body.m_OuterReceiving, body.m_OuterSource, body.m_InnerSource, body.m_InnerReceiving, other.m_InnerSource,
          other.m_InnerReceiving})
        EXPECT_EQ("new", handle->GetName());

    // An inner port renames the whole chain as well.
    loop->RenamePort(other.m_InnerReceiving, "newer");
    // The new name travels from the inner port in Else to the shared outer ports and from there
    // into Body.
    EXPECT_EQ("newer", outer->GetName());
    EXPECT_EQ("newer", body.m_InnerSource->GetName());
    loop->RenamePort(PortHandle<Port>(), "ignored");
}

TEST_F(ControlFlowFixture, PortsInNoChainHaveNoParent)
{
    PortHandle<Port> lone;
    loop->AddPort(lone, MakeNumberPort(PortType::Receiving, "lone"));
    // The first handle names an existing port without a chain, the second an index the filter
    // doesn't hold. Both end in the same error, unlike an empty handle, which RenamePort ignores.
    for (const PortHandle<Port>& handle : {lone, PortHandle<Port>(loop.get(), 42)})
    {
        try
        {
            loop->RenamePort(handle, "x");
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ("Chain Parent could not be found! Invalid Port?", error.what());
        }
    }
    // The parent is looked up before anything is changed, so the failed call leaves the old name.
    EXPECT_EQ("lone", lone->GetName());
}

TEST_F(ControlFlowFixture, AChainGoesOnlyWhenNoneOfItsPortsHasAnEdge)
{
    // The four places cover both outer ends and one inner end in each scope. An edge at any one of
    // them has to keep the whole chain.
    struct Case
    {
        const char* connected; // which port of the "kept" chain has an edge
    } cases[] = {{"outer receiving"}, {"outer source"}, {"inner receiving in the second scope"}, {"inner source in the first scope"}};
    for (const Case& c : cases)
    {
        // Every round builds its own filter and clears the blueprint, so edges and chains of the
        // previous round can't influence the counts. The recorder isn't registered with these
        // filters.
        loop = std::make_shared<FlowLoopFilter>(core, "Loop");
        loop->SetBlueprint(&blueprint);
        loop->CreatePorts();
        blueprint.Clear();
        blueprint.AddControlFlowFilter(ScopeHandle(), loop);
        const PortHandle<Port> kept = AddChain("kept");
        const PortHandle<Port> dropped = AddChain("dropped");
        const ControlFlowFilter::Chain first = ChainIn(loop->m_Body, kept);
        const ControlFlowFilter::Chain second = ChainIn(loop->m_Else, kept);
        const std::string which = c.connected;
        // The last branch takes every text not matched before it, so the labels compared here must
        // stay identical to those in the table.
        ConnectToPartner(blueprint, core,
                         which == "outer receiving"                   ? first.m_OuterReceiving
                         : which == "outer source"                    ? first.m_OuterSource
                         : which == "inner source in the first scope" ? first.m_InnerSource
                                                                      : second.m_InnerReceiving);
        // An edge in one scope also keeps the chain's ports in the other scope. The chain named
        // "dropped" has no edge anywhere and goes from both.
        loop->RemoveUnconnectedChains();

        EXPECT_EQ("kept", kept->GetName()) << which;
        // The handle itself is not reset when its port is removed. It merely stops resolving, and
        // operator-> then returns null.
        EXPECT_EQ(nullptr, dropped.operator->()) << which;
        EXPECT_EQ(1u, loop->GetChains().at(loop->m_Body).size()) << which;
        EXPECT_EQ(1u, loop->GetChains().at(loop->m_Else).size()) << which;
        // What is left are the two outer ends of the kept chain, and in Else its two inner ends.
        EXPECT_EQ(2u, loop->GetPortHandles().size()) << which;
        EXPECT_EQ(2u, loop->m_Else.GetScope()->GetPortHandles().size()) << which;
    }
}

TEST_F(ControlFlowFixture, RemovingAChainTellsScopesThenFilterThenLayout)
{
    const PortHandle<Port> outer = AddChain("v");
    const ControlFlowFilter::Chain chain = ChainIn(loop->m_Body, outer);
    // Drops the entries written while the chain was being built.
    recorder.m_Log.clear();
    loop->RemoveChain(chain.m_OuterReceiving, chain.m_OuterSource);
    // Each of the four inner ports gives two entries, Body before Else, then come the two outer
    // ports and a single layout notice: 4 * 2 + 2 + 1 = 11 entries. The layout is therefore
    // updated once, after every port is gone.
    EXPECT_EQ((std::vector<std::string>{"scope port removed v", "Body removes v", "scope port removed v",
                                        "Body removes v", "scope port removed v", "Else removes v",
                                        "scope port removed v", "Else removes v", "port removed v", "port removed v",
                                        "layout"}),
              recorder.m_Log);
    EXPECT_TRUE(loop->GetPortHandles().empty());
    // The scope keeps its entry in the map with an empty list, so at() still works after the last
    // chain has been removed.
    EXPECT_TRUE(loop->GetChains().at(loop->m_Body).empty());
}

TEST(ControlFlowFilter, WithoutChainsNothingIsRemovedOrTold)
{
    Ulvo::Core core;
    auto filter = std::make_shared<BareControlFlowFilter>(core, "Bare");
    Recorder recorder;
    filter->RegisterObserver(&recorder);
    // With nothing to remove there must be no layout notice either.
    filter->RemoveUnconnectedChains();
    EXPECT_TRUE(recorder.m_Log.empty());

    // The base AddScopePort only destroys the port.
    PortHandle<Port> handle(filter.get(), 3);
    // The handle was given index 3 beforehand, so the comparison below would show any write to it.
    filter->AddScopePort(handle, MakeNumberPort(PortType::Source, "x"), 0, ScopeHandle());
    EXPECT_EQ(PortHandle<Port>(filter.get(), 3), handle);
    EXPECT_TRUE(filter->GetPortHandles().empty());
    EXPECT_TRUE(recorder.m_Log.empty());
    filter->UnregisterObserver(&recorder);

    BareControlFlowFilter unshared(core, "U");
    // Asking an object that no shared_ptr owns for a shared pointer to itself throws, so filters
    // have to be created with make_shared or an equivalent.
    EXPECT_THROW(unshared.GetSharedScopeOwner(), std::bad_weak_ptr);
}

// Each hand-on moves the pointer (and a set valid flag) along its own two ends of every chain of
// the scope; a chain without one of the two is passed over and its other end left as it was.
TEST_F(ControlFlowFixture, HandOnsMoveAlongTheirEndsAndPassOverChainsWithoutOne)
{
    using Chain = ControlFlowFilter::Chain;
    using End = PortHandle<Port> Chain::*;
    // Only the addresses matter. They show from which receiving end a pointer was taken.
    Number outside, inside;
    // Member pointers let a single loop check all four methods: the pointer at "from" must arrive
    // at "to" in the same chain.
    const struct
    {
        const char* what;
        void (ControlFlowFilter::*handOn)(const ScopeHandle&);
        End from, to;
    } cases[] = {
        {"into the scope", &ControlFlowFilter::HandChainsIntoScope, &Chain::m_OuterReceiving, &Chain::m_InnerSource},
        {"out of the scope", &ControlFlowFilter::HandChainsOutOfScope, &Chain::m_InnerReceiving, &Chain::m_OuterSource},
        {"fed back", &ControlFlowFilter::FeedChainsBack, &Chain::m_InnerReceiving, &Chain::m_OuterReceiving},
        {"past the scope", &ControlFlowFilter::HandChainsPast, &Chain::m_OuterReceiving, &Chain::m_OuterSource},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A whole chain, an inbound half and an outbound half; the receiving ends carry values,
        // the outer one flagged valid, the inner one not.
        std::vector<Chain> chains;
        // The filter keeps the chains of earlier cases, so the case text goes into the port names
        // to tell them apart.
        for (int option : {0, 1, 2})
            chains.push_back(ChainIn(loop->m_Body, AddChain(std::string(c.what) + std::to_string(option), option)));
        std::vector<const void*> before;
        for (const Chain& chain : chains)
        {
            if (!chain.m_OuterReceiving.IsEmpty())
                static_cast<NumberPort&>(*chain.m_OuterReceiving).SetData(&outside, true);
            if (!chain.m_InnerReceiving.IsEmpty())
                static_cast<NumberPort&>(*chain.m_InnerReceiving).SetData(&inside, false);
            // Remembers the target's pointer before the call, for chains whose target must not be
            // changed. Null stands in where the chain has no such end.
            before.push_back((chain.*c.to).IsEmpty() ? nullptr : (*(chain.*c.to)).GetDataPointer());
        }

        (loop.get()->*c.handOn)(loop->m_Body);

        for (size_t i = 0; i < chains.size(); ++i)
        {
            const Chain& chain = chains[i];
            if ((chain.*c.to).IsEmpty())
                continue;
            const Port& to = *(chain.*c.to);
            // Of all the combinations, only "fed back" with option 1 comes here: that chain has an
            // outer receiving port but no inner receiving one, so the outer port must keep the
            // address of outside.
            if ((chain.*c.from).IsEmpty())
            {
                EXPECT_EQ(before[i], to.GetDataPointer()) << "option " << i;
                continue;
            }
            const Port& from = *(chain.*c.from);
            EXPECT_EQ(from.GetDataPointer(), to.GetDataPointer()) << "option " << i;
            // The flag is compared only when it is set at the start. The inner receiving ends are
            // flagged invalid, and for those nothing is demanded of the target's flag.
            if (from.IsValid())
            {
                EXPECT_TRUE(to.IsValid()) << "option " << i;
            }
        }
    }
}

// The chains are resolved once and kept between hand-ons; a chain added or removed, or a port
// removed, afterwards is seen by the next hand-on, in every scope.
TEST_F(ControlFlowFixture, HandOnsSeeChainsAndPortsChangedSinceTheLastOne)
{
    Number outside;
    const auto feed = [&](const PortHandle<Port>& outer) {
        static_cast<NumberPort&>(*outer).SetData(&outside, true);
    };
    const auto inside = [&](const ScopeHandle& scope, const PortHandle<Port>& outer) {
        const PortHandle<Port> inner = ChainIn(scope, outer).m_InnerSource;
        // Both tests are needed before dereferencing. The handle is empty when no chain was found,
        // but it can also be set and no longer resolve because its port was removed.
        return inner.IsEmpty() || !inner.operator->() ? nullptr : (*inner).GetDataPointer();
    };
    const PortHandle<Port> first = AddChain("first");
    feed(first);
    // This first call makes the filter resolve its chains, so the changes below meet a list that
    // is already kept.
    loop->HandChainsIntoScope(loop->m_Body);
    ASSERT_EQ(&outside, inside(loop->m_Body, first));

    // Added after the first hand-on.
    const PortHandle<Port> second = AddChain("second");
    feed(second);
    // Else has had no hand-on yet while Body has, so both a fresh and an earlier resolved scope
    // must deliver both chains.
    for (const ScopeHandle& scope : {loop->m_Body, loop->m_Else})
    {
        loop->HandChainsIntoScope(scope);
        EXPECT_EQ(&outside, inside(scope, first)) << scope.GetScope()->GetName();
        EXPECT_EQ(&outside, inside(scope, second)) << scope.GetScope()->GetName();
    }

    // The first chain's inner source port in the body removed, then the whole second chain: the
    // hand-ons go on over what is left.
    const PortHandle<Port> firstInBody = ChainIn(loop->m_Body, first).m_InnerSource;
    // Only the port is removed, not its chain. The chain stays in Body with an inner source end
    // that resolves to nothing, and the next hand-on has to pass over it.
    loop->RemoveScopePort(loop->m_Body, firstInBody);
    ASSERT_EQ(nullptr, firstInBody.operator->());
    loop->HandChainsIntoScope(loop->m_Body);
    const ControlFlowFilter::Chain secondInBody = ChainIn(loop->m_Body, second);
    // One call with the outer pair takes the chain out of both scopes, although the ends were
    // looked up in Body.
    loop->RemoveChain(secondInBody.m_OuterReceiving, secondInBody.m_OuterSource);
    EXPECT_TRUE(ChainIn(loop->m_Body, second).m_OuterReceiving.IsEmpty());
    for (const ScopeHandle& scope : {loop->m_Body, loop->m_Else})
        loop->HandChainsIntoScope(scope);
    EXPECT_EQ(&outside, inside(loop->m_Else, first));
}

// The template fills the first role of its own place and direction; every other role gets a clone
// of it. Without a place for the template nothing is made.
TEST_F(ControlFlowFixture, PlacingAChainUsesTheTemplateOnceAndClonesTheRest)
{
    PortHandle<Port> out, outer, first, second, other;
    // The template is a receiving port meant for Body. The first role has the right direction but
    // belongs to the filter, so the template goes to the second role. The third matches as well
    // but comes too late and gets a clone.
    ASSERT_TRUE(loop->PlaceChainPorts(out, MakeNumberPort(PortType::Receiving, "t"), loop->m_Body,
                                      {{ScopeHandle(), PortType::Receiving, &outer},
                                       {loop->m_Body, PortType::Receiving, &first},
                                       {loop->m_Body, PortType::Receiving, &second},
                                       {loop->m_Else, PortType::Source, &other}}));
    EXPECT_EQ(first, out);
    // A role with an empty scope handle is placed on the filter itself, the others in the scope
    // they name.
    const struct
    {
        PortHandle<Port> handle;
        const PortOwner* owner;
        bool source;
    } made[] = {{outer, loop.get(), false},
                {first, loop->m_Body.GetScope(), false},
                {second, loop->m_Body.GetScope(), false},
                {other, loop->m_Else.GetScope(), true}};
    for (const auto& m : made)
    {
        ASSERT_FALSE(m.handle.IsEmpty());
        EXPECT_EQ(m.owner, m.handle.GetOwner());
        EXPECT_EQ(m.source, m.handle->IsSourcePort());
        EXPECT_EQ("t", m.handle->GetName());
        EXPECT_EQ("Test::NumberPort", m.handle->GetNameOfClass());
    }
    // Two roles with the same place and direction still get separate ports.
    EXPECT_NE(first, second);

    auto stranger = std::make_shared<FlowLoopFilter>(core, "Stranger");
    stranger->SetBlueprint(&blueprint);
    stranger->CreatePorts();
    const size_t ports = loop->GetPortHandles().size();
    // Starting from a set handle makes the check below meaningful: the failed call has to clear
    // it, not just leave it alone. The same goes for out, which still names the port placed
    // before.
    PortHandle<Port> unused = outer;
    EXPECT_FALSE(loop->PlaceChainPorts(out, MakeNumberPort(PortType::Receiving, "u"), stranger->m_Body,
                                       {{ScopeHandle(), PortType::Source, &unused}}));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(unused.IsEmpty());
    // A missing template fails in the same way as a scope that belongs to another filter.
    EXPECT_FALSE(loop->PlaceChainPorts(out, nullptr, ScopeHandle(), {{ScopeHandle(), PortType::Source, &unused}}));
    // Neither failure may leave a port behind, in this filter or in the other one's scope.
    EXPECT_EQ(ports, loop->GetPortHandles().size());
    EXPECT_TRUE(stranger->m_Body.GetScope()->GetPortHandles().empty());
}
