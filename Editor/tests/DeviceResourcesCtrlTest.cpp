// The "Configuration" pane's helpers that need no window.
#include "Editor/DeviceResourcesCtrl.h"

#include <gtest/gtest.h>

#include <cstdint>

// Feeds a table of signed values to ToHexString and compares the text exactly: negative input
// comes out as its 32-bit two's complement pattern, so -1 gives eight digits, while zero still
// gives one.
TEST(DeviceResourcesCtrl, ToHexStringWritesUpperCaseDigitsWithoutLeadingZeros)
{
    const struct
    {
        std::int32_t value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {0x1A2B, "1A2B"},
        {0xabcdef, "ABCDEF"},
        {0x00400001, "400001"},
        {INT32_MAX, "7FFFFFFF"},
        {-1, "FFFFFFFF"},
        {INT32_MIN, "80000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, UlvoEditor::ToHexString(c.value)) << c.value;
}
