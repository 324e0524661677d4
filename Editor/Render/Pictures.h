// Render windows' pictures as files: their names and their PNG bytes, written whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace UlvoRender
{
// A window's picture: 8-bit red, green and blue per pixel, rows from the top.
struct Picture
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint8_t> m_Rgb;
};

// "<window>-<frame>.png", the frame with leading zeros to as many digits as the last frame has,
// so that the files of one run sort in frame order. A "/" in the window's name, which would
// lead into another folder, becomes "_".
std::string PictureFileName(const std::string& window, unsigned long frame, unsigned long lastFrame);

// The picture as a PNG file's bytes (the stb image writer, which gives the same bytes for the
// same picture).
std::string EncodePng(const Picture& picture);

// Writes the picture's PNG into the file whole or not at all (a file of that name keeps its
// bytes on failure). Throws std::runtime_error "Could not write <path>: <the system's reason>".
void WritePicture(const std::filesystem::path& path, const Picture& picture);
} // namespace UlvoRender
