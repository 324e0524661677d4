// Tests of the DDS reader: header checks, format tables, mipmap counts, the vertical flip, lying headers.
#include "DiveDedav/Exceptions.h"
#include "Plugins/ImageLoader/DdsImageReader/DdsReader.h"

#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Ulvo::GFX::ImageData;
using Ulvo::GFX::ReadDdsImage;

namespace
{
using Bytes = std::vector<uint8_t>;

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

void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

Bytes MakeDds(const DdsHeader& h, const Bytes& data)
{
    Bytes bytes(h.dx10 ? 148 : 128, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    Put32(bytes, 4, 124);
    Put32(bytes, 8, h.flags);
    Put32(bytes, 12, h.height);
    Put32(bytes, 16, h.width);
    Put32(bytes, 24, h.depth);
    Put32(bytes, 28, h.mipMapCount);
    Put32(bytes, 76, 32);
    Put32(bytes, 80, h.pixelFlags);
    std::memcpy(bytes.data() + 84, h.fourCC, 4);
    Put32(bytes, 88, h.bitCount);
    Put32(bytes, 112, h.caps2);
    if (h.dx10)
        Put32(bytes, 128, h.dxgi);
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
    return ReadDdsImage(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()), {});
}

// The reader's error text for the bytes.
std::string ErrorOf(const Bytes& bytes)
{
    return UlvoTest::ErrorText<Ulvo::ExceptionParsing>([&] { Read(bytes); });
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
        int format;
        int channelFormat;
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
        {"DXT1", Compressed("DXT1", 4, 4), 36, 8},
        {"DXT1 with alpha", dxt1Alpha, 37, 8},
        {"DXT2", Compressed("DXT2", 4, 4), 38, 8},
        {"DXT3", Compressed("DXT3", 4, 4), 38, 8},
        {"DXT4", Compressed("DXT4", 4, 4), 0, 8},
        {"DXT5", Compressed("DXT5", 4, 4), 39, 8},
        {"BC1", dx10(71), 37, 8},
        {"BC2", dx10(74), 0, 8},
        {"BC3", dx10(77), 39, 8},
        {"BC4", dx10(80), 33, 8},
        {"BC5", dx10(83), 34, 8},
        {"BC7", dx10(98), 35, 8},
        {"DXGI 200", dx10(200), 0, 8},
        {"RGB 8", rgb(8), 29, 8},
        {"RGB 16", rgb(16), 30, 8},
        {"RGB 24", rgb(24), 31, 8},
        {"RGB 32", rgb(32), 32, 9},
        {"RGB 12", rgb(12), 0, 8},
        {"no format flags", noFlags, 0, 8},
    };
    for (const Case& c : cases)
    {
        const auto image = Read(MakeDds(c.header, Bytes(4 * 4 * 4, 0)));
        EXPECT_EQ(int(image->Format), c.format) << c.name;
        EXPECT_EQ(int(image->ChannelFormat), c.channelFormat) << c.name;
        EXPECT_EQ(int(image->Type), 2) << c.name;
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
    EXPECT_EQ(int(image->Format), 0);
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
    EXPECT_EQ(int(image->Format), 31);
    EXPECT_EQ(image->Data, (Bytes{3, 4, 5, 0, 1, 2, 9, 10, 11, 6, 7, 8, 15, 16, 17, 12, 13, 14}));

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
        {"DXT3", "DXT3", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         {6, 7, 4, 5, 2, 3, 0, 1, 8, 9, 10, 11, 15, 14, 13, 12}},
        {"DXT5", "DXT5", {0xA0, 0xA1, 0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 8, 9, 10, 11, 12, 13, 14, 15},
         {0xA0, 0xA1, 0xBA, 0x7C, 0x98, 0x54, 0x16, 0x32, 8, 9, 10, 11, 15, 14, 13, 12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(MakeDds(Compressed(c.fourCC, 4, 4), c.block))->Data, c.flipped) << c.name;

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
