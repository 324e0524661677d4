// The storage table of the image formats and the byte size of an image.
#include "DiveDedav/ImageData.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace Ulvo
{
namespace GFX
{
namespace
{
// Bytes, block width, height and depth, compressed flag, channels; indexed by ImageFormat.
const ImageFormatInfo g_ImageFormatInfos[IMAGEFORMAT_COUNT + 1] = {
    {0, 0, 0, 0, false, 0},
    // clang-format off
    {1, 1, 1, 1, false, 1}, {2, 1, 1, 1, false, 2}, {3, 1, 1, 1, false, 3}, {4, 1, 1, 1, false, 4},
    {2, 1, 1, 1, false, 1}, {4, 1, 1, 1, false, 2}, {6, 1, 1, 1, false, 3}, {8, 1, 1, 1, false, 4},
    {4, 1, 1, 1, false, 1}, {8, 1, 1, 1, false, 2}, {12, 1, 1, 1, false, 3}, {16, 1, 1, 1, false, 4},
    {1, 1, 1, 1, false, 1}, {2, 1, 1, 1, false, 2}, {3, 1, 1, 1, false, 3}, {4, 1, 1, 1, false, 4},
    {2, 1, 1, 1, false, 1}, {4, 1, 1, 1, false, 2}, {6, 1, 1, 1, false, 3}, {8, 1, 1, 1, false, 4},
    {4, 1, 1, 1, false, 1}, {8, 1, 1, 1, false, 2}, {12, 1, 1, 1, false, 3}, {16, 1, 1, 1, false, 4},
    {4, 1, 1, 1, false, 1}, {8, 1, 1, 1, false, 2}, {12, 1, 1, 1, false, 3}, {16, 1, 1, 1, false, 4},
    {1, 1, 1, 1, false, 1}, {2, 1, 1, 1, false, 2}, {3, 1, 1, 1, false, 3}, {4, 1, 1, 1, false, 4},
    // clang-format on
    {8, 4, 4, 1, true, 1},
    {16, 4, 4, 1, true, 2},
    {16, 4, 4, 1, true, 3}, // BPTC: three channels here, four components in OpenGL
    {8, 4, 4, 1, true, 3},
    {8, 4, 4, 1, true, 4},
    {16, 4, 4, 1, true, 4},
    {16, 4, 4, 1, true, 4},
    {0, 1, 1, 1, false, 0},
};

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}
} // namespace

ImageFormatInfo GetImageFormatInfo(const ImageFormat& format)
{
    const std::int32_t value = format;
    if (value < 0 || value > IMAGEFORMAT_COUNT)
        throw std::runtime_error("Unknown image format " + std::to_string(value));
    return g_ImageFormatInfos[value];
}

std::uint32_t GetImageByteSize(const ImageData& image)
{
    const ImageFormatInfo info = GetImageFormatInfo(image.Format);
    if (info.m_uiBlockWidth == 0 || info.m_uiBlockHeight == 0)
        throw std::runtime_error("Image format " + std::to_string(static_cast<std::int32_t>(image.Format)) +
                                 " has no storage size");
    // Whole blocks in 64 bits: the same result as rounding the sizes up, multiplying and dividing by
    // the block size, without overflow for any 32-bit width and height.
    const std::uint64_t blocks = RoundUp(image.Width, info.m_uiBlockWidth) / info.m_uiBlockWidth *
                                 (RoundUp(image.Height, info.m_uiBlockHeight) / info.m_uiBlockHeight);
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max();
    if (blocks > limit || blocks * info.m_uiBytes > limit)
        throw std::runtime_error("Image of " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                                 " pixels is too large");
    return static_cast<std::uint32_t>(blocks * info.m_uiBytes);
}
} // namespace GFX
} // namespace Ulvo
