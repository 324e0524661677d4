// The image value that image readers fill and the image loader hands on.
#pragma once

#include <cstdint>
#include <vector>

namespace Ulvo
{
namespace GFX
{
enum ImageFormat : int32_t
{
    IF_NONE = 0,
    IF_R8UI = 1, IF_RG8UI, IF_RGB8UI, IF_RGBA8UI,
    IF_R16UI, IF_RG16UI, IF_RGB16UI, IF_RGBA16UI,
    IF_R32UI, IF_RG32UI, IF_RGB32UI, IF_RGBA32UI,
    IF_R8I, IF_RG8I, IF_RGB8I, IF_RGBA8I,
    IF_R16I, IF_RG16I, IF_RGB16I, IF_RGBA16I,
    IF_R32I, IF_RG32I, IF_RGB32I, IF_RGBA32I,
    IF_R32F, IF_RG32F, IF_RGB32F, IF_RGBA32F,
    IF_R8, IF_RG8, IF_RGB8, IF_RGBA8,
    IF_RGTC1, IF_RGTC2, IF_BPTC, IF_DXT1, IF_DXT1A, IF_DXT3, IF_DXT5,
    IF_COUNT
};

enum ImageChannelFormat : int32_t
{
    ICF_NONE = 0,
    ICF_R = 1,
    ICF_RG = 5,
    ICF_RGB = 6,
    ICF_RGBA = 7,
    ICF_BGR = 8,
    ICF_BGRA = 9
};

enum ImageType : int32_t
{
    IT_NONE = 0, IT_BYTE, IT_UNSIGNED_BYTE, IT_SHORT, IT_UNSIGNED_SHORT, IT_INT, IT_UNSIGNED_INT,
    IT_INT32, IT_UNSIGNED_INT32, IT_FLOAT, IT_DOUBLE, IT_COUNT
};

class ImageData
{
public:
    ImageFormat Format = IF_NONE;
    ImageChannelFormat ChannelFormat = ICF_NONE;
    ImageType Type = IT_NONE;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    uint32_t Layers = 0;
    uint32_t MipLevels = 0;
    uint32_t BytesPerPixel = 0;
    std::vector<uint8_t> Data;
};
} // namespace GFX
} // namespace Ulvo
