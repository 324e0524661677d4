// The binary operators: the result of every member for its edge operands, bit for bit; when the
// output is flagged valid; integer division by zero; what a blueprint file keeps.
#include "support/MathFilterTables.h"

#include "support/ErrorText.h"

namespace
{
using namespace MathFilterPackTest;

using BinaryOperatorFiltersTest = MathFilterGraphTest;

// The 4 by 4 translation by (x, y, z) and the uniform scale by s.
Ulvo::Matrix44f Translation(float x, float y, float z)
{
    // The elements are listed row by row, so x, y and z form the last column: Translation(1, 2, 3)
    // takes the column vector (0, 0, 0, 1) to (1, 2, 3, 1). The expected matrix products below
    // rest on this layout.
    return Mat<float, 4>(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}
Ulvo::Matrix44f UniformScale(float s)
{
    // The last diagonal element stays 1, so only the three axes scale. As the left factor it also
    // scales the offsets of the matrix to its right.
    return Mat<float, 4>(s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1);
}

// One row of the table. Each Value must hold the very type of the port it stands for, so the
// suffix of a literal matters: 1 is an int, 1u an unsigned int, 1.0f a float and 1.0 a double.
struct OperatorCase
{
    std::string m_sName;
    Value m_A;
    Value m_B;
    // The type follows the operator: comparisons give a bool, while LogicalAnd and LogicalOr stay
    // in the operand type and give 1 or 0. So 2 and 3 give 1, where a bitwise and would give 2.
    Value m_Result;
};

// Results worked out by hand: wrapping modulo 2^32, IEEE infinities, NaN and signed zeros,
// single against double precision, the order of a matrix product and of its sums.
const std::vector<OperatorCase>& OperatorCases()
{
    // Built once, at the first call. Some rows traced: 65537 * 65537 is 2^32 + 131073, which
    // leaves 131073; IntMin / -1 would be 2^31, which wraps back to IntMin; -7 / 2 is cut towards
    // zero to -3. Max and Min give their second operand whenever the first does not win the
    // comparison. That shows with NaN, where the comparison is false (Max of NaN and 1 is 1, of 1
    // and NaN is NaN), and with zeros, which compare equal (Max of 0 and -0 is -0).
    static const std::vector<OperatorCase> cases = {
        {"Int.Plus", IntMax, 1, IntMin},
        {"Int.Plus", IntMin, -1, IntMax},
        {"Int.Plus", -5, 3, -2},
        {"Int.Minus", IntMin, 1, IntMax},
        {"Int.Minus", 3, 5, -2},
        {"Int.Divides", -7, 2, -3},
        {"Int.Divides", 7, -2, -3},
        {"Int.Divides", IntMin, -1, IntMin},
        {"Int.Divides", IntMin, 1, IntMin},
        {"Int.Divides", 0, -3, 0},
        {"Int.Multiplies", 65536, 65536, 0},
        {"Int.Multiplies", 65537, 65537, 131073},
        {"Int.Multiplies", -3, 4, -12},
        {"Int.Multiplies", IntMin, -1, IntMin},
        {"Int.Max", -1, 1, 1},
        {"Int.Max", IntMin, IntMax, IntMax},
        {"Int.Min", -1, 1, -1},
        {"UInt.Plus", UIntMax, 1u, 0u},
        {"UInt.Minus", 0u, 1u, UIntMax},
        {"UInt.Divides", 7u, 2u, 3u},
        {"UInt.Divides", UIntMax, 2u, 2147483647u},
        {"UInt.Multiplies", 65536u, 65536u, 0u},
        {"UInt.Multiplies", UIntMax, UIntMax, 1u},
        {"UInt.Max", UIntMax, 1u, UIntMax},
        {"UInt.Min", UIntMax, 1u, 1u},
        {"Float.Plus", 1e8f, 1.0f, 1e8f}, // single precision: 100000001 is no float
        {"Float.Plus", FloatMax, FloatMax, FloatInf},
        {"Float.Plus", -0.0f, -0.0f, -0.0f},
        {"Float.Plus", 0.1f, 0.2f, 0.3f},
        {"Float.Minus", 1.0f, 1.0f, 0.0f},
        {"Float.Minus", -0.0f, 0.0f, -0.0f},
        {"Float.Minus", FloatInf, FloatInf, FloatNaN},
        {"Float.Divides", 1.0f, 0.0f, FloatInf},
        {"Float.Divides", -1.0f, 0.0f, -FloatInf},
        {"Float.Divides", 1.0f, -0.0f, -FloatInf},
        {"Float.Divides", 0.0f, 0.0f, FloatNaN},
        {"Float.Divides", 1.0f, 3.0f, FromBits<float>(0x3EAAAAABu)},
        {"Float.Multiplies", 1e20f, 1e20f, FloatInf},
        {"Float.Multiplies", -0.0f, 5.0f, -0.0f},
        {"Float.Multiplies", 1.5f, -4.0f, -6.0f},
        {"Float.Max", FloatNaN, 1.0f, 1.0f},
        {"Float.Max", 1.0f, FloatNaN, FloatNaN},
        {"Float.Max", 0.0f, -0.0f, -0.0f},
        {"Float.Max", -0.0f, 0.0f, 0.0f},
        {"Float.Max", 2.0f, 1.0f, 2.0f},
        {"Float.Min", FloatNaN, 1.0f, 1.0f},
        {"Float.Min", 1.0f, FloatNaN, FloatNaN},
        {"Float.Min", 0.0f, -0.0f, -0.0f},
        {"Float.Min", 1.0f, 2.0f, 1.0f},
        {"Double.Plus", 1e8, 1.0, 100000001.0},
        {"Double.Plus", 0.1, 0.2, 0.30000000000000004},
        {"Double.Minus", 1e300, -1e300, 2e300},
        {"Double.Minus", DoubleInf, DoubleInf, DoubleNaN},
        {"Double.Divides", 1.0, 0.0, DoubleInf},
        {"Double.Divides", -1.0, -0.0, DoubleInf},
        {"Double.Divides", 0.0, 0.0, DoubleNaN},
        {"Double.Divides", 1.0, 3.0, FromBits<double>(0x3FD5555555555555ull)},
        {"Double.Multiplies", 1e200, 1e200, DoubleInf},
        {"Double.Multiplies", 1e200, -1e200, -DoubleInf},
        {"Double.Multiplies", 0.5, 0.25, 0.125},
        {"Double.Max", DoubleNaN, 1.0, 1.0},
        {"Double.Max", -3.0, -2.0, -2.0},
        {"Double.Min", 1.0, DoubleNaN, DoubleNaN},
        {"Double.Min", -3.0, -2.0, -3.0},
        {"Float.ATan2", 1.0f, 0.0f, 1.5707964f},
        {"Float.ATan2", 0.0f, -1.0f, 3.1415927f},
        {"Float.ATan2", -0.0f, -1.0f, -3.1415927f},
        {"Float.ATan2", FloatNaN, 1.0f, FloatNaN},
        {"Double.ATan2", 0.0, -1.0, 3.141592653589793},
        {"Double.ATan2", 1.0, 1.0, 0.7853981633974483},
        {"Double.ATan2", -0.0, 1.0, -0.0},
        {"Int.LogicalAnd", 2, 3, 1},
        {"Int.LogicalAnd", 0, 5, 0},
        {"Int.LogicalAnd", -1, IntMin, 1},
        {"Int.LogicalOr", 0, -5, 1},
        {"Int.LogicalOr", 0, 0, 0},
        {"UInt.LogicalAnd", UIntMax, 2u, 1u},
        {"UInt.LogicalAnd", 1u, 0u, 0u},
        {"UInt.LogicalOr", 0u, 7u, 1u},
        {"UInt.LogicalOr", 0u, 0u, 0u},
        {"Int.Less", -1, 1, true},
        {"Int.Less", 1, 1, false},
        {"Int.Greater", -1, 1, false},
        {"Int.LessEqual", 1, 1, true},
        {"Int.GreaterEqual", IntMin, IntMax, false},
        {"Int.EqualTo", 5, 5, true},
        {"Int.NotEqualTo", 5, 5, false},
        {"Int.NotEqualTo", 5, 6, true},
        {"UInt.Less", 1u, UIntMax, true},
        {"UInt.Greater", UIntMax, 1u, true},
        {"UInt.LessEqual", 2u, 1u, false},
        {"UInt.GreaterEqual", 0u, 0u, true},
        {"UInt.EqualTo", 0u, 1u, false},
        {"UInt.NotEqualTo", 0u, 1u, true},
        {"Float.Less", FloatNaN, 1.0f, false},
        {"Float.Less", -0.0f, 0.0f, false},
        {"Float.Less", -FloatInf, FloatMax, true},
        {"Float.Greater", 1.0f, FloatNaN, false},
        {"Float.Greater", 2.0f, 1.0f, true},
        {"Float.LessEqual", -0.0f, 0.0f, true},
        {"Float.LessEqual", FloatNaN, FloatNaN, false},
        {"Float.GreaterEqual", FloatNaN, FloatNaN, false},
        {"Float.GreaterEqual", 1.0f, 1.0f, true},
        {"Float.EqualTo", FloatNaN, FloatNaN, false},
        {"Float.EqualTo", 0.0f, -0.0f, true},
        {"Float.NotEqualTo", FloatNaN, FloatNaN, true},
        {"Float.NotEqualTo", 1.0f, 1.0f, false},
        {"Double.Less", -DoubleInf, DoubleInf, true},
        {"Double.Greater", DoubleNaN, 0.0, false},
        {"Double.LessEqual", DoubleNaN, 0.0, false},
        {"Double.GreaterEqual", DoubleNaN, 1.0, false},
        {"Double.GreaterEqual", 1.0, DoubleNaN, false},
        {"Double.GreaterEqual", 2.0, 1.0, true},
        {"Double.EqualTo", 0.1, 0.1, true},
        {"Double.NotEqualTo", DoubleNaN, 0.0, true},
        {"Double.NotEqualTo", 0.5, 0.5, false},
        {"Vec2f.Plus", Vec<float, 2>(1, 2), Vec<float, 2>(0.5, 0.25), Vec<float, 2>(1.5, 2.25)},
        {"Vec2f.Minus", Vec<float, 2>(1, 2), Vec<float, 2>(0.5, 4), Vec<float, 2>(0.5, -2)},
        {"Vec3f.Plus", Vec<float, 3>(FloatMax, 1e8f, -0.0f), Vec<float, 3>(FloatMax, 1, -0.0f),
         Vec<float, 3>(FloatInf, 1e8f, -0.0f)},
        {"Vec3f.Minus", Vec<float, 3>(1, 2, 3), Vec<float, 3>(0.5, 0.5, 0.5), Vec<float, 3>(0.5, 1.5, 2.5)},
        {"Vec4f.Plus", Vec<float, 4>(1, 2, 3, 1), Vec<float, 4>(1, 1, 1, 0), Vec<float, 4>(2, 3, 4, 1)},
        {"Vec4f.Minus", Vec<float, 4>(0, 0, 0, 1), Vec<float, 4>(1, 2, 3, 1), Vec<float, 4>(-1, -2, -3, 0)},
        {"Vec2d.Plus", Vec<double, 2>(1e8, 0.1), Vec<double, 2>(1, 0.2), Vec<double, 2>(100000001.0, 0.30000000000000004)},
        {"Vec2d.Minus", Vec<double, 2>(DoubleInf, 1), Vec<double, 2>(DoubleInf, 3), Vec<double, 2>(DoubleNaN, -2)},
        {"Vec3d.Plus", Vec<double, 3>(1, 2, 3), Vec<double, 3>(-1, -2, -3), Vec<double, 3>(0, 0, 0)},
        {"Vec3d.Minus", Vec<double, 3>(1, 2, 3), Vec<double, 3>(0.5, 0.5, 0.5), Vec<double, 3>(0.5, 1.5, 2.5)},
        {"Vec4d.Plus", Vec<double, 4>(1, 2, 3, 4), Vec<double, 4>(4, 3, 2, 1), Vec<double, 4>(5, 5, 5, 5)},
        {"Vec4d.Minus", Vec<double, 4>(-0.0, 1, 2, 3), Vec<double, 4>(0, 1, 2, 4), Vec<double, 4>(-0.0, 0, 0, -1)},
        {"Vec2i.Plus", Vec<int, 2>(IntMax, IntMin), Vec<int, 2>(1, -1), Vec<int, 2>(IntMin, IntMax)},
        {"Vec2i.Minus", Vec<int, 2>(IntMin, 5), Vec<int, 2>(1, 7), Vec<int, 2>(IntMax, -2)},
        {"Vec3i.Plus", Vec<int, 3>(1, 2, 3), Vec<int, 3>(-1, 5, IntMax), Vec<int, 3>(0, 7, IntMin + 2)},
        {"Vec3i.Minus", Vec<int, 3>(0, IntMax, 3), Vec<int, 3>(IntMin, -1, 3), Vec<int, 3>(IntMin, IntMin, 0)},
        // A translation times a scale scales first: the translation stays (1, 2, 3).
        {"Matrix44f.Multiplies", Translation(1, 2, 3), UniformScale(2),
         Mat<float, 4>(2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1)},
        // A scale times a translation translates first: the translation is scaled to (2, 4, 6).
        {"Matrix44f.Multiplies", UniformScale(2), Translation(1, 2, 3),
         Mat<float, 4>(2, 0, 0, 2, 0, 2, 0, 4, 0, 0, 2, 6, 0, 0, 0, 1)},
        {"Matrix33f.Multiplies", Mat<float, 3>(1, 2, 0, 0, 1, 3, 4, 0, 1), Mat<float, 3>(1, 0, 2, 1, 1, 0, 0, 2, 1),
         Mat<float, 3>(3, 2, 2, 1, 7, 3, 4, 2, 9)},
        // Sums run from the first product on, left to right, in single precision:
        // (1e8 + 1) - 1e8 is 0, where another order would give 1.
        {"Matrix33f.Multiplies", Mat<float, 3>(1e8f, 1, -1e8f, 0, 1, 0, 0, 0, 1), Mat<float, 3>(1, 0, 0, 1, 1, 0, 1, 0, 1),
         Mat<float, 3>(0, 1, -1e8f, 1, 1, 0, 1, 0, 1)},
        // Sums of -0 products stay -0 (a sum begun at +0 would not).
        {"Matrix33f.Multiplies", Mat<float, 3>(-1, -1, -1, -1, -1, -1, -1, -1, -1), Mat<float, 3>(0, 0, 0, 0, 0, 0, 0, 0, 0),
         Mat<float, 3>(-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f)},
    };
    return cases;
}

// Works in two directions: every row of the table must compute its result, and every operator
// listed by BinaryOperatorFilterRows must have a row.
TEST_F(BinaryOperatorFiltersTest, EveryMemberGivesItsResultBitForBit)
{
    // Names only, so the many rows of one operator count once and count() below is 0 or 1.
    std::set<std::string> covered;
    for (const OperatorCase& c : OperatorCases())
    {
        // All rows share the same assertions, so a failure can be told apart only by this trace of
        // name and operands.
        SCOPED_TRACE(c.m_sName + " of " + ::testing::PrintToString(c.m_A) + " and " + ::testing::PrintToString(c.m_B));
        // A new graph for each row: the filter starts without a result, so one left by the
        // previous row cannot pass for this row's.
        m_pBlueprint = NewBlueprint();
        Wire(c.m_sName);
        Feed("A", c.m_A);
        Feed("B", c.m_B);
        Run();
        EXPECT_TRUE(Out().m_bValid);
        // Equality would not do here: NaN differs from itself, so the NaN rows would fail, and -0
        // equals +0, so a lost sign would go unnoticed.
        EXPECT_PRED2(Identical, c.m_Result, Out().m_Value);
        covered.insert(c.m_sName);
    }
    // Runs after the loop, when the set is complete. An operator added to the list without a case
    // fails here by name.
    for (const FilterRow& row : BinaryOperatorFilterRows())
        EXPECT_EQ(1u, covered.count(row.m_sName)) << row.m_sName << " has no case";
}

// An integer division by zero would end the program; it throws instead and keeps the last result.
// The run stops there; a later run with a divisor computes again.
TEST_F(BinaryOperatorFiltersTest, AnIntegerDivisionByZeroThrowsAndKeepsTheLastResult)
{
    // The rows hold int and unsigned int only. The divisor 1 chosen below and the cast of the
    // output's data depend on that.
    const struct
    {
        const char* name;
        Value a;
        Value b;
        Value previous; // a / 1
    } cases[] = {
        {"Int.Divides", 7, 0, 7},
        {"Int.Divides", IntMin, 0, IntMin},
        {"Int.Divides", 0, 0, 0},
        {"UInt.Divides", 7u, 0u, 7u},
        {"UInt.Divides", 0u, 0u, 0u},
    };
    for (const auto& c : cases)
    {
        // The middle piece has to be a std::string, because name is a plain character pointer and
        // two of those cannot be added.
        SCOPED_TRACE(c.name + std::string(" of ") + ::testing::PrintToString(c.a));
        m_pBlueprint = NewBlueprint();
        Wire(c.name);
        // The divisor must have the same type as the dividend, since both feed ports of one
        // operator: an int 1 for Int.Divides, an unsigned 1 for UInt.Divides.
        const Value one = std::holds_alternative<int>(c.a) ? Value(1) : Value(1u);
        Feed("A", c.a);
        Feed("B", one);
        Run();
        // Taken before the failing run, so that the address of the result can be compared
        // afterwards.
        const Seen before = Out();

        // Only B changes; A keeps the value fed for the first run, so this run would compute a /
        // 0.
        Feed("B", c.b);
        // The call to Run sits inside the lambda so that the exception is caught there and its
        // text compared; the test then carries on with the same graph.
        EXPECT_EQ("Division by zero", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        // The filter's own port is looked up instead of asking Out(), because the throw cut the
        // run short and whatever follows the filter may not have run.
        const PortHandle<Port> output = FindPort(*m_pFilter, "A / B");
        EXPECT_EQ(before.m_pData, (*output).GetDataPointer());
        // The port hands out an untyped pointer. Visiting the expected value supplies the type to
        // cast it to, so previous must hold the same type as the output.
        std::visit([&](const auto& previous) {
            using T = std::decay_t<decltype(previous)>;
            // The result is still a / 1. The rows with 7 and IntMin tell a kept result from one
            // reset to zero.
            EXPECT_EQ(previous, *static_cast<const T*>((*output).GetDataPointer()));
        },
                   c.previous);

        // The exception leaves the filter usable: with the divisor back at 1, the same graph gives
        // a / 1 again, flagged valid.
        Feed("B", one);
        Run();
        EXPECT_TRUE(Out().m_bValid);
        EXPECT_EQ(c.previous, Out().m_Value);
    }
}

// What a producer hands to one input in the second run. The trace below prints these as numbers: 0
// for Valid, 1 for NotValid, 2 for NoData.
enum class Input
{
    Valid,
    NotValid, // the producer's value, not flagged
    NoData, // the producer delivered nothing
};

// The first run computes 10 - 3 = 7. In the second, the producers hold 20 and 5 with the case's
// flags: a valid input recomputes with the other input's current value.
TEST_F(BinaryOperatorFiltersTest, EitherValidInputRecomputesAndFlagsTheResult)
{
    // The results tell the sources apart: 20 - 5 = 15 uses both current values, whereas a filter
    // that held on to an old operand would give 20 - 3 = 17 or 10 - 5 = 5, and 7 is the first
    // result kept. An input without data prevents the computation even when the other one is
    // valid.
    const struct
    {
        Input a;
        Input b;
        int result;
        bool valid;
    } cases[] = {
        {Input::Valid, Input::Valid, 15, true},
        {Input::Valid, Input::NotValid, 15, true},
        {Input::NotValid, Input::Valid, 15, true},
        {Input::NotValid, Input::NotValid, 7, false},
        {Input::Valid, Input::NoData, 7, false},
        {Input::NoData, Input::Valid, 7, false},
        {Input::NoData, Input::NoData, 7, false},
    };
    // Turns a state into the matching call. For NoData the value is ignored; otherwise the
    // producer holds it and only the flag differs.
    const auto feed = [this](const std::string& input, Input state, int value) {
        if (state == Input::NoData)
            FeedNothing(input);
        else
            Feed(input, value, state == Input::Valid);
    };
    for (const auto& c : cases)
    {
        // A scoped enumeration has no stream output of its own, hence the casts to int.
        SCOPED_TRACE(::testing::Message() << "A " << int(c.a) << ", B " << int(c.b));
        m_pBlueprint = NewBlueprint();
        Wire("Int.Minus");
        Feed("A", 10);
        Feed("B", 3);
        Run();
        const Seen first = Out();
        // Asserted, not just expected: without a first result of 7 the rows that expect it to be
        // kept would prove nothing. A failure here ends the whole test, including the remaining
        // rows.
        ASSERT_TRUE(first.m_bValid);
        ASSERT_EQ(Value(7), first.m_Value);

        feed("A", c.a, 20);
        feed("B", c.b, 5);
        Run();
        // Holds in every row, also where nothing is computed: the result is overwritten in place
        // and the output is never redirected to an input.
        EXPECT_EQ(first.m_pData, Out().m_pData) << "the output points at the result";
        EXPECT_EQ(Value(c.result), Out().m_Value);
        EXPECT_EQ(c.valid, Out().m_bValid);
    }
}

// The blueprint keeps the edges under "In0", "In1" and "Out", not the result.
TEST_F(BinaryOperatorFiltersTest, AFileKeepsTheEdgesButNotTheResult)
{
    Wire("Float.Less");
    Feed("A", 1.0f);
    Feed("B", 2.0f);
    // 1 < 2 leaves a result of true before saving.
    Run();
    TiXmlDocument document;
    SaveLoadAndRewire(document);
    // Compared as a list, so the order of the keys counts too, and a key for the result would fail
    // as one too many.
    EXPECT_EQ((std::vector<std::string>{"In0", "In1", "Out"}), SavedKeys(document, "Float.Less"));
    Feed("A", 3.0f, false);
    Feed("B", 2.0f, false);
    Run(); // the loaded edges flag both inputs: the loaded filter computes
    // The first of the two runs computes 3 < 2, which is false. This one finds neither input
    // flagged, so it keeps false and clears the flag.
    Run();
    EXPECT_FALSE(Out().m_bValid);
    EXPECT_EQ(Value(false), Out().m_Value);
    // Only A is fed again. B still holds 2 without its flag, and one valid input is enough to
    // compute 1 < 2.
    Feed("A", 1.0f);
    Run();
    EXPECT_TRUE(Out().m_bValid);
    EXPECT_EQ(Value(true), Out().m_Value);
}
} // namespace
