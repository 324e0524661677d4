// The observer list: slot reuse and observers leaving while they are notified.
#include "DiveDedav/BaseSubjectT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An observer known by its name. Its leaveOnNotify list lets it take others, or itself, off the
// subject in the middle of a notification.
struct Observer
{
    explicit Observer(const char* observerName) : name(observerName) {}
    std::string name;
    std::vector<Observer*> leaveOnNotify; // observers this one removes when it is told
};

using Subject = Ulvo::BaseSubjectT<Observer>;

// Returns the names in the order in which the subject told them. The removals run inside the
// callback, while the subject is still walking its list, which is the situation the skipping test
// needs.
std::vector<std::string> Notify(Subject& subject)
{
    std::vector<std::string> log;
    subject.NotifyObservers([&](Observer& o) {
        log.push_back(o.name);
        for (Observer* other : o.leaveOnNotify)
            subject.UnregisterObserver(other);
    });
    return log;
}
} // namespace

TEST(BaseSubjectT, RegisteringFillsTheFirstEmptySlot)
{
    Observer a{"a"}, b{"b"}, c{"c"}, d{"d"}, e{"e"};
    Subject subject;
    for (Observer* o : {&a, &b, &c})
        subject.RegisterObserver(o);
    subject.UnregisterObserver(&b);
    subject.UnregisterObserver(&a);
    // A removed observer leaves a null slot behind, so c keeps index 2 and the list keeps its
    // length.
    EXPECT_EQ((std::vector<Observer*>{nullptr, nullptr, &c}), subject.GetObservers());
    subject.RegisterObserver(&d);
    subject.RegisterObserver(&e);
    // By now d has taken slot 0 and e slot 1; registering e again must not add a second entry.
    subject.RegisterObserver(&e);
    EXPECT_EQ((std::vector<Observer*>{&d, &e, &c}), subject.GetObservers());
    EXPECT_EQ((std::vector<std::string>{"d", "e", "c"}), Notify(subject));
}

TEST(BaseSubjectT, ObserversRemovedDuringNotificationAreSkipped)
{
    Observer a{"a"}, b{"b"}, c{"c"};
    Subject subject;
    for (Observer* o : {&a, &b, &c})
        subject.RegisterObserver(o);
    a.leaveOnNotify = {&a, &c}; // a leaves and takes c with it before c's turn
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Notify(subject));
    EXPECT_FALSE(subject.IsObserverRegistered(&a));
    EXPECT_TRUE(subject.IsObserverRegistered(&b));
    EXPECT_EQ((std::vector<std::string>{"b"}), Notify(subject));
}

TEST(BaseSubjectT, CompactingErasesEmptySlotsAndKeepsTheOrder)
{
    Observer a{"a"}, b{"b"}, c{"c"}, gone{"gone"};
    struct Case
    {
        const char* name;
        std::vector<Observer*> registered; // &gone marks a slot emptied before compacting
        std::vector<Observer*> expected;
    } cases[] = {
        {"gaps between", {&a, &gone, &b, &gone, &c}, {&a, &b, &c}},
        {"gaps at both ends", {&gone, &a, &b, &c, &gone}, {&a, &b, &c}},
        {"no gaps", {&c, &a, &b}, {&c, &a, &b}},
        {"only gaps", {&gone}, {}},
        {"empty", {}, {}},
    };
    // The loop's c hides the observer c, but the table above already holds that observer's
    // address.
    for (const Case& c : cases)
    {
        Subject subject;
        // One placeholder per entry gives each gap its own address, since registering one observer
        // twice adds no second slot. The vector is sized once, so the pointers stay valid.
        std::vector<Observer> placeholders(c.registered.size(), Observer("placeholder"));
        for (size_t i = 0; i < c.registered.size(); ++i)
            subject.RegisterObserver(c.registered[i] == &gone ? &placeholders[i] : c.registered[i]);
        // This also names the placeholders of entries that are no gaps; they were not registered,
        // and removing them must change nothing.
        for (Observer& placeholder : placeholders)
            subject.UnregisterObserver(&placeholder);
        subject.CompactObservers();
        EXPECT_EQ(c.expected, subject.GetObservers()) << c.name;
    }

    // After compacting, a newcomer is appended behind the remaining observers.
    Subject subject;
    for (Observer* o : {&a, &gone, &b})
        subject.RegisterObserver(o);
    subject.UnregisterObserver(&gone);
    subject.CompactObservers();
    // Without compacting, c would fill the slot between a and b and be told second.
    subject.RegisterObserver(&c);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Notify(subject));
}
