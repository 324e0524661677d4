// The text renderer's font image and its text layout, without a GPU: the image's storage and the
// rules every glyph keeps, then how strings become lines and lines glyph indices.
#include "Plugins/Divededav/GLFilterPack/src/common/TextLayout.h"
#include "Plugins/Divededav/GLFilterPack/src/common/TextRendererFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace DivededavGLFilterPack;

constexpr int Width = 950;
constexpr int Height = 20;

// The grey value of pixel (x, y) of the glyph of the code, y counted from the bottom.
std::uint8_t At(char code, int x, int y)
{
    const std::vector<std::uint8_t>& data = TextFont::Image().Data;
    return data[3 * (static_cast<size_t>(y) * Width + static_cast<size_t>(code - 32) * 10 + static_cast<size_t>(x))];
}

// The inked (x, y) of the glyph.
std::set<std::pair<int, int>> InkOf(char code)
{
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            if (At(code, x, y) != 0)
                ink.insert({x, y});
    return ink;
}

// The lowest and highest inked row of the glyph.
std::pair<int, int> RowsOf(char code)
{
    int low = 20;
    int high = -1;
    for (const auto& [x, y] : InkOf(code))
    {
        low = std::min(low, y);
        high = std::max(high, y);
    }
    return {low, high};
}

std::set<std::pair<int, int>> Block(int x0, int x1, int y0, int y1)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            pixels.insert({x, y});
    return pixels;
}

TEST(TextRendererFontTest, TheImageIsGreyRgbOf950By20BottomRowFirstWithoutPadding)
{
    const Ulvo::GFX::ImageData& image = TextFont::Image();
    EXPECT_EQ(31, image.Format);
    EXPECT_EQ(6, image.ChannelFormat);
    EXPECT_EQ(2, image.Type);
    EXPECT_EQ(unsigned(Width), image.Width);
    EXPECT_EQ(unsigned(Height), image.Height);
    EXPECT_EQ(0u, image.Depth);
    EXPECT_EQ(0u, image.Layers);
    EXPECT_EQ(1u, image.MipLevels);
    EXPECT_EQ(3u, image.BytesPerPixel);
    ASSERT_EQ(57000u, image.Data.size());
    for (size_t pixel = 0; pixel < image.Data.size(); pixel += 3)
    {
        ASSERT_TRUE(image.Data[pixel] == 0 || image.Data[pixel] == 255) << pixel;
        ASSERT_EQ(image.Data[pixel], image.Data[pixel + 1]) << pixel;
        ASSERT_EQ(image.Data[pixel], image.Data[pixel + 2]) << pixel;
    }
    // Bottom row first: the first 2850 bytes are row 0, which holds no ink; '_' inks row 4 of its
    // cell, 4 rows of 2850 bytes in.
    EXPECT_TRUE(std::all_of(image.Data.begin(), image.Data.begin() + 2850, [](std::uint8_t v) { return v == 0; }));
    const size_t underscore = 4 * 2850 + 3 * ('_' - 32) * 10;
    for (size_t x = 0; x < 9; ++x)
        EXPECT_EQ(255, image.Data[underscore + 3 * x]) << x;
    EXPECT_EQ(0, image.Data[underscore + 3 * 9]);
}

TEST(TextRendererFontTest, InkLiesOnlyInRows4To15AndColumns0To8AndEveryGlyphButTheSpaceHasSome)
{
    EXPECT_TRUE(InkOf(' ').empty());
    for (int code = 33; code <= 126; ++code)
    {
        SCOPED_TRACE(code);
        const std::set<std::pair<int, int>> ink = InkOf(static_cast<char>(code));
        EXPECT_FALSE(ink.empty());
        for (const auto& [x, y] : ink)
        {
            EXPECT_LE(x, 8);
            EXPECT_GE(y, 4);
            EXPECT_LE(y, 15);
        }
    }
}

TEST(TextRendererFontTest, TheTellingCellsAreExact)
{
    EXPECT_EQ(Block(4, 5, 4, 15), InkOf('|'));
    EXPECT_EQ(Block(0, 8, 4, 4), InkOf('_'));
    EXPECT_EQ(Block(4, 5, 6, 6), InkOf('.'));
}

TEST(TextRendererFontTest, LettersAndDigitsKeepTheirLines)
{
    const struct
    {
        const char* glyphs;
        int lowest;
        int highest;
    } lines[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 6, 14}, // capitals and digits
        {"acemnorsuvwxz", 6, 11}, // lower case without ascenders or descenders
        {"bdhkl", 6, 14}, // ascenders
        {"gpqy", 4, 11}, // descenders
    };
    for (const auto& line : lines)
        for (const char* glyph = line.glyphs; *glyph != '\0'; ++glyph)
            EXPECT_EQ(std::make_pair(line.lowest, line.highest), RowsOf(*glyph)) << *glyph;
    EXPECT_EQ(4, RowsOf('j').first);
}

TEST(TextRendererFontTest, ASheetThatBreaksItsLayoutIsRefusedWithThePlace)
{
    std::string sheet = TextFont::Sheet;
    const std::string wrongMark = std::string(sheet).replace(sheet.find('#'), 1, "x");
    EXPECT_THROW(TextFont::ExpandSheet(wrongMark.c_str()), std::logic_error);
    EXPECT_THROW(TextFont::ExpandSheet("\n!\n"), std::logic_error);
    std::string wrongLabel = sheet;
    wrongLabel[wrongLabel.find('A')] = 'B';
    EXPECT_THROW(TextFont::ExpandSheet(wrongLabel.c_str()), std::logic_error);
}

TEST(TextLayoutTest, RunsOfLineBreaksSeparateLinesAndEmptyLinesVanish)
{
    const struct
    {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\n\n\nb", {"a", "b"}},
        {"", {}},
        {"\n\r\n", {}},
        {"\r\nab\n", {"ab"}},
        {"one\rtwo\nthree", {"one", "two", "three"}},
        {" \t \n x", {" \t ", " x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.lines, TextLayout::SplitLines(c.text)) << c.text;
}

// Entries past the 1024 the buffer holds are never written: the guard behind them stays.
std::vector<std::int32_t> EntriesOf(const std::string& line)
{
    constexpr std::int32_t Guard = 0x7777;
    std::vector<std::int32_t> buffer(1024 + 16, Guard);
    const size_t count = TextLayout::FillGlyphEntries(line, buffer.data());
    EXPECT_LE(count, 1024u);
    EXPECT_TRUE(std::all_of(buffer.begin() + 1024, buffer.end(), [](std::int32_t v) { return v == Guard; }));
    buffer.resize(count);
    return buffer;
}

TEST(TextLayoutTest, EachByteGivesItsGlyphIndexAndATabFourBlankCells)
{
    const struct
    {
        std::string line;
        std::vector<std::int32_t> entries;
    } cases[] = {
        {" A~", {0, 33, 94}},
        {"\t", {0, 0, 0, 0}},
        {"a\tb", {65, 0, 0, 0, 0, 66}},
        // Bytes outside 32 to 126 give indices outside 0 to 94: control codes, DEL and the bytes
        // of a UTF-8 sequence ("é" is C3 A9, read as signed bytes).
        {"\x01\x7f", {-31, 95}},
        {"\xc3\xa9", {-61 - 32, -87 - 32}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.entries, EntriesOf(c.line)) << c.line;
}

TEST(TextLayoutTest, ALineStopsAt1024EntriesAndATabTakesOnlyTheCellsLeft)
{
    const std::vector<std::int32_t> cut = EntriesOf(std::string(1030, 'x'));
    EXPECT_EQ(std::vector<std::int32_t>(1024, 'x' - 32), cut);

    const std::vector<std::int32_t> tab = EntriesOf(std::string(1022, 'x') + "\ty");
    ASSERT_EQ(1024u, tab.size());
    EXPECT_EQ('x' - 32, tab[1021]);
    EXPECT_EQ(0, tab[1022]);
    EXPECT_EQ(0, tab[1023]);
}
} // namespace
