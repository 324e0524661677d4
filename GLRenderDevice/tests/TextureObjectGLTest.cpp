// Tests of texture loading, queries, the default sampler and the holders on the real driver.
#include "GLRenderDevice/Device/BufferObject.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/Device/TextureObject.h"

#include "support/FlowGraphTestSupport.h"
#include "support/GLTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Ulvo::OpenGL;
using Ulvo::GFX::ImageData;

namespace
{
using Bytes = std::vector<std::uint8_t>;
using RGBA = std::array<std::uint8_t, 4>;

// A load that throws returns no texture name, so the tests that expect an error have nothing to
// pass to Keep.
std::string ErrorOf(const std::function<void()>& call)
{
    return FlowGraphTest::ErrorText<std::runtime_error>(call);
}

// The byte count is not compared with the size and format, which lets tests build images with too
// few bytes or none. The type defaults to unsigned bytes, so float and 32-bit integer images must
// pass their own.
ImageData MakeImage(Ulvo::GFX::ImageFormat format, Ulvo::GFX::ImageChannelFormat channels, std::uint32_t width,
                    std::uint32_t height, std::uint32_t depth, Bytes data,
                    Ulvo::GFX::ImageType type = Ulvo::GFX::IMAGETYPE_UNSIGNED_BYTE)
{
    ImageData image;
    image.Format = format;
    image.ChannelFormat = channels;
    image.Type = type;
    image.Width = width;
    image.Height = height;
    image.Depth = depth;
    image.Data = std::move(data);
    return image;
}

// The first pixel becomes the first texel in memory, which OpenGL takes as the start of the bottom
// row. The caller has to supply width times height pixels.
ImageData MakeRGBA(std::uint32_t width, std::uint32_t height, const std::vector<RGBA>& pixels)
{
    Bytes data;
    for (const RGBA& pixel : pixels)
        data.insert(data.end(), pixel.begin(), pixel.end());
    return MakeImage(Ulvo::GFX::IMAGEFORMAT_RGBA8, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, width, height, 1, data);
}

// Level 0 of the image target as RGBA bytes, tightly packed.
std::vector<RGBA> ReadRGBA(GLenum bindTarget, GLenum imageTarget, GLuint texture, size_t texels)
{
    // glGetTexImage writes the whole level without knowing the size of the vector, so texels must
    // cover it; for a cube map that is one face.
    std::vector<RGBA> pixels(texels);
    glBindTexture(bindTarget, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(imageTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Puts back OpenGL's initial alignment. The binding is not restored but cleared, so a test
    // that checks which texture a load left bound must do so before calling this.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(bindTarget, 0);
    return pixels;
}

// The value starts at -1 because a failing OpenGL query leaves its output alone; the comparison
// then fails instead of passing by chance. Like ReadRGBA, this leaves the target without a
// texture.
GLint TextureParameter(GLenum target, GLuint texture, GLenum parameter)
{
    GLint value = -1;
    glBindTexture(target, texture);
    glGetTexParameteriv(target, parameter, &value);
    glBindTexture(target, 0);
    return value;
}

GLint StateInteger(GLenum state)
{
    GLint value = -1;
    glGetIntegerv(state, &value);
    return value;
}

// The channels are either 0 or full, values that survive the five and six bit channels of a DXT
// block exactly, so the compressed tests can compare with them too.
const RGBA Red = {255, 0, 0, 255};
const RGBA Green = {0, 255, 0, 255};
const RGBA Blue = {0, 0, 255, 255};

// Owns the textures a test hands to Keep and deletes them together at the end, also when an
// assertion has ended the test early.
class TextureGLTest : public UlvoTest::GLTestFixture
{
protected:
    // The textures go first, while what the base fixture set up still stands. With an empty list
    // the count is 0 and the call does nothing.
    void TearDown() override
    {
        glDeleteTextures(static_cast<GLsizei>(m_Textures.size()), m_Textures.data());
        GLTestFixture::TearDown();
    }
    // Returns the name it was given, so a load can be wrapped in place. A name that the test
    // deletes itself should stay out of the list: OpenGL may hand it out again for another
    // texture.
    GLuint Keep(GLuint texture)
    {
        m_Textures.push_back(texture);
        return texture;
    }

    std::vector<GLuint> m_Textures;
};

// The same uploads with the context's direct-state-access entry points and with the core calls
// that bind the texture for the upload.
class TextureUploadGLTest : public TextureGLTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The parameter picks the path: true keeps the extension visible, false hides it.
    void SetUp() override
    {
        TextureGLTest::SetUp();
        // Must be saved before the skip below, because GoogleTest runs TearDown for a skipped test
        // as well and would otherwise write back GL_FALSE.
        m_bHadDirectStateAccess = GLEW_EXT_direct_state_access;
        if (GetParam() && !m_bHadDirectStateAccess)
            GTEST_SKIP() << "The context offers no EXT_direct_state_access";
        // GLEW's query macro reads this variable, so writing it changes what code asking GLEW
        // sees, not what the driver offers. The skip above keeps it from being set to true where
        // the entry points do not exist.
        __GLEW_EXT_direct_state_access = GetParam() ? GL_TRUE : GL_FALSE;
    }
    void TearDown() override
    {
        // The flag is global to the process, so leaving it changed would move later tests onto the
        // wrong path.
        __GLEW_EXT_direct_state_access = m_bHadDirectStateAccess;
        TextureGLTest::TearDown();
    }

    GLboolean m_bHadDirectStateAccess = GL_FALSE;
};

// GoogleTest appends this to the test name, so the results must be distinct and made of letters,
// digits or underscores.
std::string UploadPathName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "DirectStateAccess" : "CoreCalls";
}
} // namespace

// Bool() supplies false and true, so every TEST_P of the fixture runs once on each path.
INSTANTIATE_TEST_SUITE_P(Paths, TextureUploadGLTest, ::testing::Bool(), UploadPathName);

TEST_P(TextureUploadGLTest, BgraImageKeepsRedAndBlueInPlaceAndBindingsUntouched)
{
    // This texture is bound only so that the load under test has a binding it could disturb.
    const GLuint bound = Keep(LoadTexture2D(MakeRGBA(1, 1, {Green}), true, false));
    glBindTexture(GL_TEXTURE_2D, bound);

    // Stored blue, green, red, alpha.
    const ImageData image = MakeImage(Ulvo::GFX::IMAGEFORMAT_RGBA8, Ulvo::GFX::IMAGECHANNELFORMAT_BGRA, 2, 2, 1,
                                      {0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 30, 20, 10, 40});
    const GLuint texture = Keep(LoadTexture2D(image, true, false));
    // Has to be checked before ReadRGBA, which clears the binding.
    EXPECT_EQ(StateInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(bound));
    EXPECT_EQ(StateInteger(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The last pixel is stored as 30, 20, 10, 40 and comes back as red 10, green 20, blue 30,
    // alpha 40. If the channel order were ignored, red and blue would change places.
    const std::vector<RGBA> expected = {Red, Blue, Green, RGBA{10, 20, 30, 40}};
    EXPECT_EQ(ReadRGBA(GL_TEXTURE_2D, GL_TEXTURE_2D, texture, 4), expected);
    EXPECT_EQ(GetInternalFormat2D(texture), static_cast<GLenum>(GL_RGBA8));
    // OpenGL starts with a maximum level of 1000 and a minifying filter that uses mip-maps;
    // limiting the chain to level 0 is what makes a texture with a single level complete.
    EXPECT_EQ(TextureParameter(GL_TEXTURE_2D, texture, GL_TEXTURE_MAX_LEVEL), 0);

    // A 2 x 2 image: level 1 is the last level of its chain, made by whoever asked for mip-maps.
    const GLuint withMipMaps = Keep(LoadTexture2D(image, true, true));
    EXPECT_EQ(TextureParameter(GL_TEXTURE_2D, withMipMaps, GL_TEXTURE_MAX_LEVEL), 1);
    // The load raises the maximum level but generates nothing, so level 1 still has width 0.
    // Starting at -1 tells that result apart from a failed query.
    GLint levelOneWidth = -1;
    glBindTexture(GL_TEXTURE_2D, withMipMaps);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 0);
}

TEST_P(TextureUploadGLTest, OneAndThreeDimensionalImagesUploadTheirTexels)
{
    // The channel format says RGBA although the image stores one byte per texel; for a
    // one-component format the load still has to read single red values.
    const GLuint line = Keep(LoadTexture1D(
        MakeImage(Ulvo::GFX::IMAGEFORMAT_R8, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, 3, 1, 1, {10, 20, 30}), true, false));
    EXPECT_EQ(GetImageSize1D(line), 3);
    EXPECT_EQ(GetInternalFormat1D(line), static_cast<GLenum>(GL_R8));
    // Components that a format lacks read back as 0, and a missing alpha as full.
    EXPECT_EQ(ReadRGBA(GL_TEXTURE_1D, GL_TEXTURE_1D, line, 3),
              (std::vector<RGBA>{{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255}}));

    // Each row is a single texel of 2 bytes, which makes this a test of the unpack alignment: with
    // the usual 4, the second row would be read from byte 4 and start with 5, 6 instead of 3, 4.
    const GLuint volume = Keep(LoadTexture3D(MakeImage(Ulvo::GFX::IMAGEFORMAT_RG8, Ulvo::GFX::IMAGECHANNELFORMAT_RG,
                                                       1, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                                             true, false));
    const Ulvo::VectorT<int, 3> size = GetImageSize3D(volume);
    EXPECT_EQ(size, (Ulvo::VectorT<int, 3>{{1, 2, 3}}));
    EXPECT_EQ(GetInternalFormat3D(volume), static_cast<GLenum>(GL_RG8));
    std::vector<RGBA> expected;
    // i takes 1, 3, 5, 7, 9 and 11, which gives the six texels (1, 2) to (11, 12) in memory order.
    for (std::uint8_t i = 1; i < 12; i += 2)
        expected.push_back({i, static_cast<std::uint8_t>(i + 1), 0, 255});
    EXPECT_EQ(ReadRGBA(GL_TEXTURE_3D, GL_TEXTURE_3D, volume, 6), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Blocks written by hand: DXT1 holds two RGB565 end colours and sixteen 2-bit indices, row by
// row from the lowest bits; DXT5 puts an alpha block (two end values and sixteen 3-bit indices)
// in front of a DXT1 colour block.
TEST_P(TextureUploadGLTest, CompressedImagesReadBackDecompressed)
{
    // Red (index 0) in the left two columns, blue (index 1) in the right two.
    const Bytes redBlue = {0x00, 0xF8, 0x1F, 0x00, 0x50, 0x50, 0x50, 0x50};
    // A 4 by 4 image is exactly one block: 8 bytes for DXT1 and 16 for DXT5, which is how long the
    // byte lists in this test are.
    const GLuint dxt1 = Keep(LoadTexture2D(
        MakeImage(Ulvo::GFX::IMAGEFORMAT_DXT1_RGB, Ulvo::GFX::IMAGECHANNELFORMAT_RGB, 4, 4, 1, redBlue), true, false));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<RGBA> expected;
    // i % 4 is the column, so columns 0 and 1 are red and columns 2 and 3 blue in every row.
    for (int i = 0; i < 16; ++i)
        expected.push_back(i % 4 < 2 ? Red : Blue);
    EXPECT_EQ(ReadRGBA(GL_TEXTURE_2D, GL_TEXTURE_2D, dxt1, 16), expected);

    // End colours in ascending order select the three-colour mode, where index 3 is transparent.
    const Bytes greenHoles = {0x00, 0x00, 0xE0, 0x07, 0x55, 0xFF, 0x55, 0xFF};
    const GLuint dxt1Alpha = Keep(LoadTexture2D(
        MakeImage(Ulvo::GFX::IMAGEFORMAT_DXT1_RGBA, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, 4, 4, 1, greenHoles), true,
        false));
    expected.clear();
    // i / 4 is the row: rows 0 and 2 are green, rows 1 and 3 transparent black.
    for (int i = 0; i < 16; ++i)
        expected.push_back((i / 4) % 2 == 0 ? Green : RGBA{0, 0, 0, 0});
    EXPECT_EQ(ReadRGBA(GL_TEXTURE_2D, GL_TEXTURE_2D, dxt1Alpha, 16), expected);

    // Green throughout; alpha 255 (index 0) in the upper two rows and 0 (index 1) in the lower two.
    const Bytes greenFading = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x92, 0x24,
                               0xE0, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const GLuint dxt5 = Keep(LoadTexture2D(
        MakeImage(Ulvo::GFX::IMAGEFORMAT_DXT5, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, 4, 4, 1, greenFading), true, false));
    expected.clear();
    // The first eight texels are rows 0 and 1. The colour stays green below them; only alpha drops
    // to 0.
    for (int i = 0; i < 16; ++i)
        expected.push_back(i < 8 ? Green : RGBA{0, 255, 0, 0});
    EXPECT_EQ(ReadRGBA(GL_TEXTURE_2D, GL_TEXTURE_2D, dxt5, 16), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_P(TextureUploadGLTest, CompressedVolumeUploadsEverySlice)
{
    // The driver keeps compressed blocks as given, so reading them back shows what was uploaded.
    Bytes blocks;
    // The bytes run from 1 to 76 in the first slice and from 101 to 176 in the second. All differ,
    // and none is 0, so a repeated, swapped or missing slice cannot match.
    for (std::uint8_t slice = 0; slice < 2; ++slice)
        for (std::uint8_t i = 0; i < 16; ++i)
            blocks.push_back(static_cast<std::uint8_t>(slice * 100 + i * 5 + 1));
    const GLuint volume = Keep(LoadTexture3D(
        MakeImage(Ulvo::GFX::IMAGEFORMAT_BPTC_RGBA, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, 4, 4, 2, blocks), true, false));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The spare 16 bytes leave room for one block more than expected, since the read below takes
    // no buffer size.
    Bytes stored(blocks.size() + 16, 0);
    GLint storedSize = 0;
    glBindTexture(GL_TEXTURE_3D, volume);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &storedSize);
    glGetCompressedTexImage(GL_TEXTURE_3D, 0, stored.data());
    glBindTexture(GL_TEXTURE_3D, 0);
    // Stops the test on a wrong size, because comparing the contents would then mean nothing.
    ASSERT_EQ(storedSize, static_cast<GLint>(blocks.size()));
    // Cuts off the spare bytes, which would otherwise make the vectors unequal in length.
    stored.resize(blocks.size());
    EXPECT_EQ(stored, blocks);
}

namespace
{
// One colour per cell of a cross of 4 by 3 cells, each cell size by size texels.
RGBA CellColour(int column, int row)
{
    // Every cell gets its own colour, and the values fit a byte up to the last cell: column 3, row
    // 2 gives 200 and 210.
    return {static_cast<std::uint8_t>(20 + column * 60), static_cast<std::uint8_t>(30 + row * 90), 77, 255};
}

// The extra columns and rows go after the cross, in a colour no cell has (their blue is 3, a
// cell's is 77), so a face that reads beyond its cell shows up.
ImageData MakeCross(int size, int extraColumns = 0, int extraRows = 0)
{
    const int width = 4 * size + extraColumns;
    const int height = 3 * size + extraRows;
    std::vector<RGBA> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(x < 4 * size && y < 3 * size ? CellColour(x / size, y / size) : RGBA{1, 2, 3, 4});
    return MakeRGBA(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pixels);
}

// One way of storing the cube map, together with the texels added beyond the cross.
struct CubeCase
{
    // False asks for immutable storage, whose number of levels is fixed when it is allocated.
    bool mutableStorage;
    int extraColumns;
    int extraRows;
};
} // namespace

class CubeMapGLTest : public TextureGLTest, public ::testing::WithParamInterface<CubeCase>
{
};

// The last case makes an image of 11 by 8 texels. In whole numbers a quarter of 11 and a third of
// 8 are both still 2, so the face size stays 2 and the extra texels must be ignored.
INSTANTIATE_TEST_SUITE_P(Storage, CubeMapGLTest,
                         ::testing::Values(CubeCase{true, 0, 0}, CubeCase{false, 0, 0}, CubeCase{false, 3, 2}));

TEST_P(CubeMapGLTest, EachFaceTakesItsCellOfTheCross)
{
    const int size = 2;
    const GLuint cube = Keep(LoadTextureCubeMap(MakeCross(size, GetParam().extraColumns, GetParam().extraRows),
                                                GetParam().mutableStorage, false));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(StateInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    // Unlike the 2D load, the cube load leaves its new texture bound. This check comes before the
    // first TextureParameter call, which clears the binding.
    EXPECT_EQ(StateInteger(GL_TEXTURE_BINDING_CUBE_MAP), static_cast<GLint>(cube));
    EXPECT_EQ(StateInteger(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_CUBE_MAP, cube, GL_TEXTURE_IMMUTABLE_FORMAT),
              GetParam().mutableStorage ? GL_FALSE : GL_TRUE);
    EXPECT_EQ(TextureParameter(GL_TEXTURE_CUBE_MAP, cube, GL_TEXTURE_MAX_LEVEL), 0);

    // Column and row of the cell for each face, in the order of OpenGL's consecutive face targets:
    // +X, -X, +Y, -Y, +Z, -Z. The loop relies on that order when it adds face to the first target.
    // The corner cells of the cross belong to no face.
    const int cells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};
    for (int face = 0; face < 6; ++face)
    {
        const std::vector<RGBA> expected(size * size, CellColour(cells[face][0], cells[face][1]));
        EXPECT_EQ(ReadRGBA(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube, size * size), expected)
            << "face " << face;
    }
}

TEST_F(TextureGLTest, ImmutableCubeMapWithMipMapsHasTheLevelsOfItsFaceSize)
{
    // Pairs of face size and expected level count. Sizes halve and round down until they reach 1,
    // so 5 gives 5, 2, 1 and thus three levels.
    const std::pair<int, GLint> cases[] = {{1, 1}, {2, 2}, {5, 3}};
    for (const auto& c : cases)
    {
        const GLuint cube = Keep(LoadTextureCubeMap(MakeCross(c.first), false, true));
        EXPECT_EQ(TextureParameter(GL_TEXTURE_CUBE_MAP, cube, GL_TEXTURE_IMMUTABLE_LEVELS), c.second) << c.first;
    }
    // A face of 4 texels would have three levels; without mip-maps only one is allocated.
    const GLuint withoutMipMaps = Keep(LoadTextureCubeMap(MakeCross(4), false, false));
    EXPECT_EQ(TextureParameter(GL_TEXTURE_CUBE_MAP, withoutMipMaps, GL_TEXTURE_IMMUTABLE_LEVELS), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGLTest, RefusedImagesNameTheirFault)
{
    // In whole numbers a quarter of the width is 4 but a third of the height is 5, so the cells
    // would not be square.
    const ImageData square = MakeRGBA(16, 16, std::vector<RGBA>(256, Red));
    EXPECT_EQ(ErrorOf([&] { LoadTextureCubeMap(square, true, false); }), "CubeMaps require squared dimensions.");

    // The shape is a valid cross, so the only fault is a three-channel order on a four-component
    // format.
    ImageData bgr = MakeCross(1);
    bgr.ChannelFormat = Ulvo::GFX::IMAGECHANNELFORMAT_BGR;
    EXPECT_EQ(ErrorOf([&] { LoadTexture2D(bgr, true, false); }), "Parameter mismatch");
    EXPECT_EQ(ErrorOf([&] { LoadTextureCubeMap(bgr, true, false); }), "Parameter mismatch");

    // 16 by 12 texels are 4 by 3 blocks of 8 bytes, so both shape and length are right and only
    // the compression is left to refuse. The message is the one GFXChannelFormatToOpenGL gives for
    // a compressed format.
    const ImageData compressedCross =
        MakeImage(Ulvo::GFX::IMAGEFORMAT_DXT1_RGB, Ulvo::GFX::IMAGECHANNELFORMAT_RGB, 16, 12, 1, Bytes(8 * 12, 0));
    EXPECT_EQ(ErrorOf([&] { LoadTextureCubeMap(compressedCross, true, false); }), "Invalid OpenGL enum");

    const ImageData noFormat =
        MakeImage(Ulvo::GFX::IMAGEFORMAT_NONE, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, 1, 1, 1, Bytes(4, 0));
    EXPECT_EQ(ErrorOf([&] { LoadTexture2D(noFormat, true, false); }), "Invalid OpenGL enum");

    // OpenGL would read past the end of these bytes.
    ImageData shortImage = MakeRGBA(2, 2, std::vector<RGBA>(4, Red));
    // Four RGBA8 texels need 16 bytes; 15 are left.
    shortImage.Data.pop_back();
    EXPECT_EQ(ErrorOf([&] { LoadTexture2D(shortImage, true, false); }),
              "Image holds fewer bytes than its size and format need");
    // Two slices of one 8-byte block need 16 bytes, and the image holds only the first slice, so
    // the length check has to count the depth.
    const ImageData shortVolume =
        MakeImage(Ulvo::GFX::IMAGEFORMAT_DXT1_RGB, Ulvo::GFX::IMAGECHANNELFORMAT_RGB, 4, 4, 2, Bytes(8, 0));
    EXPECT_EQ(ErrorOf([&] { LoadTexture3D(shortVolume, true, false); }),
              "Image holds fewer bytes than its size and format need");
    // The refusals come as exceptions alone and leave no OpenGL error behind for later checks to
    // trip over.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// No bytes at all is not the same as too few: this image would need 240 bytes (5 * 3 texels of
// 16), yet the load accepts it and only allocates the storage.
TEST_F(TextureGLTest, EmptyImageBytesLeaveTheContentsUndefined)
{
    const ImageData image = MakeImage(Ulvo::GFX::IMAGEFORMAT_RGBA32F, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, 5, 3, 1,
                                      {}, Ulvo::GFX::IMAGETYPE_FLOAT);
    const GLuint texture = Keep(LoadTexture2D(image, true, false));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(GetImageSize2D(texture), (Ulvo::VectorT<int, 2>{{5, 3}}));
}

TEST_F(TextureGLTest, SimilarTextureHasTheSourceShapeAndStaysBound)
{
    const GLuint source = Keep(LoadTexture2D(
        MakeImage(Ulvo::GFX::IMAGEFORMAT_RGBA32F, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA, 3, 2, 1, {},
                  Ulvo::GFX::IMAGETYPE_FLOAT),
        true, false));
    // 24 floats for 3 by 2 texels of four components. 0.25 has an exact binary form and the format
    // stores 32-bit floats, so the copy can be compared for equality.
    std::vector<float> data(3 * 2 * 4, 0.25f);
    const GLuint similar = Keep(CreateSimilarTexture(GL_TEXTURE_2D, source, data.data()));
    EXPECT_NE(similar, source);
    // Must stay ahead of the size query below, which leaves no texture bound; that is also why the
    // texture is bound again before its contents are read.
    EXPECT_EQ(StateInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(similar));
    EXPECT_EQ(GetImageSize2D(similar), (Ulvo::VectorT<int, 2>{{3, 2}}));
    EXPECT_EQ(GetInternalFormat2D(similar), static_cast<GLenum>(GL_RGBA32F));
    std::vector<float> stored(data.size(), 0.0f);
    glBindTexture(GL_TEXTURE_2D, similar);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, stored.data());
    EXPECT_EQ(stored, data);

    const GLuint volume = Keep(LoadTexture3D(
        MakeImage(Ulvo::GFX::IMAGEFORMAT_R32UI, Ulvo::GFX::IMAGECHANNELFORMAT_R, 2, 3, 4, {},
                  Ulvo::GFX::IMAGETYPE_UNSIGNED_INT),
        true, false));
    // A null pointer asks for the shape and format without contents. With an integer format OpenGL
    // still raises an error if the pixel format given is not an integer one, and the error check
    // at the end would show it.
    const GLuint similarVolume = Keep(CreateSimilarTexture(GL_TEXTURE_3D, volume, nullptr));
    EXPECT_EQ(GetImageSize3D(similarVolume), (Ulvo::VectorT<int, 3>{{2, 3, 4}}));
    EXPECT_EQ(GetInternalFormat3D(similarVolume), static_cast<GLenum>(GL_R32UI));

    // The refusal has to come before the 2D source is bound to the cube target, as that would
    // raise an OpenGL error and fail the check below.
    EXPECT_EQ(ErrorOf([&] { CreateSimilarTexture(GL_TEXTURE_CUBE_MAP, source, nullptr); }), "Invalid Parameter");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A similar texture has one level and is complete as made, so a shader reads what it holds: an
// incomplete texture (one level, the default mipmap filter, no maximum level) reads as zero through
// an image unit and texelFetch alike.
TEST_F(TextureGLTest, ASimilarTextureIsCompleteSoShadersReadIt)
{
    const GLuint source = Keep(LoadTexture2D(MakeImage(Ulvo::GFX::IMAGEFORMAT_RGBA32F, Ulvo::GFX::IMAGECHANNELFORMAT_RGBA,
                                                       2, 2, 1, {}, Ulvo::GFX::IMAGETYPE_FLOAT),
                                             true, false));
    std::vector<float> data(2 * 2 * 4);
    // Gives 0.125 up to 2.0 in steps of 0.125: all different, all exact as floats, and none 0,
    // which is what an incomplete texture would return.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = 0.125f * float(i + 1);
    const GLuint similar = Keep(CreateSimilarTexture(GL_TEXTURE_2D, source, data.data()));
    glBindTexture(GL_TEXTURE_2D, 0);

    // Reads the texture in both ways, once through an image unit and once through a sampler.
    // Image, sampler and buffer can all use binding 0 because each kind has its own set of binding
    // points.
    const GLuint program = BuildProgramFromMemory({{GL_COMPUTE_SHADER, "#version 430 core\n"
                                                                       "layout(local_size_x = 1) in;\n"
                                                                       "layout(rgba32f, binding = 0) readonly uniform image2D Image;\n"
                                                                       "layout(binding = 0) uniform sampler2D Sampled;\n"
                                                                       "layout(std430, binding = 0) buffer Read { vec4 read[2]; };\n"
                                                                       "void main() {\n"
                                                                       "    read[0] = imageLoad(Image, ivec2(1, 1));\n"
                                                                       "    read[1] = texelFetch(Sampled, ivec2(1, 0), 0);\n"
                                                                       "}\n"}});
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    // Two vec4 make 8 floats; std430 adds no padding between them.
    glBufferData(GL_SHADER_STORAGE_BUFFER, 8 * sizeof(float), nullptr, GL_DYNAMIC_READ);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
    // The format given here has to be compatible with the rgba32f declared in the shader, or the
    // image load would be invalid.
    glBindImageTexture(0, similar, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA32F);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, similar);
    glUseProgram(program);
    glDispatchCompute(1, 1, 1);
    // Shader writes to a storage buffer are not visible to glGetBufferSubData by themselves;
    // without this barrier the read could return old contents.
    glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    // Starting at -1 keeps a read-back that never happened apart from the zeros of an incomplete
    // texture.
    std::vector<float> read(8, -1.0f);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, 8 * sizeof(float), read.data());
    // The program is released from use before it is deleted, since OpenGL puts off deleting a
    // program that is current. The image and texture units are cleared so that later tests start
    // without them.
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindImageTexture(0, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA32F);
    glDeleteBuffers(1, &buffer);
    glDeleteProgram(program);

    // Texel (1, 1) is the fourth of the rows from the bottom, texel (1, 0) the second.
    const std::vector<float> expected = {data[12], data[13], data[14], data[15], data[4], data[5], data[6], data[7]};
    // Texel (x, y) starts at float (y * 2 + x) * 4: 12 for (1, 1) and 4 for (1, 0).
    EXPECT_EQ(expected, read);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGLTest, QueriesLeaveNoTextureBound)
{
    const GLuint texture = Keep(LoadTexture2D(MakeRGBA(2, 1, {Red, Blue}), true, false));
    const GLuint other = Keep(LoadTexture2D(MakeRGBA(1, 1, {Red}), true, false));
    // Binds a texture other than the one queried, so that 0 afterwards shows the query clears the
    // binding and does not restore it. Code that needs its texture after a query has to bind it
    // again.
    glBindTexture(GL_TEXTURE_2D, other);
    EXPECT_EQ(GetImageSize2D(texture), (Ulvo::VectorT<int, 2>{{2, 1}}));
    EXPECT_EQ(StateInteger(GL_TEXTURE_BINDING_2D), 0);
    glBindTexture(GL_TEXTURE_2D, other);
    EXPECT_EQ(GetInternalFormat(GL_TEXTURE_2D, texture), static_cast<GLenum>(GL_RGBA8));
    EXPECT_EQ(StateInteger(GL_TEXTURE_BINDING_2D), 0);

    const GLuint cube = Keep(LoadTextureCubeMap(MakeCross(1), true, false));
    EXPECT_EQ(GetInternalFormat(GL_TEXTURE_CUBE_MAP, cube), static_cast<GLenum>(GL_RGBA8));
    // The cube load left its texture bound, so this 0 comes from the query as well.
    EXPECT_EQ(StateInteger(GL_TEXTURE_BINDING_CUBE_MAP), 0);
}

TEST_F(TextureGLTest, DefaultSamplerHasTheDefaultFiltersAndWrapModes)
{
    GLuint sampler = CreateDefaultSamplerState();
    // Ends the test here if the name is no sampler, as every query below would only raise errors.
    ASSERT_TRUE(glIsSampler(sampler));
    // These are OpenGL's own initial sampler values. The minifying filter uses mip-maps, so a
    // texture with one level reads correctly through this sampler only if its maximum level is 0.
    const std::pair<GLenum, GLint> integers[] = {
        {GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR},
        {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
        {GL_TEXTURE_WRAP_S, GL_REPEAT},
        {GL_TEXTURE_WRAP_T, GL_REPEAT},
        {GL_TEXTURE_WRAP_R, GL_REPEAT},
        {GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL},
        {GL_TEXTURE_COMPARE_MODE, GL_NONE},
    };
    for (const auto& parameter : integers)
    {
        // No expected value is -1, so a query that writes nothing fails the comparison.
        GLint value = -1;
        glGetSamplerParameteriv(sampler, parameter.first, &value);
        EXPECT_EQ(value, parameter.second) << parameter.first;
    }
    const std::pair<GLenum, GLfloat> floats[] = {
        {GL_TEXTURE_MIN_LOD, -1000.0f}, {GL_TEXTURE_MAX_LOD, 1000.0f}, {GL_TEXTURE_LOD_BIAS, 0.0f}};
    for (const auto& parameter : floats)
    {
        GLfloat value = -1.0f;
        glGetSamplerParameterfv(sampler, parameter.first, &value);
        EXPECT_EQ(value, parameter.second) << parameter.first;
    }
    // Starts at one because the expected border is all zeros, which an untouched zeroed array
    // would match.
    GLfloat border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glGetSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(std::vector<GLfloat>(border, border + 4), std::vector<GLfloat>(4, 0.0f));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Keep collects textures only, so the sampler has to be deleted by hand.
    glDeleteSamplers(1, &sampler);
}

TEST_F(TextureGLTest, HoldersShareTheNameAndOnlyReleaseDeletes)
{
    // Not passed to Keep, because the holder's Release is what deletes this texture.
    const GLuint name = LoadTexture2D(MakeRGBA(1, 1, {Red}), true, false);
    TextureObject2D holder;
    EXPECT_EQ(holder.m_uiID, 0u);
    // Releasing a holder that has no texture must be harmless.
    holder.Release();
    {
        // The temporary is destroyed at the end of this block. That the texture still exists
        // afterwards shows that copies share the name and that destruction deletes nothing, so
        // someone has to call Release.
        auto temporary = std::make_unique<TextureObject2D>();
        temporary->m_uiID = name;
        holder = *temporary;
    }
    EXPECT_EQ(holder.m_uiID, name);
    EXPECT_TRUE(glIsTexture(name));

    holder.Release();
    EXPECT_EQ(holder.m_uiID, 0u);
    EXPECT_FALSE(glIsTexture(name));

    // The freed name may be handed out again; a second release must not delete the new texture.
    const GLuint next = Keep(LoadTexture2D(MakeRGBA(1, 1, {Blue}), true, false));
    // Works because the first Release set the ID to 0; had the holder kept the old name, it could
    // delete the texture now using it.
    holder.Release();
    EXPECT_TRUE(glIsTexture(next));

    TextureObjectCube cube;
    cube.m_uiID = LoadTextureCubeMap(MakeCross(1), true, false);
    // Release clears only the copy it is called on. The original keeps a name that no longer
    // stands for a texture, so of several copies just one should be released, and the others not
    // used after that.
    TextureObjectCube cubeCopy(cube);
    cubeCopy.Release();
    EXPECT_FALSE(glIsTexture(cube.m_uiID));

    BufferObject buffer;
    glGenBuffers(1, &buffer.m_uiID);
    // glGenBuffers only reserves a name; the buffer object comes into being at the first bind, and
    // glIsBuffer would return false without it.
    glBindBuffer(GL_ARRAY_BUFFER, buffer.m_uiID);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Saved apart because Release sets the holder's ID to 0, and the name is still needed to check
    // the deletion.
    const GLuint bufferName = buffer.m_uiID;
    {
        BufferObject copy = buffer;
        EXPECT_EQ(copy.m_uiID, bufferName);
    }
    EXPECT_TRUE(glIsBuffer(bufferName));
    buffer.Release();
    // The second call finds ID 0 and must change nothing, as with the textures.
    buffer.Release();
    EXPECT_EQ(buffer.m_uiID, 0u);
    EXPECT_FALSE(glIsBuffer(bufferName));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
