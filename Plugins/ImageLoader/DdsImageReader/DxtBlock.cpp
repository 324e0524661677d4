// DXT blocks: row mirroring and decoding.
#include "Plugins/ImageLoader/DdsImageReader/DxtBlock.h"

#include <cstring>

namespace Ulvo
{
namespace GFX
{
namespace
{
uint64_t ReadU48(const uint8_t* p)
{
    uint64_t value = 0;
    for (int i = 5; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

void WriteU48(uint64_t value, uint8_t* p)
{
    for (int i = 0; i < 6; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

// The colour half (8 bytes: two 5:6:5 colours, four rows of 2-bit indices) with mirrored rows.
void MirrorColorRows(const uint8_t* source, uint8_t* target, const unsigned int* from)
{
    std::memcpy(target, source, 4);
    for (unsigned int row = 0; row < 4; ++row)
        target[4 + row] = source[4 + from[row]];
}

// Four 8-bit channels of a 5:6:5 colour, each widened by repeating its top bits.
void Expand565(uint16_t color, uint8_t* rgba)
{
    const unsigned int red = color >> 11;
    const unsigned int green = (color >> 5) & 0x3F;
    const unsigned int blue = color & 0x1F;
    rgba[0] = uint8_t((red << 3) | (red >> 2));
    rgba[1] = uint8_t((green << 2) | (green >> 4));
    rgba[2] = uint8_t((blue << 3) | (blue >> 2));
    rgba[3] = 255;
}

// The colour half into the 16 pixels. DXT3 and DXT5 always use four colours; DXT1 uses three
// and black when the first colour is not above the second.
void DecodeColors(const uint8_t* half, bool dxt1, bool transparentBlack, uint8_t* rgba)
{
    const uint16_t first = uint16_t(half[0] | (half[1] << 8));
    const uint16_t second = uint16_t(half[2] | (half[3] << 8));
    uint8_t palette[4][4];
    Expand565(first, palette[0]);
    Expand565(second, palette[1]);
    for (int c = 0; c < 3; ++c)
    {
        const unsigned int a = palette[0][c];
        const unsigned int b = palette[1][c];
        if (!dxt1 || first > second)
        {
            palette[2][c] = uint8_t((2 * a + b) / 3);
            palette[3][c] = uint8_t((a + 2 * b) / 3);
        }
        else
        {
            palette[2][c] = uint8_t((a + b) / 2);
            palette[3][c] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = (dxt1 && first <= second && transparentBlack) ? 0 : 255;
    for (unsigned int pixel = 0; pixel < 16; ++pixel)
    {
        const unsigned int index = (half[4 + pixel / 4] >> (2 * (pixel % 4))) & 3;
        std::memcpy(rgba + 4 * pixel, palette[index], 4);
    }
}

// DXT5 alpha: two end points and a 3-bit index per pixel.
void DecodeInterpolatedAlpha(const uint8_t* half, uint8_t* rgba)
{
    const unsigned int a0 = half[0];
    const unsigned int a1 = half[1];
    uint8_t alphas[8] = {uint8_t(a0), uint8_t(a1)};
    if (a0 > a1)
    {
        for (unsigned int code = 2; code < 8; ++code)
            alphas[code] = uint8_t(((8 - code) * a0 + (code - 1) * a1) / 7);
    }
    else
    {
        for (unsigned int code = 2; code < 6; ++code)
            alphas[code] = uint8_t(((6 - code) * a0 + (code - 1) * a1) / 5);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    const uint64_t indices = ReadU48(half + 2);
    for (unsigned int pixel = 0; pixel < 16; ++pixel)
        rgba[4 * pixel + 3] = alphas[(indices >> (3 * pixel)) & 7];
}

// DXT3 alpha: 4 bits per pixel, row after row.
void DecodeExplicitAlpha(const uint8_t* half, uint8_t* rgba)
{
    for (unsigned int pixel = 0; pixel < 16; ++pixel)
        rgba[4 * pixel + 3] = uint8_t(17 * ((half[pixel / 2] >> (4 * (pixel % 2))) & 0xF));
}
} // namespace

unsigned int DxtBlockBytes(ImageFormat format)
{
    return (format == IMAGEFORMAT_DXT1_RGB || format == IMAGEFORMAT_DXT1_RGBA) ? 8 : 16;
}

void MirrorDxtBlockRows(ImageFormat format, const uint8_t* source, uint8_t* target, unsigned int rows)
{
    // from[row]: the source row that lands in that row.
    unsigned int from[4] = {0, 1, 2, 3};
    for (unsigned int row = 0; row < rows && row < 4; ++row)
        from[row] = rows - 1 - row;

    switch (format)
    {
    case IMAGEFORMAT_DXT1_RGB:
    case IMAGEFORMAT_DXT1_RGBA:
        MirrorColorRows(source, target, from);
        break;
    case IMAGEFORMAT_DXT3:
        // Four 16-bit rows of 4-bit alpha, then the colour half.
        for (unsigned int row = 0; row < 4; ++row)
        {
            target[2 * row] = source[2 * from[row]];
            target[2 * row + 1] = source[2 * from[row] + 1];
        }
        MirrorColorRows(source + 8, target + 8, from);
        break;
    case IMAGEFORMAT_DXT5:
    {
        // Two alpha end points, four 12-bit rows of 3-bit alpha indices, then the colour half.
        const uint64_t indices = ReadU48(source + 2);
        uint64_t mirrored = 0;
        for (unsigned int row = 0; row < 4; ++row)
            mirrored |= ((indices >> (12 * from[row])) & 0xFFF) << (12 * row);
        target[0] = source[0];
        target[1] = source[1];
        WriteU48(mirrored, target + 2);
        MirrorColorRows(source + 8, target + 8, from);
        break;
    }
    default:
        std::memcpy(target, source, DxtBlockBytes(format));
        break;
    }
}

void DecodeDxtBlock(ImageFormat format, const uint8_t* block, uint8_t rgba[64])
{
    switch (format)
    {
    case IMAGEFORMAT_DXT1_RGB:
    case IMAGEFORMAT_DXT1_RGBA:
        DecodeColors(block, true, format == IMAGEFORMAT_DXT1_RGBA, rgba);
        break;
    case IMAGEFORMAT_DXT3:
        DecodeColors(block + 8, false, false, rgba);
        DecodeExplicitAlpha(block, rgba);
        break;
    default:
        DecodeColors(block + 8, false, false, rgba);
        DecodeInterpolatedAlpha(block, rgba);
        break;
    }
}
} // namespace GFX
} // namespace Ulvo
