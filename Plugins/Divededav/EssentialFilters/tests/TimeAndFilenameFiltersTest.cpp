// The time filters (with a scripted clock) and the file-name filter.
#include "support/EssentialFiltersTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "support/ScriptedClock.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace
{
using EssentialFiltersTest::EssentialFiltersGraphTest;
using UlvoTest::ProbeFilterT;
using UlvoTest::ScriptedClock;

using TimeFiltersTest = EssentialFiltersGraphTest;

// Runs the time filters against a scripted clock and the file-name filter against a recording
// pane, reading the results through probes that keep one entry per run. Values and valid flags are
// checked run by run, because the flag tells later filters whether there is something new. The
// save tests look at the stored keys and then at the first run after loading. Probes must be
// attached before the runs they are to see.
TEST_F(TimeFiltersTest, DeltasStartFromZeroAndAddUp)
{
    auto delta = Add("Time.DeltaTime");
    EXPECT_EQ((std::vector<std::string>{"Delta Time", "Accumulated"}), UlvoTest::PortNames(*delta));
    auto deltas = Probe<float>(*delta, "Delta Time", "Float");
    auto sums = Probe<float>(*delta, "Accumulated", "Float");
    ScriptedClock clock({10.0, 10.5});
    Run();
    Run();
    // One reading per run: both outputs come from the same reading, so delta and sum cannot drift
    // apart.
    EXPECT_EQ(2u, clock.Readings());
    ASSERT_EQ(2u, deltas->m_vSeen.size());
    ASSERT_EQ(2u, sums->m_vSeen.size());
    // First run: 10.0 - 0 = 10.0, sum 10.0. Second run: 10.5 - 10.0 = 0.5, sum 10.5. These values
    // are exact in binary, which is why plain equality works on floats.
    const float expectedDeltas[] = {10.0f, 0.5f};
    const float expectedSums[] = {10.0f, 10.5f};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(expectedDeltas[i], deltas->m_vSeen[i].m_Value);
        EXPECT_EQ(expectedSums[i], sums->m_vSeen[i].m_Value);
        EXPECT_TRUE(deltas->m_vSeen[i].m_bValid);
        EXPECT_TRUE(sums->m_vSeen[i].m_bValid);
    }
}

TEST_F(TimeFiltersTest, SystemTimeHandsOnTheClockEveryRun)
{
    auto time = Add("Time.CurrentSystemTime");
    EXPECT_EQ(std::vector<std::string>{"System Time"}, UlvoTest::PortNames(*time));
    auto probe = Probe<float>(*time, "System Time", "Float");
    // The repeated 7.5 shows that a clock standing still is handed on as valid all the same.
    ScriptedClock clock({3.25, 7.5, 7.5});
    for (int i = 0; i < 3; ++i)
        Run();
    ASSERT_EQ(3u, probe->m_vSeen.size());
    const float expected[] = {3.25f, 7.5f, 7.5f};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(expected[i], probe->m_vSeen[i].m_Value);
        EXPECT_TRUE(probe->m_vSeen[i].m_bValid);
    }
}

// The comparison covers the full key list, so storing a time value as well would fail here.
TEST_F(TimeFiltersTest, OnlyTheHandlesAreSaved)
{
    Add("Time.CurrentSystemTime");
    Add("Time.DeltaTime");
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ(std::vector<std::string>{"hOutputTime"}, SavedKeys(document, "Time.CurrentSystemTime"));
    EXPECT_EQ((std::vector<std::string>{"hDeltaTimeOut", "hAccumulationOut"}), SavedKeys(document, "Time.DeltaTime"));
}

class FilenameFilterTest : public EssentialFiltersGraphTest
{
protected:
    // Finds the filter by type name instead of taking a pointer, so it also works after loading,
    // when a pointer from before would refer to the earlier filter.
    std::shared_ptr<ProbeFilterT<std::wstring>> ProbeOnName()
    {
        return Probe<std::wstring>(*FilterOfType("File.Name"), "Filename", "WString");
    }

    // The loaded filter's first run hands on the name, flagged valid.
    void ExpectFirstRunHandsOn(const std::wstring& name)
    {
        // Attached before the run; the count of one below then proves that the entry is from the
        // first run.
        auto probe = ProbeOnName();
        Run();
        ASSERT_EQ(1u, probe->m_vSeen.size());
        EXPECT_EQ(name, probe->m_vSeen[0].m_Value);
        EXPECT_TRUE(probe->m_vSeen[0].m_bValid);
    }
};

TEST_F(FilenameFilterTest, ValidInTheFirstRunAndAfterEachPick)
{
    auto filter = Add("File.Name");
    auto probe = ProbeOnName();
    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    ASSERT_EQ(std::vector<std::string>{"Filename"}, pane.Labels());
    EXPECT_EQ("AddFile", pane.Row("Filename").m_sKind);
    EXPECT_EQ(L"*.*", pane.Row("Filename").m_sWideText);

    Run();
    Run();
    // Setting the row stands for a pick: it changes the text and fires the callback that raises
    // the flag.
    pane.Set<std::wstring>("Filename", L"/tmp/picked \u00E9.txt");
    Run();
    Run();
    ASSERT_EQ(4u, probe->m_vSeen.size());
    // One pair per run: the new filter announces its empty name, repeats it unflagged, announces
    // the picked name, and repeats that unflagged.
    const std::vector<std::pair<std::wstring, bool>> expected = {
        {L"", true}, {L"", false}, {L"/tmp/picked \u00E9.txt", true}, {L"/tmp/picked \u00E9.txt", false}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].first, probe->m_vSeen[i].m_Value) << "run " << i + 1;
        EXPECT_EQ(expected[i].second, probe->m_vSeen[i].m_bValid) << "run " << i + 1;
    }
}

// No run takes place between pick and save, so the name reaches the file straight from the edited
// member.
TEST_F(FilenameFilterTest, APickedNameSurvivesSavingAndLoading)
{
    auto filter = Add("File.Name");
    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    pane.Set<std::wstring>("Filename", L"/data/\u0131mage.png");
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"hOutFilename", "sFilename"}), SavedKeys(document, "File.Name"));
    ExpectFirstRunHandsOn(L"/data/\u0131mage.png");
}

TEST_F(FilenameFilterTest, AnOldFileWithoutTheNameLoadsWithAnEmptyName)
{
    auto filter = Add("File.Name");
    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    pane.Set<std::wstring>("Filename", L"/data/old.png");
    TiXmlDocument document;
    // The function edits the document between saving and loading. Taking out the element, which
    // held the name picked above, reproduces a file from before names were stored.
    SaveAndLoad(document, [](TiXmlDocument& file) {
        TiXmlElement& userData = SavedUserData(file, "File.Name");
        userData.RemoveChild(userData.FirstChildElement("sFilename"));
    });
    ExpectFirstRunHandsOn(L"");
}
} // namespace
