// The unary operators: the result of every member for its edge values, bit for bit; when the
// output is flagged valid; what a blueprint file keeps.
#include "support/MathFilterTables.h"

namespace
{
using namespace MathFilterPackTest;

using UnaryOperatorFiltersTest = MathFilterGraphTest;

struct OperatorCase
{
    std::string m_sName;
    Value m_Input;
    Value m_Result;
};

// Results worked out by hand; the trigonometric ones are the double-precision values rounded to
// float for the float members, and the angle conversions multiply by constants of fixed bits.
const std::vector<OperatorCase>& OperatorCases()
{
    static const std::vector<OperatorCase> cases = {
        {"Int.Squared", 65536, 0},
        {"Int.Squared", 46341, -2147479015}, // 2147488281 wraps
        {"Int.Squared", -3, 9},
        {"Int.Cubed", 2000, -589934592},
        {"Int.Cubed", -2, -8},
        {"UInt.Squared", 65536u, 0u},
        {"UInt.Squared", 3u, 9u},
        {"UInt.Cubed", 4294967295u, 4294967295u},
        {"UInt.Cubed", 1625u, 4291015625u},
        {"Float.Squared", 3.0f, 9.0f},
        {"Float.Squared", -0.0f, 0.0f},
        {"Float.Squared", 1e20f, FloatInf},
        {"Float.Squared", FloatNaN, FloatNaN},
        {"Float.Cubed", -2.0f, -8.0f},
        {"Float.Cubed", -0.0f, -0.0f},
        {"Float.Cubed", 1e13f, FloatInf}, // 1e26 is a float, 1e39 is not
        {"Double.Squared", 1e200, DoubleInf},
        {"Double.Squared", 0.1, 0.010000000000000002},
        {"Double.Cubed", 3.0, 27.0},
        {"Double.Cubed", 1e-200, 0.0},
        {"Double.Cubed", -0.5, -0.125},
        {"Float.Cos", 0.0f, 1.0f},
        {"Float.Cos", 3.1415927f, -1.0f},
        {"Float.Cos", FloatInf, FloatNaN},
        {"Float.ACos", -1.0f, 3.1415927f},
        {"Float.ACos", 1.0f, 0.0f},
        {"Float.ACos", 2.0f, FloatNaN},
        {"Float.Sin", 3.1415927f, -8.742278e-08f}, // sin(pi - 8.74e-8), not 0
        {"Float.Sin", -0.0f, -0.0f},
        {"Float.ASin", 1.5f, FloatNaN},
        {"Float.ASin", 1.0f, 1.5707964f},
        {"Float.ASin", -0.0f, -0.0f},
        {"Float.Tan", 0.7853982f, 1.0f},
        {"Float.Tan", 0.0f, 0.0f},
        {"Float.ATan", 1.0f, 0.7853982f},
        {"Float.ATan", FloatInf, 1.5707964f},
        {"Float.ATan", -FloatInf, -1.5707964f},
        {"Double.Cos", 0.0, 1.0},
        {"Double.Cos", DoubleInf, DoubleNaN},
        {"Double.ACos", -1.0, 3.141592653589793},
        {"Double.ACos", 1.5, DoubleNaN},
        {"Double.Sin", -0.0, -0.0},
        {"Double.Sin", DoubleInf, DoubleNaN},
        {"Double.ASin", 1.0, 1.5707963267948966},
        {"Double.ASin", -1.0, -1.5707963267948966},
        {"Double.Tan", -0.0, -0.0},
        {"Double.Tan", DoubleNaN, DoubleNaN},
        {"Double.ATan", 1.0, 0.7853981633974483},
        {"Double.ATan", -DoubleInf, -1.5707963267948966},
        {"Float.RadToDegree", 3.1415927f, 180.0f},
        {"Float.RadToDegree", 1.0f, FromBits<float>(0x42652EE1u)},
        {"Float.RadToDegree", -0.0f, -0.0f},
        {"Float.RadToDegree", 1e37f, FloatInf},
        {"Float.DegreeToRad", 180.0f, 3.1415927f},
        {"Float.DegreeToRad", 1.0f, FromBits<float>(0x3C8EFA35u)},
        {"Float.DegreeToRad", FloatNaN, FloatNaN},
        {"Double.RadToDegree", 1.0, FromBits<double>(0x404CA5DC1A63C1F8ull)},
        {"Double.RadToDegree", 3.141592653589793, 180.0},
        {"Double.DegreeToRad", 1.0, FromBits<double>(0x3F91DF46A2529D39ull)},
        {"Double.DegreeToRad", 180.0, 3.141592653589793},
        {"Double.DegreeToRad", -DoubleInf, -DoubleInf},
    };
    return cases;
}

TEST_F(UnaryOperatorFiltersTest, EveryMemberGivesItsResultBitForBit)
{
    std::set<std::string> covered;
    for (const OperatorCase& c : OperatorCases())
    {
        SCOPED_TRACE(c.m_sName + " of " + ::testing::PrintToString(c.m_Input));
        m_pBlueprint = NewBlueprint();
        Wire(c.m_sName);
        Feed(PortNames(*m_pFilter).front(), c.m_Input);
        Run();
        EXPECT_TRUE(Out().m_bValid);
        EXPECT_PRED2(Identical, c.m_Result, Out().m_Value);
        covered.insert(c.m_sName);
    }
    for (const FilterRow& row : UnaryOperatorFilterRows())
        EXPECT_EQ(1u, covered.count(row.m_sName)) << row.m_sName << " has no case";
}

// The first run squares 3. In the second the producer holds 4: a valid input is squared, an
// input not flagged or without data leaves the result and the flag alone.
TEST_F(UnaryOperatorFiltersTest, OnlyAValidInputRecomputesAndFlagsTheResult)
{
    const struct
    {
        const char* input;
        double result;
        bool valid;
    } cases[] = {
        {"valid", 16.0, true},
        {"not valid", 9.0, false},
        {"no data", 9.0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        m_pBlueprint = NewBlueprint();
        Wire("Double.Squared");
        Feed("A", 3.0);
        Run();
        const Seen first = Out();
        ASSERT_TRUE(first.m_bValid);

        if (std::string(c.input) == "no data")
            FeedNothing("A");
        else
            Feed("A", 4.0, std::string(c.input) == "valid");
        Run();
        EXPECT_EQ(first.m_pData, Out().m_pData) << "the output points at the result";
        EXPECT_EQ(Value(c.result), Out().m_Value);
        EXPECT_EQ(c.valid, Out().m_bValid);
    }
}

// The blueprint keeps the edges under "hIn" and "hOut", not the result.
TEST_F(UnaryOperatorFiltersTest, AFileKeepsTheEdgesButNotTheResult)
{
    Wire("Float.DegreeToRad");
    EXPECT_EQ((std::vector<std::string>{"Degree", "Rad"}), PortNames(*m_pFilter));
    Feed("Degree", 180.0f);
    Run();
    TiXmlDocument document;
    SaveLoadAndRewire(document);
    EXPECT_EQ((std::vector<std::string>{"hIn", "hOut"}), SavedKeys(document, "Float.DegreeToRad"));
    Feed("Degree", 90.0f, false);
    Run(); // the loaded edge flags the input: the loaded filter computes
    Run();
    EXPECT_FALSE(Out().m_bValid);
    EXPECT_EQ(Value(90.0f * FromBits<float>(0x3C8EFA35u)), Out().m_Value);
}
} // namespace
