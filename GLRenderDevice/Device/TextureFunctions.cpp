// Texture loading, format tables and classes, texture queries and the default sampler.
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLStateScope.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// Indexed by Ulvo::GFX::ImageFormat.
const GLenum g_ImageFormatToGL[Ulvo::GFX::IMAGEFORMAT_COUNT + 1] = {
    GL_INVALID_ENUM,
    // clang-format off
    GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI,
    GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI,
    GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI,
    GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I,
    GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I,
    GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I,
    GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F,
    GL_R8, GL_RG8, GL_RGB8, GL_RGBA8,
    GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_RG_RGTC2, GL_COMPRESSED_RGBA_BPTC_UNORM,
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
    // clang-format on
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
    GL_INVALID_ENUM,
};

// Indexed by Ulvo::GFX::ImageType.
const GLenum g_ImageTypeToGL[Ulvo::GFX::IMAGETYPE_COUNT + 1] = {
    // clang-format off
    GL_INVALID_ENUM, GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, GL_INT,
    GL_UNSIGNED_INT, GL_INT, GL_UNSIGNED_INT, GL_FLOAT, GL_DOUBLE, GL_INVALID_ENUM,
    // clang-format on
};

using FormatList = std::initializer_list<GLenum>;

// A linear search, which is enough for lists of at most a dozen entries; an empty list matches
// nothing.
bool IsIn(GLenum format, FormatList list)
{
    return std::find(list.begin(), list.end(), format) != list.end();
}

// Internal-format classes for choosing an upload's pixel format.
const FormatList g_Red = {GL_R8, GL_R16F, GL_R32F, GL_R8_SNORM};
// These lists are namespace-scope constants, so the arrays behind them live as long as the program
// and can be passed by value.
const FormatList g_RG = {GL_RG8, GL_RG16F, GL_RG32F, GL_RG8_SNORM};
const FormatList g_RedInteger = {GL_R8I, GL_R8UI, GL_R16I, GL_R16UI, GL_R32I, GL_R32UI};
const FormatList g_RGInteger = {GL_RG8I, GL_RG8UI, GL_RG16I, GL_RG16UI, GL_RG32I, GL_RG32UI};
const FormatList g_RGBInteger = {GL_RGB8I, GL_RGB8UI, GL_RGB16I, GL_RGB16UI, GL_RGB32I, GL_RGB32UI};
// clang-format off
const FormatList g_RGBAInteger = {GL_RGBA8I,  GL_RGBA8UI, GL_RGBA16I,    GL_RGBA16UI,
                                  GL_RGBA32I, GL_RGBA32UI, GL_RGB10_A2UI};
// Formats in this list and in g_FourComponents can be uploaded in two channel orders, so the
// internal format alone does not settle their pixel format. OrderFreePixelFormat leaves them out
// and its callers test both lists themselves.
const FormatList g_ThreeComponents = {GL_RGB8,  GL_RGB16F, GL_RGB32F, GL_R11F_G11F_B10F,
                                      GL_RGB9_E5, GL_SRGB8, GL_RGB565, GL_RGB8_SNORM};
const FormatList g_FourComponents = {GL_RGBA4,   GL_RGB5_A1, GL_RGBA8,        GL_RGB10_A2,
                                     GL_RGBA16F, GL_RGBA32F, GL_SRGB8_ALPHA8, GL_RGBA8_SNORM};
// clang-format on

// The pixel format of every class whose components do not depend on the channel order;
// GL_NONE for the three- and four-component classes and for unknown formats.
GLenum OrderFreePixelFormat(GLenum internalFormat)
{
    // No format stands in two of the classes, so the order of these tests does not matter. A
    // format added to a second list would silently get the answer of whichever test comes first.
    if (IsIn(internalFormat, g_Red))
        return GL_RED;
    if (IsIn(internalFormat, g_RG))
        return GL_RG;
    if (IsIn(internalFormat, g_RedInteger))
        return GL_RED_INTEGER;
    if (IsIn(internalFormat, g_RGInteger))
        return GL_RG_INTEGER;
    if (IsIn(internalFormat, g_RGBInteger))
        return GL_RGB_INTEGER;
    if (IsIn(internalFormat, g_RGBAInteger))
        return GL_RGBA_INTEGER;
    return GL_NONE;
}

// None of these formats is in the classes above, so every function that chooses a pixel format
// throws for them. They are accepted only where a transfer type or a component count is asked for.
const FormatList g_CompressedForTransfer = {
    // clang-format off
    GL_COMPRESSED_RGB_S3TC_DXT1_EXT,    GL_COMPRESSED_RGBA_S3TC_DXT1_EXT,     GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
    GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,   GL_COMPRESSED_RED_RGTC1,              GL_COMPRESSED_SIGNED_RED_RGTC1,
    GL_COMPRESSED_RG_RGTC2,             GL_COMPRESSED_SIGNED_RG_RGTC2,        GL_COMPRESSED_RGBA_BPTC_UNORM,
    GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT,
    // clang-format on
};

std::uint64_t ComponentsOfPixelFormat(GLenum pixelFormat)
{
    // The default covers GL_RGBA, GL_BGRA and GL_RGBA_INTEGER. GL_NONE does not arrive here from
    // PrepareUpload, because GFXChannelFormatToOpenGL either returns a real pixel format or
    // throws.
    switch (pixelFormat)
    {
    case GL_RED:
    case GL_RED_INTEGER:
        return 1;
    case GL_RG:
    case GL_RG_INTEGER:
        return 2;
    case GL_RGB:
    case GL_BGR:
    case GL_RGB_INTEGER:
        return 3;
    default:
        return 4;
    }
}

// 0 for a type that OpenGL refuses, so that no size is checked for it.
std::uint64_t BytesOfTransferType(GLenum type)
{
    switch (type)
    {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
        return 4;
    case GL_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

std::uint64_t RoundUp(std::uint64_t value, std::uint64_t multiple)
{
    // Integer division drops the remainder after the value was raised by multiple - 1: 5 with
    // multiple 4 gives 8 / 4 * 4 = 8, and 8 gives 11 / 4 * 4 = 8. The multiple must not be 0.
    return (value + multiple - 1) / multiple * multiple;
}

// Everything an upload of level 0 needs, worked out before any GL object is made.
struct Upload
{
    GLenum internalFormat = GL_INVALID_ENUM;
    // Stays GL_NONE for a compressed upload, whose GL calls take no pixel format or type.
    GLenum pixelFormat = GL_NONE;
    GLenum type = GL_INVALID_ENUM;
    bool compressed = false;
    GLsizei compressedBytes = 0;
    // Borrowed from the image and not copied, so the image must outlive the upload. Null asks
    // OpenGL for storage without contents.
    const void* pixels = nullptr;
};

// The image's pixel bytes are handed to OpenGL, which reads as many as the size and formats
// say; an image holding fewer is refused instead of being read past its end.
void CheckByteCount(const Ulvo::GFX::ImageData& image, std::uint64_t required)
{
    // An image without any bytes passes, since it only asks for storage; one with more bytes than
    // needed passes too, and the surplus is not read.
    if (!image.Data.empty() && image.Data.size() < required)
        throw std::runtime_error("Image holds fewer bytes than its size and format need");
}

Upload PrepareUpload(const Ulvo::GFX::ImageData& image, int dimensions)
{
    // All refusals of an image happen in this function. It makes no GL calls, so a throw leaves
    // neither an object nor changed state behind.
    Upload upload;
    upload.type = GFXImageTypeToOpenGL(image.Type);
    upload.internalFormat = GFXImageFormatToOpenGL(image.Format);
    const Ulvo::GFX::ImageFormatInfo info = Ulvo::GFX::GetImageFormatInfo(image.Format);
    upload.compressed = info.m_bCompressed;
    // Extents beyond the texture's dimensions count as 1, whatever the image says, so a 1D upload
    // needs the bytes of one row only.
    const std::uint64_t height = dimensions >= 2 ? image.Height : 1;
    const std::uint64_t depth = dimensions >= 3 ? image.Depth : 1;
    // Compressed data comes in whole blocks, so partly covered blocks at the edges count in full.
    // With 4x4 blocks of 8 bytes, a 10x6 image rounds up to 12x8, and 12 * 8 * 8 / 16 gives 48
    // bytes, which is 3 * 2 blocks.
    if (upload.compressed)
    {
        // Every slice of a 3D image holds its own blocks.
        const std::uint64_t bytes = RoundUp(image.Width, info.m_uiBlockWidth) *
                                    RoundUp(height, info.m_uiBlockHeight) * info.m_uiBytes /
                                    (info.m_uiBlockWidth * info.m_uiBlockHeight) * depth;
        // OpenGL takes the compressed size as a signed 32-bit GLsizei. The sum is done in 64 bits
        // and compared before the cast below, which would otherwise turn a large size into a wrong
        // or negative one.
        if (bytes > static_cast<std::uint64_t>(std::numeric_limits<GLsizei>::max()))
            throw std::runtime_error("Image too large for one upload");
        CheckByteCount(image, bytes);
        upload.compressedBytes = static_cast<GLsizei>(bytes);
    }
    else
    {
        // Only uncompressed images may come here, as a compressed internal format belongs to no
        // class and would throw.
        upload.pixelFormat = GFXChannelFormatToOpenGL(image.ChannelFormat, upload.internalFormat);
        // Rows count without padding, which holds because LoadTexture sets the unpack alignment to
        // 1. A 5x3 GL_RGB8 image of unsigned bytes needs 5 * 3 * 1 * 3 * 1 = 45 bytes. The cast of
        // the width makes the whole product 64-bit.
        CheckByteCount(image, std::uint64_t(image.Width) * height * depth *
                                  ComponentsOfPixelFormat(upload.pixelFormat) * BytesOfTransferType(upload.type));
    }
    upload.pixels = image.Data.empty() ? nullptr : image.Data.data();
    return upload;
}

void UploadDirect(GLuint texture, GLenum target, const Ulvo::GFX::ImageData& image, const Upload& upload,
                  GLint maxLevel)
{
    // The uncompressed calls take the internal format as GLint and the compressed ones as GLenum,
    // hence this copy beside upload.internalFormat.
    const GLint internalFormat = static_cast<GLint>(upload.internalFormat);
    const GLsizei w = static_cast<GLsizei>(image.Width);
    const GLsizei h = static_cast<GLsizei>(image.Height);
    const GLsizei d = static_cast<GLsizei>(image.Depth);
    // Direct state access names the texture in each call, so no binding of the caller changes
    // here. UploadBound goes through the same steps with bound calls; a change to one belongs in
    // the other too.
    glTextureParameteriEXT(texture, target, GL_TEXTURE_MAX_LEVEL, maxLevel);
    if (upload.compressed)
    {
        if (target == GL_TEXTURE_1D)
            glCompressedTextureImage1DEXT(texture, target, 0, upload.internalFormat, w, 0, upload.compressedBytes,
                                          upload.pixels);
        else if (target == GL_TEXTURE_2D)
            glCompressedTextureImage2DEXT(texture, target, 0, upload.internalFormat, w, h, 0,
                                          upload.compressedBytes, upload.pixels);
        else
            glCompressedTextureImage3DEXT(texture, target, 0, upload.internalFormat, w, h, d, 0,
                                          upload.compressedBytes, upload.pixels);
    }
    else if (target == GL_TEXTURE_1D)
        glTextureImage1DEXT(texture, target, 0, internalFormat, w, 0, upload.pixelFormat, upload.type, upload.pixels);
    else if (target == GL_TEXTURE_2D)
        glTextureImage2DEXT(texture, target, 0, internalFormat, w, h, 0, upload.pixelFormat, upload.type,
                            upload.pixels);
    else
        glTextureImage3DEXT(texture, target, 0, internalFormat, w, h, d, 0, upload.pixelFormat, upload.type,
                            upload.pixels);
}

void UploadBound(GLuint texture, GLenum target, const Ulvo::GFX::ImageData& image, const Upload& upload,
                 GLint maxLevel)
{
    // Without direct state access the texture is bound for the upload; the caller's bindings of
    // the active unit are put back afterwards.
    GLStateScope binding(GLState::Textures);
    // The scope has to exist before this bind. Made afterwards, it would save the new texture as
    // the caller's binding and put that back.
    glBindTexture(target, texture);
    const GLint internalFormat = static_cast<GLint>(upload.internalFormat);
    const GLsizei w = static_cast<GLsizei>(image.Width);
    const GLsizei h = static_cast<GLsizei>(image.Height);
    const GLsizei d = static_cast<GLsizei>(image.Depth);
    // Applies to the texture bound above, and is set while the scope still holds that binding.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, maxLevel);
    if (upload.compressed)
    {
        if (target == GL_TEXTURE_1D)
            glCompressedTexImage1D(target, 0, upload.internalFormat, w, 0, upload.compressedBytes, upload.pixels);
        else if (target == GL_TEXTURE_2D)
            glCompressedTexImage2D(target, 0, upload.internalFormat, w, h, 0, upload.compressedBytes, upload.pixels);
        else
            glCompressedTexImage3D(target, 0, upload.internalFormat, w, h, d, 0, upload.compressedBytes,
                                   upload.pixels);
    }
    else if (target == GL_TEXTURE_1D)
        glTexImage1D(target, 0, internalFormat, w, 0, upload.pixelFormat, upload.type, upload.pixels);
    else if (target == GL_TEXTURE_2D)
        glTexImage2D(target, 0, internalFormat, w, h, 0, upload.pixelFormat, upload.type, upload.pixels);
    else
        glTexImage3D(target, 0, internalFormat, w, h, d, 0, upload.pixelFormat, upload.type, upload.pixels);
}

// The last level of a full mip-map chain of these extents: floor(log2 of the largest), 0 for 1
// texel or none. A texture's maximum level is the last level it has or will have once the caller
// generates its mip-maps, so that it is complete under every minification filter.
GLint LastMipMapLevel(std::uint64_t width, std::uint64_t height, std::uint64_t depth)
{
    // Each halving rounds down, as mip-map sizes do: 256x64 takes 8 steps from 256 to 1 and gives
    // 8, while an extent of 5 goes 5, 2, 1 and gives 2.
    GLint level = 0;
    for (std::uint64_t extent = std::max({width, height, depth}); extent > 1; extent /= 2)
        ++level;
    return level;
}

GLuint LoadTexture(GLenum target, int dimensions, const Ulvo::GFX::ImageData& image, bool bCreateMipMaps)
{
    // Has to come before glGenTextures: a refused image throws here, when there is no texture name
    // yet that would be lost.
    const Upload upload = PrepareUpload(image, dimensions);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    const std::uint64_t height = dimensions >= 2 ? image.Height : 1;
    const std::uint64_t depth = dimensions >= 3 ? image.Depth : 1;
    // Only level 0 is uploaded in either case. For a 256x256 image with mip-maps the maximum level
    // becomes 8, and the texture is incomplete for mip-map filters until the caller has generated
    // levels 1 to 8.
    const GLint maxLevel = bCreateMipMaps ? LastMipMapLevel(image.Width, height, depth) : 0;
    // The image's rows follow each other without padding. With an alignment of 4, OpenGL would
    // step 16 bytes for each 15-byte row of a 5-texel GL_RGB8 image, shearing the picture and
    // reading past the checked size.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GLEW fills in this flag during its initialisation, so GLEW must be initialised in the
    // current context before a texture is loaded.
    if (GLEW_EXT_direct_state_access)
        UploadDirect(texture, target, image, upload, maxLevel);
    else
        UploadBound(texture, target, image, upload, maxLevel);
    // Leaves the alignment at 4, OpenGL's initial value, and not at the value found on entry.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The caller owns the name and has to delete the texture.
    return texture;
}

// Binds the texture to the target on the active unit, reads level 0 and leaves 0 bound there.
// A cube map's level is read from its first face, the target itself naming no image.
template <int N>
void ReadLevelZero(GLenum target, GLuint texture, const GLenum (&parameters)[N], GLint (&values)[N])
{
    // The texture must be of the target's kind. Otherwise OpenGL refuses the bind, the earlier
    // binding stays, and the queries below describe that texture.
    glBindTexture(target, texture);
    const GLenum imageTarget = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
    for (int i = 0; i < N; ++i)
    {
        // A failing query writes nothing, so the result is then 0 and not an undefined value. N is
        // deduced from both arrays, so lists of different length do not compile.
        values[i] = 0;
        glGetTexLevelParameteriv(imageTarget, 0, parameters[i], &values[i]);
    }
    glBindTexture(target, 0);
}
} // namespace

GLenum GFXImageFormatToOpenGL(const Ulvo::GFX::ImageFormat& format)
{
    const std::int32_t value = format;
    // IMAGEFORMAT_COUNT itself is still a valid index, because the table has one entry more than
    // that. The range test must come before the lookup, as the value may be any integer. Value 32,
    // for example, gives GL_RGBA8.
    if (value < 0 || value > Ulvo::GFX::IMAGEFORMAT_COUNT)
        return GL_INVALID_ENUM;
    return g_ImageFormatToGL[value];
}

GLenum GFXImageTypeToOpenGL(const Ulvo::GFX::ImageType& type)
{
    const std::int32_t value = type;
    if (value < 0 || value > Ulvo::GFX::IMAGETYPE_COUNT)
        return GL_INVALID_ENUM;
    // Several image types share a GL type: values 5 and 7 both give GL_INT, so the mapping cannot
    // be reversed.
    return g_ImageTypeToGL[value];
}

GLenum GFXChannelFormatToOpenGL(Ulvo::GFX::ImageChannelFormat channelFormat, GLenum internalFormat)
{
    // For these classes the image's channel format is not looked at: a GL_R8 image gets GL_RED
    // whatever order it states.
    const GLenum orderFree = OrderFreePixelFormat(internalFormat);
    if (orderFree != GL_NONE)
        return orderFree;
    // The channel format must have as many channels as the class. GL_RGB8 with BGR data gives
    // GL_BGR, and OpenGL swaps the channels while uploading; GL_RGB8 with RGBA data throws.
    if (IsIn(internalFormat, g_ThreeComponents))
    {
        if (channelFormat == Ulvo::GFX::IMAGECHANNELFORMAT_RGB)
            return GL_RGB;
        if (channelFormat == Ulvo::GFX::IMAGECHANNELFORMAT_BGR)
            return GL_BGR;
        throw std::runtime_error("Parameter mismatch");
    }
    if (IsIn(internalFormat, g_FourComponents))
    {
        if (channelFormat == Ulvo::GFX::IMAGECHANNELFORMAT_RGBA)
            return GL_RGBA;
        if (channelFormat == Ulvo::GFX::IMAGECHANNELFORMAT_BGRA)
            return GL_BGRA;
        throw std::runtime_error("Parameter mismatch");
    }
    // Compressed formats, GL_INVALID_ENUM from the format table and formats in no class end here.
    throw std::runtime_error("Invalid OpenGL enum");
}

GLenum GetPotentialChannelFormat(GLenum internalFormat)
{
    // The counterpart of GFXChannelFormatToOpenGL for callers without an image: no channel order
    // is known, so red-first order is taken and no mismatch can occur.
    const GLenum orderFree = OrderFreePixelFormat(internalFormat);
    if (orderFree != GL_NONE)
        return orderFree;
    if (IsIn(internalFormat, g_ThreeComponents))
        return GL_RGB;
    if (IsIn(internalFormat, g_FourComponents))
        return GL_RGBA;
    throw std::runtime_error("Invalid OpenGL enum");
}

GLenum GetPotentialPixelDataTransferType(GLenum internalFormat)
{
    // This function knows fewer formats than the pixel-format classes. GL_RGBA16F, for instance,
    // has a pixel format but throws here.
    if (IsIn(internalFormat, {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8}))
        return GL_UNSIGNED_BYTE;
    if (IsIn(internalFormat, {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F}))
        return GL_FLOAT;
    // The type describes the data handed over and not the storage: 8-bit and 16-bit integer
    // formats are also transferred as 32-bit values, which OpenGL converts. A 4x4 GL_RG8UI level
    // thus takes 4 * 4 * 2 * 4 = 128 bytes from the caller.
    if (IsIn(internalFormat, {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI, GL_R16UI, GL_RG16UI, GL_RGB16UI,
                              GL_RGBA16UI, GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI}))
        return GL_UNSIGNED_INT;
    if (IsIn(internalFormat, {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I, GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I,
                              GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I}) ||
        IsIn(internalFormat, g_CompressedForTransfer))
        return GL_INT;
    throw std::runtime_error("Unknown GLenum");
}

int GetNumberOfComponents(GLenum internalFormat)
{
    // The normalised and float formats are listed one by one, so not every member of g_Red is
    // known here: GL_R16F throws.
    if (IsIn(internalFormat, {GL_R8, GL_R32F, GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_SIGNED_RED_RGTC1}) ||
        IsIn(internalFormat, g_RedInteger))
        return 1;
    if (IsIn(internalFormat, {GL_RG8, GL_RG32F, GL_COMPRESSED_RG_RGTC2, GL_COMPRESSED_SIGNED_RG_RGTC2}) ||
        IsIn(internalFormat, g_RGInteger))
        return 2;
    if (IsIn(internalFormat, {GL_RGB8, GL_RGB32F, GL_COMPRESSED_RGB_S3TC_DXT1_EXT,
                              GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT}) ||
        IsIn(internalFormat, g_RGBInteger))
        return 3;
    // The integer formats are spelled out instead of using g_RGBAInteger, so GL_RGB10_A2UI throws
    // here. DXT1 counts as 3 or 4 components depending on whether its format carries alpha.
    if (IsIn(internalFormat, {GL_RGBA8, GL_RGBA32F, GL_RGBA8I, GL_RGBA8UI, GL_RGBA16I, GL_RGBA16UI, GL_RGBA32I,
                              GL_RGBA32UI, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                              GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_BPTC_UNORM}))
        return 4;
    throw std::runtime_error("Unknown GLenum");
}

unsigned int GetBpp(GLenum internalFormat)
{
    // A row holds the bits of a whole texel, components times bits for each: GL_RGB16I has 3 * 16
    // = 48. Block-compressed formats are in no row and throw.
    struct BitsOfFormats
    {
        unsigned int bits;
        FormatList formats;
    };
    // Built once, on the first call. The static storage also keeps the arrays behind the format
    // lists alive between calls.
    static const BitsOfFormats table[] = {
        {8, {GL_R8, GL_R8I, GL_R8UI}},
        {16, {GL_RG8, GL_R16I, GL_R16UI, GL_RG8I, GL_RG8UI}},
        {24, {GL_RGB8, GL_RGB8I, GL_RGB8UI}},
        {32, {GL_RGBA8, GL_R32F, GL_R32I, GL_R32UI, GL_RG16I, GL_RG16UI, GL_RGBA8I, GL_RGBA8UI}},
        {48, {GL_RGB16I, GL_RGB16UI}},
        {64, {GL_RG32F, GL_RG32I, GL_RG32UI, GL_RGBA16I, GL_RGBA16UI}},
        {96, {GL_RGB32F, GL_RGB32I, GL_RGB32UI}},
        {128, {GL_RGBA32F, GL_RGBA32I, GL_RGBA32UI}},
    };
    // No format is in two rows, so the first match is the only one.
    for (const BitsOfFormats& row : table)
        if (IsIn(internalFormat, row.formats))
            return row.bits;
    throw std::runtime_error("Unknown size of internal Format");
}

GLuint LoadTexture1D(const Ulvo::GFX::ImageData& image, bool, bool bCreateMipMaps)
{
    return LoadTexture(GL_TEXTURE_1D, 1, image, bCreateMipMaps);
}

GLuint LoadTexture2D(const Ulvo::GFX::ImageData& image, bool, bool bCreateMipMaps)
{
    // The image's depth is left out of both the size check and the mip-map count, so only the
    // first slice of a deeper image is uploaded.
    return LoadTexture(GL_TEXTURE_2D, 2, image, bCreateMipMaps);
}

GLuint LoadTexture3D(const Ulvo::GFX::ImageData& image, bool, bool bCreateMipMaps)
{
    // The depth counts towards the mip-map chain as well: 4x4x16 has a last level of 4.
    return LoadTexture(GL_TEXTURE_3D, 3, image, bCreateMipMaps);
}

GLuint LoadTextureCubeMap(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps)
{
    // The image is a horizontal cross, four cells wide and three high, and one cell is one face:
    // 512x384 gives faces of 128x128.
    const GLsizei size = static_cast<GLsizei>(image.Width / 4);
    // Both divisions drop remainders, so up to three spare columns or two spare rows pass this
    // test; they lie outside all cells and are not copied.
    if (image.Width / 4 != image.Height / 3)
        throw std::runtime_error("CubeMaps require squared dimensions.");
    // Classified before the temporary texture exists, so that a refused format leaves nothing behind.
    const GLenum type = GFXImageTypeToOpenGL(image.Type);
    const GLenum internalFormat = GFXImageFormatToOpenGL(image.Format);
    // Refuses compressed crosses too, as their formats have no pixel format. The result is also
    // needed for the mutable storage below, even though no pixels are passed there.
    const GLenum pixelFormat = GFXChannelFormatToOpenGL(image.ChannelFormat, internalFormat);

    // The cross is uploaded whole as a 2D texture with level 0 only, and the faces are then copied
    // out of it by OpenGL. The check of the byte count happens in this call, before the cube's
    // name exists.
    const OwnedTexture cross(LoadTexture2D(image, true, false));

    // Unit 0 stays active and keeps the cube bound when the function returns, so the caller's
    // active unit and its cube-map binding there are replaced.
    glActiveTexture(GL_TEXTURE0);
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The last level the cube has: level 0 alone without mip-maps, else the full chain that the
    // caller generates. Mutable storage holds level 0 only until then, and copying into an
    // incomplete texture fails, so the copies see a maximum level of 0.
    const GLint lastLevel = bCreateMipMaps ? LastMipMapLevel(std::uint64_t(size), std::uint64_t(size), 1) : 0;
    // Mutable storage can be specified again later, immutable storage cannot: its size, format and
    // level count are fixed here. With faces of 128 texels and mip-maps the last level is 7, so
    // all 8 levels have to be allocated at once.
    if (bMutable)
    {
        // The six face targets have consecutive values from +X on, and each face needs storage of
        // its own before the cube is complete.
        for (GLenum face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(internalFormat), size, size, 0,
                         pixelFormat, type, nullptr);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    }
    else
        glTexStorage2D(GL_TEXTURE_CUBE_MAP, lastLevel + 1, internalFormat, size, size);

    // Cell of each face in the cross, in face order +X, -X, +Y, -Y, +Z, -Z.
    static const GLint cells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
    // The copy treats the cube as six layers, with the face number as the layer. For faces of 128
    // texels, +X comes from cell (2, 1), that is from offset (256, 128) of the cross, and goes to
    // layer 0. Both textures have the same internal format, so the copy converts nothing.
    for (GLint face = 0; face < 6; ++face)
        glCopyImageSubData(cross, GL_TEXTURE_2D, 0, cells[face][0] * size, cells[face][1] * size, 0, cube,
                           GL_TEXTURE_CUBE_MAP, 0, 0, 0, face, size, size, 1);
    // Only now, after the copies, may the maximum level rise. In the mutable case with mip-maps,
    // the cube is incomplete for mip-map filters from here until the caller generates the other
    // levels.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, lastLevel);

    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return cube;
}

int GetImageSize1D(GLuint texture)
{
    GLint values[1];
    // Replaces the caller's 1D binding on the active unit by 0, as the other size and format
    // queries do for their targets.
    ReadLevelZero(GL_TEXTURE_1D, texture, {GL_TEXTURE_WIDTH}, values);
    return values[0];
}

Ulvo::VectorT<int, 2> GetImageSize2D(GLuint texture)
{
    GLint values[2];
    ReadLevelZero(GL_TEXTURE_2D, texture, {GL_TEXTURE_WIDTH, GL_TEXTURE_HEIGHT}, values);
    return Ulvo::VectorT<int, 2>{{values[0], values[1]}};
}

Ulvo::VectorT<int, 3> GetImageSize3D(GLuint texture)
{
    GLint values[3];
    ReadLevelZero(GL_TEXTURE_3D, texture, {GL_TEXTURE_WIDTH, GL_TEXTURE_HEIGHT, GL_TEXTURE_DEPTH}, values);
    return Ulvo::VectorT<int, 3>{{values[0], values[1], values[2]}};
}

GLenum GetInternalFormat(GLenum target, GLuint texture)
{
    GLint values[1];
    // A cube map may be passed here as well, and gives the format of its first face.
    ReadLevelZero(target, texture, {GL_TEXTURE_INTERNAL_FORMAT}, values);
    return static_cast<GLenum>(values[0]);
}

GLenum GetInternalFormat1D(GLuint texture) { return GetInternalFormat(GL_TEXTURE_1D, texture); }
GLenum GetInternalFormat2D(GLuint texture) { return GetInternalFormat(GL_TEXTURE_2D, texture); }
GLenum GetInternalFormat3D(GLuint texture) { return GetInternalFormat(GL_TEXTURE_3D, texture); }

GLuint CreateSimilarTexture(GLenum target, GLuint source, void* data)
{
    // Tested first, since the branches below take any target other than 1D and 2D for a 3D one.
    if (target != GL_TEXTURE_1D && target != GL_TEXTURE_2D && target != GL_TEXTURE_3D)
        throw std::runtime_error("Invalid Parameter");
    // Extents the target does not have stay at 1.
    Ulvo::VectorT<int, 3> size{{1, 1, 1}};
    if (target == GL_TEXTURE_1D)
        size[0] = GetImageSize1D(source);
    else if (target == GL_TEXTURE_2D)
    {
        const Ulvo::VectorT<int, 2> size2D = GetImageSize2D(source);
        size[0] = size2D[0];
        size[1] = size2D[1];
    }
    else
        size = GetImageSize3D(source);
    const GLenum internalFormat = GetInternalFormat(target, source);
    // This and the next line throw for formats they do not know, compressed ones among them, and
    // so have to run before the new texture is generated.
    const GLenum pixelFormat = GetPotentialChannelFormat(internalFormat);
    const GLenum type = GetPotentialPixelDataTransferType(internalFormat);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The new texture stays bound to the target on the active unit. From the source it takes size
    // and format but no contents; those come from data, or stay undefined if data is null.
    glBindTexture(target, texture);
    const GLint format = static_cast<GLint>(internalFormat);
    // The data must have the pixel format and type chosen above and follow the unpack alignment in
    // force: at 4, each row of a 5-texel GL_RGB8 texture takes 16 bytes instead of 15.
    if (target == GL_TEXTURE_1D)
        glTexImage1D(target, 0, format, size[0], 0, pixelFormat, type, data);
    else if (target == GL_TEXTURE_2D)
        glTexImage2D(target, 0, format, size[0], size[1], 0, pixelFormat, type, data);
    else
        glTexImage3D(target, 0, format, size[0], size[1], size[2], 0, pixelFormat, type, data);
    // Level 0 is the only level: without this the texture stays incomplete under the default
    // mipmap filter, and shaders that fetch from it read zero.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    return texture;
}

GLuint CreateDefaultSamplerState()
{
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    // Minification takes the nearest texel in two mip-map levels and blends the two. A texture
    // used with this sampler must be complete up to its maximum level; that level belongs to the
    // texture and cannot be set on a sampler, which is why the loaders above set it.
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The wide range leaves the computed level of detail practically unclamped, so the texture's
    // own levels set the limit.
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, -1000.0f);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, 1000.0f);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_REPEAT);
    const GLfloat border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Has no effect while all three directions repeat; it matters once a wrap mode is changed to
    // clamp to the border.
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // Takes effect only if the compare mode, which is off below, is turned on.
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, 0.0f);
    glSamplerParameteri(sampler, GL_TEXTURE_MAX_LOD, 1000);
    // The caller owns the sampler. It is not bound here; once bound to a unit, its settings
    // replace those of the texture on that unit.
    return sampler;
}
} // namespace OpenGL
} // namespace Ulvo
