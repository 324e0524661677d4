// Tests of the DDS reader: header checks, format tables, mipmap counts, lying headers, and the
// vertical flip of every level and face, checked against ImageMagick's decode of files made here.
#include "DiveDedav/Exceptions.h"
#include "Plugins/ImageLoader/DdsImageReader/DdsReader.h"

#include "support/ReaderTestSupport.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace Ulvo::GFX;
using UlvoTest::Bytes;

namespace
{
struct DdsHeader
{
    uint32_t flags = 0x1007;
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t depth = 0;
    uint32_t mipMapCount = 0;
    uint32_t pixelFlags = 0x40;
    const char* fourCC = "\0\0\0\0";
    uint32_t bitCount = 32;
    uint32_t caps2 = 0;
    bool dx10 = false;
    uint32_t dxgi = 0;
};

Bytes MakeDds(const DdsHeader& h, const Bytes& data)
{
    Bytes bytes(h.dx10 ? 148 : 128, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    const std::pair<size_t, uint32_t> fields[] = {{4, 124}, {8, h.flags}, {12, h.height}, {16, h.width}, {24, h.depth}, {28, h.mipMapCount}, {76, 32}, {80, h.pixelFlags}, {88, h.bitCount}, {112, h.caps2}};
    for (const auto& field : fields)
        UlvoTest::PutLittleEndian(bytes, field.first, field.second, 4);
    std::memcpy(bytes.data() + 84, h.fourCC, 4);
    if (h.dx10)
        UlvoTest::PutLittleEndian(bytes, 128, h.dxgi, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

DdsHeader Compressed(const char* fourCC, uint32_t width, uint32_t height)
{
    DdsHeader h;
    h.pixelFlags = 0x4;
    h.fourCC = fourCC;
    h.bitCount = 0;
    h.width = width;
    h.height = height;
    return h;
}

std::unique_ptr<ImageData> Read(const Bytes& bytes)
{
    return UlvoTest::ReadWith(&ReadDdsImage, bytes);
}

// The reader's error text for the bytes.
std::string ErrorOf(const Bytes& bytes)
{
    return UlvoTest::ReaderError<Ulvo::ExceptionParsing>(&ReadDdsImage, bytes);
}

Bytes Sequence(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i);
    return bytes;
}
} // namespace

TEST(DdsReader, ShortFilesAndBadMagic)
{
    const Bytes valid = MakeDds(DdsHeader(), Bytes(64, 0));
    EXPECT_EQ(ErrorOf(Bytes(valid.begin(), valid.begin() + 127)), "Invalid DDS texture file.");
    Bytes badMagic = valid;
    badMagic[3] = 'X';
    EXPECT_EQ(ErrorOf(Bytes(badMagic.begin(), badMagic.begin() + 128)), "Invalid DDS texture file. Magic number not found!");

    DdsHeader dx10 = Compressed("DX10", 4, 4);
    dx10.dx10 = true;
    dx10.dxgi = 71;
    const Bytes withExtension = MakeDds(dx10, Bytes(8, 0));
    EXPECT_EQ(ErrorOf(Bytes(withExtension.begin(), withExtension.begin() + 140)), "Invalid DDS texture file.");
}

TEST(DdsReader, FormatTables)
{
    struct Case
    {
        const char* name;
        DdsHeader header;
        ImageFormat format;
        ImageChannelFormat channelFormat;
    };
    auto dx10 = [](uint32_t dxgi) {
        DdsHeader h = Compressed("DX10", 4, 4);
        h.dx10 = true;
        h.dxgi = dxgi;
        return h;
    };
    auto rgb = [](uint32_t bits) {
        DdsHeader h;
        h.bitCount = bits;
        return h;
    };
    DdsHeader dxt1Alpha = Compressed("DXT1", 4, 4);
    dxt1Alpha.pixelFlags |= 0x1;
    DdsHeader noFlags = rgb(32);
    noFlags.pixelFlags = 0;
    const Case cases[] = {
        {"DXT1", Compressed("DXT1", 4, 4), IMAGEFORMAT_DXT1_RGB, IMAGECHANNELFORMAT_BGR},
        {"DXT1 with alpha", dxt1Alpha, IMAGEFORMAT_DXT1_RGBA, IMAGECHANNELFORMAT_BGR},
        {"DXT2", Compressed("DXT2", 4, 4), IMAGEFORMAT_DXT3, IMAGECHANNELFORMAT_BGR},
        {"DXT3", Compressed("DXT3", 4, 4), IMAGEFORMAT_DXT3, IMAGECHANNELFORMAT_BGR},
        {"DXT4", Compressed("DXT4", 4, 4), IMAGEFORMAT_NONE, IMAGECHANNELFORMAT_BGR},
        {"DXT5", Compressed("DXT5", 4, 4), IMAGEFORMAT_DXT5, IMAGECHANNELFORMAT_BGR},
        {"BC1", dx10(71), IMAGEFORMAT_DXT1_RGBA, IMAGECHANNELFORMAT_BGR},
        {"BC2", dx10(74), IMAGEFORMAT_NONE, IMAGECHANNELFORMAT_BGR},
        {"BC3", dx10(77), IMAGEFORMAT_DXT5, IMAGECHANNELFORMAT_BGR},
        {"BC4", dx10(80), IMAGEFORMAT_RGTC1_RED, IMAGECHANNELFORMAT_BGR},
        {"BC5", dx10(83), IMAGEFORMAT_RGTC2_RG, IMAGECHANNELFORMAT_BGR},
        {"BC7", dx10(98), IMAGEFORMAT_BPTC_RGBA, IMAGECHANNELFORMAT_BGR},
        {"DXGI 200", dx10(200), IMAGEFORMAT_NONE, IMAGECHANNELFORMAT_BGR},
        {"RGB 8", rgb(8), IMAGEFORMAT_R8, IMAGECHANNELFORMAT_BGR},
        {"RGB 16", rgb(16), IMAGEFORMAT_RG8, IMAGECHANNELFORMAT_BGR},
        {"RGB 24", rgb(24), IMAGEFORMAT_RGB8, IMAGECHANNELFORMAT_BGR},
        {"RGB 32", rgb(32), IMAGEFORMAT_RGBA8, IMAGECHANNELFORMAT_BGRA},
        {"RGB 12", rgb(12), IMAGEFORMAT_NONE, IMAGECHANNELFORMAT_BGR},
        {"no format flags", noFlags, IMAGEFORMAT_NONE, IMAGECHANNELFORMAT_BGR},
    };
    for (const Case& c : cases)
    {
        const auto image = Read(MakeDds(c.header, Bytes(4 * 4 * 4, 0)));
        EXPECT_EQ(image->Format, c.format) << c.name;
        EXPECT_EQ(image->ChannelFormat, c.channelFormat) << c.name;
        EXPECT_EQ(image->Type, IMAGETYPE_UNSIGNED_BYTE) << c.name;
        EXPECT_EQ(image->Layers, 1u) << c.name;
        EXPECT_EQ(image->BytesPerPixel, 0u) << c.name;
        EXPECT_EQ(image->Data.size(), 64u) << c.name;
    }
}

TEST(DdsReader, HeadersWithoutDataOfAnUnknownFormat)
{
    DdsHeader h;
    h.bitCount = 12;
    const auto image = Read(MakeDds(h, {}));
    EXPECT_EQ(image->Format, IMAGEFORMAT_NONE);
    EXPECT_TRUE(image->Data.empty());
    // A known format needs its pixels.
    EXPECT_NE(ErrorOf(MakeDds(DdsHeader(), {})), "no exception of the expected type");
}

TEST(DdsReader, MipLevelCount)
{
    struct Case
    {
        uint32_t flags;
        uint32_t count;
        uint32_t levels;
    };
    const Case cases[] = {{0x1007, 3, 1}, {0x21007, 0, 1}, {0x21007, 1, 1}, {0x21007, 3, 3}};
    for (const Case& c : cases)
    {
        DdsHeader h;
        h.flags = c.flags;
        h.mipMapCount = c.count;
        EXPECT_EQ(Read(MakeDds(h, Bytes(4 * 4 * 4 + 2 * 2 * 4 + 4, 0)))->MipLevels, c.levels) << c.flags << " " << c.count;
    }
}

TEST(DdsReader, UncompressedRowsAreReversed)
{
    DdsHeader h;
    h.width = 8;
    h.height = 2;
    const Bytes rowA(32, 0xA), rowB(32, 0xB);
    Bytes data = rowA;
    data.insert(data.end(), rowB.begin(), rowB.end());
    Bytes expected = rowB;
    expected.insert(expected.end(), rowA.begin(), rowA.end());
    EXPECT_EQ(Read(MakeDds(h, data))->Data, expected);
}

TEST(DdsReader, VolumeSlicesAreFlippedSeparately)
{
    DdsHeader h;
    h.width = 1;
    h.height = 2;
    h.bitCount = 24;
    h.pixelFlags = 0;
    h.depth = 3;
    h.caps2 = 0x200000;
    const auto image = Read(MakeDds(h, Sequence(18)));
    EXPECT_EQ(image->Depth, 3u);
    EXPECT_EQ(image->Format, IMAGEFORMAT_RGB8);
    EXPECT_EQ(image->Data, (Bytes{3, 4, 5, 0, 1, 2, 9, 10, 11, 6, 7, 8, 15, 16, 17, 12, 13, 14}));

    // A volume of zero slices is read as one slice.
    h.depth = 0;
    const auto single = Read(MakeDds(h, Sequence(6)));
    EXPECT_EQ(single->Depth, 1u);
    EXPECT_EQ(single->Data, (Bytes{3, 4, 5, 0, 1, 2}));
    h.depth = 3;

    // A cube map is read as a single image.
    h.caps2 = 0x200000 | 0x200;
    EXPECT_EQ(Read(MakeDds(h, Sequence(18)))->Depth, 1u);
}

TEST(DdsReader, MipLevelsAreFlippedEachAndTrailingBytesKept)
{
    DdsHeader h;
    h.flags = 0x21007;
    h.mipMapCount = 2;
    h.width = 1;
    h.height = 2;
    h.bitCount = 8;
    // Level 0: rows 0, 1; level 1: one row; then two bytes outside the levels.
    EXPECT_EQ(Read(MakeDds(h, {0, 1, 2, 3, 4}))->Data, (Bytes{1, 0, 2, 3, 4}));
}

TEST(DdsReader, BlockFlipGoldens)
{
    struct Case
    {
        const char* name;
        const char* fourCC;
        Bytes block;
        Bytes flipped;
    };
    // DXT5 alpha indices: rows 0..3 = 0x321, 0x654, 0x987, 0xCBA.
    const Case cases[] = {
        {"DXT1", "DXT1", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 7, 6, 5, 4}},
        {"DXT3", "DXT3", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {6, 7, 4, 5, 2, 3, 0, 1, 8, 9, 10, 11, 15, 14, 13, 12}},
        {"DXT5", "DXT5", {0xA0, 0xA1, 0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 8, 9, 10, 11, 12, 13, 14, 15}, {0xA0, 0xA1, 0xBA, 0x7C, 0x98, 0x54, 0x16, 0x32, 8, 9, 10, 11, 15, 14, 13, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(MakeDds(Compressed(c.fourCC, 4, 4), c.block))->Data, c.flipped) << c.name;

    // A level less than four pixels high mirrors only the rows it has; the padding rows stay.
    struct ShortCase
    {
        const char* name;
        const char* fourCC;
        uint32_t height;
        Bytes block;
        Bytes flipped;
    };
    const ShortCase shortCases[] = {
        {"DXT1 height 1", "DXT1", 1, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"DXT1 height 2", "DXT1", 2, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 5, 4, 6, 7}},
        {"DXT1 height 3", "DXT1", 3, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 6, 5, 4, 7}},
        {"DXT3 height 2", "DXT3", 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {2, 3, 0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 13, 12, 14, 15}},
        // Alpha rows 0x321, 0x654, 0x987, 0xCBA become 0x987, 0x654, 0x321, 0xCBA.
        {"DXT5 height 3", "DXT5", 3, {0xA0, 0xA1, 0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 8, 9, 10, 11, 12, 13, 14, 15}, {0xA0, 0xA1, 0x87, 0x49, 0x65, 0x21, 0xA3, 0xCB, 8, 9, 10, 11, 14, 13, 12, 15}},
    };
    for (const ShortCase& c : shortCases)
        EXPECT_EQ(Read(MakeDds(Compressed(c.fourCC, 4, c.height), c.block))->Data, c.flipped) << c.name;

    // Block rows are reversed, each block mirrored: an 8x8 DXT1 image of four blocks.
    const Bytes blocks = Sequence(32);
    const auto image = Read(MakeDds(Compressed("DXT1", 8, 8), blocks));
    EXPECT_EQ(image->Data, (Bytes{16, 17, 18, 19, 23, 22, 21, 20, 24, 25, 26, 27, 31, 30, 29, 28,
                                  0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 15, 14, 13, 12}));

    // BC7 keeps its blocks, only the block rows change places; RGTC stays as stored.
    DdsHeader bc7 = Compressed("DX10", 4, 8);
    bc7.dx10 = true;
    bc7.dxgi = 98;
    const Bytes data = Sequence(32);
    Bytes expected(data.begin() + 16, data.end());
    expected.insert(expected.end(), data.begin(), data.begin() + 16);
    EXPECT_EQ(Read(MakeDds(bc7, Sequence(32)))->Data, expected);
    bc7.dxgi = 83;
    EXPECT_EQ(Read(MakeDds(bc7, Sequence(32)))->Data, Sequence(32));
}

// Headers that announce more data than the file holds end at once with the reader's error.
TEST(DdsReader, LyingHeadersAreRefused)
{
    struct Case
    {
        const char* name;
        DdsHeader header;
    };
    auto with = [](auto change) {
        DdsHeader h;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"mip count 0xFFFFFFFF", with([](DdsHeader& h) { h.flags = 0x21007; h.mipMapCount = 0xFFFFFFFF; })},
        {"DXT1 mip count 0xFFFFFFFF", [] { DdsHeader h = Compressed("DXT1", 4, 4); h.flags = 0x21007; h.mipMapCount = 0xFFFFFFFF; return h; }()},
        {"depth 10^6", with([](DdsHeader& h) { h.depth = 1000000; h.caps2 = 0x200000; })},
        {"huge size", with([](DdsHeader& h) { h.width = 0xFFFFFFFF; h.height = 0xFFFFFFFF; })},
        {"huge volume", with([](DdsHeader& h) { h.width = 0x10000; h.height = 0x10000; h.depth = 0xFFFFFFFF; h.caps2 = 0x200000; })},
        {"huge DXT5", [] { return Compressed("DXT5", 0xFFFFFFFF, 0xFFFFFFFF); }()},
    };
    for (const Case& c : cases)
    {
        const Bytes file = MakeDds(c.header, Bytes(200 - 128, 0));
        EXPECT_EQ(ErrorOf(file), "Invalid DDS texture file. The data ends before the levels its header announces!") << c.name;
    }
}

namespace
{
// A DXT texture with a full chain of levels of random blocks, made by the test.
struct DxtChain
{
    const char* fourCC;
    bool alphaFlag; // DXT1 with the alpha-pixels flag
    uint32_t width;
    uint32_t height;
    std::vector<Bytes> levels; // block bytes of each level, as stored

    uint32_t LevelWidth(size_t i) const { return std::max<uint32_t>(1, width >> i); }
    uint32_t LevelHeight(size_t i) const { return std::max<uint32_t>(1, height >> i); }
    unsigned int BlockBytes() const { return std::string(fourCC) == "DXT1" ? 8 : 16; }

    DdsHeader Header(uint32_t w, uint32_t h, size_t levelCount) const
    {
        DdsHeader header = Compressed(fourCC, w, h);
        if (alphaFlag)
            header.pixelFlags |= 0x1;
        if (levelCount > 1)
        {
            header.flags |= 0x20000;
            header.mipMapCount = uint32_t(levelCount);
        }
        return header;
    }
    Bytes AllLevels() const
    {
        Bytes data;
        for (const Bytes& level : levels)
            data.insert(data.end(), level.begin(), level.end());
        return data;
    }
    Bytes File() const { return MakeDds(Header(width, height, levels.size()), AllLevels()); }
    // A file of level i alone, with the given blocks.
    Bytes LevelFile(size_t i, const Bytes& blocks) const { return MakeDds(Header(LevelWidth(i), LevelHeight(i), 1), blocks); }
};

// Every third block has two equal end colours, which random bytes almost never give: a DXT1
// block then has three colours and black, a DXT3 or DXT5 block still four.
DxtChain MakeChain(const char* fourCC, bool alphaFlag, uint32_t width, uint32_t height, std::mt19937& random)
{
    DxtChain chain{fourCC, alphaFlag, width, height, {}};
    const size_t colorHalf = chain.BlockBytes() - 8;
    for (size_t i = 0; (width >> i) > 0 || (height >> i) > 0; ++i)
    {
        const size_t blocks = size_t((chain.LevelWidth(i) + 3) / 4) * ((chain.LevelHeight(i) + 3) / 4);
        Bytes level(blocks * chain.BlockBytes());
        for (uint8_t& byte : level)
            byte = uint8_t(random());
        for (size_t block = 0; block < blocks; block += 3)
        {
            uint8_t* colors = level.data() + block * chain.BlockBytes() + colorHalf;
            colors[2] = colors[0];
            colors[3] = colors[1];
        }
        chain.levels.push_back(level);
    }
    return chain;
}

// Level files given to ImageMagick in one run, and what it made of them.
class DdsReaderReference : public ::testing::Test
{
protected:
    // Remembers the blocks as a file of level i of the chain; returns its place in the run.
    size_t AddLevel(const DxtChain& chain, size_t i, const Bytes& blocks)
    {
        m_Files.push_back(m_Directory.Path() / ("level" + std::to_string(m_Files.size()) + ".dds"));
        UlvoTest::WriteFileBytes(m_Files.back(), chain.LevelFile(i, blocks));
        m_OpaqueDxt1.push_back(std::string(chain.fourCC) == "DXT1" && !chain.alphaFlag);
        return m_Files.size() - 1;
    }

    // ImageMagick's decode of every file added: RGBA rows, top row first.
    std::vector<Bytes> DecodeAll()
    {
        std::vector<Bytes> decoded = UlvoTest::MagickDecode(m_Files);
        // OpenGL shows the fourth colour of a three-colour DXT1 block without the alpha flag
        // as opaque black; ImageMagick as transparent black.
        for (size_t f = 0; f < decoded.size(); ++f)
            if (m_OpaqueDxt1[f])
                for (size_t p = 3; p < decoded[f].size(); p += 4)
                    decoded[f][p] = 255;
        return decoded;
    }

    UlvoTest::TempDirectory m_Directory;
    std::vector<std::filesystem::path> m_Files;
    std::vector<bool> m_OpaqueDxt1;
};
} // namespace

// Every level of the chain read from one file equals ImageMagick's decode of that level, flipped
// vertically, within 1 of 255: no shifted rows, no padding rows. A chain with a level whose height
// is 4k + r (k, r > 0) comes out decoded to RGBA; the others keep their blocks.
TEST_F(DdsReaderReference, EveryLevelIsTheReferenceFlipped)
{
    struct Case
    {
        const char* fourCC;
        bool alphaFlag;
        uint32_t width;
        uint32_t height;
        ImageFormat format;
    };
    const Case cases[] = {
        {"DXT1", false, 64, 48, IMAGEFORMAT_RGBA8},
        {"DXT5", false, 64, 48, IMAGEFORMAT_RGBA8},
        {"DXT1", false, 64, 32, IMAGEFORMAT_DXT1_RGB},
        {"DXT5", false, 64, 32, IMAGEFORMAT_DXT5},
        {"DXT1", false, 37, 23, IMAGEFORMAT_RGBA8},
        {"DXT5", false, 37, 23, IMAGEFORMAT_RGBA8},
        {"DXT1", true, 37, 23, IMAGEFORMAT_RGBA8},
        {"DXT1", true, 64, 32, IMAGEFORMAT_DXT1_RGBA},
        {"DXT3", false, 8, 3, IMAGEFORMAT_DXT3},
        {"DXT3", false, 37, 23, IMAGEFORMAT_RGBA8},
        {"DXT5", false, 16, 12, IMAGEFORMAT_RGBA8},
    };
    // Per level: the reference's place in the run, our level (pixels, or blocks with their place).
    struct LevelCheck
    {
        std::string name;
        size_t rowBytes;
        size_t reference;
        Bytes oursDecoded;
        size_t oursInRun;
    };
    std::vector<LevelCheck> checks;
    std::mt19937 random(1717);
    for (const Case& c : cases)
    {
        const std::string name = std::string(c.fourCC) + (c.alphaFlag ? " with alpha " : " ") +
                                 std::to_string(c.width) + "x" + std::to_string(c.height);
        const DxtChain chain = MakeChain(c.fourCC, c.alphaFlag, c.width, c.height, random);
        const auto image = Read(chain.File());
        ASSERT_EQ(image->Format, c.format) << name;
        ASSERT_EQ(image->MipLevels, chain.levels.size()) << name;
        const bool decoded = image->Format == IMAGEFORMAT_RGBA8;
        if (decoded)
        {
            EXPECT_EQ(image->ChannelFormat, IMAGECHANNELFORMAT_RGBA) << name;
        }
        size_t offset = 0;
        for (size_t i = 0; i < chain.levels.size(); ++i)
        {
            LevelCheck check{name + " level " + std::to_string(i), size_t(chain.LevelWidth(i)) * 4, AddLevel(chain, i, chain.levels[i]), {}, 0};
            const size_t levelBytes = decoded ? check.rowBytes * chain.LevelHeight(i) : chain.levels[i].size();
            ASSERT_LE(offset + levelBytes, image->Data.size()) << check.name;
            const Bytes ours(image->Data.begin() + long(offset), image->Data.begin() + long(offset + levelBytes));
            if (decoded)
                check.oursDecoded = ours;
            else
                check.oursInRun = AddLevel(chain, i, ours);
            checks.push_back(check);
            offset += levelBytes;
        }
        EXPECT_EQ(offset, image->Data.size()) << name;
    }

    const std::vector<Bytes> magick = DecodeAll();
    for (const LevelCheck& check : checks)
    {
        const Bytes reference = UlvoTest::ReverseRows(magick[check.reference], check.rowBytes);
        const Bytes& ours = check.oursDecoded.empty() ? magick[check.oursInRun] : check.oursDecoded;
        EXPECT_LE(UlvoTest::LargestDifference(ours, reference), 1) << check.name;
    }
}

// A cube map flips every face as the same image alone, in the blocks or decoded.
TEST(DdsReader, CubeMapFlipsEveryFaceAlike)
{
    for (uint32_t height : {8u, 6u})
    {
        std::mt19937 random(height);
        std::vector<DxtChain> faces;
        Bytes data;
        for (int face = 0; face < 6; ++face)
        {
            faces.push_back(MakeChain("DXT5", false, 8, height, random));
            const Bytes levels = faces.back().AllLevels();
            data.insert(data.end(), levels.begin(), levels.end());
        }
        DdsHeader header = faces[0].Header(8, height, faces[0].levels.size());
        header.caps2 = 0x200 | 0xFC00;
        const auto cube = Read(MakeDds(header, data));

        Bytes expected;
        for (const DxtChain& face : faces)
        {
            const auto alone = Read(face.File());
            EXPECT_EQ(alone->Format, cube->Format);
            expected.insert(expected.end(), alone->Data.begin(), alone->Data.end());
        }
        EXPECT_EQ(cube->Data, expected) << "height " << height;

        // The faces the header names must all be there.
        Bytes fiveFaces(data.begin(), data.end() - long(faces[5].AllLevels().size()));
        EXPECT_EQ(ErrorOf(MakeDds(header, fiveFaces)),
                  "Invalid DDS texture file. The data ends before the levels its header announces!");
    }
}
