// The internal-format table of the texture sources: each name is its GL constant's own, and what
// a value outside the table selects and makes.
#include "Plugins/Divededav/GLFilterPack/src/common/TextureFormatNames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace DivededavGLFilterPack;

// The position of an entry is also its option index in the texture sources' panes, so the expected
// list fixes the order as well as the values.
TEST(TextureFormatNames, NineteenFormatsStartingWithTheDefaultRGBA8)
{
    const struct
    {
        const char* name;
        GLenum value; // written out, not taken from the GL header
    } expected[] = {
        {"GL_RGBA8", 0x8058},
        {"GL_RGB8", 0x8051},
        {"GL_RG8", 0x822B},
        {"GL_R8", 0x8229},
        {"GL_DEPTH_COMPONENT24", 0x81A6},
        {"GL_DEPTH_COMPONENT32F", 0x8CAC},
        {"GL_DEPTH_COMPONENT16", 0x81A5},
        {"GL_DEPTH24_STENCIL8", 0x88F0},
        {"GL_DEPTH32F_STENCIL8", 0x8CAD},
        {"GL_R32I", 0x8235},
        {"GL_RG32I", 0x823B},
        {"GL_RGB32I", 0x8D83},
        {"GL_RGBA32I", 0x8D82},
        {"GL_RGBA16", 0x805B},
        {"GL_RGBA16F", 0x881A},
        {"GL_R32F", 0x822E},
        {"GL_RG32F", 0x8230},
        {"GL_RGB32F", 0x8815},
        {"GL_RGBA32F", 0x8814},
    };
    // The loop below indexes both lists with the same i, so a difference in length has to stop the
    // test here.
    ASSERT_EQ(std::size(expected), std::size(TextureFormatNames));
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(expected[i].name, TextureFormatNames[i].m_sName) << "entry " << i;
        EXPECT_EQ(expected[i].value, TextureFormatNames[i].m_Value) << expected[i].name;
        // The lookup goes by value and gives one index for one value, so a constant listed twice
        // would fail at one of its two entries. This makes the loop a check for distinct values
        // too.
        EXPECT_EQ(int(i), NameTableIndex(TextureFormatNames, expected[i].value));
        EXPECT_EQ(expected[i].value, TextureFormatOrDefault(expected[i].value));
        names.push_back(expected[i].name);
    }
    EXPECT_EQ(names, NameTableNames(TextureFormatNames));
}

TEST(TextureFormatNames, AValueOutsideTheTableSelectsNothingAndMakesRGBA8)
{
    // GL_RGBA32UI is a real internal format that the table does not list, so being valid in GL is
    // not enough to be selected.
    for (GLenum outside : {GLenum(0), GLenum(GL_RGBA32UI), GLenum(12345), GLenum(0xFFFFFFFF)})
    {
        EXPECT_EQ(-1, NameTableIndex(TextureFormatNames, outside)) << outside;
        EXPECT_EQ(GLenum(0x8058), TextureFormatOrDefault(outside)) << outside;
    }
}
} // namespace
