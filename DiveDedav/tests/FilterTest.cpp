// Port owners, handles and filters: indices, resolution, notifications and the connection check.
#include "support/FlowGraphTestSupport.h"

#include "DiveDedav/SubjectMembershipsT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

using namespace FlowGraphTest;

namespace
{
// Records what it hears, including the port's name while it still exists.
class RecordingObserver : public FilterObserver
{
public:
    explicit RecordingObserver(std::vector<std::string>& log) : m_Log(log) {}
    // Reads the name through the handle, so the port must already be in its owner when this is
    // called.
    void OnPortAdded(PortHandle<Port> handle) override { m_Log.push_back("added " + handle->GetName()); }
    void OnPortRemoved(PortHandle<Port> handle) override { m_Log.push_back("removed " + handle->GetName()); }

    // Keeps track of the subjects this observer joined and leaves them when the observer is
    // destroyed, so a subject does not call a dead observer.
    Ulvo::SubjectMembershipsT<FilterObserver> m_Memberships{*this};

private:
    // A reference to the test's own vector, which is therefore declared before the observer and
    // outlives it.
    std::vector<std::string>& m_Log;
};

struct FilterFixture : ::testing::Test
{
    Ulvo::Core core;
    // Held by a shared pointer because joining observers and adding the filter to a blueprint both
    // take one.
    std::shared_ptr<PlainFilter> filter = std::make_shared<PlainFilter>(core, "F");

    // Goes through the filter member at the time of the call, so it also serves the tests that
    // replace the filter for each row.
    PortHandle<Port> Add(PortType type, const std::string& name, bool optional = false)
    {
        PortHandle<Port> handle;
        filter->AddPort(handle, MakeNumberPort(type, name, optional));
        return handle;
    }
    // Lists the indices in the order in which the filter returns its handles, which makes gaps
    // left by removed ports visible.
    std::vector<unsigned int> Indices() const
    {
        std::vector<unsigned int> indices;
        for (const PortHandle<Port>& handle : filter->GetPortHandles())
            indices.push_back(handle.GetIndex());
        return indices;
    }
};
} // namespace

TEST_F(FilterFixture, NextIndexIsOneMoreThanTheLargest)
{
    struct Case
    {
        // The next index follows the largest one still in use, not the count. Removing 0 leaves 1,
        // so the next is 2 and the gap stays; removing 1 leaves 0, so index 1 is given out again;
        // removing both starts over at 0.
        std::vector<unsigned int> remove; // after adding ports 0 and 1
        unsigned int expected;
    } cases[] = {{{}, 2}, {{1}, 1}, {{0}, 2}, {{0, 1}, 0}};
    for (const Case& c : cases)
    {
        // A new filter for each row, so that indices start at 0 again.
        filter = std::make_shared<PlainFilter>(core, "F");
        EXPECT_EQ(0u, Add(PortType::Receiving, "a").GetIndex());
        EXPECT_EQ(1u, Add(PortType::Source, "b").GetIndex());
        for (unsigned int index : c.remove)
            filter->RemovePort(PortHandle<Port>(filter.get(), index));
        EXPECT_EQ(c.expected, Add(PortType::Source, "c").GetIndex());
    }
}

TEST_F(FilterFixture, HandlesResolveOrThrow)
{
    // A handle to the general port type converts to the concrete type and still resolves to the
    // same port.
    const PortHandle<NumberPort> typed = PortHandle<NumberPort>(Add(PortType::Source, "Out"));
    EXPECT_EQ("Out", typed->GetName());
    EXPECT_EQ("Test::NumberPort", (*typed).GetNameOfClass());

    // The owner exists but holds no port 7. The arrow operator then gives a null pointer, while
    // dereferencing with the star throws.
    const PortHandle<Port> gone(filter.get(), 7);
    EXPECT_EQ(nullptr, gone.operator->());
    EXPECT_EQ("Null pointer exception in PortHandle", ErrorText<std::runtime_error>([&] { *gone; }));

    // Without an owner the given index 5 is dropped and replaced by the empty index. Here the
    // arrow operator throws as well, because there is no owner to ask.
    const PortHandle<Port> ownerless(nullptr, 5);
    EXPECT_EQ(PortHandle<Port>::ms_EmptyIndex, ownerless.GetIndex());
    EXPECT_EQ(0xFFFFFFFFu, PortHandle<Port>().GetIndex());
    EXPECT_EQ("Null pointer exception in PortHandle", ErrorText<std::runtime_error>([&] { ownerless->GetName(); }));
    EXPECT_EQ("Null pointer exception in PortHandle", ErrorText<std::runtime_error>([&] { PortHandle<Port>()->GetName(); }));
}

TEST(PortHandle, OrdersByOwnerAddressThenIndex)
{
    Ulvo::Core core;
    PlainFilter a(core, "A"), b(core, "B");
    PortOwner* low = &a;
    PortOwner* high = &b;
    // The addresses of two local objects come in no fixed order, so they are sorted first.
    // std::less gives a total order even for unrelated pointers, which the built-in comparison
    // does not promise.
    if (std::less<PortOwner*>()(high, low))
        std::swap(low, high);
    // The owner decides before the index: 9 on the lower owner still sorts before 0 on the higher
    // one.
    EXPECT_TRUE(PortHandle<Port>(low, 9) < PortHandle<Port>(high, 0));
    EXPECT_TRUE(PortHandle<Port>(low, 0) < PortHandle<Port>(low, 1));
    EXPECT_NE(PortHandle<Port>(low, 3), PortHandle<Port>(high, 3));
    // Handles of different port types compare equal when owner and index agree.
    EXPECT_EQ(PortHandle<Port>(low, 3), PortHandle<NumberPort>(PortHandle<Port>(low, 3)));
    // The equal index 3 does not merge the two keys, because the owners differ.
    std::set<PortHandle<Port>> keys = {PortHandle<Port>(low, 3), PortHandle<Port>(high, 3)};
    EXPECT_EQ(2u, keys.size());
}

TEST_F(FilterFixture, PortsByDirectionAndCounts)
{
    Add(PortType::Receiving, "r0");
    Add(PortType::Source, "s1");
    Add(PortType::Receiving, "r2");
    const PortsByDirection split = filter->GetPortsByDirection();
    ASSERT_EQ(2u, split.m_ReceivingPorts.size());
    EXPECT_EQ(0u, split.m_ReceivingPorts[0].GetIndex());
    // The handles keep the index from the owner, not their position in the split list: "r2" is
    // second here but has index 2.
    EXPECT_EQ(2u, split.m_ReceivingPorts[1].GetIndex());
    ASSERT_EQ(1u, split.m_SourcePorts.size());
    EXPECT_EQ(1u, split.m_SourcePorts[0].GetIndex());
    EXPECT_EQ(1u, filter->GetNumSourcePorts());
    EXPECT_EQ(2u, filter->GetNumReceivingPorts());
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2}), Indices());

    // A removed port leaves a gap: no handle, no count, and its index resolves to nothing.
    filter->RemovePort(PortHandle<Port>(filter.get(), 1));
    EXPECT_EQ((std::vector<unsigned int>{0, 2}), Indices());
    EXPECT_EQ(0u, filter->GetNumSourcePorts());
    EXPECT_EQ(2u, filter->GetNumReceivingPorts());
    // Asked again because the split taken earlier is a value of its own and still lists the
    // removed port's handle.
    EXPECT_TRUE(filter->GetPortsByDirection().m_SourcePorts.empty());
    EXPECT_EQ(nullptr, PortHandle<Port>(filter.get(), 1).operator->());
    // Ports behind the gap do not move up, so handles that were taken before the removal remain
    // usable.
    EXPECT_EQ("r2", PortHandle<Port>(filter.get(), 2)->GetName());
}

TEST_F(FilterFixture, ObserversHearAfterAddingAndBeforeRemoving)
{
    std::vector<std::string> log;
    RecordingObserver observer(log);
    // Joined before any port is added, so the log covers the whole sequence.
    observer.m_Memberships.Join(*filter, filter);
    const PortHandle<Port> in = Add(PortType::Receiving, "In");
    Add(PortType::Source, "Out");
    filter->RemovePort(in);
    filter->RemovePort(in); // gone: nothing to tell
    PortHandle<Port> untouched;
    // A null port adds nothing: the handle stays empty and the log gets no entry.
    filter->AddPort(untouched, nullptr);
    EXPECT_TRUE(untouched.IsEmpty());
    EXPECT_EQ((std::vector<std::string>{"added In", "added Out", "removed In"}), log);
    // "Out" keeps index 1 after port 0 has gone.
    EXPECT_EQ((std::vector<unsigned int>{1}), Indices());
}

// A port put back under an index fills a gap, or lands at or beyond the end (leaving gaps before
// it); an index in use takes nothing. Observers hear each port that came.
TEST_F(FilterFixture, APortPutBackTakesItsIndexWhenNoPortHoldsIt)
{
    struct Case
    {
        // At that point ports 0 and 2 remain. Index 1 fills the gap, 3 lands right at the end, and
        // 5 leaves 3 and 4 empty; 0 and 2 are in use and refused.
        unsigned int index; // after ports 0, 1 and 2 were added and 1 removed
        bool added;
        std::vector<unsigned int> indices;
        // One more than the largest index afterwards: filling gap 1 leaves it at 3, while putting
        // a port at 5 moves it to 6.
        unsigned int next;
    } cases[] = {{1, true, {0, 1, 2}, 3}, {3, true, {0, 2, 3}, 4}, {5, true, {0, 2, 5}, 6}, {0, false, {0, 2}, 3}, {2, false, {0, 2}, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        filter = std::make_shared<PlainFilter>(core, "F");
        std::vector<std::string> log;
        // Created inside the loop, so it leaves this row's filter before the next row begins.
        RecordingObserver observer(log);
        observer.m_Memberships.Join(*filter, filter);
        Add(PortType::Receiving, "a");
        const PortHandle<Port> b = Add(PortType::Source, "b");
        Add(PortType::Receiving, "c");
        filter->RemovePort(b);
        // Removes the entries from the preparation, so the log shows what AddPortAt alone reports.
        log.clear();
        const PortHandle<Port> back = filter->AddPortAt(c.index, MakeNumberPort(PortType::Source, "back"));
        // An empty handle is how AddPortAt tells that it took nothing.
        EXPECT_EQ(c.added, !back.IsEmpty());
        if (c.added)
        {
            EXPECT_EQ(c.index, back.GetIndex());
            EXPECT_EQ("back", PortHandle<Port>(filter.get(), c.index)->GetName());
        }
        EXPECT_EQ(c.indices, Indices());
        EXPECT_EQ(c.next, filter->GetNextPortID());
        EXPECT_EQ(c.added ? std::vector<std::string>{"added back"} : std::vector<std::string>{}, log);
    }
    // The index is free, so it is the null port that gives the empty handle here.
    EXPECT_TRUE(filter->AddPortAt(7, nullptr).IsEmpty());
}

TEST_F(FilterFixture, RemovingAPortOfAnotherOwnerChangesNothing)
{
    std::vector<std::string> log;
    RecordingObserver observer(log);
    observer.m_Memberships.Join(*filter, filter);
    Add(PortType::Receiving, "Mine");
    PlainFilter other(core, "Other");
    PortHandle<Port> foreign;
    // This port gets index 0 in its own filter, the same index as "Mine". Removal must therefore
    // compare the owner too, or it would take the wrong port away.
    other.AddPort(foreign, MakeNumberPort(PortType::Receiving, "Theirs"));
    filter->RemovePort(foreign);
    EXPECT_EQ((std::vector<unsigned int>{0}), Indices());
    // No removal is announced either.
    EXPECT_EQ((std::vector<std::string>{"added Mine"}), log);
}

TEST_F(FilterFixture, ObserversLeaveTheSubjectsTheyJoined)
{
    std::vector<std::string> log;
    {
        // Lives in an inner block so that it is destroyed while the filter goes on.
        RecordingObserver observer(log);
        observer.m_Memberships.Join(*filter, filter);
        observer.m_Memberships.Join(*filter, filter); // joining again registers nothing twice
        Add(PortType::Source, "A");
    }
    Add(PortType::Source, "B"); // the destroyed observer is not told
    EXPECT_EQ((std::vector<std::string>{"added A"}), log);
    // The entry of the observer that left is set to null and stays in the list, so code that walks
    // the observers must skip null entries.
    EXPECT_EQ(nullptr, filter->GetObservers().front());
}

TEST(SubjectMemberships, AGoneSubjectIsNotTouched)
{
    // The filter lives in a buffer that is overwritten once it is destroyed, so any
    // later write by the observer would show.
    Ulvo::Core core;
    // Raw memory with the size and alignment of the filter, which stays readable after the
    // filter's lifetime has ended.
    alignas(PlainFilter) unsigned char storage[sizeof(PlainFilter)];
    std::vector<std::string> log;
    // Declared outside the block below, so the observer outlives the filter it joined.
    RecordingObserver observer(log);
    {
        // The filter is built in place, so the deleter must call the destructor itself and must
        // not free the memory, which belongs to this function.
        std::shared_ptr<PlainFilter> filter(new (storage) PlainFilter(core, "F"), [&](PlainFilter* dead) {
            dead->~PlainFilter();
            std::fill(std::begin(storage), std::end(storage), 0xA5);
        });
        observer.m_Memberships.Join(*filter, filter);
        EXPECT_TRUE(filter->IsObserverRegistered(&observer));
    }
    // The subject is already gone, so this call must notice that and skip it.
    observer.m_Memberships.LeaveAll();
    // Any byte other than A5 would mean that LeaveAll wrote to the dead filter. The check also
    // fails if joining had kept the filter alive, because the deleter would not have filled the
    // buffer.
    EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == 0xA5; }));
}

TEST_F(FilterFixture, RequiredConnectionsAreReportedInIndexOrder)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<PortType, bool>> ports; // direction, optional
        // Connecting port 1 does not help port 0, so the last row still expects false, with one
        // message about "p0".
        std::vector<unsigned int> connected;
        bool expected;
        // One text for each required receiving port without a connection, starting with the
        // filter's name. The check goes on after the first failure, so two open ports give two
        // texts.
        std::vector<std::string> errors;
    } cases[] = {
        {"no ports", {}, {}, true, {}},
        {"two unconnected required",
         {{PortType::Receiving, false}, {PortType::Source, false}, {PortType::Receiving, false}},
         {},
         false,
         {"F: Port \"p0\" requires a connection to run.\n", "F: Port \"p2\" requires a connection to run.\n"}},
        {"optional and source never fail", {{PortType::Receiving, true}, {PortType::Source, false}}, {}, true, {}},
        {"connected passes", {{PortType::Receiving, false}, {PortType::Receiving, false}}, {1}, false, {"F: Port \"p0\" requires a connection to run.\n"}},
    };
    for (const Case& c : cases)
    {
        filter = std::make_shared<PlainFilter>(core, "F");
        // The connections are held by the blueprint, not by the ports, which is why the check
        // below is given one.
        Blueprint blueprint(nullptr, nullptr);
        blueprint.CreateGlobalScope();
        blueprint.AddFilter(ScopeHandle(), filter);
        // The filter is new, so port i gets index i and the names in the messages match the
        // indices in connected.
        for (size_t i = 0; i < c.ports.size(); ++i)
            Add(c.ports[i].first, "p" + std::to_string(i), c.ports[i].second);
        for (unsigned int index : c.connected)
            ConnectToPartner(blueprint, core, PortHandle<Port>(filter.get(), index));
        RecordingLogger logger;
        EXPECT_EQ(c.expected, filter->CheckRequiredConnections(blueprint, &logger)) << c.name;
        EXPECT_EQ(c.errors, logger.m_Errors) << c.name;
        // Without a logger the result must be the same; the messages are simply not written.
        EXPECT_EQ(c.expected, filter->CheckRequiredConnections(blueprint, nullptr)) << c.name;
    }
}

TEST(Filter, ScopeItemNeedsASharedOwner)
{
    Ulvo::Core core;
    // This filter lives on the stack and no shared pointer owns it, so there is nothing from which
    // GetScopeItem could share ownership, and it throws.
    PlainFilter unshared(core, "U");
    EXPECT_THROW(unshared.GetScopeItem(), std::bad_weak_ptr);
    auto shared = std::make_shared<PlainFilter>(core, "S");
    // The returned pointer refers to the filter itself, not to a copy.
    EXPECT_EQ(shared.get(), shared->GetScopeItem().get());
    EXPECT_EQ("S", shared->GetTypeName());
    EXPECT_EQ(&core, &shared->GetCore());
}

TEST(PortOwner, HasChangedPortsWhenAnyInputOrOutputIsValid)
{
    struct Case
    {
        const char* name;
        bool withPorts;
        bool inputValid;
        bool outputValid;
        bool expected;
    } cases[] = {
        {"no ports", false, false, false, false},
        {"input valid", true, true, false, true},
        {"output valid", true, false, true, true},
        {"both valid", true, true, true, true},
        {"none valid", true, false, false, false},
    };
    // Declared outside the loop because the ports are given its address; it outlives the filters
    // of all rows.
    Number value;
    for (const Case& c : cases)
    {
        Ulvo::Core core;
        PlainFilter filter(core, "F");
        if (c.withPorts)
        {
            // The third port, other, has data but stays invalid in every row that has ports, so
            // one valid port among several must be enough for true.
            PortHandle<NumberPort> input, output, other;
            filter.AddPort(input, MakeNumberPort(PortType::Receiving, "In"));
            filter.AddPort(other, MakeNumberPort(PortType::Receiving, "Other"));
            filter.AddPort(output, MakeNumberPort(PortType::Source, "Out"));
            // A data pointer alone is no change: only the valid flag counts.
            input->SetData(&value, c.inputValid);
            other->SetData(&value, false);
            output->SetData(&value, c.outputValid);
        }
        EXPECT_EQ(c.expected, filter.HasChangedPorts()) << c.name;
        // Asking does not clear the valid flags, so the second answer equals the first.
        EXPECT_EQ(c.expected, filter.HasChangedPorts()) << c.name << ", asked again";
    }
}
