// Tests of the image-code tables and the internal-format classes (no GL context needed).
#include "GLRenderDevice/Device/TextureFunctions.h"

#include "support/FlowGraphTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using namespace Ulvo::OpenGL;
using Ulvo::GFX::ImageChannelFormat;
using Ulvo::GFX::ImageFormat;

namespace
{
// The tests compare the returned text with whole messages, so rewording an exception in the tested
// functions means changing the expected strings here too.
std::string ErrorOf(const std::function<void()>& call)
{
    return FlowGraphTest::ErrorText<std::runtime_error>(call);
}
} // namespace

// The OpenGL table and the image-format storage table describe the same formats: every
// uncompressed format has as many components and bits as its stored pixel.
TEST(TextureFormats, UncompressedFormatsAgreeWithTheImageStorageTable)
{
    // The loop casts every number between the two named codes, both ends included. The range must
    // therefore stay without gaps, and a new uncompressed format is covered only if its code lies
    // inside it.
    for (int value = Ulvo::GFX::IMAGEFORMAT_R8UI; value <= Ulvo::GFX::IMAGEFORMAT_RGBA8; ++value)
    {
        const ImageFormat format = static_cast<ImageFormat>(value);
        const GLenum internalFormat = GFXImageFormatToOpenGL(format);
        const Ulvo::GFX::ImageFormatInfo info = Ulvo::GFX::GetImageFormatInfo(format);
        EXPECT_EQ(GetNumberOfComponents(internalFormat), static_cast<int>(info.m_uiChannels)) << value;
        // The storage table counts bytes and GetBpp counts bits: RGBA8 is stored in 4 bytes, so 32
        // is expected.
        EXPECT_EQ(GetBpp(internalFormat), info.m_uiBytes * 8) << value;
        // For these two lookups it is enough that each format has an entry;
        // ClassifiersRefuseFormatsOutsideTheirLists checks some of the values they return.
        EXPECT_NO_THROW(GetPotentialChannelFormat(internalFormat)) << value;
        EXPECT_NO_THROW(GetPotentialPixelDataTransferType(internalFormat)) << value;
    }
}

TEST(TextureFormats, CodesOutsideTheTablesGiveNoFormat)
{
    EXPECT_EQ(GFXImageFormatToOpenGL(Ulvo::GFX::IMAGEFORMAT_NONE), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(GFXImageFormatToOpenGL(Ulvo::GFX::IMAGEFORMAT_COUNT), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(GFXImageFormatToOpenGL(static_cast<ImageFormat>(41)), static_cast<GLenum>(GL_INVALID_ENUM));
    // A negative code must be refused like one past the end, so the lookup has to hold at both
    // ends of the table.
    EXPECT_EQ(GFXImageFormatToOpenGL(static_cast<ImageFormat>(-1)), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(GFXImageFormatToOpenGL(Ulvo::GFX::IMAGEFORMAT_DXT5),
              static_cast<GLenum>(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT));
    // Two codes stand for one type here, and both have to lead to the same OpenGL type.
    EXPECT_EQ(GFXImageTypeToOpenGL(Ulvo::GFX::IMAGETYPE_INT), GFXImageTypeToOpenGL(Ulvo::GFX::IMAGETYPE_INT32));
    EXPECT_EQ(GFXImageTypeToOpenGL(Ulvo::GFX::IMAGETYPE_UNSIGNED_INT),
              GFXImageTypeToOpenGL(Ulvo::GFX::IMAGETYPE_UNSIGNED_INT32));
    EXPECT_EQ(GFXImageTypeToOpenGL(Ulvo::GFX::IMAGETYPE_COUNT), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(GFXImageTypeToOpenGL(static_cast<Ulvo::GFX::ImageType>(12)), static_cast<GLenum>(GL_INVALID_ENUM));
}

// The pixel format depends on both arguments. GL_R8 gives GL_RED for code 1 and for code 9, while
// formats with more components look at the code: 8 gives GL_BGR with GL_RGB8 but is a mismatch
// with GL_RGBA8, and 7 is the reverse case, a mismatch with GL_RGB8 and GL_RGBA with GL_RGBA8. An
// integer format such as GL_RGBA16UI needs the _INTEGER variant, because OpenGL refuses to mix
// integer and normalised transfers.
TEST(TextureFormats, ChannelFormatChoosesThePixelFormat)
{
    struct Case
    {
        int channelFormat;
        GLenum internalFormat;
        GLenum expected; // GL_NONE: expect the error
        // Compared only in rows whose expected value is GL_NONE.
        const char* error;
    };
    const Case cases[] = {
        {1, GL_R8, GL_RED, ""},
        {9, GL_R8, GL_RED, ""},
        {0, GL_RG16F, GL_RG, ""},
        {3, GL_RGBA16UI, GL_RGBA_INTEGER, ""},
        {6, GL_RGB8, GL_RGB, ""},
        {8, GL_RGB8, GL_BGR, ""},
        {7, GL_RGB8, GL_NONE, "Parameter mismatch"},
        {7, GL_RGBA8, GL_RGBA, ""},
        {9, GL_RGBA8, GL_BGRA, ""},
        {8, GL_RGBA8, GL_NONE, "Parameter mismatch"},
        {7, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_NONE, "Invalid OpenGL enum"},
        {7, GL_INVALID_ENUM, GL_NONE, "Invalid OpenGL enum"},
    };
    for (const Case& c : cases)
    {
        // Wrapping the call lets one row either compare its result or hand it to ErrorOf, which
        // has to run it itself to catch the exception.
        const auto call = [&] { return GFXChannelFormatToOpenGL(static_cast<ImageChannelFormat>(c.channelFormat),
                                                                c.internalFormat); };
        if (c.expected != GL_NONE)
            EXPECT_EQ(call(), c.expected) << c.channelFormat << " " << c.internalFormat;
        else
            EXPECT_EQ(ErrorOf(call), c.error) << c.channelFormat << " " << c.internalFormat;
    }
}

TEST(TextureFormats, ClassifiersRefuseFormatsOutsideTheirLists)
{
    // The transfer type follows the kind of number and not its width: 16-bit unsigned components
    // still give GL_UNSIGNED_INT, and signed ones GL_INT.
    EXPECT_EQ(GetPotentialPixelDataTransferType(GL_RGBA16UI), static_cast<GLenum>(GL_UNSIGNED_INT));
    EXPECT_EQ(GetPotentialPixelDataTransferType(GL_RGBA16I), static_cast<GLenum>(GL_INT));
    EXPECT_EQ(GetPotentialPixelDataTransferType(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT), static_cast<GLenum>(GL_INT));
    EXPECT_EQ(GetPotentialChannelFormat(GL_R16F), static_cast<GLenum>(GL_RED));
    EXPECT_EQ(GetPotentialChannelFormat(GL_SRGB8_ALPHA8), static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(GetNumberOfComponents(GL_COMPRESSED_RGB_S3TC_DXT1_EXT), 3);
    EXPECT_EQ(GetNumberOfComponents(GL_COMPRESSED_RGBA_BPTC_UNORM), 4);

    // Each function keeps its own list, so being accepted by one says nothing about the others:
    // GL_R16F has a channel format above but no component count here. The message differs between
    // functions as well.
    EXPECT_EQ(ErrorOf([] { GetBpp(GL_RGB16F); }), "Unknown size of internal Format");
    EXPECT_EQ(ErrorOf([] { GetBpp(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT); }), "Unknown size of internal Format");
    EXPECT_EQ(ErrorOf([] { GetNumberOfComponents(GL_R16F); }), "Unknown GLenum");
    EXPECT_EQ(ErrorOf([] { GetPotentialPixelDataTransferType(GL_RGB10_A2UI); }), "Unknown GLenum");
    EXPECT_EQ(ErrorOf([] { GetPotentialPixelDataTransferType(GL_SRGB8); }), "Unknown GLenum");
    EXPECT_EQ(ErrorOf([] { GetPotentialChannelFormat(GL_COMPRESSED_RED_RGTC1); }), "Invalid OpenGL enum");
}
