// The image loader, the image value and the image-format storage table.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/tests/LoaderTestT.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace
{
using Ulvo::GFX::ImageData;
using Ulvo::GFX::ImageFormat;
namespace fs = std::filesystem;

using ImageLoaderTest = UlvoTest::LoaderTestT<Ulvo::GFX::ImageLoader, ImageData>;

// Pins the state that loaders start from: a default-constructed image has neither format nor
// pixels.
TEST(ImageDataTest, FreshImageIsEmpty)
{
    const ImageData image;
    EXPECT_EQ(image.Format, Ulvo::GFX::IMAGEFORMAT_NONE);
    EXPECT_EQ(image.ChannelFormat, Ulvo::GFX::IMAGECHANNELFORMAT_NONE);
    EXPECT_EQ(image.Type, Ulvo::GFX::IMAGETYPE_NONE);
    // One sum covers the six unsigned fields, so a field left non-zero shows up as a non-zero
    // total.
    EXPECT_EQ(image.Width + image.Height + image.Depth + image.Layers + image.MipLevels + image.BytesPerPixel, 0u);
    EXPECT_TRUE(image.Data.empty());
}

TEST(ImageFormatTest, TableRows)
{
    // Each row pairs a numeric format with its expected storage. For the block formats 33 to 39
    // the byte count belongs to a whole 4 x 4 block, not to a pixel. Format 0 and the end value 40
    // have rows of zero bytes, so looking them up does not throw.
    const struct
    {
        int format;
        Ulvo::GFX::ImageFormatInfo info;
    } cases[] = {
        // clang-format off
        {0, {0, 0, 0, 0, false, 0}},   {1, {1, 1, 1, 1, false, 1}},   {8, {8, 1, 1, 1, false, 4}},
        {11, {12, 1, 1, 1, false, 3}}, {16, {4, 1, 1, 1, false, 4}},  {19, {6, 1, 1, 1, false, 3}},
        {24, {16, 1, 1, 1, false, 4}}, {26, {8, 1, 1, 1, false, 2}},  {32, {4, 1, 1, 1, false, 4}},
        {33, {8, 4, 4, 1, true, 1}},   {34, {16, 4, 4, 1, true, 2}},  {35, {16, 4, 4, 1, true, 3}},
        {36, {8, 4, 4, 1, true, 3}},   {37, {8, 4, 4, 1, true, 4}},   {38, {16, 4, 4, 1, true, 4}},
        {39, {16, 4, 4, 1, true, 4}},  {40, {0, 1, 1, 1, false, 0}},
        // clang-format on
    };
    for (const auto& c : cases)
    {
        // The cast lets the table use plain numbers, which are also what a failure prints.
        const auto info = Ulvo::GFX::GetImageFormatInfo(static_cast<ImageFormat>(c.format));
        EXPECT_EQ(info.m_uiBytes, c.info.m_uiBytes) << c.format;
        EXPECT_EQ(info.m_uiBlockWidth, c.info.m_uiBlockWidth) << c.format;
        EXPECT_EQ(info.m_uiBlockHeight, c.info.m_uiBlockHeight) << c.format;
        EXPECT_EQ(info.m_uiBlockDepth, c.info.m_uiBlockDepth) << c.format;
        EXPECT_EQ(info.m_bCompressed, c.info.m_bCompressed) << c.format;
        EXPECT_EQ(info.m_uiChannels, c.info.m_uiChannels) << c.format;
    }
    // Every uncompressed format of 1 to 32 stores its channels at equal widths.
    for (int format = 1; format <= 32; ++format)
    {
        // The loop starts at 1 because format 0 has zero channels and the remainder below would
        // divide by zero.
        const auto info = Ulvo::GFX::GetImageFormatInfo(static_cast<ImageFormat>(format));
        // Channel counts cycle 1, 2, 3, 4 through the uncompressed formats: format 11 gives (11 -
        // 1) % 4 + 1 = 3, format 24 gives 23 % 4 + 1 = 4.
        EXPECT_EQ(info.m_uiChannels, static_cast<std::uint32_t>((format - 1) % 4 + 1)) << format;
        EXPECT_EQ(info.m_uiBytes % info.m_uiChannels, 0u) << format;
    }
}

TEST(ImageFormatTest, ByteSizes)
{
    // Sizes are whole blocks times bytes per block. Format 33 at 4 x 8 is 1 x 2 blocks of 8 bytes,
    // so 16; format 39 at 1 x 1 still takes one full 16-byte block. A zero width gives 0 bytes
    // rather than an error. The last two rows approach the 32-bit limit: 65536 x 65535 at one byte
    // is 65536 short of 2^32.
    const struct
    {
        int format;
        std::uint32_t width, height, bytes;
    } cases[] = {
        // clang-format off
        {36, 5, 5, 32},    // 8 x 8 pixels of 8-byte 4 x 4 blocks
        // clang-format on
        {4, 3, 2, 24},
        {39, 1, 1, 16},
        {33, 4, 8, 16},
        {28, 2, 3, 96},
        {1, 0, 7, 0},
        // clang-format off
        {40, 9, 9, 0},     // the count of values stores nothing
        // clang-format on
        {1, 65536, 65535, 4294901760u},
        {28, 16384, 16383, 4294705152u}, // 16-byte pixels, just below 2^32 bytes
    };
    for (const auto& c : cases)
    {
        ImageData image;
        image.Format = static_cast<ImageFormat>(c.format);
        image.Width = c.width;
        image.Height = c.height;
        image.Depth = 7; // not counted
        EXPECT_EQ(Ulvo::GFX::GetImageByteSize(image), c.bytes) << c.format;
    }
}

// Format values come from image files: out-of-table values and format 0 get a clear error.
TEST(ImageFormatTest, RefusesValuesWithoutStorage)
{
    // The size rows catch arithmetic done in 32 bits: 65536 x 65536 pixels would wrap to 0, and
    // rounding a width of 4294967295 up to whole blocks by adding 3 would wrap to 2. Either would
    // yield a small, plausible size instead of the error.
    const struct
    {
        int format;
        std::uint32_t width, height;
        const char* text;
    } cases[] = {
        {0, 4, 4, "Image format 0 has no storage size"},
        {41, 4, 4, "Unknown image format 41"},
        {-1, 4, 4, "Unknown image format -1"},
        {1000, 4, 4, "Unknown image format 1000"},
        {28, 65536, 65536, "Image of 65536 x 65536 pixels is too large"},
        // 2^28 pixels fit in 32 bits, their 2^32 bytes do not.
        {28, 16384, 16384, "Image of 16384 x 16384 pixels is too large"},
        {39, 4294967295u, 4294967295u, "Image of 4294967295 x 4294967295 pixels is too large"},
    };
    for (const auto& c : cases)
    {
        ImageData image;
        image.Format = static_cast<ImageFormat>(c.format);
        image.Width = c.width;
        image.Height = c.height;
        // A try block is used instead of EXPECT_THROW because the message text is compared too.
        try
        {
            Ulvo::GFX::GetImageByteSize(image);
            // Reached when no exception came; without it a missing error would pass unnoticed.
            ADD_FAILURE() << c.text;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
    // The table lookup itself refuses values outside the table. Format 0 is not in this list
    // because its lookup succeeds with a row of zeros; it is the byte size that refuses it.
    for (int format : {41, 42, -5})
        EXPECT_THROW(Ulvo::GFX::GetImageFormatInfo(static_cast<ImageFormat>(format)), std::runtime_error);
}

TEST_F(ImageLoaderTest, PicksTheReaderByLowerCaseExtension)
{
    // The readers differ by number, so the recorded call tells which registration was used.
    GetLoader().RegisterLoader(L"tga", Reader(1));
    GetLoader().RegisterLoader(L"TGA", Reader(2)); // never found: lookups use the lower-case form
    GetLoader().RegisterLoader(L"dds", Reader(3));
    const std::wstring upper = WriteFile("X.TGA", "abc");

    // The extension is lowered before the lookup, so X.TGA reaches reader 1 although an upper-case
    // key exists.
    EXPECT_EQ(LastReader(GetLoader().Load(upper)), 1);
    // Asserted rather than expected, because the next lines index the first call.
    ASSERT_EQ(m_Calls.size(), 1u);
    EXPECT_EQ(m_Calls[0].bytes, "abc");
    EXPECT_EQ(m_Calls[0].directory, m_Directory); // the file's parent directory
    EXPECT_EQ(LastReader(GetLoader().Load(WriteFile("y.Dds", "d"))), 3);
    // The filter lists the keys as they were registered, sorted by character code and not by order
    // of registration: upper-case letters sort before lower-case ones, so TGA precedes dds.
    EXPECT_EQ(GetLoader().GetExtensionFilter(), L"*.TGA;*.dds;*.tga");
}

TEST_F(ImageLoaderTest, RegistrationRules)
{
    EXPECT_EQ(GetLoader().GetExtensionFilter(), L"");
    GetLoader().RegisterLoader(L"tga", Reader(1));
    GetLoader().RegisterLoader(L"tga", Ulvo::GFX::ImageLoader::LoadFunction()); // keeps the reader
    // Memory loads take the extension as an argument, so registration can be checked without
    // writing a file.
    EXPECT_EQ(LastReader(GetLoader().LoadFromMemory(L"tga", "x", 1, m_Directory)), 1);
    GetLoader().RegisterLoader(L"tga", Reader(4)); // a second reader replaces the first
    EXPECT_EQ(LastReader(GetLoader().LoadFromMemory(L"tga", "x", 1, m_Directory)), 4);
    GetLoader().RegisterLoader(L"xyz", Ulvo::GFX::ImageLoader::LoadFunction()); // registers nothing
    // Replacing a reader leaves a single tga pattern, and the empty reader for xyz added no
    // pattern.
    EXPECT_EQ(GetLoader().GetExtensionFilter(), L"*.tga");
}

TEST_F(ImageLoaderTest, NothingToRead)
{
    // This reader returns a non-null value whenever it runs, so the null results below come from
    // the loader itself.
    GetLoader().RegisterLoader(L"tga", Reader(1));
    EXPECT_FALSE(GetLoader().Load(WriteFile("empty.tga", "")));
    EXPECT_FALSE(GetLoader().Load(WriteFile("image.png", "png")));
    // A null pointer counts as nothing to read even with a non-zero size, and so does a valid
    // pointer with size 0.
    EXPECT_FALSE(GetLoader().LoadFromMemory(L"tga", nullptr, 4, m_Directory));
    EXPECT_FALSE(GetLoader().LoadFromMemory(L"tga", "x", 0, m_Directory));
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(ImageLoaderTest, FailuresPassOn)
{
    // No reader is registered yet, so the missing file is reported before the lack of a reader
    // matters; an existing file without a reader would give null instead.
    const std::wstring missing = (m_Directory / "missing.tga").wstring();
    try
    {
        GetLoader().Load(missing);
        ADD_FAILURE();
    }
    catch (const Ulvo::ExceptionFileMissing& error)
    {
        EXPECT_EQ(std::string(error.what()), "File does not exist " + (m_Directory / "missing.tga").string());
    }
    // The path exists, but a directory is treated like a missing file. The last case below writes
    // one byte because an empty file would never reach the throwing reader.
    EXPECT_THROW(GetLoader().Load(m_Directory.wstring()), Ulvo::ExceptionFileMissing); // a directory

    // clang-format off
    GetLoader().RegisterLoader(L"tga", [](const char*, unsigned int, const fs::path&) -> std::unique_ptr<ImageData>
                            { throw Ulvo::ExceptionParsing("Bad TGA"); });
    // clang-format on
    EXPECT_THROW(GetLoader().Load(WriteFile("bad.tga", "x")), Ulvo::ExceptionParsing);
}
} // namespace
