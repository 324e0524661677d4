// Test helper: the bytes of a small TGA image file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace UlvoTest
{
// An uncompressed 32-bit TGA (image type 2) of RGBA bytes given row by row from the bottom, as
// the TGA reader reads and the texture loader uploads them.
inline std::string TgaFile(int width, int height, const std::vector<std::uint8_t>& rgba)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = char(width & 0xFF);
    bytes[13] = char(width >> 8);
    bytes[14] = char(height & 0xFF);
    bytes[15] = char(height >> 8);
    bytes[16] = 32;
    bytes[17] = 8; // eight alpha bits, rows from the bottom
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    {
        bytes += char(rgba[i + 2]);
        bytes += char(rgba[i + 1]);
        bytes += char(rgba[i]);
        bytes += char(rgba[i + 3]);
    }
    return bytes;
}

} // namespace UlvoTest
