// The copying compute filters on the real driver: a cube-map face into a 2D target, a layer of a
// 3D texture into a 2D target and a 3D texture into another, each texel read back and compared
// with the source texel computed here.
#include "Plugins/Divededav/GLFilterPack/tests/support/CpuSampling.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/CapturedDebugOutput.h"
#include "support/RecordingInstrumenter.h"
#include "support/TestFiles.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::TextureObjectCube;
using CubeSource = SourceFilterT<TextureObjectCube>;

// A cube map of face x face texels of GL_RGBA32F, each face one colour (face order +X, -X, +Y,
// -Y, +Z, -Z); immutable storage unless asked otherwise. Unbound afterwards.
GLuint MakeCube(int face, const std::vector<std::array<float, 4>>& colours, bool immutable = true)
{
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    if (immutable)
        glTexStorage2D(GL_TEXTURE_CUBE_MAP, 1, GL_RGBA32F, face, face);
    for (int f = 0; f < 6; ++f)
    {
        std::vector<float> texels;
        for (int t = 0; t < face * face; ++t)
            texels.insert(texels.end(), colours[size_t(f)].begin(), colours[size_t(f)].end());
        if (immutable)
            glTexSubImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, 0, 0, face, face, GL_RGBA, GL_FLOAT,
                            texels.data());
        else
            glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), 0, GL_RGBA32F, face, face, 0, GL_RGBA, GL_FLOAT,
                         texels.data());
    }
    if (!immutable)
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return cube;
}

// Six face colours in eighths (exact in every float format), distinct per face; shift tells sets apart.
std::vector<std::array<float, 4>> Colours(float shift)
{
    std::vector<std::array<float, 4>> colours;
    for (int f = 0; f < 6; ++f)
        colours.push_back({float(f) * 0.125f, float(5 - f) * 0.125f, shift, 1.0f});
    return colours;
}

// A 3D texture of GL_RGBA32F whose every texel of every level holds distinct values: component c
// of texel (x, y, z) at level l is Value(x, y, z, l, c).
float Value(int x, int y, int z, int level, int c)
{
    return float(x + 8 * y + 64 * z + 512 * level) + 0.25f * float(c);
}
GLuint MakeVolume(int width, int height, int depth, int levels)
{
    GLuint volume = 0;
    glGenTextures(1, &volume);
    glBindTexture(GL_TEXTURE_3D, volume);
    glTexStorage3D(GL_TEXTURE_3D, levels, GL_RGBA32F, width, height, depth);
    for (int l = 0; l < levels; ++l)
    {
        const int w = std::max(1, width >> l), h = std::max(1, height >> l), d = std::max(1, depth >> l);
        std::vector<float> texels;
        for (int z = 0; z < d; ++z)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c)
                        texels.push_back(Value(x, y, z, l, c));
        glTexSubImage3D(GL_TEXTURE_3D, l, 0, 0, 0, w, h, d, GL_RGBA, GL_FLOAT, texels.data());
    }
    glBindTexture(GL_TEXTURE_3D, 0);
    return volume;
}

// A 2D GL_RGBA32F target filled with -1, so that texels nothing wrote show.
GLuint MakeTarget2D(int width, int height, GLenum format = GL_RGBA32F)
{
    return MakeTexture2D(format, width, height, std::vector<float>(size_t(width * height * 4), -1.0f));
}

class TextureCopiesGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        GLFilterPackGLTest::SetUp();
        Registry().RegisterFilter("Test.Source.TextureCube", FactoryOf<CubeSource>());
    }

    // The filter of the type with sources at its two texture inputs and a probe at its output.
    struct Copy
    {
        std::shared_ptr<Filter> filter;
        std::shared_ptr<Filter> input;
        std::shared_ptr<Filter> target;
    };
    template <typename InputSource, typename TargetSource>
    Copy AddCopy(const char* type, const char* inputType, GLuint input, const char* targetType, GLuint target)
    {
        Copy copy{Add(type), Add(inputType), Add(targetType)};
        std::dynamic_pointer_cast<InputSource>(copy.input)->m_Value.m_uiID = input;
        std::dynamic_pointer_cast<TargetSource>(copy.target)->m_Value.m_uiID = target;
        Connect(*copy.input, "Out", *copy.filter, "Texture In");
        Connect(*copy.target, "Out", *copy.filter, "Target Texture");
        return copy;
    }
    // An int source at the input.
    std::shared_ptr<IntSource> Feed(Filter& filter, const char* input, int value)
    {
        std::shared_ptr<IntSource> source = Add<IntSource>("Test.Source.Int");
        source->m_Value = value;
        Connect(*source, "Out", filter, input);
        return source;
    }
};

// Every texel of the 2D target has the colour, within the tolerance.
void ExpectEveryTexel(GLuint texture, const std::array<float, 4>& colour, float tolerance)
{
    const std::vector<float> texels = ReadTexture2D(texture);
    ASSERT_FALSE(texels.empty());
    for (size_t i = 0; i < texels.size(); ++i)
        ASSERT_NEAR(colour[i % 4], texels[i], tolerance) << "texel " << i / 4 << " component " << i % 4;
}

TEST_F(TextureCopiesGLTest, TheCubeFaceCopyCopiesTheChosenFaceAndFollowsNewFacesCubesAndReset)
{
    const std::vector<std::array<float, 4>> first = Colours(0.0f);
    const std::vector<std::array<float, 4>> second = Colours(0.75f);
    const GLuint cubeA = Keep(MakeCube(2, first));
    const GLuint cubeB = Keep(MakeCube(2, second));
    const GLuint target = Keep(MakeTarget2D(4, 4));
    Copy copy = AddCopy<CubeSource, TextureSource2D>("OpenGL.CubeMapFaceCopy", "Test.Source.TextureCube", cubeA,
                                                     "Test.Source.Texture2D", target);
    std::shared_ptr<TextureProbe2D> probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*copy.filter, "Resampled", *probe, "In");
    Run();
    SCOPED_TRACE("no face index");
    ExpectEveryTexel(target, first[0], 0.0f);
    EXPECT_EQ(target, probe->m_vSeen.back().m_Value.m_uiID);

    std::shared_ptr<IntSource> face = Feed(*copy.filter, "Face Index", 0);
    const struct
    {
        const char* step;
        int index;
        GLuint cube;
        int expectedFace;
        bool reset;
    } steps[] = {
        {"face 7", 7, cubeA, 5, false},
        {"face -3", -3, cubeA, 0, false},
        {"face 9", 9, cubeA, 5, false},
        {"face 7 after 9", 7, cubeA, 5, false},
        {"face 2", 2, cubeA, 2, false},
        {"a new cube, same face", 2, cubeB, 2, false},
        {"after Reset, same face", 2, cubeB, 2, true},
        {"back to the first cube", 4, cubeA, 4, false},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        face->m_Value = s.index;
        std::dynamic_pointer_cast<CubeSource>(copy.input)->m_Value.m_uiID = s.cube;
        if (s.reset)
        {
            UlvoTest::RecordingInstrumenter pane;
            copy.filter->Instrument(pane);
            pane.Press("Reset");
        }
        Run();
        ExpectEveryTexel(target, (s.cube == cubeA ? first : second)[size_t(s.expectedFace)], 0.0f);
        EXPECT_TRUE(probe->m_vSeen.back().m_bValid);
    }
}

TEST_F(TextureCopiesGLTest, TheCubeFaceCopyWritesTheTargetInItsOwnFormatAndCoversItWithItsFrame)
{
    const std::vector<std::array<float, 4>> colours = Colours(0.5f);
    const GLuint cube = Keep(MakeCube(2, colours));
    const struct
    {
        GLenum format;
        int width, height;
        float tolerance;
        GLuint64 groups; // 16 x 16 work groups covering the target
    } cases[] = {
        {GL_RGBA32F, 8, 4, 0.0f, 1},
        {GL_RGBA8, 8, 4, 0.5f / 255.0f + 1e-6f, 1},
        {GL_RGBA16F, 100, 50, 0.0f, 7 * 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " of 0x" + std::to_string(c.format));
        m_pBlueprint = NewBlueprint();
        const GLuint target = Keep(MakeTarget2D(c.width, c.height, c.format));
        const std::set<GLuint> before = LivePrograms();
        Copy copy = AddCopy<CubeSource, TextureSource2D>("OpenGL.CubeMapFaceCopy", "Test.Source.TextureCube", cube,
                                                         "Test.Source.Texture2D", target);
        Feed(*copy.filter, "Face Index", 3);
        EXPECT_EQ(c.groups * 16 * 16, ComputeInvocationsOf([this] { Run(); }));
        ExpectEveryTexel(target, colours[3], c.tolerance);
        const std::vector<GLuint> made = NewNames(before, LivePrograms());
        ASSERT_EQ(1u, made.size());
        GLfloat invFrame[2] = {0.0f, 0.0f};
        glGetUniformfv(made[0], glGetUniformLocation(made[0], "invFrame"), invFrame);
        EXPECT_FLOAT_EQ(1.0f / float(c.width), invFrame[0]);
        EXPECT_FLOAT_EQ(1.0f / float(c.height), invFrame[1]);
    }
}

TEST_F(TextureCopiesGLTest, ACubeWithMutableStorageIsCopiedFaceByFace)
{
    // Made here and by the cube loader, whose "Mutable" is on by default.
    UlvoTest::TestFiles files("ulvo-texture-copies");
    LoadReaderPlugins({"TgaImageReader"});
    const std::wstring cross = files.Write("cross.tga", CrossTga(2));
    const std::vector<std::array<float, 4>> colours = Colours(0.25f);
    const GLuint mutableCube = Keep(MakeCube(2, colours, false));
    for (const bool loaded : {false, true})
    {
        SCOPED_TRACE(loaded ? "loaded" : "made here");
        m_pBlueprint = NewBlueprint();
        const GLuint target = Keep(MakeTarget2D(4, 4));
        std::shared_ptr<Filter> filter = Add("OpenGL.CubeMapFaceCopy");
        if (loaded)
        {
            std::shared_ptr<Filter> loader = Add("OpenGL.Texture.LoadCubeMapFromFile");
            UlvoTest::RecordingInstrumenter pane;
            loader->Instrument(pane);
            pane.Set("File name", cross);
            Connect(*loader, "Cubemap", *filter, "Texture In");
        }
        else
        {
            std::shared_ptr<CubeSource> source = Add<CubeSource>("Test.Source.TextureCube");
            source->m_Value.m_uiID = mutableCube;
            Connect(*source, "Out", *filter, "Texture In");
        }
        std::shared_ptr<TextureSource2D> targetSource = Add<TextureSource2D>("Test.Source.Texture2D");
        targetSource->m_Value.m_uiID = target;
        Connect(*targetSource, "Out", *filter, "Target Texture");
        std::shared_ptr<IntSource> face = Feed(*filter, "Face Index", 0);
        for (int f = 0; f < 6; ++f)
        {
            SCOPED_TRACE("face " + std::to_string(f));
            face->m_Value = f;
            Run();
            std::array<float, 4> expected = colours[size_t(f)];
            if (loaded)
                expected = {FaceColours[f][0] / 255.0f, FaceColours[f][1] / 255.0f, FaceColours[f][2] / 255.0f, 1.0f};
            ExpectEveryTexel(target, expected, 0.0f);
        }
    }
}

// Texel (x, y) of a level of face f of a patterned cube: red and green follow x and y, blue tells
// the faces and levels apart and alpha mixes all four, so that a flipped, swapped or shifted
// texel, another face or another level shows; all in 32nds, exact in every float format.
Texel FaceTexel(int f, int level, int x, int y)
{
    return {static_cast<float>(x) / 8.0f + 0.5f * static_cast<float>(level), static_cast<float>(y) / 8.0f,
            static_cast<float>(f) / 8.0f + static_cast<float>(level) / 32.0f,
            static_cast<float>((x * 3 + y * 5 + f * 7 + level * 11) % 16) / 16.0f};
}

// A level of face f of a patterned cube whose level 0 is size x size texels.
CpuLevel FaceLevel(int f, int level, int size)
{
    CpuLevel face{size >> level, size >> level, {}};
    for (int y = 0; y < face.height; ++y)
        for (int x = 0; x < face.width; ++x)
            for (float v : FaceTexel(f, level, x, y))
                face.rgba.push_back(v);
    return face;
}

// A cube map of size x size texels of GL_RGBA32F with FaceTexel on each face: immutable storage
// of the levels, or mutable storage of level 0 alone. Unbound afterwards.
GLuint MakePatternedCube(int size, bool immutable, int levels)
{
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    if (immutable)
        glTexStorage2D(GL_TEXTURE_CUBE_MAP, levels, GL_RGBA32F, size, size);
    for (int level = 0; level < levels; ++level)
        for (int f = 0; f < 6; ++f)
        {
            const CpuLevel texels = FaceLevel(f, level, size);
            const GLenum face = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f);
            if (immutable)
                glTexSubImage2D(face, level, 0, 0, texels.width, texels.height, GL_RGBA, GL_FLOAT,
                                texels.rgba.data());
            else
                glTexImage2D(face, level, GL_RGBA32F, texels.width, texels.height, 0, GL_RGBA, GL_FLOAT,
                             texels.rgba.data());
        }
    if (!immutable)
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return cube;
}

// Every face of a patterned 8 x 8 cube, texel for texel, through the filter's own sampler: at the
// same size (a copy), shrunk (the nearest texel of level 0: the face texture has that level only,
// although the immutable cube has a second one unlike it) and enlarged (linear, repeating at the
// edges); from a view of an immutable cube and from the copy of a mutable one.
TEST_F(TextureCopiesGLTest, TheCubeFaceCopyResamplesEveryFaceOfAPatternedCubeTexelForTexel)
{
    const CpuSampler own{GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT};
    const struct
    {
        const char* name;
        bool immutable;
        int levels;
    } cubes[] = {{"immutable, two levels", true, 2}, {"mutable", false, 1}};
    const std::array<int, 2> targets[] = {{8, 8}, {16, 4}, {12, 12}};
    for (const auto& c : cubes)
    {
        const GLuint cube = Keep(MakePatternedCube(8, c.immutable, c.levels));
        for (const auto& size : targets)
        {
            m_pBlueprint = NewBlueprint();
            const GLuint target = Keep(MakeTarget2D(size[0], size[1]));
            Copy copy = AddCopy<CubeSource, TextureSource2D>("OpenGL.CubeMapFaceCopy", "Test.Source.TextureCube",
                                                             cube, "Test.Source.Texture2D", target);
            std::shared_ptr<IntSource> face = Feed(*copy.filter, "Face Index", 0);
            const float invWidth = 1.0f / float(size[0]), invHeight = 1.0f / float(size[1]);
            const float lod = std::log2(std::max(8.0f * invWidth, 8.0f * invHeight));
            for (int f = 0; f < 6; ++f)
            {
                SCOPED_TRACE(std::string(c.name) + ", face " + std::to_string(f) + " into " +
                             std::to_string(size[0]) + " x " + std::to_string(size[1]));
                face->m_Value = f;
                Run();
                const std::vector<CpuLevel> faceTexture = {FaceLevel(f, 0, 8)};
                ExpectTexels(
                    ReadTexture2D(target), GL_RGBA32F, 0, 1e-5f,
                    [&](int x, int y) {
                        return SampleLod(faceTexture, (float(x) + 0.5f) * invWidth, (float(y) + 0.5f) * invHeight,
                                         lod, own);
                    },
                    size[0], size[1]);
            }
        }
    }
}

// A mutable cube whose maximum level comes to promise levels it lacks is incomplete, and the
// driver refuses to copy from it: the output is then not valid, the error is drained and said
// once, and the next run that succeeds flags the output valid again.
TEST_F(TextureCopiesGLTest, AFaceCopyThatTheDriverRefusesLeavesTheOutputNotValidAndSaysWhyOnce)
{
    const std::vector<std::array<float, 4>> colours = Colours(0.5f);
    const GLuint cube = Keep(MakeCube(2, colours, false));
    const GLuint target = Keep(MakeTarget2D(4, 4));
    Copy copy = AddCopy<CubeSource, TextureSource2D>("OpenGL.CubeMapFaceCopy", "Test.Source.TextureCube", cube,
                                                     "Test.Source.Texture2D", target);
    std::shared_ptr<TextureProbe2D> probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*copy.filter, "Resampled", *probe, "In");
    std::shared_ptr<IntSource> face = Feed(*copy.filter, "Face Index", 5);
    Run();
    EXPECT_TRUE(probe->m_vSeen.back().m_bValid);
    ExpectEveryTexel(target, colours[5], 0.0f);

    glTextureParameteri(cube, GL_TEXTURE_MAX_LEVEL, 1000);
    UlvoTest::CapturedDebugOutput output;
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        face->m_Value = run; // a new face texture in each run
        Run();
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        ASSERT_FALSE(probe->m_vSeen.empty());
        EXPECT_FALSE(probe->m_vSeen.back().m_bValid);
    }
    const std::string said = output.Text();
    EXPECT_NE(std::string::npos, said.find("OpenGL-Error: invalid operation")) << said;
    const size_t first = said.find("OpenGL.CubeMapFaceCopy");
    ASSERT_NE(std::string::npos, first) << said;
    EXPECT_EQ(std::string::npos, said.find("OpenGL.CubeMapFaceCopy", first + 1)) << said;

    glTextureParameteri(cube, GL_TEXTURE_MAX_LEVEL, 0);
    face->m_Value = 3;
    Run();
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    EXPECT_TRUE(probe->m_vSeen.back().m_bValid);
    ExpectEveryTexel(target, colours[3], 0.0f);
}

// The texels a copy of level of the volume, shifted by offset at layer, leaves in a target of
// the size filled with -1 (the source's texels where the source holds one, else -1).
std::vector<float> ExpectedLayerCopy(int width, int height, const std::array<int, 3>& volume, int levels, int layer,
                                     int level, Ulvo::Vector2i offset)
{
    std::vector<float> texels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
            {
                const int sx = x + offset[0], sy = y + offset[1];
                const bool inside = level >= 0 && level < levels && sx >= 0 && sy >= 0 && layer >= 0 &&
                                    sx < std::max(1, volume[0] >> level) && sy < std::max(1, volume[1] >> level) &&
                                    layer < std::max(1, volume[2] >> level);
                texels.push_back(inside ? Value(sx, sy, layer, level, c) : -1.0f);
            }
    return texels;
}

TEST_F(TextureCopiesGLTest, TheLayerCopyCopiesTheChosenLayerLevelAndOffset)
{
    const GLuint volume = Keep(MakeVolume(4, 4, 3, 2));
    const struct
    {
        const char* name;
        int width, height;
        bool connect;
        int layer, level;
        Ulvo::Vector2i offset;
    } cases[] = {
        {"nothing connected", 4, 4, false, 0, 0, {{0, 0}}},
        {"layer 2 shifted by (1, 0)", 4, 4, true, 2, 0, {{1, 0}}},
        {"level 1", 4, 4, true, 0, 1, {{0, 0}}},
        {"layer 1 shifted by (-1, 2)", 4, 4, true, 1, 0, {{-1, 2}}},
        {"a level the volume lacks", 4, 4, true, 0, 5, {{0, 0}}},
        {"17 x 1, wider than one tile", 17, 1, false, 0, 0, {{0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pBlueprint = NewBlueprint();
        const bool wide = c.width == 17;
        const GLuint source = wide ? Keep(MakeVolume(17, 1, 1, 1)) : volume;
        const GLuint target = Keep(MakeTarget2D(c.width, c.height));
        Copy copy = AddCopy<TextureSource3D, TextureSource2D>("OpenGL.Texture.LayerCopy", "Test.Source.Texture3D",
                                                              source, "Test.Source.Texture2D", target);
        std::shared_ptr<TextureProbe2D> probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*copy.filter, "Copy", *probe, "In");
        if (c.connect)
        {
            Feed(*copy.filter, "Layer", c.layer);
            Feed(*copy.filter, "LoD Level", c.level);
            std::shared_ptr<Vector2iSource> offset = Add<Vector2iSource>("Test.Source.Vector2i");
            offset->m_Value = c.offset;
            Connect(*offset, "Out", *copy.filter, "Offset");
        }
        // One 16 x 16 work group per started tile: 17 x 1 takes two.
        EXPECT_EQ(GLuint64(wide ? 2 : 1) * 16 * 16, ComputeInvocationsOf([this] { Run(); }));
        const std::array<int, 3> sourceSize = wide ? std::array<int, 3>{17, 1, 1} : std::array<int, 3>{4, 4, 3};
        EXPECT_EQ(ExpectedLayerCopy(c.width, c.height, sourceSize, wide ? 1 : 2, c.layer, c.level, c.offset),
                  ReadTexture2D(target));
        EXPECT_EQ(target, probe->m_vSeen.back().m_Value.m_uiID);
        EXPECT_TRUE(probe->m_vSeen.back().m_bValid);
    }
}

// The RGBA floats of level 0 of a 3D texture, slice by slice.
std::vector<float> ReadTexture3D(GLuint texture)
{
    GLint width = 0, height = 0, depth = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH, &depth);
    std::vector<float> texels(size_t(width * height * depth * 4));
    glGetTextureImage(texture, 0, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    return texels;
}

TEST_F(TextureCopiesGLTest, TheTexelCopy3DFillsEverySliceAndHandsOnATargetWithoutSlices)
{
    const GLuint source = Keep(MakeVolume(4, 4, 4, 1));
    const GLuint target = Keep(MakeTexture3D(GL_RGBA32F, 4, 4, 4));
    std::vector<float> minusOne(4 * 4 * 4 * 4, -1.0f);
    glTextureSubImage3D(target, 0, 0, 0, 0, 4, 4, 4, GL_RGBA, GL_FLOAT, minusOne.data());
    Copy copy = AddCopy<TextureSource3D, TextureSource3D>("OpenGL.Texture3D.TexelCopy", "Test.Source.Texture3D",
                                                          source, "Test.Source.Texture3D", target);
    std::shared_ptr<TextureProbe3D> probe = Add<TextureProbe3D>("Test.Probe.Texture3D");
    Connect(*copy.filter, "Copy", *probe, "In");
    std::shared_ptr<Vector2iSource> offset = Add<Vector2iSource>("Test.Source.Vector2i");
    offset->m_Value = Ulvo::Vector2i{{1, 0}};
    Connect(*offset, "Out", *copy.filter, "Offset");
    Run();
    std::vector<float> expected;
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                for (int c = 0; c < 4; ++c)
                    expected.push_back(x + 1 < 4 ? Value(x + 1, y, z, 0, c) : -1.0f);
    EXPECT_EQ(expected, ReadTexture3D(target));
    EXPECT_TRUE(probe->m_vSeen.back().m_bValid);

    // A texture without an image has depth 0: nothing is dispatched, the target is handed on.
    GLuint empty = 0;
    glGenTextures(1, &empty);
    glBindTexture(GL_TEXTURE_3D, empty);
    glBindTexture(GL_TEXTURE_3D, 0);
    Keep(empty);
    std::dynamic_pointer_cast<TextureSource3D>(copy.target)->m_Value.m_uiID = empty;
    Run();
    EXPECT_EQ(empty, probe->m_vSeen.back().m_Value.m_uiID);
    EXPECT_TRUE(probe->m_vSeen.back().m_bValid);
}

// The level "LoD Level" names is copied, from a volume of two levels that differ texel by texel;
// a level the volume lacks (past its last, or below 0) copies nothing and the target keeps its
// texels.
TEST_F(TextureCopiesGLTest, TheTexelCopy3DCopiesTheChosenLevelAndNothingOfALevelTheVolumeLacks)
{
    const GLuint source = Keep(MakeVolume(4, 4, 4, 2));
    for (const int level : {0, 1, 2, -1})
    {
        SCOPED_TRACE("level " + std::to_string(level));
        m_pBlueprint = NewBlueprint();
        const GLuint target = Keep(MakeTexture3D(GL_RGBA32F, 4, 4, 4));
        std::vector<float> minusOne(4 * 4 * 4 * 4, -1.0f);
        glTextureSubImage3D(target, 0, 0, 0, 0, 4, 4, 4, GL_RGBA, GL_FLOAT, minusOne.data());
        Copy copy = AddCopy<TextureSource3D, TextureSource3D>("OpenGL.Texture3D.TexelCopy", "Test.Source.Texture3D",
                                                              source, "Test.Source.Texture3D", target);
        Feed(*copy.filter, "LoD Level", level);
        Run();
        const int side = level >= 0 ? std::max(1, 4 >> level) : 0;
        std::vector<float> expected;
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    for (int c = 0; c < 4; ++c)
                        expected.push_back(level >= 0 && level < 2 && x < side && y < side && z < side
                                               ? Value(x, y, z, level, c)
                                               : -1.0f);
        EXPECT_EQ(expected, ReadTexture3D(target));
    }
}
} // namespace
