// Fuzz target of the DDS reader: any input gives an image or the reader's error.
#include "DiveDedav/Exceptions.h"
#include "Plugins/ImageLoader/DdsImageReader/DdsReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    try
    {
        const auto image = Ulvo::GFX::ReadDdsImage(reinterpret_cast<const char*>(data), unsigned(size), {});
        if (!image || image->MipLevels == 0 || image->Depth == 0)
            std::abort();
        // The pixel bytes are every byte after the headers, whatever the flip did; or block data
        // decoded to RGBA, at most 64 bytes from a block of 8.
        const bool decoded = image->Format == Ulvo::GFX::IMAGEFORMAT_RGBA8 &&
                             image->ChannelFormat == Ulvo::GFX::IMAGECHANNELFORMAT_RGBA;
        if (decoded ? (image->Data.size() % 4 != 0 || image->Data.size() > 8 * (size - 128))
                    : image->Data.size() + 128 > size)
            std::abort();
    }
    catch (const Ulvo::ExceptionParsing&)
    {
    }
    return 0;
}
