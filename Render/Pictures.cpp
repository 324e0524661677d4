// Pictures into PNG files through the stb image writer.
#include "Render/Pictures.h"

#include "Platform/FileWriting.h"

#include <stb_image_write.h>

#include <map>
#include <stdexcept>
#include <system_error>

namespace UlvoRender
{
namespace
{
// Names picture files after their window and frame, and writes pixels into them as PNG.
// PictureFileName and DescribePictureFileClash share one stem function, so the clash check
// compares the very stems the files get; a change to the stem reaches both. WritePicture encodes
// the whole picture in memory before it opens anything, so a picture that cannot be encoded never
// touches the disk.
std::string FileStem(const std::string& window)
{
    std::string stem = window;
    for (char& c : stem)
        if (c == '/')
            c = '_';
    if (!stem.empty() && stem.front() == '.')
        stem.front() = '_';
    return stem;
}
} // namespace

std::string PictureFileName(const std::string& window, unsigned long frame, unsigned long lastFrame)
{
    const std::string name = FileStem(window);
    std::string number = std::to_string(frame);
    const size_t digits = std::to_string(lastFrame).size();
    // With a last frame of 119, frame 7 becomes "007". The test keeps the subtraction from
    // wrapping when the frame has more digits than the last one.
    if (number.size() < digits)
        number.insert(0, digits - number.size(), '0');
    return name + "-" + number + ".png";
}

std::string DescribePictureFileClash(const std::vector<std::string>& windows)
{
    // The frame number that ends every file name cannot hold a "-", so two windows share files
    // exactly when their stems are equal.
    std::map<std::string, const std::string*> seen;
    for (const std::string& window : windows)
    {
        const std::string stem = FileStem(window);
        // emplace leaves an existing entry alone, so on a clash it still points to the earlier
        // window's name.
        const auto earlier = seen.emplace(stem, &window);
        if (!earlier.second)
            return "The render windows \"" + *earlier.first->second + "\" and \"" + window +
                   "\" would write their pictures into the same files (" + stem +
                   "-<frame>.png): rename one of them, or choose one with --windows.";
    }
    return "";
}

std::string EncodePng(const Picture& picture)
{
    std::string bytes;
    // Without captures the lambda converts to the plain function pointer stb takes; the string
    // comes in through the context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    // The writer reads width x height x 3 bytes unchecked, so the buffer must match first: 2 x 2
    // pixels need 12 bytes. The casts keep the product out of int.
    if (picture.m_iWidth < 1 || picture.m_iHeight < 1 ||
        picture.m_Rgb.size() != static_cast<size_t>(picture.m_iWidth) * static_cast<size_t>(picture.m_iHeight) * 3 ||
        !stbi_write_png_to_func(append, &bytes, picture.m_iWidth, picture.m_iHeight, 3, picture.m_Rgb.data(),
                                picture.m_iWidth * 3))
        throw std::runtime_error("Could not encode a picture of " + std::to_string(picture.m_iWidth) + " x " +
                                 std::to_string(picture.m_iHeight) + " pixels as PNG.");
    return bytes;
}

void WritePicture(const std::filesystem::path& path, const Picture& picture)
{
    const std::string bytes = EncodePng(picture);
    try
    {
        Ulvo::Platform::WriteWholeFile(path, bytes);
    }
    catch (const std::system_error& error)
    {
        throw std::runtime_error("Could not write " + path.string() + ": " + error.code().message());
    }
}
} // namespace UlvoRender
