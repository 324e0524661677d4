// The TGA image reader.
#include "Plugins/ImageLoader/TgaImageReader/TgaReader.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace Ulvo
{
namespace GFX
{
namespace
{
constexpr unsigned int kHeaderSize = 18;
// Every size the header announces is checked against the bytes present before use.
const char* const kTruncated = "Failed to load tga image. The file ends before the data its header announces!";

struct TgaHeader
{
    uint8_t m_IdLength;
    uint8_t m_ColorMapType;
    uint8_t m_ImageType;
    uint16_t m_PaletteLength;
    uint8_t m_PaletteEntrySize;
    uint16_t m_Width;
    uint16_t m_Height;
    uint8_t m_PixelDepth;
    uint8_t m_Attribute;

    bool HasPalette() const { return m_ColorMapType == 1; }
};

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

TgaHeader ReadHeader(const uint8_t* p)
{
    TgaHeader header;
    header.m_IdLength = p[0];
    header.m_ColorMapType = p[1];
    header.m_ImageType = p[2];
    header.m_PaletteLength = ReadU16(p + 5);
    header.m_PaletteEntrySize = p[7];
    header.m_Width = ReadU16(p + 12);
    header.m_Height = ReadU16(p + 14);
    header.m_PixelDepth = p[16];
    header.m_Attribute = p[17];
    return header;
}

[[noreturn]] void Fail(const char* message) { throw std::runtime_error(message); }

// Pixel bytes with red first from the file's blue-green-red order; a fourth byte stays.
template <unsigned int BytesPerPixel>
void CopySwapped(const uint8_t* source, uint8_t* target, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i, source += BytesPerPixel, target += BytesPerPixel)
    {
        target[0] = source[2];
        target[1] = source[1];
        target[2] = source[0];
        if (BytesPerPixel == 4)
            target[3] = source[3];
    }
}

// The same for whole images of 4-byte pixels, sixteen bytes at a time: each pixel read as a
// little-endian word has its low and third byte exchanged, which the compiler turns into a few
// vector instructions.
void CopySwapped32(const uint8_t* source, uint8_t* target, size_t pixelCount)
{
    size_t done = 0;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    typedef uint32_t Words __attribute__((vector_size(16)));
    for (; done + 4 <= pixelCount; done += 4)
    {
        Words words;
        std::memcpy(&words, source + done * 4, sizeof(words));
        words = (words & 0xFF00FF00u) | ((words >> 16) & 0xFFu) | ((words & 0xFFu) << 16);
        std::memcpy(target + done * 4, &words, sizeof(words));
    }
#endif
    CopySwapped<4>(source + done * 4, target + done * 4, pixelCount - done);
}

void CopySwapped(const uint8_t* source, uint8_t* target, size_t pixelCount, unsigned int bytesPerPixel)
{
    if (bytesPerPixel == 4)
        CopySwapped<4>(source, target, pixelCount);
    else
        CopySwapped<3>(source, target, pixelCount);
}

void ReadColorMapped(const TgaHeader& header, const uint8_t* data, size_t available, size_t pixelCount, ImageData& image)
{
    if (!header.HasPalette())
        Fail("header.HasPalette()");
    if (header.m_PaletteEntrySize % 8 != 0)
        Fail("header.m_PaletteEntrySize % 8 == 0 && \"Odd palette size (non-byte)\"");
    const unsigned int entrySize = header.m_PaletteEntrySize / 8;
    switch (entrySize)
    {
    // clang-format off
    case 1: image.Format = IMAGEFORMAT_R8; image.ChannelFormat = IMAGECHANNELFORMAT_R; break;
    case 3: image.Format = IMAGEFORMAT_RGB8; image.ChannelFormat = IMAGECHANNELFORMAT_RGB; break;
    case 4: image.Format = IMAGEFORMAT_RGBA8; image.ChannelFormat = IMAGECHANNELFORMAT_RGBA; break;
    // clang-format on
    default: Fail("!\"Missing implementation\"");
    }
    image.BytesPerPixel = entrySize;

    // The palette sits at the start of the data area, the index bytes follow it.
    const size_t paletteBytes = size_t(header.m_PaletteLength) * entrySize;
    if (available < paletteBytes || available - paletteBytes < pixelCount)
        Fail(kTruncated);
    const uint8_t* palette = data;
    const uint8_t* indices = data + paletteBytes;

    image.Data.resize(pixelCount * entrySize);
    uint8_t* target = image.Data.data();
    for (size_t i = 0; i < pixelCount; ++i, target += entrySize)
    {
        const unsigned int index = indices[i];
        if (index >= header.m_PaletteLength)
            Fail("Failed to load tga image. A colour index lies outside the palette!");
        const uint8_t* entry = palette + size_t(index) * entrySize;
        if (entrySize == 1)
            target[0] = entry[0];
        else
            CopySwapped(entry, target, 1, entrySize);
    }
}

// The format of a 24- or 32-bit true-colour image; 24-bit pixels get the given channel order.
unsigned int SetTrueColorFormat(const TgaHeader& header, ImageChannelFormat channelFormat24, ImageData& image)
{
    if (header.m_PixelDepth == 24)
    {
        image.Format = IMAGEFORMAT_RGB8;
        image.ChannelFormat = channelFormat24;
    }
    else if (header.m_PixelDepth == 32)
    {
        image.Format = IMAGEFORMAT_RGBA8;
        image.ChannelFormat = IMAGECHANNELFORMAT_RGBA;
    }
    else
        Fail("Failed to load tga image. Unknown format!");
    image.BytesPerPixel = header.m_PixelDepth / 8u;
    return image.BytesPerPixel;
}

void ReadTrueColor(const TgaHeader& header, const uint8_t* data, size_t available, size_t pixelCount, ImageData& image)
{
    const unsigned int bytesPerPixel = SetTrueColorFormat(header, IMAGECHANNELFORMAT_BGR, image);
    const size_t byteCount = pixelCount * bytesPerPixel;
    if (available < byteCount)
        Fail(kTruncated);
    if (bytesPerPixel == 3)
        image.Data.assign(data, data + byteCount);
    else
    {
        image.Data.resize(byteCount);
        CopySwapped32(data, image.Data.data(), pixelCount);
    }
}

void ReadGreyscale(const TgaHeader& header, const uint8_t* data, size_t available, size_t pixelCount, ImageData& image)
{
    if (header.m_PixelDepth != 8)
        Fail("false && \"Unknown tga greyscale format: Untested for anything besides 8 BPP\"");
    image.Format = IMAGEFORMAT_R8;
    image.ChannelFormat = IMAGECHANNELFORMAT_R;
    image.BytesPerPixel = 1;
    if (available < pixelCount)
        Fail(kTruncated);
    // Bytes after the pixels stay at the end of the vector.
    image.Data.assign(data, data + available);
}

// Run-length packets until all pixels are there; a packet past the last pixel or past
// the data is refused.
template <unsigned int BytesPerPixel>
void DecodeRunLength(const uint8_t* source, size_t available, size_t pixelCount, uint8_t* target)
{
    const uint8_t* const end = source + available;
    size_t produced = 0;
    while (produced < pixelCount)
    {
        if (source == end)
            Fail(kTruncated);
        const unsigned int packet = *source++;
        const bool isRun = packet >= 128;
        const size_t count = isRun ? packet - 127 : packet + 1;
        if (count > pixelCount - produced)
            Fail("Failed to load tga image. A run-length packet passes the last pixel!");
        const size_t sourceBytes = isRun ? BytesPerPixel : count * BytesPerPixel;
        if (size_t(end - source) < sourceBytes)
            Fail(kTruncated);
        if (isRun)
        {
            uint8_t pixel[BytesPerPixel];
            CopySwapped<BytesPerPixel>(source, pixel, 1);
            for (size_t i = 0; i < count; ++i, target += BytesPerPixel)
                std::memcpy(target, pixel, BytesPerPixel);
        }
        else
        {
            CopySwapped<BytesPerPixel>(source, target, count);
            target += sourceBytes;
        }
        source += sourceBytes;
        produced += count;
    }
}

void ReadRunLength(const TgaHeader& header, const uint8_t* data, size_t available, size_t pixelCount, ImageData& image)
{
    const unsigned int bytesPerPixel = SetTrueColorFormat(header, IMAGECHANNELFORMAT_RGB, image);

    // A packet of at least 1 + bytesPerPixel bytes yields at most 128 pixels: a header
    // announcing more pixels than that is refused before the image is allocated.
    const size_t maxPackets = available / (1 + bytesPerPixel);
    if (pixelCount > maxPackets * 128)
        Fail(kTruncated);

    image.Data.assign(pixelCount * bytesPerPixel, 0);
    if (bytesPerPixel == 4)
        DecodeRunLength<4>(data, available, pixelCount, image.Data.data());
    else
        DecodeRunLength<3>(data, available, pixelCount, image.Data.data());
}
} // namespace

std::unique_ptr<ImageData> ReadTgaImage(const char* bytes, unsigned int size, const std::filesystem::path&)
{
    if (!bytes || size < kHeaderSize)
        Fail(kTruncated);
    const uint8_t* file = reinterpret_cast<const uint8_t*>(bytes);
    const TgaHeader header = ReadHeader(file);

    if (header.m_Width == 0 || header.m_Height == 0)
        Fail("invalid image?");
    // Bits 6 and 7 give the interleaving; bits 0 to 3 count alpha bits and bit 5 is the
    // top-down origin, which leaves the rows in file order.
    if (header.m_Attribute & 0xC0)
        Fail("header.m_Attribute <= 32 && \"Otherwise it's some crazy interleaved data\"");
    if (header.m_Attribute & 0x10)
        Fail("!bIsFlipped && \"Currently not handling flipped images. Never came across one...\"");

    switch (header.m_ImageType)
    {
    case 0: Fail("TGA Image has no image data.");
    // clang-format off
    case 1: case 2: case 3: case 10: break;
    // clang-format on
    case 9: Fail("Missing tga implementation for color mapped image with encoding.");
    case 11: Fail("Missing tga implementation for greyscale encoded images.");
    case 32: Fail("Missing tga implementation for encoded color mapped images.");
    case 33: Fail("Missing tga implementation for encoding using multi quadtree.");
    default: Fail("Invalid tga format!");
    }

    // The ID field and the colour map precede the image data.
    const size_t colorMapBytes = size_t(header.m_PaletteLength) * header.m_PaletteEntrySize / 8;
    const size_t idEnd = kHeaderSize + header.m_IdLength;
    if (size < idEnd)
        Fail(kTruncated);
    const uint8_t* colorMap = file + idEnd;
    const size_t afterId = size - idEnd;

    auto image = std::make_unique<ImageData>();
    image->Type = IMAGETYPE_UNSIGNED_BYTE;
    image->Width = header.m_Width;
    image->Height = header.m_Height;
    image->Depth = 1;
    image->Layers = 1;
    image->MipLevels = 1;
    const size_t pixelCount = size_t(header.m_Width) * header.m_Height;

    if (header.m_ImageType == 1)
    {
        ReadColorMapped(header, colorMap, afterId, pixelCount, *image);
        return image;
    }
    if (afterId < colorMapBytes)
        Fail(kTruncated);
    const uint8_t* data = colorMap + colorMapBytes;
    const size_t available = afterId - colorMapBytes;
    if (header.m_ImageType == 2)
        ReadTrueColor(header, data, available, pixelCount, *image);
    else if (header.m_ImageType == 3)
        ReadGreyscale(header, data, available, pixelCount, *image);
    else
        ReadRunLength(header, data, available, pixelCount, *image);
    return image;
}
} // namespace GFX
} // namespace Ulvo
