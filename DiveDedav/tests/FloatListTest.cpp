// Comma-separated texts read into lists of floats.
#include "DiveDedav/FloatList.h"
#include "support/FloatListCases.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

namespace
{
using UlvoTest::FloatListCase;

TEST(FloatList, EachTextGivesItsValuesOrFailsAfterTheFieldsBeforeTheBadOne)
{
    for (const FloatListCase& c : UlvoTest::FloatListCases())
    {
        SCOPED_TRACE(c);
        std::vector<float> values = {99.0f, 98.0f}; // emptied first
        EXPECT_EQ(ExpectedThrow(c), UlvoTest::ThrownBy([&] { Ulvo::ParseFloatList(c.text, values); }));
        EXPECT_EQ(c.values, values);
    }
}

// {field, value}: what std::stof's reading rules give, checked against the C library's own
// strtod narrowed to float.
TEST(FloatList, AFieldReadsAsTheLongestNumberAfterBlanks)
{
    const char* fields[] = {"0.1", "  12", "\n-3.25e-2xyz", "0x10", "1e-30", "7.", ".5", "3.4028235e38",
                            "-0", "1e38", "inf", "-Infinity"};
    for (const char* field : fields)
    {
        SCOPED_TRACE(field);
        const float expected = static_cast<float>(std::strtod(field, nullptr));
        const float actual = Ulvo::StringToFloat(field);
        EXPECT_EQ(std::signbit(expected), std::signbit(actual));
        EXPECT_EQ(expected, actual);
    }
    EXPECT_TRUE(std::isnan(Ulvo::StringToFloat("nan")));
}

// Beyond the float range but within the double range: the nearest float in IEEE rounding, the
// infinity of the sign from half a unit above the largest float, the largest float below that.
TEST(FloatList, AFieldBeyondTheFloatRangeRoundsToTheInfinityOfItsSign)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float largest = std::numeric_limits<float>::max();
    const struct
    {
        const char* field;
        float value;
    } cases[] = {{"1e39", infinity}, {"-1e300", -infinity}, {"3.4028235677973366e38", infinity}, {"3.40282356e38", largest}, {"-3.40282356e38", -largest}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.value, Ulvo::StringToFloat(c.field));
    }
}

TEST(FloatList, ReadingLeavesErrnoAsItWas)
{
    errno = EDOM;
    EXPECT_EQ(UlvoTest::ExpectedThrow({"", {}, UlvoTest::FloatListError::OutOfRange}),
              UlvoTest::ThrownBy([] { Ulvo::StringToFloat("1e999"); }));
    EXPECT_EQ(EDOM, errno);
}
} // namespace
