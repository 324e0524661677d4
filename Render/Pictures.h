// Render windows' pictures as files: their names and their PNG bytes, written whole.
#pragma once

#include "Engine/FramebufferRenderWindow.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace UlvoRender
{
// A window's picture: 8-bit red, green and blue per pixel, rows from the top.
using Picture = Ulvo::GFX::RenderWindowPicture;

// "<window>-<frame>.png", the frame with leading zeros to as many digits as the last frame has,
// so that the files of one run sort in frame order. A "/" in the window's name, which would
// lead into another folder, becomes "_", and so does a "." at its start, which would hide the file.
std::string PictureFileName(const std::string& window, unsigned long frame, unsigned long lastFrame);

// What refuses a run whose windows would write their pictures into the same files (two windows of
// one name, or names such as "a/b" and "a_b"): a text naming the first two such windows and their
// files; empty when each window has files of its own.
std::string DescribePictureFileClash(const std::vector<std::string>& windows);

// The picture as a PNG file's bytes (the stb image writer, which gives the same bytes for the
// same picture).
std::string EncodePng(const Picture& picture);

// Writes the picture's PNG into the file whole or not at all (a file of that name keeps its
// bytes on failure). Throws std::runtime_error "Could not write <path>: <the system's reason>".
void WritePicture(const std::filesystem::path& path, const Picture& picture);
} // namespace UlvoRender
