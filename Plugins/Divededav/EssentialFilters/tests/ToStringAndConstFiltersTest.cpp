// The to-string filters (numbers become text) and the text constants.
#include "support/EssentialFiltersTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using EssentialFiltersTest::EssentialFiltersGraphTest;
using UlvoTest::ProbeFilterT;
using UlvoTest::SourceFilterT;

// Drives to-string filters and text constants through small graphs and checks text, data pointer
// and valid flag for each run. RunWith sets the source before each run and returns what the probe
// recorded, so a table row can list inputs and expected outputs side by side. The constants are
// edited through a recording pane, saved and loaded again. The last test removes a stored value
// and checks the error that loading reports.
class ToStringFiltersTest : public EssentialFiltersGraphTest
{
protected:
    // A to-string filter fed by a source, with a probe on its output; runs once per value/flag.
    template <typename T>
    std::vector<ProbeFilterT<std::string>::Seen> RunWith(const std::string& name, const std::string& kind,
                                                         const std::vector<std::pair<T, bool>>& runs)
    {
        auto filter = Add(name);
        auto source = SourceInto<T>(*filter, "In", kind);
        auto probe = Probe<std::string>(*filter, "String", "String");
        for (const auto& run : runs)
        {
            source->m_Value = run.first;
            source->m_bValid = run.second;
            Run();
        }
        return probe->m_vSeen;
    }
};

// The run function hides the number type, so rows for float, double and int fit in one table.
struct ToStringCase
{
    const char* title;
    std::function<std::vector<ProbeFilterT<std::string>::Seen>(ToStringFiltersTest&)> run;
    std::vector<std::pair<std::string, bool>> seen; // text and flag per run
};

// Opens the protected RunWith to the free function Runs, which is not a member of the fixture.
class ToStringCases : public ToStringFiltersTest, public ::testing::WithParamInterface<ToStringCase>
{
public:
    template <typename T>
    std::vector<ProbeFilterT<std::string>::Seen> Runs(const std::string& name, const std::string& kind,
                                                      const std::vector<std::pair<T, bool>>& runs)
    {
        return RunWith<T>(name, kind, runs);
    }
};

// Captures the run list by value, so the row keeps its own copy. The downcast relies on the caller
// being a ToStringCases test, as it is below.
template <typename T>
std::function<std::vector<ProbeFilterT<std::string>::Seen>(ToStringFiltersTest&)> Runs(
    const char* name, const char* kind, std::vector<std::pair<T, bool>> runs)
{
    return [=](ToStringFiltersTest& test) { return static_cast<ToStringCases&>(test).Runs<T>(name, kind, runs); };
}

TEST_P(ToStringCases, FormatsValidInputsAndKeepsTheLastText)
{
    const std::vector<ProbeFilterT<std::string>::Seen> seen = GetParam().run(*this);
    // Fatal, because the loop indexes both lists by the same position.
    ASSERT_EQ(GetParam().seen.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        // Holds for invalid runs too: the filter hands on the address of its text whether or not
        // it has converted anything.
        ASSERT_NE(nullptr, seen[i].m_pData);
        EXPECT_EQ(GetParam().seen[i].first, seen[i].m_Value);
        EXPECT_EQ(GetParam().seen[i].second, seen[i].m_bValid);
    }
}

// In the Int row, -5 gives "-5"; the invalid 9 is not converted, so "-5" stays, unflagged; 12 then
// gives "12". With no valid input so far, the text is still the empty string it started as.
INSTANTIATE_TEST_SUITE_P(
    Values, ToStringCases,
    ::testing::Values(
        ToStringCase{"Float", Runs<float>("Float.ToString", "Float", {{0.1f, true}, {1234567.0f, true}}), {{"0.1", true}, {"1.23457e+06", true}}},
        ToStringCase{"Double", Runs<double>("Double.ToString", "Double", {{19.83111, true}}), {{"19.8311", true}}},
        ToStringCase{"Int", Runs<int>("Int.ToString", "Int", {{-5, true}, {9, false}, {12, true}}), {{"-5", true}, {"-5", false}, {"12", true}}},
        ToStringCase{"InvalidFirst", Runs<int>("Int.ToString", "Int", {{3, false}, {4, false}}), {{"", false}, {"", false}}}),
    [](const ::testing::TestParamInfo<ToStringCase>& info) { return std::string(info.param.title); });

// Differs from an invalid input: the run returns before SetData, so the output never receives an
// address and the probe sees null instead of an old text.
TEST_F(ToStringFiltersTest, AnInputWithoutDataConvertsNothing)
{
    auto filter = Add("Float.ToString");
    auto source = SourceInto<float>(*filter, "In", "Float");
    source->m_pHandOn = nullptr;
    auto probe = Probe<std::string>(*filter, "String", "String");
    EXPECT_NO_THROW(Run());
    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_EQ(nullptr, probe->m_vSeen[0].m_pData);
    EXPECT_FALSE(probe->m_vSeen[0].m_bValid);
}

class ConstFiltersTest : public EssentialFiltersGraphTest
{
protected:
    // Runs the graph and tells whether the probe saw the value flagged valid, with the value.
    template <typename T>
    std::pair<T, bool> RunOnce(ProbeFilterT<T>& probe)
    {
        Run();
        // The newest entry belongs to the run just made, provided the probe was attached before
        // the call.
        const auto& seen = probe.m_vSeen.back();
        EXPECT_NE(nullptr, seen.m_pData);
        return {seen.m_Value, seen.m_bValid};
    }
};

TEST_F(ConstFiltersTest, ValidInTheFirstRunAndAfterEachEdit)
{
    auto constant = Add("String.Const");
    auto probe = Probe<std::string>(*constant, "Const", "String");
    UlvoTest::RecordingInstrumenter pane;
    constant->Instrument(pane);
    ASSERT_EQ(std::vector<std::string>{"Output Value"}, pane.Labels());

    // A constant nobody has edited still announces its empty text once; the following runs repeat
    // it unflagged.
    EXPECT_EQ(std::make_pair(std::string(), true), RunOnce(*probe));
    EXPECT_EQ(std::make_pair(std::string(), false), RunOnce(*probe));
    EXPECT_EQ(std::make_pair(std::string(), false), RunOnce(*probe));
    // The edit makes the next run valid again, and that run uses the flag up.
    pane.Set<std::string>("Output Value", "edited");
    EXPECT_EQ(std::make_pair(std::string("edited"), true), RunOnce(*probe));
    EXPECT_EQ(std::make_pair(std::string("edited"), false), RunOnce(*probe));
}

TEST_F(ConstFiltersTest, SavedValuesComeBackValidInTheFirstRun)
{
    // Both constants label their row "Output Value", so each gets a pane of its own to keep the
    // edits apart.
    UlvoTest::RecordingInstrumenter narrowPane, widePane;
    auto narrow = Add("String.Const");
    auto wide = Add("UlvoString.Const");
    narrow->Instrument(narrowPane);
    wide->Instrument(widePane);
    narrowPane.Set<std::string>("Output Value", "abc");
    widePane.Set<std::wstring>("Output Value", L"\u00E9t\u00E9 \u0131 \u20AC");
    // This run uses up the flag raised by the edits, so a valid flag after loading cannot be a
    // leftover from them.
    Run(); // the values go out once before saving

    TiXmlDocument document;
    SaveAndLoad(document);
    // Full list in stored order: the output handle comes before the value.
    EXPECT_EQ((std::vector<std::string>{"Out0", "CurrentValue"}), SavedKeys(document, "String.Const"));
    auto narrowProbe = Probe<std::string>(*FilterOfType("String.Const"), "Const", "String");
    auto wideProbe = Probe<std::wstring>(*FilterOfType("UlvoString.Const"), "Const", "WString");
    EXPECT_EQ(std::make_pair(std::string("abc"), true), RunOnce(*narrowProbe));
    // The RunOnce above ran the whole graph, so the wide probe already has its first entry. A
    // second RunOnce here would see the value unflagged.
    ASSERT_EQ(1u, wideProbe->m_vSeen.size());
    EXPECT_EQ(L"\u00E9t\u00E9 \u0131 \u20AC", wideProbe->m_vSeen[0].m_Value);
    EXPECT_TRUE(wideProbe->m_vSeen[0].m_bValid);
}

TEST_F(ConstFiltersTest, AMissingValueFailsNamingWhatTheFileLacks)
{
    // A missing narrow and wide value read alike.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"String.Const", "expected an element <CurrentValue> inside <UserData>; there is none."},
        {"WString.Const", "expected an element <CurrentValue> inside <UserData>; there is none."}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.first);
        // A fresh blueprint and an emptied error list per case, so the single error counted below
        // belongs to this case.
        m_pBlueprint = NewBlueprint();
        m_Logger.m_Errors.clear();
        Add(entry.first);
        TiXmlDocument document;
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        // Saves and loads in separate steps to take the value out in between.
        m_pBlueprint->Save(saveInfo, &document);
        TiXmlElement& userData = SavedUserData(document, entry.first);
        userData.RemoveChild(userData.FirstChildElement("CurrentValue"));
        Load(document);
        ASSERT_EQ(1u, m_Logger.m_Errors.size());
        // Searches for the sentence within the message, so text around it does not matter.
        EXPECT_NE(std::string::npos, m_Logger.m_Errors[0].find(entry.second)) << m_Logger.m_Errors[0];
    }
}
} // namespace
