// Tests of the TGA reader: failure texts, pixel formats, palettes, run-length data, truncations,
// and files written by ImageMagick read as ImageMagick and stb_image read them.
#include "Plugins/ImageLoader/TgaImageReader/TgaReader.h"

#include "support/ReaderTestSupport.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Ulvo::GFX;
using UlvoTest::Bytes;

namespace
{
// Input for MakeTga. The defaults describe one uncompressed 32-bit pixel without ID field or
// palette, so a test sets only the fields it is about. Header bytes 3, 4 and 8 to 11 have no field
// here because the reader never looks at them.
struct TgaHeader
{
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    // The reader decodes 1 (colour-mapped), 2 (true-colour), 3 (greyscale) and 10 (run-length
    // true-colour); every other value ends in an error.
    uint8_t imageType = 2;
    uint16_t paletteLength = 0;
    // Bits per palette entry, not bytes: 24 means three bytes for each entry.
    uint8_t paletteBits = 0;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 32;
    uint8_t descriptor = 0;
};

// Lays the fields out at the offsets the reader takes them from and appends the body unchanged.
// Nothing checks that the body fits the header, which lets tests build files that are too short or
// contradict themselves. The body has to start with the ID field, then the palette, then the
// pixels.
Bytes MakeTga(const TgaHeader& h, const Bytes& afterHeader)
{
    Bytes bytes(18, 0);
    bytes[0] = h.idLength;
    bytes[1] = h.colorMapType;
    bytes[2] = h.imageType;
    // The 16-bit fields are stored low byte first, so a length of 256 becomes the bytes 0 and 1.
    UlvoTest::PutLittleEndian(bytes, 5, h.paletteLength, 2);
    bytes[7] = h.paletteBits;
    UlvoTest::PutLittleEndian(bytes, 12, h.width, 2);
    UlvoTest::PutLittleEndian(bytes, 14, h.height, 2);
    bytes[16] = h.depth;
    bytes[17] = h.descriptor;
    bytes.insert(bytes.end(), afterHeader.begin(), afterHeader.end());
    return bytes;
}

std::unique_ptr<ImageData> Read(const Bytes& bytes)
{
    return UlvoTest::ReadWith(&ReadTgaImage, bytes);
}

// The reader's error text for the bytes.
std::string ErrorOf(const Bytes& bytes)
{
    return UlvoTest::ReaderError<std::runtime_error>(&ReadTgaImage, bytes);
}

// The reader's own constant is local to its source file, so the text is repeated here and has to
// change together with it.
const char* const kTruncated = "Failed to load tga image. The file ends before the data its header announces!";
// The check behind this text tests bits 6 and 7 only. A descriptor of 0x28, which is 40, therefore
// passes, while 0x40 and 0x80 fail.
const char* const kInterleaved = "header.m_Attribute <= 32 && \"Otherwise it's some crazy interleaved data\"";
const Bytes kFourPixels32 = Bytes(16, 7);
} // namespace

// Each case breaks one thing in an otherwise readable 2 x 2 header and compares the whole error
// text, so a case that fails at a different check than intended is noticed.
TEST(TgaReader, HeaderFailuresGiveTheirTexts)
{
    struct Case
    {
        const char* name;
        TgaHeader header;
        const char* message;
    };
    // The size is set before the change is applied, so that a case can still overwrite the width
    // or height with 0.
    auto with = [](auto change) {
        TgaHeader h;
        h.width = 2;
        h.height = 2;
        change(h);
        return h;
    };
    // The palette cases depend on the order of checks in the reader: the map type comes first,
    // then whole bytes per entry, then the entry size. That is why the 15 and 16 bit cases set
    // colorMapType to 1; 16 bits pass the whole-byte check and fail only because no format has two
    // bytes per entry.
    const Case cases[] = {
        {"width 0", with([](TgaHeader& h) { h.width = 0; }), "invalid image?"},
        {"height 0", with([](TgaHeader& h) { h.height = 0; }), "invalid image?"},
        {"type 0", with([](TgaHeader& h) { h.imageType = 0; }), "TGA Image has no image data."},
        {"type 9", with([](TgaHeader& h) { h.imageType = 9; }), "Missing tga implementation for color mapped image with encoding."},
        {"type 11", with([](TgaHeader& h) { h.imageType = 11; }), "Missing tga implementation for greyscale encoded images."},
        {"type 32", with([](TgaHeader& h) { h.imageType = 32; }), "Missing tga implementation for encoded color mapped images."},
        {"type 33", with([](TgaHeader& h) { h.imageType = 33; }), "Missing tga implementation for encoding using multi quadtree."},
        {"type 12", with([](TgaHeader& h) { h.imageType = 12; }), "Invalid tga format!"},
        {"interleave bit 6", with([](TgaHeader& h) { h.descriptor = 0x40; }), kInterleaved},
        {"interleave bit 7", with([](TgaHeader& h) { h.descriptor = 0x80; }), kInterleaved},
        {"interleave bits with top-down and alpha", with([](TgaHeader& h) { h.descriptor = 0xE8; }), kInterleaved},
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
    // A body of 64 bytes is more than four pixels of 4 bytes need, so the truncation error cannot
    // hide the expected one.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(MakeTga(c.header, Bytes(64, 0))), c.message) << c.name;
}

// Alpha bits and the top-down origin (bits 0 to 5 but the right-to-left bit 4) are accepted, and
// the rows stay in file order.
TEST(TgaReader, DescriptorsThatAreAccepted)
{
    for (uint8_t descriptor : {uint8_t(0), uint8_t(8), uint8_t(0x0F), uint8_t(0x20), uint8_t(0x28), uint8_t(0x2F)})
    {
        TgaHeader h;
        h.width = 1;
        h.height = 2;
        h.descriptor = descriptor;
        // Two pixels are fewer than the four that CopySwapped32 handles at a time, so this data
        // goes through its one-by-one remainder loop. Red and blue change places and the fourth
        // byte stays: 1, 2, 3, 4 becomes 3, 2, 1, 4.
        const auto image = Read(MakeTga(h, {1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(image->Data, (Bytes{3, 2, 1, 4, 7, 6, 5, 8})) << int(descriptor);
    }
}

// Uncompressed 24-bit pixels are copied as they are and labelled BGR, while the other kinds here
// are swapped to red first. Data and ChannelFormat must be checked together, since either one
// alone would not show a mismatch.
TEST(TgaReader, TrueColourPixelsAndChannelFormats)
{
    struct Case
    {
        const char* name;
        uint8_t type;
        uint8_t depth;
        Bytes data;
        Bytes pixel;
        ImageFormat format;
        ImageChannelFormat channelFormat;
    };
    // Both run-length cases encode a single pixel, once as a run (0x80 is 128, and 128 - 127 = 1)
    // and once as a raw packet (0x00, and 0 + 1 = 1).
    const Case cases[] = {
        {"32 bit", 2, 32, {10, 20, 30, 40}, {30, 20, 10, 40}, IMAGEFORMAT_RGBA8, IMAGECHANNELFORMAT_RGBA},
        {"24 bit keeps BGR", 2, 24, {10, 20, 30}, {10, 20, 30}, IMAGEFORMAT_RGB8, IMAGECHANNELFORMAT_BGR},
        {"rle 24 bit", 10, 24, {0x80, 10, 20, 30}, {30, 20, 10}, IMAGEFORMAT_RGB8, IMAGECHANNELFORMAT_RGB},
        {"rle 32 bit", 10, 32, {0x00, 10, 20, 30, 40}, {30, 20, 10, 40}, IMAGEFORMAT_RGBA8, IMAGECHANNELFORMAT_RGBA},
    };
    for (const Case& c : cases)
    {
        TgaHeader h;
        h.imageType = c.type;
        h.depth = c.depth;
        const auto image = Read(MakeTga(h, c.data));
        EXPECT_EQ(image->Data, c.pixel) << c.name;
        EXPECT_EQ(image->Format, c.format) << c.name;
        EXPECT_EQ(image->ChannelFormat, c.channelFormat) << c.name;
        EXPECT_EQ(image->BytesPerPixel, c.depth / 8u) << c.name;
        EXPECT_EQ(image->Type, IMAGETYPE_UNSIGNED_BYTE) << c.name;
        EXPECT_EQ(image->Depth, 1u);
        EXPECT_EQ(image->Layers, 1u);
        EXPECT_EQ(image->MipLevels, 1u);
    }
}

// An ID length of 200 does not fit a signed byte, so the test also covers reading the length as
// unsigned. The filler 0xEE would show up in the pixels if the skip were too short. The top-down
// bit is set, yet the rows must come out as stored.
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

// The three packets hold 128 + 1 + 1 = 130 pixels, covering the longest run and the shortest
// packet of both kinds. The run header is count + 127 and the raw header is count - 1.
TEST(TgaReader, RunLengthPackets)
{
    TgaHeader h;
    h.imageType = 10;
    h.depth = 24;
    h.width = 130;
    // A run of 128 (header 255), a raw packet of one pixel (header 0), a run of one.
    const auto image = Read(MakeTga(h, {255, 1, 2, 3, 0, 4, 5, 6, 128, 7, 8, 9}));
    // Must stop the test on failure, because the iterator arithmetic below relies on these 390
    // bytes being there.
    ASSERT_EQ(image->Data.size(), 130u * 3);
    for (size_t i = 0; i < 128; ++i)
        EXPECT_EQ((Bytes(image->Data.begin() + long(3 * i), image->Data.begin() + long(3 * i + 3))), (Bytes{3, 2, 1}));
    EXPECT_EQ(Bytes(image->Data.end() - 6, image->Data.end()), (Bytes{6, 5, 4, 9, 8, 7}));
}

// The densest data: every packet a run of 128 pixels, so the bytes are exactly what the pixel
// count needs (3 runs for 24 x 16 pixels), at both depths; one byte less is refused.
TEST(TgaReader, RunLengthDataOfOnlyFullRunsIsEnough)
{
    for (const uint8_t depth : {uint8_t(24), uint8_t(32)})
    {
        TgaHeader h;
        h.imageType = 10;
        h.depth = depth;
        h.width = 24;
        h.height = 16;
        const size_t bytesPerPixel = depth / 8;
        Bytes data;
        for (uint8_t run = 0; run < 3; ++run)
        {
            data.push_back(255);
            // Every run gets its own values so that a misplaced run is visible: at 24 bits the
            // second run stores 11, 12, 13.
            for (size_t c = 0; c < bytesPerPixel; ++c)
                data.push_back(uint8_t(10 * run + c + 1));
        }
        // Sits exactly on the limit ReadRunLength checks before it allocates: at 24 bits 12 bytes
        // / 4 per packet = 3 packets, and 3 * 128 = 384 pixels, just what the image needs.
        const auto image = Read(MakeTga(h, data));
        ASSERT_EQ(image->Data.size(), 24u * 16 * bytesPerPixel) << int(depth);
        for (size_t i = 0; i < 24 * 16; ++i)
        {
            // Stored blue, green, red (, alpha); read red, green, blue (, alpha).
            const uint8_t base = uint8_t(10 * (i / 128));
            // Pixel 128 is the first of the second run, so base is 10 and the expected bytes are
            // 13, 12, 11.
            Bytes expected{uint8_t(base + 3), uint8_t(base + 2), uint8_t(base + 1)};
            if (depth == 32)
                expected.push_back(uint8_t(base + 4));
            ASSERT_EQ(Bytes(image->Data.begin() + long(bytesPerPixel * i),
                            image->Data.begin() + long(bytesPerPixel * (i + 1))),
                      expected)
                << int(depth) << " pixel " << i;
        }
        // With 11 bytes only two whole packets fit, at most 256 pixels, so the reader refuses the
        // file before decoding any packet. At 32 bits 14 bytes / 5 gives the same two.
        data.pop_back();
        EXPECT_EQ(ErrorOf(MakeTga(h, data)), kTruncated) << int(depth);
    }
}

TEST(TgaReader, RunLengthFailures)
{
    struct Case
    {
        const char* name;
        uint16_t width;
        Bytes data;
        const char* message;
    };
    const char* const pastLastPixel = "Failed to load tga image. A run-length packet passes the last pixel!";
    // 0x82 is a run of 130 - 127 = 3 pixels and 0x02 a raw packet of 3, both too long for a width
    // of 2. With a width of 3 the raw packet fits but has 8 of its 9 bytes, and the run 0x81
    // yields two pixels before the data ends. The huge image asks for about 4.3 billion pixels
    // where one packet gives at most 128, so it fails without allocating them.
    const Case cases[] = {
        {"run past the last pixel", 2, {0x82, 1, 2, 3}, pastLastPixel},
        {"raw packet past the last pixel", 2, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}, pastLastPixel},
        {"data ends inside a raw packet", 3, {0x02, 1, 2, 3, 4, 5, 6, 7}, kTruncated},
        {"data ends before all pixels", 3, {0x81, 1, 2, 3}, kTruncated},
        {"huge image from a few bytes", 65535, {0xFF, 1, 2, 3}, kTruncated},
    };
    for (const Case& c : cases)
    {
        TgaHeader h;
        h.imageType = 10;
        h.depth = 24;
        h.width = c.width;
        h.height = c.width == 65535 ? 65535 : 1;
        EXPECT_EQ(ErrorOf(MakeTga(h, c.data)), c.message) << c.name;
    }
}

// One header is reused for the three entry sizes the reader supports, so the order of the blocks
// matters: each keeps the fields the previous ones set.
TEST(TgaReader, ColourMappedImages)
{
    TgaHeader h;
    h.imageType = 1;
    h.colorMapType = 1;
    // 256 is the smallest length that needs the high byte of the field, and it makes 255, the
    // largest index a byte can hold, valid.
    h.paletteLength = 256;
    h.paletteBits = 24;
    h.width = 2;
    h.depth = 8;
    Bytes palette(256 * 3, 0);
    palette[0] = 1, palette[1] = 2, palette[2] = 3;
    // The last entry starts at byte 255 * 3 = 765. Only the first and last entries are non-zero,
    // so a wrong entry offset would give zeros.
    palette[255 * 3] = 4, palette[255 * 3 + 1] = 5, palette[255 * 3 + 2] = 6;
    Bytes body = palette;
    body.insert(body.end(), {0, 255});
    const auto image = Read(MakeTga(h, body));
    EXPECT_EQ(image->Data, (Bytes{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(image->Format, IMAGEFORMAT_RGB8);
    EXPECT_EQ(image->ChannelFormat, IMAGECHANNELFORMAT_RGB);
    EXPECT_EQ(image->BytesPerPixel, 3u);

    h.paletteLength = 2;
    h.paletteBits = 32;
    // Two entries of 4 bytes, then the indices 1 and 0. The second entry comes out first, with red
    // and blue exchanged within each entry.
    const auto rgba = Read(MakeTga(h, {1, 2, 3, 4, 5, 6, 7, 8, 1, 0}));
    EXPECT_EQ(rgba->Data, (Bytes{7, 6, 5, 8, 3, 2, 1, 4}));
    EXPECT_EQ(rgba->Format, IMAGEFORMAT_RGBA8);
    EXPECT_EQ(rgba->ChannelFormat, IMAGECHANNELFORMAT_RGBA);

    // The palette length is still 2, so the bodies below are the entries 9 and 8 followed by two
    // indices. One-byte entries are copied without any swap.
    h.paletteBits = 8;
    const auto grey = Read(MakeTga(h, {9, 8, 1, 1}));
    EXPECT_EQ(grey->Data, (Bytes{8, 8}));
    EXPECT_EQ(grey->Format, IMAGEFORMAT_R8);
    EXPECT_EQ(grey->ChannelFormat, IMAGECHANNELFORMAT_R);

    // An index past the palette is refused, not read beyond it.
    EXPECT_EQ(ErrorOf(MakeTga(h, {9, 8, 2, 0})), "Failed to load tga image. A colour index lies outside the palette!");
}

// ReadGreyscale copies everything after the palette area, so two pixels followed by one more byte
// give three bytes of Data. Code that uses a greyscale image must take the pixel count from Width
// and Height, not from Data.size().
TEST(TgaReader, GreyscaleKeepsTrailingBytes)
{
    TgaHeader h;
    h.imageType = 3;
    h.depth = 8;
    h.width = 2;
    const auto image = Read(MakeTga(h, {5, 6, 7}));
    EXPECT_EQ(image->Data, (Bytes{5, 6, 7}));
    EXPECT_EQ(image->Format, IMAGEFORMAT_R8);
    EXPECT_EQ(image->BytesPerPixel, 1u);
}

// Every prefix of a valid file of each kind is refused with the truncation error.
TEST(TgaReader, EveryTruncationGivesAnError)
{
    // All files are 2 x 2 pixels with a 3-byte ID field, so cuts also fall inside the ID, between
    // the header and the image data.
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
    // Each body has exactly the bytes its header needs, written as ID + palette + pixels. A spare
    // byte at the end would make the longest prefix readable and fail the test. The third file has
    // a palette that a true-colour image does not use but the reader still has to skip; the last
    // one is a run of two pixels and a raw packet of two.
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
        // Shows that the full file is readable, without which the errors of its prefixes would
        // prove nothing.
        ASSERT_NO_THROW(Read(file));
        for (size_t length = 0; length < file.size(); ++length)
        {
            Bytes prefix(file.begin(), file.begin() + long(length));
            EXPECT_EQ(ErrorOf(prefix), kTruncated) << "type " << int(file[2]) << " cut at " << length;
        }
    }
}

namespace
{
// The image as 8-bit RGBA rows, top row first: the form both references decode to.
Bytes TopDownRgba(const ImageData& image, bool topDown)
{
    // Counted from the dimensions because the Data of a greyscale image may hold extra bytes after
    // the pixels.
    const size_t pixels = size_t(image.Width) * image.Height;
    Bytes rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i)
    {
        const uint8_t* p = image.Data.data() + i * image.BytesPerPixel;
        uint8_t* q = rgba.data() + 4 * i;
        // Goes by the channel format because RGB8 alone does not tell the order: uncompressed
        // 24-bit files arrive as BGR, run-length and palette ones as RGB. Formats without alpha
        // become opaque.
        switch (image.ChannelFormat)
        {
        case IMAGECHANNELFORMAT_R: q[0] = q[1] = q[2] = p[0], q[3] = 255; break;
        case IMAGECHANNELFORMAT_RGB: q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255; break;
        case IMAGECHANNELFORMAT_BGR: q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 255; break;
        case IMAGECHANNELFORMAT_RGBA: std::copy(p, p + 4, q); break;
        default: ADD_FAILURE() << "channel format " << image.ChannelFormat; return {};
        }
    }
    // The reader leaves rows in file order, so a bottom-up file has to be turned over here before
    // it can be compared.
    return topDown ? rgba : UlvoTest::ReverseRows(rgba, size_t(image.Width) * 4);
}

// stb_image's decode of the file as 8-bit RGBA rows, top row first.
Bytes StbDecode(const Bytes& file)
{
    int width = 0, height = 0, channels = 0;
    // The final 4 requests four channels whatever the file stores. On failure the result is null
    // and the function returns no bytes, which cannot equal a decoded image.
    stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 4);
    if (!pixels)
        return {};
    // The pixels are copied out first because the buffer belongs to stb_image and is released on
    // the next line.
    const Bytes rgba(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return rgba;
}
} // namespace

// Files ImageMagick writes, in every kind the reader reads (the top-down ones with descriptor 0x20
// or 0x28), read exactly as ImageMagick and stb_image read them.
TEST(TgaReaderReference, ImageMagickFilesReadAsImageMagickAndStbImageReadThem)
{
    // The type and descriptor are the header bytes ImageMagick is expected to write for the
    // options, not something passed to it.
    struct Case
    {
        const char* name;
        const char* options;
        uint8_t type;
        uint8_t descriptor;
    };
    const Case cases[] = {
        {"32 bit", "", 2, 0x08},
        {"32 bit top-down", "-orient TopLeft", 2, 0x28},
        {"24 bit", "-alpha off", 2, 0x00},
        {"24 bit top-down", "-alpha off -orient TopLeft", 2, 0x20},
        {"run-length 32 bit", "-compress RLE", 10, 0x08},
        {"run-length 32 bit top-down", "-compress RLE -orient TopLeft", 10, 0x28},
        {"run-length 24 bit", "-alpha off -compress RLE", 10, 0x00},
        {"palette", "+dither -colors 256 -type Palette", 1, 0x00},
        {"palette top-down", "+dither -colors 256 -type Palette -orient TopLeft", 1, 0x20},
        {"grey", "-type Grayscale", 3, 0x00},
        {"grey top-down", "-type Grayscale -orient TopLeft", 3, 0x20},
    };
    // 37 x 23 pixels of 200 random colours (so that a palette holds them without quantising): the
    // upper rows a random colour each, the lower ones runs of a few of them.
    const uint32_t width = 37, height = 23;
    // The fixed seed gives the same picture on every run, as the output sequence of mt19937 is
    // laid down by the C++ standard.
    std::mt19937 random(23);
    Bytes colours(200 * 4);
    for (uint8_t& byte : colours)
        byte = uint8_t(random());
    Bytes pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Rows 0 to 10 are random, which gives little to compress; the other 12 have blocks
            // five pixels wide. In row 11, x 0 to 4 gives colour 0 + 3 = 3 and x 5 to 9 gives
            // colour 4.
            const size_t colour = y < height / 2 ? random() % 200 : (x / 5 + y / 3) % 7;
            pixels.insert(pixels.end(), colours.begin() + long(4 * colour), colours.begin() + long(4 * colour + 4));
        }

    UlvoTest::TempDirectory directory;
    std::vector<std::filesystem::path> files;
    std::vector<std::pair<std::string, std::filesystem::path>> outputs;
    for (const Case& c : cases)
    {
        // The number is taken before the push, so the names start at image0.tga and follow the
        // order of the cases. The loop below relies on that order when it uses one index for
        // cases, files and decoded images.
        files.push_back(directory.Path() / ("image" + std::to_string(files.size()) + ".tga"));
        outputs.emplace_back(c.options, files.back());
    }
    UlvoTest::MagickEncode(pixels, width, height, outputs);
    const std::vector<Bytes> magick = UlvoTest::MagickDecode(files);
    for (size_t i = 0; i < files.size(); ++i)
    {
        const Case& c = cases[i];
        const Bytes file = UlvoTest::ReadFileBytes(files[i]);
        // Guards the two header lookups below, which read bytes 2 and 17.
        ASSERT_GE(file.size(), 18u) << c.name;
        // If ImageMagick chose another encoding for the options, the pixels could still match
        // while the intended branch of the reader went untested, so the kind is checked first.
        ASSERT_EQ(file[2], c.type) << c.name;
        ASSERT_EQ(file[17], c.descriptor) << c.name;
        const auto image = Read(file);
        // Bit 5 of the descriptor marks a file whose first row is the top one.
        const Bytes ours = TopDownRgba(*image, (c.descriptor & 0x20) != 0);
        EXPECT_EQ(ours, magick[i]) << c.name;
        EXPECT_EQ(ours, StbDecode(file)) << c.name;
    }
}
