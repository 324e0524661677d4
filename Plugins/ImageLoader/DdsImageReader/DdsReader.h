// The DDS image reader: standard and DX10 headers, uncompressed and block-compressed data.
#pragma once

#include "DiveDedav/ImageData.h"

#include <filesystem>
#include <memory>

namespace Ulvo
{
namespace GFX
{
// Reads a whole DDS file and flips it vertically (first row = bottom row, as OpenGL
// expects), every face of a cube map alike; throws Ulvo::ExceptionParsing for anything it cannot
// read. A DXT texture with a level more than four pixels high whose height is not a multiple of
// four cannot be flipped exactly by moving blocks: it is handed out decoded to 8-bit RGBA, every
// level. The directory is not used.
std::unique_ptr<ImageData> ReadDdsImage(const char* bytes, unsigned int size, const std::filesystem::path& directory);
} // namespace GFX
} // namespace Ulvo
