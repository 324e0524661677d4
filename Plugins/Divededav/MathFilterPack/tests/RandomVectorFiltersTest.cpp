// The random vector filters: components from one seeded MT19937 each, normalising (a zero vector
// stays zero), zero-length vectors drawn again up to a limit, recomputation when a count arrives
// or after "Recompute", a count without data, the pane and the stored keys.
#include "support/ErrorText.h"
#include "support/MathFilterTables.h"

#include <random>

namespace
{
using namespace MathFilterPackTest;
using UlvoTest::ErrorText;

class RandomVectorFiltersTest : public MathFilterGraphTest
{
protected:
    // Makes the filter with its count fed valid and its pane edited (each label to its value).
    void Make(const std::string& name, int count, const std::vector<std::pair<std::string, Value>>& edits = {})
    {
        m_pBlueprint = NewBlueprint();
        Wire(name);
        Feed("Number Of Elements", count);
        UlvoTest::RecordingInstrumenter& pane = Pane();
        for (const auto& edit : edits)
            SetInPane(pane, edit.first, edit.second);
    }

    template <typename V>
    std::vector<V> Vectors() const
    {
        return std::get<std::vector<V>>(Out().m_Value);
    }
};

struct VectorCase
{
    std::string m_sName;
    int m_iCount;
    std::vector<std::pair<std::string, Value>> m_Edits;
    Value m_Vectors;
};

// Component k of vector j is draw j of MT19937 seeded with k + 1, mapped in single precision:
// seed 1 draws 417.02200, 997.18481 ...; seed 2 draws 435.99490, 185.08208 ... (0 to 1000).
TEST_F(RandomVectorFiltersTest, TheComponentsFollowTheirGeneratorsBitForBit)
{
    using V = std::vector<std::pair<std::string, Value>>;
    const std::vector<VectorCase> cases = {
        {"Vec2f.RandomSeq",
         2,
         {},
         std::vector<Ulvo::Vector2f>{Vec<float, 2>(417.02200f, 435.99490f), Vec<float, 2>(997.18481f, 185.08208f)}},
        {"Vec2f.RandomSeq", 1, V{{"Normalize", true}}, std::vector<Ulvo::Vector2f>{Vec<float, 2>(0.69120824f, 0.72265559f)}},
        {"Vec3f.RandomSeq", 0, {}, std::vector<Ulvo::Vector3f>{}},
        {"Vec4f.RandomSeq",
         1,
         V{{"Seed 0", 2u}, {"Seed 1", 1u}, {"Seed 2", 2u}, {"Seed 3", 1u}},
         std::vector<Ulvo::Vector4f>{Vec<float, 4>(435.99490f, 417.02200f, 435.99490f, 417.02200f)}},
        // Equal bounds: that value in every component.
        {"Vec3f.RandomSeq",
         2,
         V{{"From", -1.5f}, {"To", -1.5f}},
         std::vector<Ulvo::Vector3f>{Vec<float, 3>(-1.5, -1.5, -1.5), Vec<float, 3>(-1.5, -1.5, -1.5)}},
        // Zero bounds with zero length allowed: zero vectors, also normalised (no NaN).
        {"Vec2f.RandomSeq",
         2,
         V{{"From", 0.0f}, {"To", 0.0f}},
         std::vector<Ulvo::Vector2f>{Vec<float, 2>(0, 0), Vec<float, 2>(0, 0)}},
        {"Vec4f.RandomSeq",
         1,
         V{{"From", 0.0f}, {"To", 0.0f}, {"Normalize", true}},
         std::vector<Ulvo::Vector4f>{Vec<float, 4>(0, 0, 0, 0)}},
    };
    for (const VectorCase& c : cases)
    {
        SCOPED_TRACE(c.m_sName + " " + ::testing::PrintToString(c.m_Vectors));
        Make(c.m_sName, c.m_iCount, c.m_Edits);
        Run();
        EXPECT_TRUE(Out().m_bValid);
        EXPECT_PRED2(Identical, c.m_Vectors, Out().m_Value);
    }
}

TEST_F(RandomVectorFiltersTest, EqualSeedsGiveEqualComponents)
{
    Make("Vec3f.RandomSeq", 50, {{"Seed 0", 9u}, {"Seed 1", 9u}, {"Seed 2", 9u}});
    Run();
    for (const Ulvo::Vector3f& vector : Vectors<Ulvo::Vector3f>())
    {
        EXPECT_EQ(vector[0], vector[1]);
        EXPECT_EQ(vector[0], vector[2]);
    }
}

// Drawn again until the sum of squares is not zero: bounds that allow zero only rarely give none,
// bounds that give nothing else end with an error after a bounded number of draws, and the
// vectors of the last computation stay.
TEST_F(RandomVectorFiltersTest, ZeroLengthVectorsAreDrawnAgainOrRefused)
{
    // Bounds of +-1e-22: a square below about 7e-46 underflows to zero, so both components of a
    // vector often square to zero. The vectors of the filter against the same draws made here,
    // where a vector of zero length makes every component draw once more.
    const float bound = 1e-22f;
    Make("Vec2f.RandomSeq", 2000, {{"From", -bound}, {"To", bound}, {"Allow Zero Length", false}});
    Run();
    std::mt19937 engines[2] = {std::mt19937(1), std::mt19937(2)};
    std::vector<Ulvo::Vector2f> expected;
    int redraws = 0;
    while (expected.size() < 2000)
    {
        Ulvo::Vector2f vector;
        for (int k = 0; k < 2; ++k)
            vector[k] = float(engines[k]()) / 4294967296.0f * (bound + bound) - bound;
        const float x2 = vector[0] * vector[0], y2 = vector[1] * vector[1];
        if (x2 + y2 == 0.0f)
            ++redraws;
        else
            expected.push_back(vector);
    }
    ASSERT_LT(10, redraws) << "the bounds make zero-length vectors";
    EXPECT_PRED2(Identical, Value(expected), Out().m_Value);

    Make("Vec3f.RandomSeq", 2, {{"From", 0.0f}, {"To", 0.0f}});
    Run();
    const void* list = Out().m_pData;
    const std::vector<Ulvo::Vector3f> zeros(2, Vec<float, 3>(0, 0, 0));
    ASSERT_EQ(zeros, Vectors<Ulvo::Vector3f>());
    Pane().Set("Allow Zero Length", false);
    EXPECT_EQ("No vector of non-zero length could be drawn", ErrorText<std::runtime_error>([&] { Run(); }));
    EXPECT_EQ(zeros, *static_cast<const std::vector<Ulvo::Vector3f>*>(list)) << "the last vectors stay";

    // The count arrives again with bounds that allow a length: computed.
    Pane().Set("To", 1.0f);
    Run();
    EXPECT_TRUE(Out().m_bValid);
    EXPECT_EQ(2u, Vectors<Ulvo::Vector3f>().size());
}

// The redraw limit's edge: a vector is drawn once and then again at most 10,000 times. Both
// components share a seed, so both draw the same values; with bounds of 0 and 2.6475e-23 a draw
// squares to zero unless it lies in the top ten-thousandth of the range. Seed 7514 first gives a
// non-zero vector in its 10,001st draw, which is taken; seed 131022 only in its 10,002nd, which
// is past the limit.
TEST_F(RandomVectorFiltersTest, TheLastRedrawWithinTheLimitIsTaken)
{
    const float bound = 2.6475e-23f;
    // The draw that first gives a non-zero sum of squares (1 for the first), and its value.
    const auto firstNonZero = [bound](unsigned int seed, float& value) {
        std::mt19937 engine(seed);
        for (int draw = 1;; ++draw)
        {
            value = float(engine()) / 4294967296.0f * bound;
            float squares = 0.0f;
            squares += value * value;
            squares += value * value;
            if (squares != 0.0f)
                return draw;
        }
    };
    float taken = 0.0f, late = 0.0f;
    ASSERT_EQ(10001, firstNonZero(7514, taken));
    ASSERT_EQ(10002, firstNonZero(131022, late));

    const auto make = [&](unsigned int seed) {
        Make("Vec2f.RandomSeq", 1,
             {{"From", 0.0f}, {"To", bound}, {"Allow Zero Length", false}, {"Seed 0", seed}, {"Seed 1", seed}});
    };
    make(7514);
    Run();
    EXPECT_TRUE(Out().m_bValid);
    EXPECT_EQ((std::vector<Ulvo::Vector2f>{Vec<float, 2>(taken, taken)}), Vectors<Ulvo::Vector2f>());

    make(131022);
    EXPECT_EQ("No vector of non-zero length could be drawn", ErrorText<std::runtime_error>([&] { Run(); }));
}

// A count arriving valid recomputes (the same count too); one that is not valid does not, unless
// "Recompute" was pressed; pane edits wait for one of the two.
TEST_F(RandomVectorFiltersTest, ACountArrivingOrRecomputeComputesAgain)
{
    Make("Vec2f.RandomSeq", 2);
    Run();
    const Value first = Out().m_Value;
    UlvoTest::RecordingInstrumenter& pane = Pane();
    const struct
    {
        const char* step; // "count", "count not valid", "seed", "press", "unseed"
        bool valid;
        bool firstValues;
    } runs[] = {
        {"count", true, true},
        {"count not valid", false, true},
        {"seed", false, true},
        {"count not valid", false, true},
        {"press", true, false},
        {"unseed", false, false},
        {"count", true, true},
    };
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.step);
        const std::string step = run.step;
        if (step == "count" || step == "count not valid")
            Feed("Number Of Elements", 2, step == "count");
        else if (step == "seed" || step == "unseed")
            pane.Set("Seed 1", step == "seed" ? 5u : 2u);
        else
            pane.Press("Recompute");
        Run();
        EXPECT_EQ(run.valid, Out().m_bValid);
        EXPECT_EQ(run.firstValues, Identical(first, Out().m_Value)) << ::testing::PrintToString(Out().m_Value);
    }
}

// A count input without data computes nothing and leaves the computation due: the first count
// that arrives, even not flagged valid, is computed.
TEST_F(RandomVectorFiltersTest, ACountWithoutDataKeepsTheComputationDue)
{
    m_pBlueprint = NewBlueprint();
    Wire("Vec2f.RandomSeq");
    FeedNothing("Number Of Elements");
    ASSERT_NO_THROW(Run());
    ASSERT_NO_THROW(Run());
    EXPECT_EQ(nullptr, Out().m_pData);
    EXPECT_FALSE(Out().m_bValid);

    Feed("Number Of Elements", 1, false);
    Run();
    EXPECT_TRUE(Out().m_bValid);
    EXPECT_PRED2(Identical, Value(std::vector<Ulvo::Vector2f>{Vec<float, 2>(417.02200f, 435.99490f)}), Out().m_Value);
}

TEST_F(RandomVectorFiltersTest, ThePaneOffersTheParameters)
{
    Make("Vec3f.RandomSeq", 1);
    UlvoTest::RecordingInstrumenter& pane = Pane();
    EXPECT_EQ((std::vector<std::string>{"From", "To", "Seed 0", "Seed 1", "Seed 2", "Generator", "Normalize",
                                        "Allow Zero Length", "Recompute"}),
              pane.Labels());
    const struct
    {
        const char* label;
        const char* kind;
        std::type_index bound;
    } widgets[] = {
        {"From", "AddValue", typeid(float)},
        {"To", "AddValue", typeid(float)},
        {"Seed 0", "AddValue", typeid(unsigned int)},
        {"Seed 2", "AddValue", typeid(unsigned int)},
        {"Normalize", "AddBool", typeid(bool)},
        {"Allow Zero Length", "AddBool", typeid(bool)},
    };
    for (const auto& widget : widgets)
    {
        SCOPED_TRACE(widget.label);
        EXPECT_EQ(widget.kind, pane.Row(widget.label).m_sKind);
        EXPECT_EQ(widget.bound, pane.Row(widget.label).m_BoundType);
        EXPECT_FALSE(pane.Row(widget.label).m_Callback);
    }
    EXPECT_EQ(3u, pane.Bound<unsigned int>("Seed 2"));
    EXPECT_FALSE(pane.Bound<bool>("Normalize"));
    EXPECT_TRUE(pane.Bound<bool>("Allow Zero Length"));
    EXPECT_EQ((std::vector<std::string>{"Default", "mt19937"}), pane.Row("Generator").m_Options);
    EXPECT_EQ(0, pane.Row("Generator").m_iSelected);
    EXPECT_FALSE(pane.Row("Generator").m_Choose) << "the choice changes nothing";
    EXPECT_EQ("AddCallback", pane.Row("Recompute").m_sKind);
}

// Stored: "In0", "Out0", "From", "To", the seeds as "Elem_0", "Elem_1", ..., "bNormalize",
// "bAllowZeroLength"; a loaded filter computes from them in its first run.
TEST_F(RandomVectorFiltersTest, TheParametersGoIntoTheFileAndTheFirstRunAfterALoadUsesThem)
{
    Make("Vec2f.RandomSeq", 1, {{"Seed 0", 4u}, {"Normalize", true}, {"From", -3.0f}});
    Run();
    Feed("Number Of Elements", 1, false);
    TiXmlDocument document;
    SaveLoadAndRewire(document, [](TiXmlDocument& file) {
        TiXmlElement& userData = SavedUserData(file, "Vec2f.RandomSeq");
        userData.FirstChildElement("Elem_0")->SetAttribute("value", "1");
        userData.FirstChildElement("bNormalize")->SetAttribute("value", "0");
        userData.FirstChildElement("From")->SetAttribute("value", "0");
    });
    EXPECT_EQ((std::vector<std::string>{"In0", "Out0", "From", "To", "Elem_0", "Elem_1", "bNormalize",
                                        "bAllowZeroLength"}),
              SavedKeys(document, "Vec2f.RandomSeq"));
    EXPECT_STREQ("2", SavedUserData(document, "Vec2f.RandomSeq").FirstChildElement("Elem_1")->Attribute("value"));
    Run();
    EXPECT_TRUE(Out().m_bValid);
    EXPECT_PRED2(Identical, Value(std::vector<Ulvo::Vector2f>{Vec<float, 2>(417.02200f, 435.99490f)}), Out().m_Value);
}
} // namespace
