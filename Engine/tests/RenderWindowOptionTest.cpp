// The "Window" parameter: the configuration's windows by name, chosen into a target.
#include "Engine/RenderWindowOption.h"
#include "support/ErrorText.h"
#include "support/GraphicsTestDoubles.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>

namespace
{
// Exercises an option row that lists the configuration's windows by name and writes the chosen one
// through a pointer to the caller's pointer. Adding the row already makes a selection, so the
// target is written and the callback run before the call returns. The recording instrumenter keeps
// the options, the selected index and the choose function, which the tests call as a user's pick
// would.
class RenderWindowOptionTest : public UlvoTest::ConfigurationTest
{
protected:
    // Three windows in the configuration; returns them in its list order.
    std::vector<Ulvo::GFX::RenderWindow*> AddThreeWindows()
    {
        for (const wchar_t* name : {L"Left", L"Middle", L"Right"})
        {
            Ulvo::GFX::RenderWindow* window = MakeWindow(UlvoTest::MakeDesc(name));
            m_Configuration.AddRenderWindow(window);
        }
        return m_Configuration.GetRenderWindows();
    }

    // The target's address is kept for later picks, so the pointer it refers to must outlive them.
    Ulvo::Instrumenter::Handle Add(Ulvo::GFX::RenderWindow** target)
    {
        return Ulvo::GFX::AddRenderWindowOption(m_Instrumenter, m_Configuration, "Window", target,
                                                [this] { ++m_iChanges; });
    }

    UlvoTest::RecordingInstrumenter m_Instrumenter;
    int m_iChanges = 0;
};

TEST_F(RenderWindowOptionTest, NoWindowThrowsAndTouchesNothing)
{
    // A non-null marker that is not a window and is not dereferenced. Starting from null would not
    // show whether the failed call had overwritten the target.
    Ulvo::GFX::RenderWindow* target = reinterpret_cast<Ulvo::GFX::RenderWindow*>(&m_Instrumenter);
    EXPECT_EQ("No RenderWindow found. Please add one and retry.",
              UlvoTest::ErrorText<std::runtime_error>([&] { Add(&target); }));
    EXPECT_TRUE(m_Instrumenter.Rows().empty());
    EXPECT_EQ(reinterpret_cast<Ulvo::GFX::RenderWindow*>(&m_Instrumenter), target);
    EXPECT_EQ(0, m_iChanges);
}

TEST_F(RenderWindowOptionTest, OpensOnTheTargetsWindowAndSelectsItAtOnce)
{
    const std::vector<Ulvo::GFX::RenderWindow*> windows = AddThreeWindows();
    std::vector<std::string> names;
    for (Ulvo::GFX::RenderWindow* window : windows)
        names.push_back(window->GetName());

    Ulvo::GFX::RenderWindow* target = windows[1];
    const Ulvo::Instrumenter::Handle handle = Add(&target);
    ASSERT_EQ(1u, m_Instrumenter.Rows().size());
    const UlvoTest::InstrumentRow& row = m_Instrumenter.Row("Window");
    EXPECT_EQ(&row, handle);
    EXPECT_EQ("AddOption", row.m_sKind);
    EXPECT_EQ(names, row.m_Options);
    // The target held windows[1], so the row opens on index 1 instead of the first entry.
    EXPECT_EQ(1, row.m_iSelected);
    EXPECT_EQ(windows[1], target);
    EXPECT_EQ(1, m_iChanges);
}

TEST_F(RenderWindowOptionTest, TargetWithoutListedWindowGetsTheFirst)
{
    const std::vector<Ulvo::GFX::RenderWindow*> windows = AddThreeWindows();
    // This window exists but is not in the configuration, so it has no index in the list and is
    // treated like null.
    UlvoTest::StubWindow unlisted(m_Log, UlvoTest::MakeDesc(L"Unlisted"));
    for (Ulvo::GFX::RenderWindow* start : {static_cast<Ulvo::GFX::RenderWindow*>(nullptr),
                                           static_cast<Ulvo::GFX::RenderWindow*>(&unlisted)})
    {
        Ulvo::GFX::RenderWindow* target = start;
        m_iChanges = 0;
        Add(&target);
        // Rows add up over the two rounds, so the one just added is the last.
        EXPECT_EQ(0, m_Instrumenter.Rows().back().m_iSelected);
        EXPECT_EQ(windows[0], target);
        EXPECT_EQ(1, m_iChanges);
    }
}

TEST_F(RenderWindowOptionTest, PickingStoresTheWindowOrNull)
{
    const std::vector<Ulvo::GFX::RenderWindow*> windows = AddThreeWindows();
    Ulvo::GFX::RenderWindow* target = nullptr;
    Add(&target);
    const std::function<void(int)> pick = m_Instrumenter.Rows()[0].m_Choose;
    struct Case
    {
        int index;
        Ulvo::GFX::RenderWindow* expected;
    };
    // Three windows make 0 to 2 valid; -1, 3 and 5 store null. Good and bad picks alternate, so a
    // pick is also tried from a null target.
    const Case cases[] = {{2, windows[2]}, {0, windows[0]}, {5, nullptr}, {1, windows[1]}, {-1, nullptr}, {3, nullptr}};
    int changes = m_iChanges;
    for (const Case& c : cases)
    {
        pick(c.index);
        EXPECT_EQ(c.expected, target) << "index " << c.index;
        // The callback runs for every pick, including those that store null.
        EXPECT_EQ(++changes, m_iChanges) << "index " << c.index;
    }

    // The list is the one of the moment the pane was built; an empty callback is allowed.
    Ulvo::GFX::RenderWindow* later = MakeWindow(UlvoTest::MakeDesc(L"Later"));
    m_Configuration.AddRenderWindow(later);
    // Index 3 is the new window in the configuration, but lies past the end of the three this row
    // was built with.
    pick(3);
    EXPECT_EQ(nullptr, target);
    Ulvo::GFX::AddRenderWindowOption(m_Instrumenter, m_Configuration, "Window", &target, nullptr);
    // A row built now has all four windows, and the null target falls back to the first.
    EXPECT_EQ(4u, m_Instrumenter.Rows().back().m_Options.size());
    EXPECT_EQ(m_Configuration.GetRenderWindows()[0], target);
}
} // namespace
