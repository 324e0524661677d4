// DXT1, DXT3 and DXT5 blocks of 4x4 pixels: mirroring their rows and decoding them to RGBA.
#pragma once

#include "DiveDedav/ImageData.h"

#include <cstdint>

namespace Ulvo
{
namespace GFX
{
// Bytes of one block of the format: 8 for DXT1, 16 for DXT3 and DXT5.
unsigned int DxtBlockBytes(ImageFormat format);

// Writes the block with its first `rows` pixel rows (1 to 4) in reverse order; the rows below
// them (padding of a level less than four pixels high) stay where they are.
void MirrorDxtBlockRows(ImageFormat format, const std::uint8_t* source, std::uint8_t* target, unsigned int rows);

// The block's 16 pixels, row after row, as red, green, blue, alpha bytes. DXT1 without alpha
// (IMAGEFORMAT_DXT1_RGB) decodes the fourth colour of a three-colour block as opaque black, as
// OpenGL does; with alpha it is transparent black.
void DecodeDxtBlock(ImageFormat format, const std::uint8_t* block, std::uint8_t rgba[64]);
} // namespace GFX
} // namespace Ulvo
