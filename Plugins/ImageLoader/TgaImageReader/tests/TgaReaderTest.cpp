// Tests of the TGA reader: failure texts, pixel formats, palettes, run-length data, truncations.
#include "Plugins/ImageLoader/TgaImageReader/TgaReader.h"

#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using Ulvo::GFX::ImageData;
using Ulvo::GFX::ReadTgaImage;

namespace
{
using Bytes = std::vector<uint8_t>;

struct TgaHeader
{
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 2;
    uint16_t paletteLength = 0;
    uint8_t paletteBits = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 32;
    uint8_t descriptor = 0;
};

Bytes MakeTga(const TgaHeader& h, const Bytes& afterHeader)
{
    const uint8_t header[18] = {h.idLength, h.colorMapType, h.imageType, 0, 0, uint8_t(h.paletteLength),
                                uint8_t(h.paletteLength >> 8), h.paletteBits, 0, 0, 0, 0, uint8_t(h.width),
                                uint8_t(h.width >> 8), uint8_t(h.height), uint8_t(h.height >> 8), h.depth, h.descriptor};
    Bytes bytes(sizeof(header) + afterHeader.size());
    std::copy(header, header + sizeof(header), bytes.begin());
    std::copy(afterHeader.begin(), afterHeader.end(), bytes.begin() + sizeof(header));
    return bytes;
}

std::unique_ptr<ImageData> Read(const Bytes& bytes)
{
    return ReadTgaImage(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()), {});
}

// The reader's error text for the bytes.
std::string ErrorOf(const Bytes& bytes)
{
    return UlvoTest::ErrorText<std::runtime_error>([&] { Read(bytes); });
}

const Bytes kFourPixels32 = Bytes(16, 7);
} // namespace

TEST(TgaReader, HeaderFailuresGiveTheirTexts)
{
    struct Case
    {
        const char* name;
        TgaHeader header;
        const char* message;
    };
    auto with = [](auto change) {
        TgaHeader h;
        h.width = 2;
        h.height = 2;
        change(h);
        return h;
    };
    const Case cases[] = {
        {"width 0", with([](TgaHeader& h) { h.width = 0; }), "invalid image?"},
        {"height 0", with([](TgaHeader& h) { h.height = 0; }), "invalid image?"},
        {"type 0", with([](TgaHeader& h) { h.imageType = 0; }), "TGA Image has no image data."},
        {"type 9", with([](TgaHeader& h) { h.imageType = 9; }), "Missing tga implementation for color mapped image with encoding."},
        {"type 11", with([](TgaHeader& h) { h.imageType = 11; }), "Missing tga implementation for greyscale encoded images."},
        {"type 32", with([](TgaHeader& h) { h.imageType = 32; }), "Missing tga implementation for encoded color mapped images."},
        {"type 33", with([](TgaHeader& h) { h.imageType = 33; }), "Missing tga implementation for encoding using multi quadtree."},
        {"type 12", with([](TgaHeader& h) { h.imageType = 12; }), "Invalid tga format!"},
        {"attribute 0x28", with([](TgaHeader& h) { h.descriptor = 0x28; }),
         "header.m_Attribute <= 32 && \"Otherwise it's some crazy interleaved data\""},
        {"right to left", with([](TgaHeader& h) { h.descriptor = 0x10; }),
         "!bIsFlipped && \"Currently not handling flipped images. Never came across one...\""},
        {"depth 16", with([](TgaHeader& h) { h.depth = 16; }), "Failed to load tga image. Unknown format!"},
        {"rle depth 8", with([](TgaHeader& h) { h.imageType = 10; h.depth = 8; }), "Failed to load tga image. Unknown format!"},
        {"grey depth 16", with([](TgaHeader& h) { h.imageType = 3; h.depth = 16; }),
         "false && \"Unknown tga greyscale format: Untested for anything besides 8 BPP\""},
        {"palette missing", with([](TgaHeader& h) { h.imageType = 1; h.depth = 8; }), "header.HasPalette()"},
        {"palette 15 bits", with([](TgaHeader& h) { h.imageType = 1; h.colorMapType = 1; h.paletteLength = 1; h.paletteBits = 15; }),
         "header.m_PaletteEntrySize % 8 == 0 && \"Odd palette size (non-byte)\""},
        {"palette 16 bits", with([](TgaHeader& h) { h.imageType = 1; h.colorMapType = 1; h.paletteLength = 1; h.paletteBits = 16; }),
         "!\"Missing implementation\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(MakeTga(c.header, Bytes(64, 0))), c.message) << c.name;
}

TEST(TgaReader, DescriptorsThatAreAccepted)
{
    for (uint8_t descriptor : {uint8_t(0), uint8_t(8), uint8_t(0x20)})
    {
        TgaHeader h;
        h.width = 2;
        h.height = 2;
        h.descriptor = descriptor;
        const auto image = Read(MakeTga(h, kFourPixels32));
        EXPECT_EQ(image->Width, 2u) << int(descriptor);
    }
}

TEST(TgaReader, TrueColourPixelsAndChannelFormats)
{
    struct Case
    {
        const char* name;
        uint8_t type;
        uint8_t depth;
        Bytes data;
        Bytes pixel;
        int format;
        int channelFormat;
    };
    const Case cases[] = {
        {"32 bit", 2, 32, {10, 20, 30, 40}, {30, 20, 10, 40}, 32, 7},
        {"24 bit keeps BGR", 2, 24, {10, 20, 30}, {10, 20, 30}, 31, 8},
        {"rle 24 bit", 10, 24, {0x80, 10, 20, 30}, {30, 20, 10}, 31, 6},
        {"rle 32 bit", 10, 32, {0x00, 10, 20, 30, 40}, {30, 20, 10, 40}, 32, 7},
    };
    for (const Case& c : cases)
    {
        TgaHeader h;
        h.imageType = c.type;
        h.depth = c.depth;
        const auto image = Read(MakeTga(h, c.data));
        EXPECT_EQ(image->Data, c.pixel) << c.name;
        EXPECT_EQ(int(image->Format), c.format) << c.name;
        EXPECT_EQ(int(image->ChannelFormat), c.channelFormat) << c.name;
        EXPECT_EQ(image->BytesPerPixel, c.depth / 8u) << c.name;
        EXPECT_EQ(int(image->Type), 2) << c.name;
        EXPECT_EQ(image->Depth, 1u);
        EXPECT_EQ(image->Layers, 1u);
        EXPECT_EQ(image->MipLevels, 1u);
    }
}

TEST(TgaReader, IdFieldIsSkippedAndRowsKeepTheFileOrder)
{
    TgaHeader h;
    h.idLength = 200;
    h.width = 1;
    h.height = 2;
    h.depth = 24;
    h.descriptor = 0x20;
    Bytes body(200, 0xEE);
    body.insert(body.end(), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(Read(MakeTga(h, body))->Data, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST(TgaReader, RunLengthPackets)
{
    TgaHeader h;
    h.imageType = 10;
    h.depth = 24;
    h.width = 130;
    // A run of 128 (header 255), a raw packet of one pixel (header 0), a run of one.
    const auto image = Read(MakeTga(h, {255, 1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9}));
    ASSERT_EQ(image->Data.size(), 130u * 3);
    for (size_t i = 0; i < 128; ++i)
        EXPECT_EQ((Bytes(image->Data.begin() + long(3 * i), image->Data.begin() + long(3 * i + 3))), (Bytes{3, 2, 1}));
    EXPECT_EQ(Bytes(image->Data.end() - 6, image->Data.end()), (Bytes{6, 5, 4, 9, 8, 7}));
}

TEST(TgaReader, RunLengthFailures)
{
    struct Case
    {
        const char* name;
        uint16_t width;
        Bytes data;
    };
    const Case cases[] = {
        {"run past the last pixel", 2, {0x82, 1, 2, 3}},
        {"raw packet past the last pixel", 2, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"data ends inside a raw packet", 3, {0x02, 1, 2, 3, 4, 5, 6, 7}},
        {"data ends before all pixels", 3, {0x81, 1, 2, 3}},
        {"huge image from a few bytes", 65535, {0xFF, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        TgaHeader h;
        h.imageType = 10;
        h.depth = 24;
        h.width = c.width;
        h.height = c.width == 65535 ? 65535 : 1;
        EXPECT_NE(ErrorOf(MakeTga(h, c.data)), "no exception of the expected type") << c.name;
    }
}

TEST(TgaReader, ColourMappedImages)
{
    TgaHeader h;
    h.imageType = 1;
    h.colorMapType = 1;
    h.paletteLength = 256;
    h.paletteBits = 24;
    h.width = 2;
    h.depth = 8;
    Bytes palette(256 * 3, 0);
    palette[0] = 1, palette[1] = 2, palette[2] = 3;
    palette[255 * 3] = 4, palette[255 * 3 + 1] = 5, palette[255 * 3 + 2] = 6;
    Bytes body = palette;
    body.insert(body.end(), {0, 255});
    const auto image = Read(MakeTga(h, body));
    EXPECT_EQ(image->Data, (Bytes{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(int(image->Format), 31);
    EXPECT_EQ(int(image->ChannelFormat), 6);
    EXPECT_EQ(image->BytesPerPixel, 3u);

    h.paletteLength = 2;
    h.paletteBits = 32;
    const auto rgba = Read(MakeTga(h, {1, 2, 3, 4, 5, 6, 7, 8, 1, 0}));
    EXPECT_EQ(rgba->Data, (Bytes{7, 6, 5, 8, 3, 2, 1, 4}));
    EXPECT_EQ(int(rgba->Format), 32);
    EXPECT_EQ(int(rgba->ChannelFormat), 7);

    h.paletteBits = 8;
    const auto grey = Read(MakeTga(h, {9, 8, 1, 1}));
    EXPECT_EQ(grey->Data, (Bytes{8, 8}));
    EXPECT_EQ(int(grey->Format), 29);
    EXPECT_EQ(int(grey->ChannelFormat), 1);

    // An index past the palette is refused, not read beyond it.
    EXPECT_NE(ErrorOf(MakeTga(h, {9, 8, 2, 0})), "no exception of the expected type");
}

TEST(TgaReader, GreyscaleKeepsTrailingBytes)
{
    TgaHeader h;
    h.imageType = 3;
    h.depth = 8;
    h.width = 2;
    const auto image = Read(MakeTga(h, {5, 6, 7}));
    EXPECT_EQ(image->Data, (Bytes{5, 6, 7}));
    EXPECT_EQ(int(image->Format), 29);
    EXPECT_EQ(image->BytesPerPixel, 1u);
}

// Every prefix of a valid file of each kind is refused with an error.
TEST(TgaReader, EveryTruncationGivesAnError)
{
    auto header = [](uint8_t type, uint8_t depth, uint8_t mapType, uint16_t mapLength, uint8_t mapBits) {
        TgaHeader h;
        h.imageType = type;
        h.depth = depth;
        h.colorMapType = mapType;
        h.paletteLength = mapLength;
        h.paletteBits = mapBits;
        h.width = 2;
        h.height = 2;
        h.idLength = 3;
        return h;
    };
    const Bytes files[] = {
        MakeTga(header(2, 32, 0, 0, 0), Bytes(3 + 16, 1)),
        MakeTga(header(2, 24, 0, 0, 0), Bytes(3 + 12, 1)),
        MakeTga(header(2, 24, 1, 2, 24), Bytes(3 + 6 + 12, 1)),
        MakeTga(header(3, 8, 0, 0, 0), Bytes(3 + 4, 1)),
        MakeTga(header(1, 8, 1, 2, 24), {0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 1, 1, 0}),
        MakeTga(header(10, 24, 0, 0, 0), {0, 0, 0, 0x81, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9}),
    };
    for (const Bytes& file : files)
    {
        ASSERT_NO_THROW(Read(file));
        for (size_t length = 0; length < file.size(); ++length)
        {
            Bytes prefix(file.begin(), file.begin() + long(length));
            EXPECT_THROW(Read(prefix), std::runtime_error) << "type " << int(file[2]) << " cut at " << length;
        }
    }
}
