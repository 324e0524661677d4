// The DDS image reader.
#include "Plugins/ImageLoader/DdsImageReader/DdsReader.h"

#include "DiveDedav/Exceptions.h"
#include "Plugins/ImageLoader/DdsImageReader/DxtBlock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Ulvo
{
namespace GFX
{
namespace
{
constexpr unsigned int kHeaderEnd = 128;
constexpr unsigned int kDx10HeaderEnd = 148;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRGB = 0x40;
constexpr uint32_t kCaps2CubeMap = 0x200;
constexpr uint32_t kCaps2FirstFace = 0x400; // positive X; the six face bits follow it
constexpr uint32_t kCaps2LastFace = 0x8000;
constexpr uint32_t kCaps2Volume = 0x200000;
// Block-compressed levels are flipped for at most this many levels.
constexpr uint32_t kMaxBlockLevels = 1000;

const char* const kInvalid = "Invalid DDS texture file.";
const char* const kShortData = "Invalid DDS texture file. The data ends before the levels its header announces!";

constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) | (uint32_t(uint8_t(d)) << 24);
}

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

ImageFormat FormatFromDxgi(uint32_t dxgi)
{
    switch (dxgi)
    {
    case 71: return IMAGEFORMAT_DXT1_RGBA; // BC1_UNORM
    case 77: return IMAGEFORMAT_DXT5; // BC3_UNORM
    case 80: return IMAGEFORMAT_RGTC1_RED; // BC4_UNORM
    case 83: return IMAGEFORMAT_RGTC2_RG; // BC5_UNORM
    case 98: return IMAGEFORMAT_BPTC_RGBA; // BC7_UNORM
    default: return IMAGEFORMAT_NONE;
    }
}

ImageFormat FormatFromFourCC(uint32_t fourCC, uint32_t pixelFlags)
{
    if (fourCC == FourCC('D', 'X', 'T', '1'))
        return (pixelFlags & kPixelAlpha) ? IMAGEFORMAT_DXT1_RGBA : IMAGEFORMAT_DXT1_RGB;
    if (fourCC == FourCC('D', 'X', 'T', '2') || fourCC == FourCC('D', 'X', 'T', '3'))
        return IMAGEFORMAT_DXT3;
    if (fourCC == FourCC('D', 'X', 'T', '5'))
        return IMAGEFORMAT_DXT5;
    return IMAGEFORMAT_NONE;
}

// Sets the uncompressed format of an RGB bit count; false for a count without one.
bool FormatFromBitCount(uint32_t bitCount, ImageData& image)
{
    switch (bitCount)
    {
    case 8: image.Format = IMAGEFORMAT_R8; return true;
    case 16: image.Format = IMAGEFORMAT_RG8; return true;
    case 24: image.Format = IMAGEFORMAT_RGB8; return true;
    case 32:
        image.Format = IMAGEFORMAT_RGBA8;
        image.ChannelFormat = IMAGECHANNELFORMAT_BGRA;
        return true;
    default: return false;
    }
}

// Bytes of one pixel (uncompressed) or one 4x4 block; 0 for formats the reader keeps as stored.
unsigned int BytesPerElement(ImageFormat format)
{
    if (format < IMAGEFORMAT_R8 || format > IMAGEFORMAT_DXT5)
        return 0;
    return GetImageFormatInfo(format).m_uiBytes;
}

bool IsBlockCompressed(ImageFormat format) { return format >= IMAGEFORMAT_RGTC1_RED && format <= IMAGEFORMAT_DXT5; }

// Width and height of level i; the levels from 32 on are 1x1.
size_t LevelWidth(const ImageData& image, uint32_t i) { return i < 32 ? std::max<uint32_t>(1, image.Width >> i) : 1; }
size_t LevelHeight(const ImageData& image, uint32_t i) { return i < 32 ? std::max<uint32_t>(1, image.Height >> i) : 1; }

// One mipmap level as stored: slices of rows, each row of a fixed byte length.
struct Level
{
    size_t m_RowBytes;
    size_t m_Rows;
    size_t m_Slices;
    size_t Bytes() const { return m_RowBytes * m_Rows * m_Slices; }
};

// Levels from 32 on are 1x1 with one slice; a volume's levels have fewer slices each.
Level LevelAt(const ImageData& image, uint32_t i)
{
    const bool blocks = IsBlockCompressed(image.Format);
    const size_t width = LevelWidth(image, i);
    const size_t height = LevelHeight(image, i);
    Level level;
    level.m_RowBytes = (blocks ? (width + 3) / 4 : width) * BytesPerElement(image.Format);
    level.m_Rows = blocks ? (height + 3) / 4 : height;
    level.m_Slices = i < 32 ? std::max<uint32_t>(1, image.Depth >> i) : 1;
    return level;
}

// The number of levels the flip walks: none for formats kept as stored.
uint32_t FlippedLevelCount(const ImageData& image)
{
    if (BytesPerElement(image.Format) == 0)
        return 0;
    return IsBlockCompressed(image.Format) ? std::min(image.MipLevels, kMaxBlockLevels) : image.MipLevels;
}

// Bytes of one face's levels as stored; refuses a header whose levels need more bytes than the
// data holds, before anything is allocated. Every factor is below 2^32, so each product is
// checked by division first.
size_t FaceBytes(const ImageData& image, size_t dataSize)
{
    const uint32_t count = FlippedLevelCount(image);
    size_t remaining = dataSize;
    for (uint32_t i = 0; i < count && i <= 32; ++i)
    {
        const Level level = LevelAt(image, i);
        if (level.m_RowBytes > remaining || level.m_Rows > remaining / level.m_RowBytes)
            throw ExceptionParsing(kShortData);
        const size_t sliceBytes = level.m_RowBytes * level.m_Rows;
        if (level.m_Slices > remaining / sliceBytes)
            throw ExceptionParsing(kShortData);
        remaining -= sliceBytes * level.m_Slices;
    }
    // The levels after the 33rd all have the size of a 1x1 level.
    if (count > 33)
    {
        const size_t tail = LevelAt(image, 32).Bytes();
        if (count - 33 > remaining / tail)
            throw ExceptionParsing(kShortData);
        remaining -= (count - 33) * tail;
    }
    return dataSize - remaining;
}

// A cube map holds one image with all its levels per face named in caps2, one after the other.
uint32_t FaceCount(uint32_t caps2)
{
    if (!(caps2 & kCaps2CubeMap))
        return 1;
    uint32_t faces = 0;
    for (uint32_t bit = kCaps2FirstFace; bit <= kCaps2LastFace; bit <<= 1)
        faces += (caps2 & bit) ? 1 : 0;
    return std::max<uint32_t>(1, faces);
}

bool IsDxt(ImageFormat format)
{
    return format == IMAGEFORMAT_DXT1_RGB || format == IMAGEFORMAT_DXT1_RGBA || format == IMAGEFORMAT_DXT3 ||
           format == IMAGEFORMAT_DXT5;
}

// Whether a level is more than four pixels high and not a multiple of four: its last block row is
// cut, so flipping whole blocks would shift the level by the rows it lacks.
bool HasCutBlockRow(const ImageData& image)
{
    const uint32_t count = std::min<uint32_t>(FlippedLevelCount(image), 32);
    for (uint32_t i = 0; i < count; ++i)
    {
        const size_t height = LevelHeight(image, i);
        if (height > 4 && height % 4 != 0)
            return true;
    }
    return false;
}

// Reverses the row order of every slice of every level of every face; block rows also get their
// blocks mirrored (only the rows that exist, in a level less than four pixels high). Bytes after
// the announced faces are kept as they are.
void FlipVertically(ImageData& image, uint32_t faces, size_t faceBytes)
{
    const ImageFormat format = image.Format;
    const bool mirrorBlocks = IsDxt(format);
    const unsigned int blockBytes = BytesPerElement(format);
    std::vector<uint8_t> flipped(image.Data.size());
    const uint8_t* source = image.Data.data();
    uint8_t* target = flipped.data();
    const uint32_t levelCount = FlippedLevelCount(image);
    for (uint32_t face = 0; face < faces; ++face)
    {
        for (uint32_t i = 0; i < levelCount; ++i)
        {
            const Level level = LevelAt(image, i);
            const unsigned int pixelRows = unsigned(std::min<size_t>(4, LevelHeight(image, i)));
            for (size_t slice = 0; slice < level.m_Slices; ++slice)
            {
                for (size_t row = 0; row < level.m_Rows; ++row)
                {
                    const uint8_t* sourceRow = source + (level.m_Rows - 1 - row) * level.m_RowBytes;
                    uint8_t* targetRow = target + row * level.m_RowBytes;
                    if (mirrorBlocks)
                    {
                        for (size_t offset = 0; offset < level.m_RowBytes; offset += blockBytes)
                            MirrorDxtBlockRows(format, sourceRow + offset, targetRow + offset, pixelRows);
                    }
                    else
                        std::memcpy(targetRow, sourceRow, level.m_RowBytes);
                }
                source += level.m_Rows * level.m_RowBytes;
                target += level.m_Rows * level.m_RowBytes;
            }
        }
    }
    const size_t done = size_t(faces) * faceBytes;
    if (done < image.Data.size())
        std::memcpy(flipped.data() + done, image.Data.data() + done, image.Data.size() - done);
    image.Data.swap(flipped);
}

// Decodes every level of every face to 8-bit RGBA with its rows in reverse order: the exact flip
// that moving blocks cannot give. Bytes after the announced faces are dropped.
void DecodeFlipped(ImageData& image, uint32_t faces)
{
    const ImageFormat format = image.Format;
    const unsigned int blockBytes = DxtBlockBytes(format);
    const uint32_t levelCount = FlippedLevelCount(image);
    size_t facePixels = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
        facePixels += LevelWidth(image, i) * LevelHeight(image, i) * LevelAt(image, i).m_Slices;
    std::vector<uint8_t> decoded(size_t(faces) * facePixels * 4);
    std::vector<uint8_t> slicePixels;
    uint8_t block[64];
    const uint8_t* source = image.Data.data();
    uint8_t* target = decoded.data();
    for (uint32_t face = 0; face < faces; ++face)
    {
        for (uint32_t i = 0; i < levelCount; ++i)
        {
            const Level level = LevelAt(image, i);
            const size_t width = LevelWidth(image, i);
            const size_t height = LevelHeight(image, i);
            const size_t rowBytes = width * 4;
            slicePixels.resize(rowBytes * height);
            for (size_t slice = 0; slice < level.m_Slices; ++slice)
            {
                for (size_t y = 0; y < height; y += 4)
                {
                    for (size_t x = 0; x < width; x += 4, source += blockBytes)
                    {
                        DecodeDxtBlock(format, source, block);
                        const size_t columns = std::min<size_t>(4, width - x);
                        for (size_t row = 0; row < 4 && y + row < height; ++row)
                            std::memcpy(slicePixels.data() + (y + row) * rowBytes + x * 4, block + 16 * row, columns * 4);
                    }
                }
                for (size_t row = 0; row < height; ++row, target += rowBytes)
                    std::memcpy(target, slicePixels.data() + (height - 1 - row) * rowBytes, rowBytes);
            }
        }
    }
    image.Data.swap(decoded);
    image.Format = IMAGEFORMAT_RGBA8;
    image.ChannelFormat = IMAGECHANNELFORMAT_RGBA;
    // Levels past the flipped ones are not decoded.
    image.MipLevels = levelCount;
}
} // namespace

std::unique_ptr<ImageData> ReadDdsImage(const char* bytes, unsigned int size, const std::filesystem::path&)
{
    if (!bytes || size < kHeaderEnd)
        throw ExceptionParsing(kInvalid);
    const uint8_t* file = reinterpret_cast<const uint8_t*>(bytes);
    if (std::memcmp(file, "DDS ", 4) != 0)
        throw ExceptionParsing("Invalid DDS texture file. Magic number not found!");

    const uint32_t headerFlags = ReadU32(file + 8);
    const uint32_t height = ReadU32(file + 12);
    const uint32_t width = ReadU32(file + 16);
    const uint32_t depth = ReadU32(file + 24);
    const uint32_t mipMapCount = ReadU32(file + 28);
    const uint32_t pixelFlags = ReadU32(file + 80);
    const uint32_t fourCC = ReadU32(file + 84);
    const uint32_t bitCount = ReadU32(file + 88);
    const uint32_t caps2 = ReadU32(file + 112);

    // A DX10 FourCC without the FourCC flag has no extended header: the file is read as a standard one.
    const bool hasDx10 = (pixelFlags & kPixelFourCC) && fourCC == FourCC('D', 'X', '1', '0');
    unsigned int headerEnd = kHeaderEnd;
    if (hasDx10)
    {
        if (size < kDx10HeaderEnd)
            throw ExceptionParsing(kInvalid);
        headerEnd = kDx10HeaderEnd;
    }

    auto image = std::make_unique<ImageData>();
    image->Type = IMAGETYPE_UNSIGNED_BYTE;
    image->Layers = 1;
    image->ChannelFormat = IMAGECHANNELFORMAT_BGR;
    if (hasDx10)
        image->Format = FormatFromDxgi(ReadU32(file + 128));
    else if (pixelFlags & kPixelFourCC)
        image->Format = FormatFromFourCC(fourCC, pixelFlags);
    else if (!((pixelFlags & kPixelRGB) && FormatFromBitCount(bitCount, *image)))
        image->Format = IMAGEFORMAT_NONE;

    image->Depth = 1;
    if ((caps2 & kCaps2Volume) && !(caps2 & kCaps2CubeMap))
    {
        // A volume of zero slices is read as one slice, as a mip count of 0 is read as one level.
        image->Depth = std::max<uint32_t>(1, depth);
        FormatFromBitCount(bitCount, *image);
    }
    image->MipLevels = (headerFlags & kFlagMipMapCount) ? std::max<uint32_t>(1, mipMapCount) : 1;
    image->Width = width;
    image->Height = height;

    const size_t dataSize = size - headerEnd;
    const size_t faceBytes = FaceBytes(*image, dataSize);
    const uint32_t faces = FaceCount(caps2);
    if (faces > 1 && faceBytes > 0 && faces - 1 > (dataSize - faceBytes) / faceBytes)
        throw ExceptionParsing(kShortData);
    image->Data.assign(file + headerEnd, file + size);
    // RGTC data is kept as stored.
    if (IsDxt(image->Format) && HasCutBlockRow(*image))
        DecodeFlipped(*image, faces);
    else if (image->Format != IMAGEFORMAT_RGTC1_RED && image->Format != IMAGEFORMAT_RGTC2_RG)
        FlipVertically(*image, faces, faceBytes);
    return image;
}
} // namespace GFX
} // namespace Ulvo
