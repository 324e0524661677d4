// The image value that readers fill and ports carry, its format enumerations and the storage table.
#pragma once

#include <cstdint>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// Pixel storage formats; the numbers are those written by the readers and read by the render device.
enum ImageFormat : std::int32_t
{
    IMAGEFORMAT_NONE = 0,
    IMAGEFORMAT_R8UI,
    IMAGEFORMAT_RG8UI,
    IMAGEFORMAT_RGB8UI,
    IMAGEFORMAT_RGBA8UI,
    IMAGEFORMAT_R16UI,
    IMAGEFORMAT_RG16UI,
    IMAGEFORMAT_RGB16UI,
    IMAGEFORMAT_RGBA16UI,
    IMAGEFORMAT_R32UI,
    IMAGEFORMAT_RG32UI,
    IMAGEFORMAT_RGB32UI,
    IMAGEFORMAT_RGBA32UI,
    IMAGEFORMAT_R8I,
    IMAGEFORMAT_RG8I,
    IMAGEFORMAT_RGB8I,
    IMAGEFORMAT_RGBA8I,
    IMAGEFORMAT_R16I,
    IMAGEFORMAT_RG16I,
    IMAGEFORMAT_RGB16I,
    IMAGEFORMAT_RGBA16I,
    IMAGEFORMAT_R32I,
    IMAGEFORMAT_RG32I,
    IMAGEFORMAT_RGB32I,
    IMAGEFORMAT_RGBA32I,
    IMAGEFORMAT_R32F,
    IMAGEFORMAT_RG32F,
    IMAGEFORMAT_RGB32F,
    IMAGEFORMAT_RGBA32F,
    IMAGEFORMAT_R8,
    IMAGEFORMAT_RG8,
    IMAGEFORMAT_RGB8,
    IMAGEFORMAT_RGBA8,
    IMAGEFORMAT_RGTC1_RED,
    IMAGEFORMAT_RGTC2_RG,
    IMAGEFORMAT_BPTC_RGBA,
    IMAGEFORMAT_DXT1_RGB,
    IMAGEFORMAT_DXT1_RGBA,
    IMAGEFORMAT_DXT3,
    IMAGEFORMAT_DXT5,
    IMAGEFORMAT_COUNT // 40: names no format
};

// Order of the colour channels in the bytes.
enum ImageChannelFormat : std::int32_t
{
    IMAGECHANNELFORMAT_NONE = 0,
    IMAGECHANNELFORMAT_R = 1,
    IMAGECHANNELFORMAT_RG = 5,
    IMAGECHANNELFORMAT_RGB = 6,
    IMAGECHANNELFORMAT_RGBA = 7,
    IMAGECHANNELFORMAT_BGR = 8,
    IMAGECHANNELFORMAT_BGRA = 9
};

// Component type; 5 and 7, and 6 and 8, both name 32-bit integers.
enum ImageType : std::int32_t
{
    IMAGETYPE_NONE = 0,
    IMAGETYPE_BYTE,
    IMAGETYPE_UNSIGNED_BYTE,
    IMAGETYPE_SHORT,
    IMAGETYPE_UNSIGNED_SHORT,
    IMAGETYPE_INT,
    IMAGETYPE_UNSIGNED_INT,
    IMAGETYPE_INT32,
    IMAGETYPE_UNSIGNED_INT32,
    IMAGETYPE_FLOAT,
    IMAGETYPE_DOUBLE,
    IMAGETYPE_COUNT // 11: names no type
};

// A plain value, made with every header field 0 and no bytes.
class ImageData
{
public:
    ImageFormat Format = IMAGEFORMAT_NONE;
    ImageChannelFormat ChannelFormat = IMAGECHANNELFORMAT_NONE;
    ImageType Type = IMAGETYPE_NONE;
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::uint32_t Depth = 0;
    std::uint32_t Layers = 0;
    std::uint32_t MipLevels = 0;
    std::uint32_t BytesPerPixel = 0; // of uncompressed data
    std::vector<std::uint8_t> Data; // level 0 first, rows one after the other
};

// Storage of one format: bytes per pixel, or per block for a compressed format.
struct ImageFormatInfo
{
    std::uint32_t m_uiBytes;
    std::uint32_t m_uiBlockWidth;
    std::uint32_t m_uiBlockHeight;
    std::uint32_t m_uiBlockDepth;
    bool m_bCompressed;
    std::uint32_t m_uiChannels;
};

// The table row of the value; values outside 0 to 40 (they come from image files) throw
// std::runtime_error naming the value.
ImageFormatInfo GetImageFormatInfo(const ImageFormat& format);

// Bytes of one two-dimensional image of the image's format, width and height (depth not counted).
// Throws std::runtime_error for format 0, which has no storage, for values outside the table,
// and for a size that does not fit 32 bits.
std::uint32_t GetImageByteSize(const ImageData& image);
} // namespace GFX
} // namespace Ulvo
