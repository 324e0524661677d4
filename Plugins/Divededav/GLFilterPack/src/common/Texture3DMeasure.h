// Measuring a 3D texture on the CPU: the smallest and largest value of each channel of level 0.
#pragma once

#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace DivededavGLFilterPack
{
// Per channel: the smallest and the largest value. Channels the texture lacks keep the start
// values, the largest float and its negative.
struct ChannelRange
{
    Ulvo::Vector4f m_Minimum{{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}};
    Ulvo::Vector4f m_Maximum{{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}};
};

// The type level 0 is read back as, for the internal formats that can be measured (integer
// formats of 8, 16 and 32 bits, 32-bit floats, and GL_RGB8 as unsigned bytes); 0 for any other.
inline GLenum MeasuredTransferType(GLenum format)
{
    switch (format)
    {
    // clang-format off
    case GL_R8I: case GL_RG8I: case GL_RGB8I: case GL_RGBA8I: return GL_BYTE;
    case GL_RGB8: case GL_R8UI: case GL_RG8UI: case GL_RGB8UI: case GL_RGBA8UI: return GL_UNSIGNED_BYTE;
    case GL_R16I: case GL_RG16I: case GL_RGB16I: case GL_RGBA16I: return GL_SHORT;
    case GL_R16UI: case GL_RG16UI: case GL_RGB16UI: case GL_RGBA16UI: return GL_UNSIGNED_SHORT;
    case GL_R32I: case GL_RG32I: case GL_RGB32I: case GL_RGBA32I: return GL_INT;
    case GL_R32UI: case GL_RG32UI: case GL_RGB32UI: case GL_RGBA32UI: return GL_UNSIGNED_INT;
    case GL_R32F: case GL_RG32F: case GL_RGB32F: case GL_RGBA32F: return GL_FLOAT;
    // clang-format on
    default: return 0;
    }
}

// Walks count texels of Channels values each. A value not above the running minimum replaces it
// and one the running maximum is not above replaces that, so a NaN is taken and the next
// ordinary value replaces it again.
template <int Channels, typename Value>
void AccumulateChannelRange(const Value* values, std::size_t count, ChannelRange& range)
{
    float minimum[Channels];
    float maximum[Channels];
    for (int k = 0; k < Channels; ++k)
    {
        minimum[k] = range.m_Minimum[k];
        maximum[k] = range.m_Maximum[k];
    }
    for (std::size_t texel = 0; texel < count; ++texel, values += Channels)
        for (int k = 0; k < Channels; ++k)
        {
            const float v = static_cast<float>(values[k]);
            minimum[k] = v > minimum[k] ? minimum[k] : v;
            maximum[k] = maximum[k] > v ? maximum[k] : v;
        }
    for (int k = 0; k < Channels; ++k)
    {
        range.m_Minimum[k] = minimum[k];
        range.m_Maximum[k] = maximum[k];
    }
}

template <typename Value>
void AccumulateChannelRange(const void* data, std::size_t count, int channels, ChannelRange& range)
{
    const Value* values = static_cast<const Value*>(data);
    switch (channels)
    {
    case 1: AccumulateChannelRange<1>(values, count, range); break;
    case 2: AccumulateChannelRange<2>(values, count, range); break;
    case 3: AccumulateChannelRange<3>(values, count, range); break;
    default: AccumulateChannelRange<4>(values, count, range); break;
    }
}

// Reads level 0 of the 3D texture back (texture unit 0 made active, the texture left bound to
// GL_TEXTURE_3D there, rows packed without padding and the pack alignment put back) and measures
// it. Formats it cannot measure throw std::runtime_error, the first check that does not know the
// format naming it: "Unknown GLenum" (channel count), "Unknown size of internal Format" (texel
// size), "Invalid OpenGL enum" (transfer format), "Unknown size of internal Format" (no transfer
// type). A read-back larger than memory can address throws "Texture too large to read back".
inline ChannelRange MeasureTexture3D(GLuint texture)
{
    const Ulvo::VectorT<int, 3> size = Ulvo::OpenGL::GetImageSize3D(texture);
    const GLenum format = Ulvo::OpenGL::GetInternalFormat3D(texture);
    const int channels = Ulvo::OpenGL::GetNumberOfComponents(format);
    Ulvo::OpenGL::GetBpp(format);
    const GLenum transferFormat = Ulvo::OpenGL::GetPotentialChannelFormat(format);
    const GLenum type = MeasuredTransferType(format);
    if (type == 0)
        throw std::runtime_error("Unknown size of internal Format");

    const std::size_t valueBytes = type == GL_BYTE || type == GL_UNSIGNED_BYTE     ? 1
                                   : type == GL_SHORT || type == GL_UNSIGNED_SHORT ? 2
                                                                                   : 4;
    const std::size_t texelBytes = valueBytes * static_cast<std::size_t>(channels);
    std::size_t count = 1;
    for (int d = 0; d < 3; ++d)
    {
        const std::size_t extent = size[d] > 0 ? static_cast<std::size_t>(size[d]) : 0;
        if (extent != 0 && count > std::numeric_limits<std::size_t>::max() / texelBytes / extent)
            throw std::runtime_error("Texture too large to read back");
        count *= extent;
    }

    ChannelRange range;
    // Not filled: the read-back writes every byte, rows being unpadded.
    const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[count * texelBytes]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_3D, texture);
    if (count == 0)
        return range;
    {
        Ulvo::OpenGL::GLStateScope pixelStore(Ulvo::OpenGL::GLState::PixelStore);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_3D, 0, transferFormat, type, buffer.get());
    }

    const void* data = buffer.get();
    switch (type)
    {
    case GL_BYTE: AccumulateChannelRange<std::int8_t>(data, count, channels, range); break;
    case GL_UNSIGNED_BYTE: AccumulateChannelRange<std::uint8_t>(data, count, channels, range); break;
    case GL_SHORT: AccumulateChannelRange<std::int16_t>(data, count, channels, range); break;
    case GL_UNSIGNED_SHORT: AccumulateChannelRange<std::uint16_t>(data, count, channels, range); break;
    case GL_INT: AccumulateChannelRange<std::int32_t>(data, count, channels, range); break;
    case GL_UNSIGNED_INT: AccumulateChannelRange<std::uint32_t>(data, count, channels, range); break;
    default: AccumulateChannelRange<float>(data, count, channels, range); break;
    }
    return range;
}
} // namespace DivededavGLFilterPack
