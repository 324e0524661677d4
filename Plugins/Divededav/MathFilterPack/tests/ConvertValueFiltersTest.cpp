// The conversions: every member's result for its edge values, bit for bit; the output flagged in
// every run; the stored "CurrentValue", and a spoiled one.
#include "support/MathFilterTables.h"

namespace
{
using namespace MathFilterPackTest;

using ConvertValueFiltersTest = MathFilterGraphTest;

struct ConversionCase
{
    std::string m_sName;
    Value m_From;
    Value m_To;
};

const std::vector<ConversionCase>& ConversionCases()
{
    static const std::vector<ConversionCase> cases = {
        {"Float.FromInt", 16777217, 16777216.0f}, // halfway: ties to the even 2^24
        {"Float.FromInt", 16777219, 16777220.0f}, // halfway: ties to the even 2^24 + 4
        {"Float.FromInt", 2147483647, 2147483648.0f},
        {"Float.FromInt", IntMin, -2147483648.0f},
        {"Float.FromInt", -3, -3.0f},
        {"Int.FromFloat", 2.7f, 2},
        {"Int.FromFloat", -2.7f, -2},
        {"Int.FromFloat", -0.5f, 0},
        {"Int.FromFloat", 3.0e9f, IntMin},
        {"Int.FromFloat", -3.0e9f, IntMin},
        {"Int.FromFloat", 2147483648.0f, IntMin},
        {"Int.FromFloat", 2147483520.0f, 2147483520}, // the largest float below 2^31
        {"Int.FromFloat", -2147483648.0f, IntMin},
        {"Int.FromFloat", FloatNaN, IntMin},
        {"Int.FromFloat", FloatInf, IntMin},
        {"Int.FromFloat", -FloatInf, IntMin},
        {"Double.FromFloat", 0.1f, 0.10000000149011612},
        {"Double.FromFloat", -0.0f, -0.0},
        {"Double.FromFloat", -FloatInf, -DoubleInf},
        {"Double.FromFloat", FloatNaN, DoubleNaN},
        {"Float.FromDouble", 1.0e300, FloatInf},
        {"Float.FromDouble", -1.0e300, -FloatInf},
        {"Float.FromDouble", 0.1, 0.1f},
        {"Float.FromDouble", 0x1.fffffefffffffp+127, FloatMax}, // just below half an ulp above the largest
        {"Float.FromDouble", 0x1.ffffffp+127, FloatInf}, // half an ulp above: ties to even, beyond
        {"Float.FromDouble", -0x1.ffffffp+127, -FloatInf},
        {"Float.FromDouble", 1e-50, 0.0f},
        {"Float.FromDouble", -1e-50, -0.0f},
        {"Float.FromDouble", DoubleNaN, FloatNaN},
    };
    return cases;
}

TEST_F(ConvertValueFiltersTest, EveryMemberConvertsBitForBit)
{
    std::set<std::string> covered;
    for (const ConversionCase& c : ConversionCases())
    {
        SCOPED_TRACE(c.m_sName + " of " + ::testing::PrintToString(c.m_From));
        m_pBlueprint = NewBlueprint();
        Wire(c.m_sName);
        Feed("From", c.m_From);
        Run();
        EXPECT_TRUE(Out("To").m_bValid);
        EXPECT_PRED2(Identical, c.m_To, Out("To").m_Value);
        covered.insert(c.m_sName);
    }
    for (const FilterRow& row : ConvertValueFilterRows())
        EXPECT_EQ(1u, covered.count(row.m_sName)) << row.m_sName << " has no case";
}

// Every run converts what the input holds, flagged or not, and flags the output; an input
// without data leaves the value and flags nothing.
TEST_F(ConvertValueFiltersTest, EveryRunWithDataConvertsAndFlagsTheOutput)
{
    Wire("Float.FromInt");
    const struct
    {
        const char* input; // "valid", "not valid" or "no data"
        int value;
        float converted;
        bool valid;
    } runs[] = {
        {"valid", 5, 5.0f, true},
        {"not valid", 6, 6.0f, true},
        {"not valid", 6, 6.0f, true},
        {"no data", 0, 6.0f, false},
        {"valid", -7, -7.0f, true},
    };
    const void* result = nullptr;
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.input + std::string(" ") + std::to_string(run.value));
        if (std::string(run.input) == "no data")
            FeedNothing("From");
        else
            Feed("From", run.value, std::string(run.input) == "valid");
        Run();
        EXPECT_EQ(Value(run.converted), Out("To").m_Value);
        EXPECT_EQ(run.valid, Out("To").m_bValid);
        if (result != nullptr)
        {
            EXPECT_EQ(result, Out("To").m_pData) << "the output points at the converted value";
        }
        result = Out("To").m_pData;
    }
}

// Saved under "hFrom", "hTo" and "CurrentValue"; a loaded value comes back (saving again writes
// it) until the next run overwrites it.
TEST_F(ConvertValueFiltersTest, TheCurrentValueGoesIntoTheFileAndComesBack)
{
    Wire("Int.FromFloat");
    Feed("From", -2.7f);
    Run();
    TiXmlDocument document;
    SaveLoadAndRewire(document);
    EXPECT_EQ((std::vector<std::string>{"hFrom", "hTo", "CurrentValue"}), SavedKeys(document, "Int.FromFloat"));
    EXPECT_STREQ("-2", SavedUserData(document, "Int.FromFloat").FirstChildElement("CurrentValue")->Attribute("value"));

    SavedUserData(document, "Int.FromFloat").FirstChildElement("CurrentValue")->SetAttribute("value", "41");
    Load(document);
    Serialization::SaveInfo saveInfo;
    TiXmlDocument again;
    m_pBlueprint->Save(saveInfo, &again);
    EXPECT_STREQ("41", SavedUserData(again, "Int.FromFloat").FirstChildElement("CurrentValue")->Attribute("value"));

    m_pFilter = FilterOfType("Int.FromFloat");
    m_Sources["From"] = Neighbour(*m_pFilter, "From");
    m_Probes["To"] = Neighbour(*m_pFilter, "To");
    Feed("From", 3.5f, false);
    Run();
    EXPECT_TRUE(Out("To").m_bValid);
    EXPECT_EQ(Value(3), Out("To").m_Value);
}

// A spoiled "CurrentValue" is reported with what the file lacks; the filter is made anew with
// the value 0 and the rest of the graph loads.
TEST_F(ConvertValueFiltersTest, ASpoiledCurrentValueIsReportedAndTheGraphLoads)
{
    const struct
    {
        const char* spoil;
        const char* text;
    } cases[] = {
        {"missing", "expected an element <CurrentValue> inside <UserData>; there is none."},
        {"without value", "expected the attribute value=\"...\" on <CurrentValue>; there is none."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spoil);
        m_pBlueprint = NewBlueprint();
        Wire("Double.FromFloat");
        Feed("From", 0.5f);
        Run();
        Serialization::SaveInfo saveInfo;
        TiXmlDocument document;
        m_pBlueprint->Save(saveInfo, &document);
        TiXmlElement& userData = SavedUserData(document, "Double.FromFloat");
        TiXmlElement* stored = userData.FirstChildElement("CurrentValue");
        if (std::string(c.spoil) == "missing")
            userData.RemoveChild(stored);
        else
            stored->RemoveAttribute("value");

        m_Logger.m_Errors.clear();
        Load(document);
        ASSERT_EQ(3u, m_Logger.m_Errors.size()) << "the filter's error, then its two edges'";
        EXPECT_EQ("Exception during serialization (load) of filter \"Double.FromFloat\":\n" + std::string(c.text) +
                      "\nI will try to create the filter with off-the-shelf settings.\n",
                  m_Logger.m_Errors.front());
        m_Logger.m_Errors.clear();

        EXPECT_EQ(1u, FiltersOfType("Test.Source.Ulvo::FloatPort").size());
        EXPECT_EQ(1u, FiltersOfType("Test.Probe.Ulvo::DoublePort").size());
        Serialization::SaveInfo againInfo;
        TiXmlDocument again;
        m_pBlueprint->Save(againInfo, &again);
        EXPECT_STREQ("0", SavedUserData(again, "Double.FromFloat").FirstChildElement("CurrentValue")->Attribute("value"));
    }
}
} // namespace
