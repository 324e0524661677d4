// Tests shared by the filters that read a typed comma-separated text into a list of floats: each
// plug-in's test instantiates TextListFilterTest with a row naming its filter.
//     INSTANTIATE_TEST_SUITE_P(Name, TextListFilterTest, ::testing::Values(TextListFilterKind{...}));
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/StringConversion.h"
#include "support/FloatListCases.h"
#include "support/PluginTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace UlvoTest
{
// One filter of the family: where it comes from, its names, and what its text is.
struct TextListFilterKind
{
    const wchar_t* pluginStem;
    const char* type; // registered name
    const char* output; // the list output's port name
    const char* label; // the text field's label
    bool wide; // the text is a std::wstring (else a std::string)
    const char* defaultText; // UTF-8
    std::vector<float> defaultValues; // what the default text gives
    std::vector<std::string> savedKeys; // the keys under "UserData", in order
};

inline void PrintTo(const TextListFilterKind& kind, std::ostream* out)
{
    *out << kind.type;
}

// The filter of the row in a blueprint of its own, a probe on its output and its pane.
class TextListFilterTest : public PluginGraphTest, public ::testing::WithParamInterface<TextListFilterKind>
{
protected:
    using Probe = ProbeFilterT<std::vector<float>>;

    TextListFilterTest() : PluginGraphTest(GetParam().pluginStem) {}

    void SetUp() override
    {
        PluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Probe.VecOfFloat", FactoryOf<Probe>());
        NewFilter();
    }

    void NewFilter()
    {
        m_pBlueprint = NewBlueprint();
        m_pFilter = Add(Kind().type);
        m_pProbe = ProbeOn<Probe>(*m_pFilter, Kind().output, "VecOfFloat");
        OpenPane();
    }

    // After a load: the loaded filter, its probe (seeing only what the filter flags) and a new pane.
    void TakeLoadedFilter()
    {
        m_pFilter = FilterOfType(Kind().type);
        m_pProbe = Neighbour<Probe>(*m_pFilter, Kind().output);
        FindPort(*m_pProbe, "In")->SetValid(false);
        OpenPane();
    }

    void OpenPane()
    {
        m_pPane = std::make_unique<RecordingInstrumenter>();
        m_pPane->InstrumentObject(*m_pFilter);
    }

    static const TextListFilterKind& Kind() { return GetParam(); }

    // The user types the text (UTF-8; widened for a wide field).
    void Type(const std::string& text)
    {
        if (Kind().wide)
            m_pPane->Set<std::wstring>(Kind().label, Ulvo::StringToWString(text));
        else
            m_pPane->Set<std::string>(Kind().label, text);
    }

    // The text the field shows, as UTF-8.
    std::string Text()
    {
        if (Kind().wide)
            return Ulvo::WStringToString(m_pPane->Bound<std::wstring>(Kind().label));
        return m_pPane->Bound<std::string>(Kind().label);
    }

    // One run; what it threw, as ThrownBy names it.
    std::string RunNamingFailure()
    {
        return ThrownBy([this] { Run(); });
    }

    // What the output points at.
    const std::vector<float>* Output() const { return DataAt<std::vector<float>>(*m_pFilter, Kind().output); }

    const Probe::Seen& Last() const { return m_pProbe->m_vSeen.back(); }

    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<Probe> m_pProbe;
    std::unique_ptr<RecordingInstrumenter> m_pPane;
};

TEST_P(TextListFilterTest, HasOneListOutputAndOneTextField)
{
    EXPECT_EQ(std::vector<std::string>{Kind().output}, PortNames(*m_pFilter));
    const PortHandle<Port> output = FindPort(*m_pFilter, Kind().output);
    EXPECT_TRUE(output->IsSourcePort());
    EXPECT_FALSE(output->IsOptional());
    EXPECT_EQ("Ulvo::VecOfFloatPort", output->GetNameOfClass());
    EXPECT_EQ(std::vector<std::string>{Kind().label}, m_pPane->Labels());
    EXPECT_EQ("AddString", m_pPane->Row(Kind().label).m_sKind);
    EXPECT_EQ(Kind().defaultText, Text());
}

TEST_P(TextListFilterTest, TheOutputIsFlaggedInTheFirstRunAndAfterEachEditOnly)
{
    Run();
    ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
    EXPECT_TRUE(Last().m_bValid);
    EXPECT_EQ(Kind().defaultValues, Last().m_Value);
    const std::vector<float>* values = Last().m_pData;

    Run();
    ASSERT_EQ(2u, m_pProbe->m_vSeen.size());
    EXPECT_FALSE(Last().m_bValid) << "no edit since the last run";
    EXPECT_EQ(values, Last().m_pData) << "the rebuilt list, at the same place";
    EXPECT_EQ(Kind().defaultValues, Last().m_Value);

    Type("8,9");
    Run();
    EXPECT_TRUE(Last().m_bValid);
    EXPECT_EQ((std::vector<float>{8.0f, 9.0f}), Last().m_Value);
    Run();
    EXPECT_FALSE(Last().m_bValid);
    Type("8,9"); // an edit that leaves the same text still counts
    Run();
    EXPECT_TRUE(Last().m_bValid);
}

TEST_P(TextListFilterTest, EachTextGivesItsValuesOrFailsInEveryRunUntilCorrected)
{
    for (const FloatListCase& c : FloatListCases())
    {
        SCOPED_TRACE(c);
        NewFilter();
        Run(); // the output points at the filter's list from here on
        Type(c.text);
        EXPECT_EQ(ExpectedThrow(c), RunNamingFailure());
        ASSERT_NE(nullptr, Output());
        EXPECT_EQ(c.values, *Output());
        if (c.error == FloatListError::None)
        {
            EXPECT_TRUE(Last().m_bValid);
            EXPECT_EQ(c.values, Last().m_Value);
            continue;
        }
        const size_t seen = m_pProbe->m_vSeen.size();
        EXPECT_EQ(ExpectedThrow(c), RunNamingFailure()) << "the next run fails as well";
        EXPECT_EQ(seen, m_pProbe->m_vSeen.size()) << "nothing ran after the failing filter";
        Type("6");
        EXPECT_EQ("", RunNamingFailure());
        EXPECT_TRUE(Last().m_bValid);
        EXPECT_EQ(std::vector<float>{6.0f}, Last().m_Value);
    }
}

TEST_P(TextListFilterTest, AFailureBeforeAnyCompleteRunLeavesTheOutputWithoutData)
{
    Type(",");
    EXPECT_EQ("invalid_argument: invalid stof argument", RunNamingFailure());
    EXPECT_EQ(nullptr, Output());
    EXPECT_TRUE(m_pProbe->m_vSeen.empty());
}

TEST_P(TextListFilterTest, TheTextIsSavedAsUtf8AndReadBack)
{
    // The euro sign follows the number, so it is ignored by the reading but kept in the text.
    const std::string text = "2.5,-4 \xE2\x82\xAC";
    Type(text);
    Run();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ(Kind().savedKeys, SavedKeys(document, Kind().type));
    const TiXmlElement* saved = SavedUserData(document, Kind().type).FirstChildElement("Text");
    ASSERT_NE(nullptr, saved);
    ASSERT_NE(nullptr, saved->Attribute("value"));
    EXPECT_EQ(text, saved->Attribute("value"));

    TakeLoadedFilter();
    EXPECT_EQ(text, Text());
    Run();
    ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
    EXPECT_TRUE(Last().m_bValid) << "the first run after loading";
    EXPECT_EQ((std::vector<float>{2.5f, -4.0f}), Last().m_Value);
    Run();
    EXPECT_FALSE(Last().m_bValid);
}

TEST_P(TextListFilterTest, ABlueprintWithoutTheTextLoadsTheDefaultText)
{
    Type("3");
    Run();
    TiXmlDocument document;
    SaveAndLoad(document, [](TiXmlDocument& file) {
        TiXmlElement& userData = SavedUserData(file, Kind().type);
        userData.RemoveChild(userData.FirstChildElement("Text"));
    });
    TakeLoadedFilter();
    EXPECT_EQ(Kind().defaultText, Text());
    Run();
    ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
    EXPECT_TRUE(Last().m_bValid);
    EXPECT_EQ(Kind().defaultValues, Last().m_Value);
}
} // namespace UlvoTest
