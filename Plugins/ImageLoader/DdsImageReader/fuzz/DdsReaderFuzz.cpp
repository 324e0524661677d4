// Fuzz target of the DDS reader: any input gives an image or the reader's error.
#include "DiveDedav/Exceptions.h"
#include "Plugins/ImageLoader/DdsImageReader/DdsReader.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > UINT_MAX)
        return 0;
    try
    {
        const auto image = Ulvo::GFX::ReadDdsImage(reinterpret_cast<const char*>(data), unsigned(size), {});
        // The pixel bytes are every byte after the headers, whatever the flip did.
        if (!image || image->Data.size() + 128 > size || image->MipLevels == 0 || image->Depth == 0)
            std::abort();
    }
    catch (const Ulvo::ExceptionParsing&)
    {
    }
    return 0;
}
