// The random sequence filters: the values of the published MT19937 draws mapped to each type,
// the bounds (equal, reversed, the whole range), recomputation only on request with the output
// flagged only then, the pane and the stored keys.
#include "support/MathFilterTables.h"

namespace
{
using namespace MathFilterPackTest;

// The first draws of MT19937 seeded with 1, as published with the generator.
const unsigned int Draws[] = {1791095845u, 4282876139u, 3093770124u, 4005303368u, 491263u};

class RandomSequenceFiltersTest : public MathFilterGraphTest
{
protected:
    // Makes the filter, edits its pane (each label to its value) and runs it once, which computes.
    void MakeAndRun(const std::string& name, const std::vector<std::pair<std::string, Value>>& edits)
    {
        m_pBlueprint = NewBlueprint();
        Wire(name);
        UlvoTest::RecordingInstrumenter& pane = Pane();
        for (const auto& edit : edits)
            SetInPane(pane, edit.first, edit.second);
        Run();
    }
};

struct SequenceCase
{
    std::string m_sName;
    std::vector<std::pair<std::string, Value>> m_Edits; // the pane's labels and values
    Value m_Values;
};

const std::vector<SequenceCase>& SequenceCases()
{
    using V = std::vector<std::pair<std::string, Value>>;
    const unsigned int count = 5;
    static const std::vector<SequenceCase> cases = {
        // New filters: seed 1, bounds 0 and 1000, one value.
        {"Float.RandomSeq", {}, std::vector<float>{417.02200f}},
        {"Double.RandomSeq", {}, std::vector<double>{417.0219984371215}},
        {"Int.RandomSeq", {}, std::vector<int>{539}},
        {"UInt.RandomSeq", {}, std::vector<unsigned int>{539u}},
        // Draw modulo 1001 (no draw is rejected), from the draws above.
        {"Int.RandomSeq", V{{"Number of values", count}}, std::vector<int>{539, 542, 445, 66, 773}},
        {"UInt.RandomSeq", V{{"Number of values", count}}, std::vector<unsigned int>{539, 542, 445, 66, 773}},
        {"Float.RandomSeq",
         V{{"Number of values", count}},
         std::vector<float>{417.02200f, 997.18481f, 720.32452f, 932.55737f, 0.11438108f}},
        // The whole range: the raw draws, shifted by -2^31 for int.
        {"UInt.RandomSeq",
         V{{"Number of values", 3u}, {"From", 0u}, {"To", UIntMax}},
         std::vector<unsigned int>{Draws[0], Draws[1], Draws[2]}},
        {"Int.RandomSeq",
         V{{"Number of values", 3u}, {"From", IntMin}, {"To", IntMax}},
         std::vector<int>{int(Draws[0] - 2147483648u), int(Draws[1] - 2147483648u), int(Draws[2] - 2147483648u)}},
        // 2^31 values, which divide 2^32: every draw is used, modulo 2^31.
        {"UInt.RandomSeq",
         V{{"Number of values", 3u}, {"From", 0u}, {"To", 2147483647u}},
         std::vector<unsigned int>{Draws[0], Draws[1] - 2147483648u, Draws[2] - 2147483648u}},
        // 3 x 2^30 values: the draws from 3 x 2^30 up (the second and the fourth) are rejected.
        {"UInt.RandomSeq",
         V{{"Number of values", 3u}, {"From", 0u}, {"To", 3221225471u}},
         std::vector<unsigned int>{Draws[0], Draws[2], Draws[4]}},
        // Equal bounds: that value.
        {"Int.RandomSeq", V{{"Number of values", 3u}, {"From", -7}, {"To", -7}}, std::vector<int>{-7, -7, -7}},
        {"UInt.RandomSeq", V{{"Number of values", 2u}, {"From", 9u}, {"To", 9u}}, std::vector<unsigned int>{9, 9}},
        {"Float.RandomSeq", V{{"Number of values", 2u}, {"From", 2.5f}, {"To", 2.5f}}, std::vector<float>{2.5f, 2.5f}},
        {"Double.RandomSeq", V{{"Number of values", 2u}, {"From", -0.5}, {"To", -0.5}}, std::vector<double>{-0.5, -0.5}},
        // From above To: four values from From up around to To, draw modulo 4.
        {"Int.RandomSeq",
         V{{"Number of values", count}, {"From", IntMax - 1}, {"To", IntMin + 1}},
         std::vector<int>{IntMax, IntMin + 1, IntMax - 1, IntMax - 1, IntMin + 1}},
        {"UInt.RandomSeq",
         V{{"Number of values", count}, {"From", UIntMax - 1}, {"To", 1u}},
         std::vector<unsigned int>{UIntMax, 1u, UIntMax - 1, UIntMax - 1, 1u}},
        // No values.
        {"Double.RandomSeq", V{{"Number of values", 0u}}, std::vector<double>{}},
        {"Int.RandomSeq", V{{"Number of values", 0u}}, std::vector<int>{}},
    };
    return cases;
}

TEST_F(RandomSequenceFiltersTest, TheValuesFollowTheDrawsBitForBit)
{
    std::set<std::string> covered;
    for (const SequenceCase& c : SequenceCases())
    {
        SCOPED_TRACE(c.m_sName + " " + ::testing::PrintToString(c.m_Values));
        MakeAndRun(c.m_sName, c.m_Edits);
        EXPECT_TRUE(Out().m_bValid);
        EXPECT_PRED2(Identical, c.m_Values, Out().m_Value);
        covered.insert(c.m_sName);
    }
    for (const FilterRow& row : RandomFilterRows())
        if (row.m_Ports.size() == 1) // the sequences; the vector lists have a count input
        {
            EXPECT_EQ(1u, covered.count(row.m_sName)) << row.m_sName << " has no case";
        }
}

// Reversed float and double bounds give values between the two.
TEST_F(RandomSequenceFiltersTest, ReversedRealBoundsGiveValuesBetweenThem)
{
    MakeAndRun("Float.RandomSeq", {{"Number of values", 100u}, {"From", 1000.0f}, {"To", -1.0f}});
    const Seen floats = Out();
    for (float value : std::get<std::vector<float>>(floats.m_Value))
        EXPECT_TRUE(value >= -1.0f && value <= 1000.0f) << value;
    MakeAndRun("Double.RandomSeq", {{"Number of values", 100u}, {"From", 5.0}, {"To", 4.0}});
    const Seen doubles = Out();
    for (double value : std::get<std::vector<double>>(doubles.m_Value))
        EXPECT_TRUE(value >= 4.0 && value <= 5.0) << value;
}

// Edits wait for "Recompute"; each press gives the same values for the same parameters, flagged
// only in the run after it; the output always points at the same list.
TEST_F(RandomSequenceFiltersTest, ValuesChangeOnlyAfterRecomputeAndAreFlaggedOnlyThen)
{
    MakeAndRun("Int.RandomSeq", {{"Number of values", 5u}});
    const Value first = Out().m_Value;
    const void* list = Out().m_pData;
    UlvoTest::RecordingInstrumenter& pane = Pane();
    const struct
    {
        const char* step; // "press", "seed 2", "seed 1" or "" (nothing)
        bool valid;
        bool firstValues;
    } runs[] = {
        {"", false, true},
        {"press", true, true},
        {"", false, true},
        {"press", true, true},
        {"seed 2", false, true},
        {"", false, true},
        {"press", true, false},
        {"", false, false},
        {"seed 1", false, false},
        {"press", true, true},
    };
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.step);
        const std::string step = run.step;
        if (step == "press")
            pane.Press("Recompute");
        else if (step == "seed 2" || step == "seed 1")
            pane.Set("Seed", step == "seed 2" ? 2u : 1u);
        Run();
        EXPECT_EQ(run.valid, Out().m_bValid);
        EXPECT_EQ(list, Out().m_pData);
        EXPECT_EQ(run.firstValues, Identical(first, Out().m_Value)) << ::testing::PrintToString(Out().m_Value);
    }
}

// "From", "To", "Number of values", "Seed" without change handlers, the "Generator" list that
// changes nothing, and the "Recompute" button.
TEST_F(RandomSequenceFiltersTest, ThePaneOffersTheParameters)
{
    const struct
    {
        const char* name;
        std::type_index bound;
    } members[] = {
        {"Float.RandomSeq", typeid(float)},
        {"Double.RandomSeq", typeid(double)},
        {"Int.RandomSeq", typeid(int)},
        {"UInt.RandomSeq", typeid(unsigned int)},
    };
    for (const auto& member : members)
    {
        SCOPED_TRACE(member.name);
        m_pBlueprint = NewBlueprint();
        Wire(member.name);
        UlvoTest::RecordingInstrumenter& pane = Pane();
        EXPECT_EQ((std::vector<std::string>{"From", "To", "Number of values", "Seed", "Generator", "Recompute"}),
                  pane.Labels());
        for (const char* label : {"From", "To", "Number of values", "Seed"})
        {
            EXPECT_EQ("AddValue", pane.Row(label).m_sKind) << label;
            EXPECT_FALSE(pane.Row(label).m_Callback) << label;
        }
        EXPECT_EQ(member.bound, pane.Row("From").m_BoundType);
        EXPECT_EQ(member.bound, pane.Row("To").m_BoundType);
        EXPECT_EQ(std::type_index(typeid(unsigned int)), pane.Row("Number of values").m_BoundType);
        EXPECT_EQ(std::type_index(typeid(unsigned int)), pane.Row("Seed").m_BoundType);
        EXPECT_EQ("AddOption", pane.Row("Generator").m_sKind);
        EXPECT_EQ((std::vector<std::string>{"Default", "mt19937"}), pane.Row("Generator").m_Options);
        EXPECT_EQ(0, pane.Row("Generator").m_iSelected);
        EXPECT_FALSE(pane.Row("Generator").m_Choose) << "the choice changes nothing";
        EXPECT_EQ("AddCallback", pane.Row("Recompute").m_sKind);
    }
}

// Stored: "Out0", "NumberOfValues", "From", "To", "Seed"; a loaded filter computes from the
// loaded parameters in its first run.
TEST_F(RandomSequenceFiltersTest, TheParametersGoIntoTheFileAndTheFirstRunAfterALoadUsesThem)
{
    MakeAndRun("UInt.RandomSeq", {{"Number of values", 5u}, {"From", 0u}, {"To", UIntMax}, {"Seed", 7u}});
    TiXmlDocument document;
    SaveLoadAndRewire(document, [](TiXmlDocument& file) {
        TiXmlElement& userData = SavedUserData(file, "UInt.RandomSeq");
        userData.FirstChildElement("NumberOfValues")->SetAttribute("value", "2");
        userData.FirstChildElement("Seed")->SetAttribute("value", "1");
    });
    EXPECT_EQ((std::vector<std::string>{"Out0", "NumberOfValues", "From", "To", "Seed"}),
              SavedKeys(document, "UInt.RandomSeq"));
    EXPECT_STREQ("4294967295", SavedUserData(document, "UInt.RandomSeq").FirstChildElement("To")->Attribute("value"));
    Run();
    EXPECT_TRUE(Out().m_bValid);
    EXPECT_EQ(Value(std::vector<unsigned int>{Draws[0], Draws[1]}), Out().m_Value);
}
} // namespace
