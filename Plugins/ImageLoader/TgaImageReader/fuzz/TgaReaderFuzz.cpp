// Fuzz target of the TGA reader: any input gives an image or the reader's error.
#include "Plugins/ImageLoader/TgaImageReader/TgaReader.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    try
    {
        const auto image = Ulvo::GFX::ReadTgaImage(reinterpret_cast<const char*>(data), unsigned(size), {});
        // A read image holds at least all of its pixels.
        if (!image || image->Width == 0 || image->Height == 0)
            std::abort();
        if (image->Data.size() < size_t(image->Width) * image->Height * image->BytesPerPixel)
            std::abort();
    }
    catch (const std::runtime_error&)
    {
    }
    return 0;
}
