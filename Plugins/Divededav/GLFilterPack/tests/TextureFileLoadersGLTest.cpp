// The texture loaders on the real driver with the staged TGA and DDS readers: 2D textures, cube
// maps and volumes from files written here, when they load, what they hand on, what a bad file
// does, and that every texture they replace or leave behind is deleted.
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "support/TestFiles.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::TextureObject2D;
using Ulvo::OpenGL::TextureObject3D;
using Ulvo::OpenGL::TextureObjectCube;
using UlvoTest::RecordingInstrumenter;
using TextureProbeCube = ProbeFilterT<TextureObjectCube>;

// These strings are both the type names passed to Add and the values compared to find out which
// kind of loader a test has in hand.
const char* const Loader2D = "OpenGL.Texture.LoadFromFile";
const char* const LoaderCube = "OpenGL.Texture.LoadCubeMapFromFile";
const char* const LoaderVolume = "OpenGL.Texture.LoadVolume";

// A 4 x 2 image of distinct texels, RGBA bytes row by row from the bottom.
std::vector<std::uint8_t> PictureTexels()
{
    // The last texel shows the range: i = 7 gives red 220, green 75 and alpha 192, while blue is
    // 343, which the cast to a byte wraps to 87. Red alone already differs from texel to texel, so
    // a swapped or flipped row is noticed.
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < 8; ++i)
        rgba.insert(rgba.end(), {std::uint8_t(10 + 30 * i), std::uint8_t(250 - 25 * i), std::uint8_t(7 * i * i),
                                 std::uint8_t(255 - 9 * i)});
    return rgba;
}

// An uncompressed DDS volume of one byte per texel (the reader's R8), slices one after the
// other, each row by row from the top as DDS stores them.
std::string VolumeDds(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                      const std::vector<std::uint8_t>& bytes)
{
    // 4 bytes of magic and 124 of header. The string starts out zeroed, so a header field that is
    // not put below reads as 0.
    std::string file(128, '\0');
    // Writes a value in little-endian order whatever the host's own order is: 0x1007 becomes the
    // bytes 07 10 00 00. Offsets count from the start of the file, so they include the 4 magic
    // bytes.
    const auto put = [&file](size_t offset, std::uint32_t value) {
        for (int b = 0; b < 4; ++b)
            file[offset + size_t(b)] = char((value >> (8 * b)) & 0xFF);
    };
    file.replace(0, 4, "DDS ");
    put(4, 124); // header size
    put(8, 0x1007); // caps, height, width, pixel format
    put(12, height);
    put(16, width);
    put(24, depth);
    put(76, 32); // pixel format size
    put(80, 0x40); // uncompressed RGB
    put(88, 8); // bits per texel
    put(112, 0x200000); // a volume
    // The texels follow the header without row padding, and their number is not checked against
    // the sizes. The caller has to pass width * height * depth bytes, 24 for a 4 x 2 x 3 volume.
    file.append(bytes.begin(), bytes.end());
    return file;
}

// The bytes of a 4 x 2 x 3 volume, each its own index.
std::vector<std::uint8_t> VolumeBytes()
{
    // The values run from 5 to 235 in steps of 10. They stay below 256 and never repeat, so a
    // texel that ends up in the wrong place cannot match by chance.
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 24; ++i)
        bytes.push_back(std::uint8_t(5 + 10 * i));
    return bytes;
}

// Gives each test the two readers, a probe for cube maps and one good file per loader kind. The
// helpers work through the loader's pane and read results from what the probe recorded, so a test
// sees a loader as a user and a connected filter would.
class TextureFileLoadersGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the lines after it use the registry and load
        // plugins.
        GLFilterPackGLTest::SetUp();
        Registry().RegisterFilter("Test.Probe.TextureCube", FactoryOf<TextureProbeCube>());
        // Both readers have to be there before a test adds a loader: the wildcard test expects
        // exactly their two extensions, and the files written below are TGA and DDS.
        LoadReaderPlugins({"TgaImageReader", "DdsImageReader"});
        // The file names are repeated in LoaderKinds, where tests look them up by name; change
        // both together.
        m_sPicture = m_Files.Write("picture.tga", TgaFile(4, 2, PictureTexels()));
        m_sCross = m_Files.Write("cross.tga", CrossTga(2));
        m_sVolume = m_Files.Write("volume.dds", VolumeDds(4, 2, 3, VolumeBytes()));
    }

    // A loader of the type with a probe at its output.
    template <typename Probe>
    std::shared_ptr<Probe> AddLoader(const char* type, const char* probeType, std::shared_ptr<Filter>& loader)
    {
        loader = Add(type);
        std::shared_ptr<Probe> probe = Add<Probe>(probeType);
        // The cube loader names its output differently from the other two. Wrapping one side in
        // std::string compares the characters; two plain char pointers would compare addresses.
        Connect(*loader, type == std::string(LoaderCube) ? "Cubemap" : "OutputTexture", *probe, "In");
        return probe;
    }

    // Sets a pane entry the way a user does: the value, then the change callback.
    template <typename T>
    static void SetInPane(Filter& filter, const std::string& label, const T& value)
    {
        RecordingInstrumenter pane;
        filter.Instrument(pane);
        pane.Set(label, value);
    }
    static void Toggle(Filter& filter, const std::string& label)
    {
        // Reads the bound value and sets its opposite, so the entry really changes whatever state
        // earlier steps left it in.
        RecordingInstrumenter pane;
        filter.Instrument(pane);
        pane.Set(label, !pane.Bound<bool>(label));
    }
    // Presses "Reset" in the device and context part of the pane.
    static void Reset(Filter& filter)
    {
        RecordingInstrumenter pane;
        filter.Instrument(pane);
        pane.Press("Reset");
    }

    // Connecting flags an input valid before anything has run; a test of the first run's flag
    // clears that first.
    template <typename Probe>
    static void ForgetConnectFlag(Probe& probe)
    {
        // After this, a valid flag seen in the next run can only have been set during that run.
        probe.m_hIn->Invalidate();
    }

    // The text of the exception a run throws, or "" when it throws none.
    std::string ErrorOfRun()
    {
        // Only exceptions derived from std::exception become text. Anything else passes through
        // and fails the test in the usual way.
        try
        {
            Run();
        }
        catch (const std::exception& e)
        {
            return e.what();
        }
        return "";
    }

    template <typename Probe>
    static GLuint LastName(const Probe& probe)
    {
        // Gives 0 both for a probe that has seen nothing and for one that was handed name 0. GL
        // never uses 0 for a generated texture, so neither can be mistaken for a loaded one.
        return probe.m_vSeen.empty() ? 0u : probe.m_vSeen.back().m_Value.m_uiID;
    }
    template <typename Probe>
    static bool LastValid(const Probe& probe)
    {
        // A probe that has not run yet counts as not valid, so EXPECT_FALSE on this alone does not
        // prove that a run took place.
        return !probe.m_vSeen.empty() && probe.m_vSeen.back().m_bValid;
    }

    static std::set<GLuint> LiveTextures()
    {
        // glIsTexture is false for a name that was generated but never bound or created as a
        // texture. The result covers the whole context, so tests compare it with a set taken
        // earlier instead of expecting it to be empty.
        return LivingNames([](GLuint name) { return glIsTexture(name) == GL_TRUE; });
    }

    // Owns the files of the test; Write returns the path as wide text, ready to be set as a file
    // name.
    UlvoTest::TestFiles m_Files{"ulvo-texture-loaders"};
    std::wstring m_sPicture;
    std::wstring m_sCross;
    std::wstring m_sVolume;
};

// The texels of PictureTexels as the floats GL reads back.
std::vector<float> PictureFloats()
{
    std::vector<float> floats;
    for (std::uint8_t byte : PictureTexels())
        floats.push_back(float(byte) / 255.0f);
    return floats;
}

// Runs the four combinations of mipmaps and mutability. Size and texels must be the same in all of
// them; only the number of levels may differ.
TEST_F(TextureFileLoadersGLTest, ATgaLoadsWithItsSizeAndTexelsAndItsMipMapsWhenAsked)
{
    for (const bool mipmaps : {true, false})
        for (const bool mutableTexture : {true, false})
        {
            SCOPED_TRACE(std::string(mipmaps ? "with" : "without") + " mipmaps, " +
                         (mutableTexture ? "mutable" : "immutable"));
            // A fresh blueprint per combination keeps the loader of the previous round out of this
            // run.
            m_pBlueprint = NewBlueprint();
            std::shared_ptr<Filter> loader;
            std::shared_ptr<TextureProbe2D> probe = AddLoader<TextureProbe2D>(Loader2D, "Test.Probe.Texture2D", loader);
            RecordingInstrumenter pane;
            loader->Instrument(pane);
            // The three entries are set before the one run, so the texture is made with the final
            // options and not reloaded for each of them.
            pane.Set("Create MipMaps", mipmaps);
            pane.Set("Mutable", mutableTexture);
            pane.Set("File name", m_sPicture);
            Run();

            const GLuint texture = LastName(*probe);
            ASSERT_TRUE(glIsTexture(texture));
            const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(texture);
            EXPECT_EQ(4, size[0]);
            EXPECT_EQ(2, size[1]);
            const std::vector<float> texels = ReadTexture2D(texture);
            const std::vector<float> expected = PictureFloats();
            // Has to be an ASSERT: the loop below indexes both vectors and would read past the
            // shorter one. Both should hold 4 * 2 * 4 = 32 floats.
            ASSERT_EQ(expected.size(), texels.size());
            for (size_t i = 0; i < texels.size(); ++i)
                EXPECT_NEAR(expected[i], texels[i], 1e-6f) << "component " << i;
            // The chain of a 4 x 2 image is 4 x 2, 2 x 1, 1 x 1, so its last level is 2 and level
            // 1 is 2 wide. Without mipmaps the last level is 0, and a level that does not exist
            // reports width 0.
            GLint maxLevel = -1;
            glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &maxLevel);
            GLint levelOneWidth = 0;
            glGetTextureLevelParameteriv(texture, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
            EXPECT_EQ(mipmaps ? 2 : 0, maxLevel); // the last level of a 4 x 2 chain
            EXPECT_EQ(mipmaps ? 2 : 0, levelOneWidth);
            // One picture is enough, as the texels were just shown to be equal in each
            // combination.
            if (mipmaps && mutableTexture)
            {
                EXPECT_TRUE(SaveTexturePng(texture, "LoadedPicture", 16)) << "a picture of the loaded texture";
            }
        }
}

TEST_F(TextureFileLoadersGLTest, TheLoaderLoadsAtTheRunAfterAChangeAndDeletesEveryTextureItReplaces)
{
    std::shared_ptr<Filter> loader;
    std::shared_ptr<TextureProbe2D> probe = AddLoader<TextureProbe2D>(Loader2D, "Test.Probe.Texture2D", loader);
    // An empty name makes no texture.
    Run();
    // The first run can still show the flag set by connecting; only the second shows what an idle
    // loader hands on.
    Run();
    EXPECT_EQ(0u, LastName(*probe));
    EXPECT_FALSE(LastValid(*probe));

    // Taken before the name is set, so that a load started by the pane callback itself would show
    // up as an additional texture.
    const std::set<GLuint> before = LiveTextures();
    SetInPane(*loader, "File name", m_sPicture);
    EXPECT_EQ(before, LiveTextures()) << "loaded before the run";
    Run();
    GLuint current = LastName(*probe);
    EXPECT_TRUE(LastValid(*probe));
    EXPECT_TRUE(glIsTexture(current));
    Run();
    EXPECT_EQ(current, LastName(*probe));
    EXPECT_FALSE(LastValid(*probe));

    // Each change loads anew at the next run only; the replaced texture is gone.
    const struct
    {
        // The steps run in order on one loader, and each begins with the texture the previous one
        // left. At most one of keeps and empty is true; with neither, a new texture is expected.
        const char* step;
        std::function<void()> change;
        bool keeps; // the texture stays as it was
        bool empty; // the output carries name 0
    } steps[] = {
        {"toggling Mutable", [&] { Toggle(*loader, "Mutable"); }, false, false},
        {"toggling Create MipMaps", [&] { Toggle(*loader, "Create MipMaps"); }, false, false},
        {"a directory", [&] { SetInPane(*loader, "File name", Ulvo::Platform::WideFromPath(m_Files.Root())); },
         true, false},
        {"a deleted file",
         [&] {
             // The file exists while its name is set and is gone by the time of the run, so the
             // loader meets the missing file only when it comes to load.
             const std::wstring gone = m_Files.Write("gone.tga", TgaFile(4, 2, PictureTexels()));
             SetInPane(*loader, "File name", gone);
             std::filesystem::remove(m_Files.Root() / "gone.tga");
         },
         true, false},
        {"the picture again", [&] { SetInPane(*loader, "File name", m_sPicture); }, false, false},
        {"an unknown extension", [&] { SetInPane(*loader, "File name", m_Files.Write("picture.xyz", "bytes")); },
         false, true},
        {"the picture once more", [&] { SetInPane(*loader, "File name", m_sPicture); }, false, false},
        {"an empty name", [&] { SetInPane(*loader, "File name", std::wstring()); }, true, false},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        s.change();
        EXPECT_EQ(current, LastName(*probe)) << "changed before the run";
        Run();
        const GLuint now = LastName(*probe);
        // A name of no file loads nothing and flags nothing.
        EXPECT_EQ(!s.keeps, LastValid(*probe));
        // An existing file that no reader takes differs from a missing one: the old texture is
        // dropped, and name 0 is handed on flagged as new.
        if (s.empty)
        {
            EXPECT_EQ(0u, now);
        }
        else if (s.keeps)
        {
            EXPECT_EQ(current, now);
        }
        else
        {
            EXPECT_NE(current, now);
            EXPECT_TRUE(glIsTexture(now));
        }
        // In the step after the unknown extension current is 0, so there is no old texture to look
        // for.
        if (!s.keeps && current != 0)
        {
            EXPECT_FALSE(glIsTexture(current)) << "the replaced texture is left";
        }
        // The flag must last for one run only; the second run hands on the same name without it.
        Run();
        EXPECT_FALSE(LastValid(*probe));
        EXPECT_EQ(now, LastName(*probe));
        current = now;
    }
}

TEST_F(TextureFileLoadersGLTest, TheCubeLoaderPutsEachFaceOfTheCrossOnItsFaceAndTurnsOnSeamlessFiltering)
{
    // Seamless filtering is global state of the context. It is switched off first, so that finding
    // it on afterwards is the loader's doing. The check comes before any run, so adding the loader
    // must already turn it on.
    glDisable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    std::shared_ptr<Filter> loader;
    std::shared_ptr<TextureProbeCube> probe = AddLoader<TextureProbeCube>(LoaderCube, "Test.Probe.TextureCube", loader);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS));
    SetInPane(*loader, "File name", m_sCross);
    Run();
    const GLuint cube = LastName(*probe);
    ASSERT_TRUE(glIsTexture(cube));
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE("face " + std::to_string(face));
        std::vector<float> texels(2 * 2 * 4);
        // For a cube map the z offset selects the face, in GL's order +X, -X, +Y, -Y, +Z, -Z. With
        // a depth of 1 this reads one 2 x 2 face, 16 floats.
        glGetTextureSubImage(cube, 0, 0, 0, face, 2, 2, 1, GL_RGBA, GL_FLOAT, GLsizei(texels.size() * sizeof(float)),
                             texels.data());
        // Only red, green and blue are compared; alpha is read but not checked.
        for (size_t t = 0; t < 4; ++t)
            for (size_t c = 0; c < 3; ++c)
                EXPECT_EQ(float(FaceColours[face][c]) / 255.0f, texels[4 * t + c]) << "texel " << t;
    }
    Run();
    EXPECT_FALSE(LastValid(*probe));
    EXPECT_EQ(cube, LastName(*probe));
}

TEST_F(TextureFileLoadersGLTest, ANonSquareCubeStopsTheRunAndTheNextRunTriesAgain)
{
    std::shared_ptr<Filter> loader;
    std::shared_ptr<TextureProbeCube> probe = AddLoader<TextureProbeCube>(LoaderCube, "Test.Probe.TextureCube", loader);
    std::vector<std::uint8_t> flat(8 * 4 * 4, 200);
    const std::wstring path = m_Files.Write("flat.tga", TgaFile(8, 4, flat));
    SetInPane(*loader, "File name", path);
    const std::set<GLuint> before = LiveTextures();
    EXPECT_EQ("CubeMaps require squared dimensions.", ErrorOfRun());
    // The second run must fail in the same way: a failed load may not count as done, or the loader
    // would silently hand on nothing from then on.
    EXPECT_EQ("CubeMaps require squared dimensions.", ErrorOfRun());
    // Neither failed run may leave a half-made texture behind.
    EXPECT_EQ(before, LiveTextures());

    // The same file, now a good cross, loads at the next run without a pane change.
    m_Files.Write("flat.tga", CrossTga(2));
    // The runs so far threw, so the flag from connecting may still be set and would pass for the
    // one expected below.
    ForgetConnectFlag(*probe);
    Run();
    EXPECT_TRUE(LastValid(*probe));
    EXPECT_TRUE(glIsTexture(LastName(*probe)));
}

TEST_F(TextureFileLoadersGLTest, TheRegisteredReadersMakeTheWildcardAndTheVolumePickerKeepsItsTypes)
{
    const struct
    {
        const char* type;
        std::wstring wildcard;
    } cases[] = {
        {Loader2D, L"*.dds;*.tga"},
        {LoaderCube, L"*.dds;*.tga"},
        {LoaderVolume, L"All supported types|*.mhd;*.dds;*.vti|Medical Data files (*.mhd)|*.mhd|DDS Files(*.dds)|"
                       L"*.dds|VTK Medical Data (*.vti)|*.vti"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::shared_ptr<Filter> loader = Add(c.type);
        RecordingInstrumenter pane;
        loader->Instrument(pane);
        // The three loaders share one pane layout, in this order, with both options on at the
        // start.
        EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "File name", "Mutable",
                                            "Create MipMaps"}),
                  pane.Labels());
        // The 2D and cube loaders list the extensions of the registered readers. The volume loader
        // shows a fixed list of description and pattern pairs, which names types no reader was
        // loaded for here.
        EXPECT_EQ(c.wildcard, pane.Row("File name").m_sWideText);
        EXPECT_TRUE(pane.Bound<bool>("Mutable"));
        EXPECT_TRUE(pane.Bound<bool>("Create MipMaps"));
    }
}

TEST_F(TextureFileLoadersGLTest, TheVolumeLoaderMakesA3DTextureOfTheDdsVolumeAndNothingOfOtherFiles)
{
    std::shared_ptr<Filter> loader;
    std::shared_ptr<TextureProbe3D> probe = AddLoader<TextureProbe3D>(LoaderVolume, "Test.Probe.Texture3D", loader);
    Run();
    EXPECT_EQ(0u, LastName(*probe)) << "an empty name";

    SetInPane(*loader, "File name", m_sVolume);
    Run();
    GLuint volume = LastName(*probe);
    ASSERT_TRUE(glIsTexture(volume));
    EXPECT_TRUE(LastValid(*probe));
    const Ulvo::VectorT<int, 3> size = Ulvo::OpenGL::GetImageSize3D(volume);
    EXPECT_EQ(4, size[0]);
    EXPECT_EQ(2, size[1]);
    EXPECT_EQ(3, size[2]);
    // Each slice turned upside down: rows from the bottom, as GL counts them.
    std::vector<std::uint8_t> texels(24);
    // Rows of 4 one-byte texels fit GL's default pack alignment of 4, so the 24 bytes arrive
    // without gaps.
    glGetTextureImage(volume, 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(texels.size()), texels.data());
    const std::vector<std::uint8_t> stored = VolumeBytes();
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(stored[size_t(z * 8 + (1 - y) * 4 + x)], texels[size_t(z * 8 + y * 4 + x)])
                    << x << " " << y << " " << z;
    Run();
    EXPECT_FALSE(LastValid(*probe));

    Toggle(*loader, "Create MipMaps");
    Run();
    EXPECT_TRUE(LastValid(*probe));
    EXPECT_FALSE(glIsTexture(volume)) << "the replaced volume is left";
    volume = LastName(*probe);
    EXPECT_TRUE(glIsTexture(volume));

    // The first two files hold good DDS bytes under another extension; the empty name stands for
    // the directory itself. Unlike the 2D loader, which keeps its texture when given a directory,
    // the volume loader must let go of it and hand on 0.
    for (const char* name : {"volume.mhd", "volume.vti", ""})
    {
        SCOPED_TRACE(name);
        const std::wstring path = *name ? m_Files.Write(name, VolumeDds(4, 2, 3, VolumeBytes()))
                                        : Ulvo::Platform::WideFromPath(m_Files.Root());
        // Loads the good volume again in each round, so that there is a texture whose deletion can
        // be checked.
        SetInPane(*loader, "File name", m_sVolume);
        Run();
        volume = LastName(*probe);
        ASSERT_TRUE(glIsTexture(volume));
        SetInPane(*loader, "File name", path);
        Run();
        EXPECT_EQ(0u, LastName(*probe));
        EXPECT_FALSE(glIsTexture(volume));
    }
}

TEST_F(TextureFileLoadersGLTest, ADamagedFilePassesTheReadersErrorOnAndTheNextRunTriesAgain)
{
    // Cutting this to 100 bytes ends the file inside its 128-byte header, so the reader has to
    // refuse it before it gets to any texels.
    const std::string good = VolumeDds(4, 2, 3, VolumeBytes());
    const struct
    {
        const char* type;
        const char* probeType;
        const char* file;
        std::string damaged;
        std::string error;
        std::string repaired;
    } cases[] = {
        {LoaderVolume, "Test.Probe.Texture3D", "damaged.dds", good.substr(0, 100), "Invalid DDS texture file.", good},
        {Loader2D, "Test.Probe.Texture2D", "damaged.dds", good.substr(0, 100), "Invalid DDS texture file.",
         VolumeDds(4, 2, 1, std::vector<std::uint8_t>(8, 77))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> loader = Add(c.type);
        std::shared_ptr<Filter> probe = Add(c.probeType);
        Connect(*loader, "OutputTexture", *probe, "In");
        SetInPane(*loader, "File name", m_Files.Write(c.file, c.damaged));
        EXPECT_EQ(c.error, ErrorOfRun());
        // The same error again shows that the loader did not mark the file as loaded after the
        // first failure.
        EXPECT_EQ(c.error, ErrorOfRun());
        // The repaired file under the same name loads without a pane change.
        m_Files.Write(c.file, c.repaired);
        EXPECT_EQ("", ErrorOfRun());
    }
}

// The loader kinds for the tests that every loader passes.
struct LoaderKind
{
    const char* type;
    const char* probeType;
    const char* output;
    const char* file; // written by the fixture
};
// The order matters: the blueprint test pairs these entries by index with its own list of copied
// files.
const LoaderKind LoaderKinds[] = {
    {Loader2D, "Test.Probe.Texture2D", "OutputTexture", "picture.tga"},
    {LoaderCube, "Test.Probe.TextureCube", "Cubemap", "cross.tga"},
    {LoaderVolume, "Test.Probe.Texture3D", "OutputTexture", "volume.dds"},
};

// The name at the probe's input and its valid flag, whatever the probe's type.
std::pair<GLuint, bool> SeenLast(Filter& probe)
{
    // The probe types share no base that exposes the recorded values, hence the casts. Unlike
    // LastName, this needs a probe that has run at least once, since back() on an empty vector is
    // undefined. The last cast is to a reference and throws for any other filter type.
    if (auto* p2 = dynamic_cast<TextureProbe2D*>(&probe))
        return {p2->m_vSeen.back().m_Value.m_uiID, p2->m_vSeen.back().m_bValid};
    if (auto* p3 = dynamic_cast<TextureProbe3D*>(&probe))
        return {p3->m_vSeen.back().m_Value.m_uiID, p3->m_vSeen.back().m_bValid};
    auto& cube = dynamic_cast<TextureProbeCube&>(probe);
    return {cube.m_vSeen.back().m_Value.m_uiID, cube.m_vSeen.back().m_bValid};
}
void ForgetConnectFlagOf(Filter& probe)
{
    // Clears the flag on every port of the probe, which spares knowing its type.
    for (const auto& handle : probe.GetPortHandles())
        handle->Invalidate();
}

TEST_F(TextureFileLoadersGLTest, EveryLoaderSurvivesABlueprintFileAndLoadsInTheFirstRunAfterIt)
{
    // A name beyond ASCII shows that "FileName" is stored as wide text.
    const std::wstring copies[] = {m_Files.Write("bild-ä.tga", TgaFile(4, 2, PictureTexels())),
                                   m_Files.Write("würfel.tga", CrossTga(2)),
                                   m_Files.Write("volumen-ö.dds", VolumeDds(4, 2, 3, VolumeBytes()))};
    for (size_t k = 0; k < 3; ++k)
    {
        const LoaderKind& kind = LoaderKinds[k];
        SCOPED_TRACE(kind.type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> loader = Add(kind.type);
        Connect(*loader, kind.output, *Add(kind.probeType), "In");
        RecordingInstrumenter pane;
        loader->Instrument(pane);
        pane.Set("File name", copies[k]);
        // Differs from the default, which is on, so a setting lost in saving or loading would
        // show. Create MipMaps keeps its default.
        pane.Set("Mutable", false);

        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hOutTexture", "FileName",
                                            "bTextureIsMutable", "bCreateMipMaps"}),
                  SavedKeys(document, kind.type));
        // The filters are looked up again by type and connection, because the pointers from before
        // belong to the blueprint that was saved.
        std::shared_ptr<Filter> loaded = FilterOfType(kind.type);
        std::shared_ptr<Filter> probe = Neighbour(*loaded, kind.output);
        RecordingInstrumenter loadedPane;
        loaded->Instrument(loadedPane);
        EXPECT_EQ(copies[k], loadedPane.Bound<std::wstring>("File name"));
        EXPECT_FALSE(loadedPane.Bound<bool>("Mutable"));
        EXPECT_TRUE(loadedPane.Bound<bool>("Create MipMaps"));

        // Without this, the flag set by restoring the connection could hide a loader that does not
        // announce its texture.
        ForgetConnectFlagOf(*probe);
        Run();
        const std::pair<GLuint, bool> first = SeenLast(*probe);
        EXPECT_TRUE(glIsTexture(first.first));
        EXPECT_TRUE(first.second) << "the texture loaded with the blueprint is not handed on as new";
        GLint immutable = -1;
        glGetTextureParameteriv(first.first, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        // Mutable was saved as off, and for the cube loader the texture itself must show it: its
        // storage has to be immutable.
        if (kind.type == std::string(LoaderCube))
        {
            EXPECT_EQ(GL_TRUE, immutable);
        }
        Run();
        EXPECT_FALSE(SeenLast(*probe).second);
    }
}

TEST_F(TextureFileLoadersGLTest, ResetLoadsAgainAndFlagsItValidAndNoTextureOutlivesResetOrTheFilter)
{
    for (const LoaderKind& kind : LoaderKinds)
    {
        SCOPED_TRACE(kind.type);
        m_pBlueprint = NewBlueprint();
        // Taken before the loader exists, so the comparisons below count whatever the loader
        // creates, not just its output.
        const std::set<GLuint> before = LiveTextures();
        std::shared_ptr<Filter> loader = Add(kind.type);
        std::shared_ptr<Filter> probe = Add(kind.probeType);
        Connect(*loader, kind.output, *probe, "In");
        SetInPane(*loader, "File name", m_Files.Path(kind.file));
        Run();
        const GLuint first = SeenLast(*probe).first;
        ASSERT_TRUE(glIsTexture(first));

        Reset(*loader);
        Run();
        const std::pair<GLuint, bool> afterReset = SeenLast(*probe);
        EXPECT_TRUE(afterReset.second);
        EXPECT_TRUE(glIsTexture(afterReset.first));
        // The driver may hand the deleted name out again: count the textures instead.
        EXPECT_EQ(std::set<GLuint>{afterReset.first}, Added(before, LiveTextures())) << "Reset left the texture";
        Run();
        EXPECT_FALSE(SeenLast(*probe).second);

        // A second Reset without a run after it, so the filter is destroyed in the state Reset
        // leaves it in.
        Reset(*loader);
        // The blueprint and the two local pointers keep the filters alive; all three have to go
        // before the textures are counted.
        m_pBlueprint = NewBlueprint();
        probe.reset();
        loader.reset();
        EXPECT_EQ(before, LiveTextures()) << "a texture outlives the filter";
    }
}
} // namespace
