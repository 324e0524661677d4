// The registry: release order, separate cores, replacing entries, fresh instances after a release.
#include "RegistryAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{
using UlvoTest::RegistryAccess;

// Fills a core's registry with small instances whose deleters write a label to a log, then
// compares the log with the expected destructions. Entries are added and inspected through
// RegistryAccess, while Counted goes through the public GetInstance path and numbers its
// constructions. Each test releases its cores while the log still lives, because the stored
// deleters point back to it.
class Probe : public Ulvo::DependentSingletonBase
{
public:
    explicit Probe(Ulvo::Core& core) : DependentSingletonBase(core) {}
};

// Records which deleter destroyed which instance.
class DestructionLog
{
public:
    RegistryAccess::Entry Make(Ulvo::Core& core, const std::string& label)
    {
        return RegistryAccess::Entry(new Probe(core), Deleter(label));
    }
    // The returned function captures this log by pointer, so it must run before the log is gone.
    // In the tests the log is declared after the core and therefore dies first, which makes the
    // explicit release necessary.
    RegistryAccess::Deleter Deleter(const std::string& label)
    {
        return [this, label](Ulvo::DependentSingletonBase* instance) {
            m_Labels.push_back(label);
            delete instance;
        };
    }
    void Add(Ulvo::Core& core, const std::string& name, const std::string& label)
    {
        RegistryAccess::AddEntry(core, Make(core, label), name);
    }
    // Leaves the list empty, so each call reports just the destructions since the previous one.
    std::vector<std::string> Take() { return std::exchange(m_Labels, {}); }

private:
    std::vector<std::string> m_Labels;
};

// In the order of destruction.
const std::vector<std::string> g_SystemNames = {
    "Ulvo::DirectoryManager",
    "Ulvo::DiveDedav::FilterRegistry",
    "Ulvo::GFX::DeviceConfiguration",
    "Ulvo::GFX::ImageLoader",
    "Ulvo::GFX::MeshLoader",
    "Ulvo::GFX::RenderWindowManager",
    "Ulvo::ModuleManager",
    "Ulvo::PluginManager",
};

class Counted : public Ulvo::DependentSingleton<Counted>
{
public:
    // The serial is taken before the throw, so a failed construction uses up a number. Its
    // destructor does not run, so ms_iDestroyed stays as it was.
    explicit Counted(Ulvo::Core& core) : DependentSingleton(core), m_iSerial(++ms_iConstructed)
    {
        if (ms_bFailNext)
        {
            // Cleared before throwing, so one setting fails one construction and the next attempt
            // succeeds.
            ms_bFailNext = false;
            throw std::runtime_error("construction failed");
        }
    }
    ~Counted() override { ++ms_iDestroyed; }

    static const std::string ms_sSingletonName;
    // These counts run on across tests and cores, so tests compare them with earlier values
    // instead of fixed numbers.
    static int ms_iConstructed;
    static int ms_iDestroyed;
    static bool ms_bFailNext;
    const int m_iSerial;
};
const std::string Counted::ms_sSingletonName = "Ulvo::Test::Counted";
int Counted::ms_iConstructed = 0;
int Counted::ms_iDestroyed = 0;
bool Counted::ms_bFailNext = false;
} // namespace

TEST(ReleaseInstances, SystemNamesGoInTableOrderWithThePluginManagerLast)
{
    // Each seed gives another insertion order, while the expected release order stays the same.
    for (unsigned seed = 1; seed <= 5; ++seed)
    {
        Ulvo::Core core;
        DestructionLog log;
        // A longer name that begins with the plug-in manager's goes during the walk, before
        // the names after it; only the exact name waits for the end.
        std::vector<std::string> names = g_SystemNames;
        names.push_back("Ulvo::PluginManagerX");
        names.push_back("Ulvo::Zeta");
        std::shuffle(names.begin(), names.end(), std::mt19937(seed));
        for (const std::string& name : names)
            log.Add(core, name, name);

        Ulvo::DependentSingletonBase::ReleaseInstances(core);
        // Seven of the eight system names come first, then the two extra names, then the plug-in
        // manager: ten labels in all.
        std::vector<std::string> expected(g_SystemNames.begin(), g_SystemNames.end() - 1);
        expected.insert(expected.end(), {"Ulvo::PluginManagerX", "Ulvo::Zeta", "Ulvo::PluginManager"});
        EXPECT_EQ(expected, log.Take()) << "seed " << seed;

        for (const std::string& name : names)
            EXPECT_FALSE(RegistryAccess::GetDependentEntry(core, name)) << name;
    }
}

TEST(ReleaseInstances, CoresNeverMeetAndUnusedCoresLoseNothing)
{
    Ulvo::Core first, second, unused;
    DestructionLog log;
    for (const std::string& name : g_SystemNames)
    {
        // Both cores use the same names, so the label prefix is what tells whose instance was
        // destroyed.
        log.Add(first, name, "first " + name);
        log.Add(second, name, "second " + name);
    }

    // Releasing a core that has no entries must be harmless, also when repeated, and must not
    // touch the other two.
    Ulvo::DependentSingletonBase::ReleaseInstances(unused);
    Ulvo::DependentSingletonBase::ReleaseInstances(unused);
    EXPECT_TRUE(log.Take().empty());

    Ulvo::DependentSingletonBase::ReleaseInstances(first);
    const std::vector<std::string> destroyed = log.Take();
    ASSERT_EQ(g_SystemNames.size(), destroyed.size());
    // A position of 0 means that the label starts with the prefix; a label from the second core
    // would give npos.
    for (const std::string& label : destroyed)
        EXPECT_EQ(0u, label.find("first ")) << label;
    for (const std::string& name : g_SystemNames)
        EXPECT_TRUE(RegistryAccess::GetDependentEntry(second, name)) << name;

    Ulvo::DependentSingletonBase::ReleaseInstances(first);
    EXPECT_TRUE(log.Take().empty());
    Ulvo::DependentSingletonBase::ReleaseInstances(second);
    EXPECT_EQ(g_SystemNames.size(), log.Take().size());
}

TEST(AddEntry, ReplacingDestroysOnlyADifferentInstanceThroughItsOwnDeleter)
{
    Ulvo::Core core;
    DestructionLog log;
    const std::string name = "Ulvo::GFX::ImageLoader";

    // The same pointer again: nothing is destroyed, the newer deleter is kept.
    RegistryAccess::Entry first = log.Make(core, "first deleter");
    // Taken before the move, which leaves the local entry empty.
    Ulvo::DependentSingletonBase* instance = first.get();
    RegistryAccess::AddEntry(core, std::move(first), name);
    // For a moment two entries own the same pointer. AddEntry has to make one of them let go
    // without deleting, or the instance would be destroyed twice.
    RegistryAccess::AddEntry(core, RegistryAccess::Entry(instance, log.Deleter("second deleter")), name);
    EXPECT_TRUE(log.Take().empty());
    EXPECT_EQ(instance, RegistryAccess::GetDependentEntry(core, name).get());

    // A different instance: the old one goes through its own deleter first.
    log.Add(core, name, "third deleter");
    // The label also proves that the newer deleter was kept above: had the first one stayed, it
    // would appear here.
    EXPECT_EQ((std::vector<std::string>{"second deleter"}), log.Take());

    // An empty argument empties the entry.
    RegistryAccess::AddEntry(core, RegistryAccess::Entry(nullptr, RegistryAccess::Deleter()), name);
    EXPECT_EQ((std::vector<std::string>{"third deleter"}), log.Take());
    EXPECT_FALSE(RegistryAccess::GetDependentEntry(core, name));

    // The entry is already empty, so the release finds nothing more to destroy.
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
    EXPECT_TRUE(log.Take().empty());
}

TEST(GetInstance, FillsAnEmptyEntryAndBuildsAFreshInstanceAfterARelease)
{
    Ulvo::Core core;
    EXPECT_FALSE(RegistryAccess::GetDependentEntry(core, Counted::ms_sSingletonName));

    Counted& first = Counted::GetInstance(core);
    EXPECT_EQ(&first, &Counted::GetInstance(core));
    EXPECT_EQ(&first, RegistryAccess::GetDependentEntry(core, Counted::ms_sSingletonName).get());
    // Copied out now, because the reference dangles once the core is released.
    const int firstSerial = first.m_iSerial;

    const int destroyedBefore = Counted::ms_iDestroyed;
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
    EXPECT_EQ(destroyedBefore + 1, Counted::ms_iDestroyed);

    Counted& fresh = Counted::GetInstance(core);
    // Compares serials, not addresses, since the allocator may place the new instance where the
    // old one was. If the first had serial 1, the fresh one has 2.
    EXPECT_EQ(firstSerial + 1, fresh.m_iSerial);
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}

TEST(GetInstance, FailedConstructionLeavesTheEntryEmpty)
{
    Ulvo::Core core;
    Counted::ms_bFailNext = true;
    EXPECT_THROW(Counted::GetInstance(core), std::runtime_error);
    // An exception must not leave a half-made instance behind, or the next fetch would return it.
    EXPECT_FALSE(RegistryAccess::GetDependentEntry(core, Counted::ms_sSingletonName));
    const int serial = Counted::GetInstance(core).m_iSerial;
    // With n constructions before this test, the failed attempt takes n+1 and the retry n+2, which
    // is then both the serial and the count.
    EXPECT_EQ(Counted::ms_iConstructed, serial);
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
}
