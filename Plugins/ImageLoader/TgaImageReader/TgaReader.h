// The TGA image reader: colour-mapped, true-colour, greyscale and run-length encoded images.
#pragma once

#include "DiveDedav/ImageData.h"

#include <filesystem>
#include <memory>

namespace Ulvo
{
namespace GFX
{
// Decodes a whole TGA file; throws std::runtime_error for anything it cannot read.
// The rows keep the file's order. The directory is not used.
std::unique_ptr<ImageData> ReadTgaImage(const char* bytes, unsigned int size, const std::filesystem::path& directory);
} // namespace GFX
} // namespace Ulvo
