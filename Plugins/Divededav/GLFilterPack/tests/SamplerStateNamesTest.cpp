// The sampler-state tables the parameter panes offer: each name is its GL constant's own.
#include "Plugins/Divededav/GLFilterPack/src/common/SamplerStateNames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace DivededavGLFilterPack;

// Each test passes a braced list of these rows to ExpectTable, which compares it with a filter
// pack table position by position, so the order of the entries is checked as well as their names
// and values.
struct ExpectedName
{
    const char* name;
    GLenum value; // written out, not taken from the GL header
};

// N is deduced from the array reference, so an entry added to or dropped from a table changes N
// and fails the size check until the expected list follows.
template <size_t N>
void ExpectTable(const SamplerStateName (&table)[N], const std::vector<ExpectedName>& expected)
{
    // A mismatch returns from this helper, so the loop cannot index past the end of the shorter
    // list.
    ASSERT_EQ(expected.size(), N);
    for (size_t i = 0; i < N; ++i)
    {
        EXPECT_EQ(expected[i].name, table[i].m_sName) << "entry " << i;
        EXPECT_EQ(expected[i].value, table[i].m_Value) << expected[i].name;
    }
}

TEST(SamplerStateNames, WrapModesStartWithClampToEdge)
{
    ExpectTable(WrapModeNames, {{"GL_CLAMP_TO_EDGE", 0x812F},
                                {"GL_MIRRORED_REPEAT", 0x8370},
                                {"GL_REPEAT", 0x2901},
                                {"GL_MIRROR_CLAMP_TO_EDGE", 0x8743},
                                {"GL_CLAMP_TO_BORDER", 0x812D}});
}

TEST(SamplerStateNames, MinificationOffersEveryMipmapFilter)
{
    ExpectTable(MinificationFilterNames, {{"GL_NEAREST", 0x2600},
                                          {"GL_LINEAR", 0x2601},
                                          {"GL_NEAREST_MIPMAP_NEAREST", 0x2700},
                                          {"GL_LINEAR_MIPMAP_NEAREST", 0x2701},
                                          {"GL_NEAREST_MIPMAP_LINEAR", 0x2702},
                                          {"GL_LINEAR_MIPMAP_LINEAR", 0x2703}});
}

// GL accepts just these two values for magnification; a mipmap filter there raises
// GL_INVALID_ENUM.
TEST(SamplerStateNames, MagnificationOffersNoMipmapFilter)
{
    ExpectTable(MagnificationFilterNames, {{"GL_NEAREST", 0x2600}, {"GL_LINEAR", 0x2601}});
}
} // namespace
