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
// expects); throws Ulvo::ExceptionParsing for anything it cannot read. The directory is not used.
std::unique_ptr<ImageData> ReadDdsImage(const char* bytes, unsigned int size, const std::filesystem::path& directory);
} // namespace GFX
} // namespace Ulvo
