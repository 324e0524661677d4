// The observer list: slot reuse and observers leaving while they are notified.
#include "DiveDedav/BaseSubjectT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Observer
{
    explicit Observer(const char* observerName) : name(observerName) {}
    std::string name;
    std::vector<Observer*> leaveOnNotify; // observers this one removes when it is told
};

using Subject = Ulvo::BaseSubjectT<Observer>;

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
    EXPECT_EQ((std::vector<Observer*>{nullptr, nullptr, &c}), subject.GetObservers());
    subject.RegisterObserver(&d);
    subject.RegisterObserver(&e);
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
