// Test helpers of the image readers: byte buffers, reading through a reader, its error text, and
// ImageMagick as an independent encoder and decoder of files the tests make.
#pragma once

#include "DiveDedav/ImageData.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace UlvoTest
{
using Bytes = std::vector<std::uint8_t>;

// The signature every image reader has.
using ImageReader = std::unique_ptr<Ulvo::GFX::ImageData> (*)(const char*, unsigned int, const std::filesystem::path&);

// Writes the value's low `count` bytes at the offset, least significant first.
inline void PutLittleEndian(Bytes& bytes, size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + size_t(i)] = std::uint8_t(value >> (8 * i));
}

inline std::unique_ptr<Ulvo::GFX::ImageData> ReadWith(ImageReader reader, const Bytes& bytes)
{
    return reader(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()), {});
}

// The text of the exception of type E that the reader throws for the bytes.
template <typename E>
std::string ReaderError(ImageReader reader, const Bytes& bytes)
{
    return ErrorText<E>([&] { ReadWith(reader, bytes); });
}

inline void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes)
{
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFileBytes(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Rows of rowBytes each in reverse order.
inline Bytes ReverseRows(const Bytes& pixels, size_t rowBytes)
{
    Bytes reversed;
    reversed.reserve(pixels.size());
    for (size_t row = pixels.size() / rowBytes; row-- > 0;)
        reversed.insert(reversed.end(), pixels.begin() + long(row * rowBytes), pixels.begin() + long((row + 1) * rowBytes));
    return reversed;
}

// The largest difference between two bytes at the same place; 256 when the sizes differ.
inline int LargestDifference(const Bytes& a, const Bytes& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// Runs ImageMagick's convert with the arguments; the test fails when it does.
inline void RunConvert(const std::string& arguments)
{
    const std::string command = "convert " + arguments + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// ImageMagick's decode of each file, in one run of the program (each run costs a tenth of a
// second): 8-bit red, green, blue, alpha, top row first whatever the file's origin.
inline std::vector<Bytes> MagickDecode(const std::vector<std::filesystem::path>& files)
{
    if (files.empty())
        return {};
    std::string inputs;
    for (const std::filesystem::path& file : files)
        inputs += "'" + file.string() + "' ";
    const std::string pattern = files.front().string() + ".decoded-%d.rgba";
    // ImageMagick keeps rows in file order and the origin as the image's orientation.
    RunConvert(inputs + "-auto-orient -depth 8 +adjoin 'rgba:" + pattern + "'");
    std::vector<Bytes> decoded;
    for (size_t i = 0; i < files.size(); ++i)
        decoded.push_back(ReadFileBytes(files.front().string() + ".decoded-" + std::to_string(i) + ".rgba"));
    return decoded;
}

inline Bytes MagickDecode(const std::filesystem::path& file)
{
    return MagickDecode(std::vector<std::filesystem::path>{file}).front();
}

// ImageMagick's encodes of 8-bit RGBA pixels (top row first), in one run: each file written with
// its own options (for example "-orient TopLeft"), which choose how it is written.
inline void MagickEncode(const Bytes& rgba, std::uint32_t width, std::uint32_t height,
                         const std::vector<std::pair<std::string, std::filesystem::path>>& outputs)
{
    if (outputs.empty())
        return;
    const std::filesystem::path raw = outputs.front().second.string() + ".raw";
    WriteFileBytes(raw, rgba);
    std::string arguments = "-respect-parentheses -size " + std::to_string(width) + "x" + std::to_string(height) +
                            " -depth 8 'rgba:" + raw.string() + "'";
    for (const auto& output : outputs)
        arguments += " \\( +clone " + output.first + " -write '" + output.second.string() + "' +delete \\)";
    RunConvert(arguments + " null:");
}
} // namespace UlvoTest
