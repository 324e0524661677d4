// Tests of the OBJ reader: corner forms, de-duplication, links, groups, materials and libraries.
#include "DiveDedav/MeshLoader.h"
#include "Plugins/MeshLoader/ObjMeshReader/MtlReader.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"

#include "support/CapturedDebugOutput.h"
#include "support/FinishesWithin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using Ulvo::GFX::Mesh;
using Ulvo::GFX::ReadObjMesh;

namespace
{
using V3 = Ulvo::VectorT<float, 3>;
using V2 = Ulvo::VectorT<float, 2>;

// The length is passed apart from the text. With the default empty directory, library names would
// be looked up relative to the working directory, so tests with mtllib lines pass their own.
std::unique_ptr<Mesh> ReadText(const std::string& text, const std::filesystem::path& directory = {})
{
    return ReadObjMesh(text.data(), unsigned(text.size()), directory);
}

// A fresh directory for the files of one test, removed afterwards.
class ObjFiles : public ::testing::Test
{
protected:
    // Test name and process id together keep tests that run at the same time in separate processes
    // out of each other's files.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Directory = std::filesystem::temp_directory_path() / ("ulvo-obj-" + std::string(info->name()) + "-" +
                                                                std::to_string(::getpid()));
        std::filesystem::create_directories(m_Directory);
    }
    // remove_all deletes a symbolic link itself and not its target, which matters for the link to
    // /dev/zero made by one of the tests.
    void TearDown() override { std::filesystem::remove_all(m_Directory); }

    // Names are UTF-8 bytes, hence u8path. Binary mode keeps the line ends as given, and the
    // temporary stream has closed the file when Write returns.
    void Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_Directory / std::filesystem::u8path(name), std::ios::binary) << text;
    }
    // The same path in the wide form that the loader takes and that materials store for their
    // textures.
    std::wstring Wide(const std::string& name) const { return (m_Directory / std::filesystem::u8path(name)).wstring(); }

    std::filesystem::path m_Directory;
};

// Returns a copy, so it can be used on a mesh that lives only until the end of the expression, as
// in Indices(*ReadText(...), 0, 0). Group and face must exist.
std::vector<int> Indices(const Mesh& mesh, size_t group, size_t face) { return mesh.vGroups[group].vFaces[face].vIndices; }

// Three positions for indices 1 to 3, or -3 to -1. It is a plain pointer, so it needs a
// std::string on one side before text can be appended.
const char* const kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
} // namespace

TEST(ObjReader, CornerForms)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<V2> texCoords;
        std::vector<V3> normals;
    };
    // The entries differ from each other, so a swapped or shifted index shows up in the expected
    // arrays.
    const std::string vt = "vt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6\n";
    const std::string vn = "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\n";
    const V2 t1{{0.1f, 0.2f}}, t2{{0.3f, 0.4f}}, t3{{0.5f, 0.6f}};
    const V3 n1{{0, 0, 1}}, n2{{0, 1, 0}}, n3{{1, 0, 0}};
    // A relative index is resolved as index + count + 1: with three entries -3 is 1 and -1 is 3,
    // so "-3/-1/-2" means "1/3/2" and the last two cases expect the same result. Arrays of a kind
    // the file does not contain stay empty. In "p/t with normals" they are filled although no
    // corner names a normal.
    const Case cases[] = {
        {"positions only", std::string(kTriangle) + "f 1 2 3\n", {}, {}},
        {"relative", std::string(kTriangle) + "f -3 -2 -1\n", {}, {}},
        {"p/t without normals", kTriangle + vt + "f 1/1 2/2 3/3\n", {t1, t2, t3}, {}},
        {"p/t with normals", kTriangle + vt + vn + "f 1/1 2/2 3/3\n", {t1, t2, t3}, {n3, n3, n3}},
        {"p//n", kTriangle + vn + "f 1//1 2//2 3//3\n", {}, {n1, n2, n3}},
        {"p/t/n", kTriangle + vt + vn + "f 1/3/2 2/2/3 3/1/1\n", {t3, t2, t1}, {n2, n3, n1}},
        {"p/t/n relative", kTriangle + vt + vn + "f -3/-1/-2 -2/-2/-1 -1/-3/-3\n", {t3, t2, t1}, {n2, n3, n1}},
    };
    for (const Case& c : cases)
    {
        const auto mesh = ReadText(c.text);
        ASSERT_EQ(mesh->vGroups.size(), 1u) << c.name;
        // Vertices are numbered in the order in which their corners are first met, so one face of
        // three new corners is 0, 1, 2 in all of these forms.
        EXPECT_EQ(Indices(*mesh, 0, 0), (std::vector<int>{0, 1, 2})) << c.name;
        EXPECT_EQ(mesh->vPositions, (std::vector<V3>{{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}})) << c.name;
        EXPECT_EQ(mesh->vTexCoords, c.texCoords) << c.name;
        // Normals of an absent index are (1, 0, 0).
        EXPECT_EQ(mesh->vNormals, c.normals) << c.name;
    }
}

TEST(ObjReader, MalformedIndicesFailTheRead)
{
    // A field without digits and an empty field after a slash are invalid arguments, and too large
    // a number is out of range. The two exception types are siblings, so neither check would
    // accept the other.
    EXPECT_THROW(ReadText(std::string(kTriangle) + "f 1 x 3\n"), std::invalid_argument);
    EXPECT_THROW(ReadText(std::string(kTriangle) + "f 1/ 2 3\n"), std::invalid_argument);
    EXPECT_THROW(ReadText(std::string(kTriangle) + "f 1 2 99999999999\n"), std::out_of_range);
    // The int range's edges, as std::stoi has them: a field of ten digits or more is range
    // checked whole, however its digits wrap in 32 bits, and leading zeros count as digits.
    const struct
    {
        const char* field;
        bool fits;
    } edges[] = {
        {"2147483647", true},
        {"2147483648", false},
        {"+2147483647", true},
        {"-2147483648", true},
        {"-2147483649", false},
        {"4294967296", false},
        {"4294967299", false},
        {"-4294967298", false},
        {"9999999999", false},
        {"0000000000003", true},
        {"-0000000000003", true},
        {"00000000002147483648", false},
    };
    // The fields that fit mostly point far outside the three positions. That is no failure,
    // because such corners get default values.
    for (const auto& edge : edges)
    {
        const std::string text = std::string(kTriangle) + "f 1 2 " + edge.field + "\n";
        if (edge.fits)
            EXPECT_NO_THROW(ReadText(text)) << edge.field;
        else
            EXPECT_THROW(ReadText(text), std::out_of_range) << edge.field;
    }
    // Characters after the digits of a field are ignored.
    EXPECT_EQ(Indices(*ReadText(std::string(kTriangle) + "f 1a 2 3\n"), 0, 0), (std::vector<int>{0, 1, 2}));
}

// A polygon of n corners becomes n - 2 triangles around its first corner, so six corners give four
// faces. The second polygon has exactly four and stays whole, as the fifth face.
TEST(ObjReader, PolygonsOfMoreThanFourCornersBecomeFans)
{
    const auto mesh = ReadText("v 0 0 0\nv 1 0 0\nv 2 1 0\nv 1 2 0\nv 0 2 0\nv -1 1 0\nf 1 2 3 4 5 6\nf 1 2 3 4\n");
    const auto& faces = mesh->vGroups[0].vFaces;
    ASSERT_EQ(faces.size(), 5u);
    EXPECT_EQ(faces[0].vIndices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(faces[1].vIndices, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(faces[2].vIndices, (std::vector<int>{0, 3, 4}));
    EXPECT_EQ(faces[3].vIndices, (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(faces[4].vIndices, (std::vector<int>{0, 1, 2, 3}));
    // The quad uses corners the fan has already created, so no vertex is added for it.
    EXPECT_EQ(mesh->vPositions.size(), 6u);
}

TEST(ObjReader, DeduplicationAndSamePositionLinks)
{
    // Corner 1//1 twice (two faces, two groups) is one vertex; position 1 with normal 2 is another.
    const auto mesh = ReadText(std::string(kTriangle) + "vn 0 0 1\nvn 0 1 0\nf 1//1 2//1 3//1\ng b\nf 1//1 3//1 2//1\nf 1//2 2//1 3//1\n");
    // "__UlvoDefaultGroup__" holds the face read before the first g line. It sorts before "b"
    // because the underscore has the smaller byte value.
    ASSERT_EQ(mesh->vGroups.size(), 2u);
    EXPECT_EQ(mesh->vGroups[0].strName, "__UlvoDefaultGroup__");
    EXPECT_EQ(mesh->vGroups[1].strName, "b");
    EXPECT_EQ(mesh->vPositions.size(), 4u);
    // The first face made vertices 0, 1 and 2 from positions 1, 2 and 3, so the order 1, 3, 2
    // reads 0, 2, 1 here.
    EXPECT_EQ(Indices(*mesh, 1, 0), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(Indices(*mesh, 1, 1), (std::vector<int>{3, 1, 2}));
    // Vertices made from one position form a ring: 0 and 3 both come from position 1 and point at
    // each other. A vertex that is alone on its position points at itself.
    ASSERT_EQ(mesh->vPositionLinks.size(), 4u);
    EXPECT_EQ(mesh->vPositionLinks[0].GetIndex(), 3u);
    EXPECT_EQ(mesh->vPositionLinks[3].GetIndex(), 0u);
    EXPECT_EQ(mesh->vPositionLinks[1].GetIndex(), 1u);
    EXPECT_EQ(mesh->vPositionLinks[2].GetIndex(), 2u);
}

TEST(ObjReader, OutOfRangeIndicesGiveDefaults)
{
    // With one position, -5 resolves to -5 + 1 + 1 = -3. That is outside but not 0, so the corner
    // stays and gets the default position while its valid texture and normal indices are still
    // used.
    const auto mesh = ReadText("v 1 2 3\nvt 0.5 0.5\nvn 0 0 1\nf 1/1/1 7/9/9 -5/1/1\n");
    EXPECT_EQ(mesh->vPositions, (std::vector<V3>{{{1, 2, 3}}, {{0, 0, 0}}, {{0, 0, 0}}}));
    EXPECT_EQ(mesh->vTexCoords, (std::vector<V2>{{{0.5f, 0.5f}}, {{0, 0}}, {{0.5f, 0.5f}}}));
    EXPECT_EQ(mesh->vNormals, (std::vector<V3>{{{0, 0, 1}}, {{1, 0, 0}}, {{0, 0, 1}}}));
    // A relative index landing on 0 ends the corner list.
    EXPECT_EQ(Indices(*ReadText(std::string(kTriangle) + "f 1 2 -4 3\n"), 0, 0), (std::vector<int>{0, 1}));
}

// The first v and the vt line have too few numbers and are dropped, the fourth number of the
// second v is ignored, and "Usemtl" and "G" are not keywords in this spelling. The group name
// loses its trailing blank and carriage return but keeps the blank inside.
TEST(ObjReader, LinesAndGroups)
{
    const auto mesh = ReadText("v 1 2\nv 1 2 3 4\r\nvt 1\n# f 1 1 1\nUsemtl x\n\nG y\ng Zeta Group \r\ng\ng a\nf 1 1 1\n");
    // Counts vertices built from corners, not v lines: "f 1 1 1" names the same corner three times
    // and makes one vertex.
    EXPECT_EQ(mesh->vPositions.size(), 1u);
    EXPECT_TRUE(mesh->vTexCoords.empty());
    std::vector<std::string> names;
    for (const auto& group : mesh->vGroups)
        names.push_back(group.strName);
    // Groups without faces stay; names sort by bytes.
    EXPECT_EQ(names, (std::vector<std::string>{"", "Zeta Group", "a"}));
    // The last g line before the face was "a". With no usemtl line the material index stays -1.
    EXPECT_EQ(mesh->vGroups[2].vFaces.size(), 1u);
    EXPECT_EQ(mesh->vGroups[2].vFaces[0].iMaterial, -1);
}

TEST(ObjReader, ExplicitDefaultGroupKeepsTheEarlierFaces)
{
    // Naming the default group explicitly must not replace the faces collected before it. They
    // come first, followed by those read after the g line.
    const auto mesh = ReadText(std::string(kTriangle) + "f 1 2 3\ng __UlvoDefaultGroup__\nf 3 2 1\n");
    ASSERT_EQ(mesh->vGroups.size(), 1u);
    ASSERT_EQ(mesh->vGroups[0].vFaces.size(), 2u);
    EXPECT_EQ(mesh->vGroups[0].vFaces[0].vIndices, (std::vector<int>{0, 1, 2}));
}

TEST_F(ObjFiles, CubeWithGroupsAndMaterials)
{
    // The Kd line before the first newmtl has no material to belong to. Library keywords are
    // matched in either case here, unlike those of the OBJ file, and the second "newmtl red"
    // continues the first one, so its Ke must reach material 0.
    Write("cube.mtl", "# materials\n"
                      "Kd 9 9 9\n"
                      "newmtl red\n"
                      "Ka 0.1 0.2 0.3\n"
                      "KD 1 0 0\n"
                      "Ks 0.5\n"
                      "map_Kd textures\\red.tga\n"
                      "MAP_KD /abs/red2.tga\n"
                      "bump -bm 0.5 bumps.tga\n"
                      "newmtl blau\xC3\xA4\n"
                      "map_Ka C:\\tex.tga\n"
                      "bump plain.tga\n"
                      "refl  spaced name.tga \n"
                      "newmtl red\n"
                      "Ke 0 1 0\n");
    // The library that does not exist must not stop the read. The first face comes before any g or
    // usemtl line. "usemtl none" names no material and so clears the current one.
    const std::string obj = "mtllib cube.mtl\n"
                            "mtllib missing.mtl\n"
                            "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                            "vn 0 0 -1\nvn 0 0 1\n"
                            "f 1//1 2//1 3//1 4//1\n"
                            "g cube\n"
                            "usemtl blau\xC3\xA4\n"
                            "f 5//2 6//2 7//2 8//2\n"
                            "usemtl red\n"
                            "f 1//1 2//1 6//2 5//2\n"
                            "usemtl none\n"
                            "f 4//1 3//1 7//2 8//2\n"
                            "g Box\n"
                            "f 1//1 4//1 8//2 5//2\n";
    // The extension is in capitals while the loader is registered for "obj", so the lookup must
    // ignore case.
    Write("Cube.OBJ", obj);
    Ulvo::Core core;
    auto& loader = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(core);
    loader.RegisterLoader(L"obj", &ReadObjMesh);
    const auto mesh = loader.Load(Wide("Cube.OBJ"));
    // The instances belonging to the core are released before the checks, so the mesh must not
    // depend on the loader that produced it.
    Ulvo::DependentSingletonBase::ReleaseInstances(core);
    ASSERT_NE(mesh, nullptr);

    // Distinct corner triples: positions 1-4 with normal 1, 5-8 with normal 2.
    EXPECT_EQ(mesh->vPositions.size(), 8u);
    std::vector<std::string> names;
    for (const auto& group : mesh->vGroups)
        names.push_back(group.strName);
    // Byte order again: capitals, then the underscore, then small letters.
    EXPECT_EQ(names, (std::vector<std::string>{"Box", "__UlvoDefaultGroup__", "cube"}));
    const auto& cube = mesh->vGroups[2].vFaces;
    // Indices follow the first newmtl of each name: red is 0, the other 1, and the unknown name
    // gives -1.
    EXPECT_EQ(cube[0].iMaterial, 1);
    EXPECT_EQ(cube[1].iMaterial, 0);
    EXPECT_EQ(cube[2].iMaterial, -1);

    ASSERT_EQ(mesh->vMaterials.size(), 2u);
    const auto& red = *mesh->vMaterials[0];
    EXPECT_EQ(red.Name, "red");
    EXPECT_EQ(red.Ambient, (V3{{0.1f, 0.2f, 0.3f}}));
    EXPECT_EQ(red.Diffuse, (V3{{1, 0, 0}}));
    // A colour line with one number keeps the other components.
    EXPECT_EQ(red.Specular, (V3{{0.5f, 0, 0}}));
    EXPECT_EQ(red.Emissive, (V3{{0, 1, 0}}));
    // No line of the library sets the opacity, so this is its default.
    EXPECT_EQ(red.Opacity, 1.0f);
    using Texture = std::pair<std::wstring, std::string>;
    // Both diffuse maps are kept, in file order. Relative names are joined to the directory with
    // the backslash turned into a slash, an absolute path is left alone, and "-bm 0.5" is not part
    // of the file name.
    EXPECT_EQ(red.Textures, (std::vector<Texture>{{Wide("textures/red.tga"), "Diffuse"},
                                                  {L"/abs/red2.tga", "Diffuse"},
                                                  {Wide("bumps.tga"), "Bump"}}));
    const auto& blue = *mesh->vMaterials[1];
    EXPECT_EQ(blue.Name, "blau\xC3\xA4");
    // A path with a drive letter counts as absolute: it is not joined to the directory and keeps
    // its backslash.
    EXPECT_EQ(blue.Textures, (std::vector<Texture>{{L"C:\\tex.tga", "Ambient"},
                                                   {Wide("plain.tga"), "Bump"},
                                                   {Wide("spaced name.tga"), "Reflection"}}));
}

TEST_F(ObjFiles, LibraryNamesAndTexturePathsAreUtf8)
{
    Write("m\xC3\xB6\xC3\xB6se.mtl", "newmtl a\nmap_Kd \xE6\x9C\xA8.tga\n");
    const auto mesh = ReadText("mtllib m\xC3\xB6\xC3\xB6se.mtl\n", m_Directory);
    ASSERT_EQ(mesh->vMaterials.size(), 1u);
    ASSERT_EQ(mesh->vMaterials[0]->Textures.size(), 1u);
    const std::wstring path = mesh->vMaterials[0]->Textures[0].first;
    // The directory in front varies, so only the last five characters are compared: the three
    // UTF-8 bytes have become one wide character, followed by ".tga".
    EXPECT_EQ(path.substr(path.size() - 5), L"\u6728.tga");
}

TEST_F(ObjFiles, LibrariesAddTheirMaterialsInOrder)
{
    Write("a.mtl", "newmtl one\nnewmtl two\nnewmtl one\nKd 1 1 1\n");
    Write("b.mtl", "newmtl one\nKd 0 0 1\n");
    // The first "usemtl one" has no faces behind it before the second replaces it, so the faces
    // depend on the names looked up after both libraries were read.
    const auto mesh = ReadText("usemtl one\nmtllib a.mtl\nmtllib b.mtl\nusemtl one\n" + std::string(kTriangle) +
                                   "f 1 2 3\nusemtl two\nf 1 2 3\n",
                               m_Directory);
    // Within a library a repeated name continues the earlier material, so a.mtl gives two. Across
    // libraries it does not: b.mtl adds its own "one" as the third, and usemtl picks the first
    // match, index 0.
    ASSERT_EQ(mesh->vMaterials.size(), 3u);
    EXPECT_EQ(mesh->vMaterials[0]->Diffuse, (V3{{1, 1, 1}}));
    EXPECT_EQ(mesh->vMaterials[2]->Diffuse, (V3{{0, 0, 1}}));
    EXPECT_EQ(mesh->vGroups[0].vFaces[0].iMaterial, 0);
    EXPECT_EQ(mesh->vGroups[0].vFaces[1].iMaterial, 1);
}

// Libraries that are not regular files (a FIFO, a device) or are above 64 MiB add no materials and
// never block or exhaust the read; the others still load.
TEST_F(ObjFiles, HostileLibrariesAreSkipped)
{
    Write("good.mtl", "newmtl good\nKd 1 0 0\n");
    // Opening a FIFO for reading normally blocks until a writer appears, and here none ever does.
    ASSERT_EQ(::mkfifo((m_Directory / "pipe.mtl").c_str(), 0600), 0);
    // /dev/zero has no end, so reading it whole would use up memory. The symbolic link gives it an
    // ordinary library name.
    std::filesystem::create_symlink("/dev/zero", m_Directory / "zero.mtl");
    Write("huge.mtl", "");
    // One byte above the limit. Extending the file this way writes no data, so the test needs
    // hardly any disk space.
    std::filesystem::resize_file(m_Directory / "huge.mtl", (uintmax_t(64) << 20) + 1); // sparse
    // The good library comes last, so its material proves that the read went on after the three
    // others.
    const std::string obj = "mtllib pipe.mtl\nmtllib zero.mtl\nmtllib huge.mtl\nmtllib good.mtl\nusemtl good\n" +
                            std::string(kTriangle) + "f 1 2 3\n";

    UlvoTest::CapturedDebugOutput debug;
    // The time limit turns a blocked read into a failed test instead of a hanging one. The result
    // is empty if the time runs out, so it is checked before use.
    const auto mesh = UlvoTest::FinishesWithin(std::chrono::seconds(10), [&] { return ReadText(obj, m_Directory); });
    ASSERT_TRUE(mesh) << "the OBJ is still being read";
    ASSERT_EQ((*mesh)->vMaterials.size(), 1u);
    EXPECT_EQ((*mesh)->vMaterials[0]->Name, "good");
    EXPECT_EQ((*mesh)->vGroups[0].vFaces[0].iMaterial, 0);
    // The comparison is exact, so the FIFO and the device must be skipped without a message.
    EXPECT_EQ(debug.Text(), "Material library " + (m_Directory / "huge.mtl").string() +
                                " is larger than 64 MiB and is skipped.\n");
}

// A library's text on its own, from memory.
TEST(MtlText, MaterialsOfALibraryText)
{
    // The last line has no line end and must still be read.
    const std::string text = "newmtl a\nKa 0.1 0.2 0.3\nKd 1 0.5 0\nKs 0.4 0.5 0.6\nKe 0.7 0.8 0.9\nNs 10\nNi 1.5\n"
                             "Tr 0.25\nbump -bm 2 x.tga\nnewmtl b\nmap_Kd t.tga\nbump y.tga";
    const std::vector<Ulvo::GFX::MtlMaterial> materials = Ulvo::GFX::ReadMtlText(text.data(), text.size(), L"/dir");
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].ambient, (V3{{0.1f, 0.2f, 0.3f}}));
    EXPECT_EQ(materials[0].diffuse, (V3{{1, 0.5f, 0}}));
    EXPECT_EQ(materials[0].specular, (V3{{0.4f, 0.5f, 0.6f}}));
    EXPECT_EQ(materials[0].emissive, (V3{{0.7f, 0.8f, 0.9f}}));
    EXPECT_EQ(materials[0].ns, 10.0f);
    EXPECT_EQ(materials[0].ni, 1.5f);
    // Tr is transparency, the complement of d: 1 - 0.25 = 0.75.
    EXPECT_EQ(materials[0].d, 0.75f);
    EXPECT_EQ(materials[0].bumpMultiplier, 2.0f);
    // A bump map without "-bm" has the multiplier 1.
    EXPECT_EQ(materials[1].bumpMultiplier, 1.0f);
    using Texture = std::pair<std::wstring, std::string>;
    EXPECT_EQ(materials[0].textures, (std::vector<Texture>{{L"/dir/x.tga", "Bump"}}));
    EXPECT_EQ(materials[1].textures, (std::vector<Texture>{{L"/dir/t.tga", "Diffuse"}, {L"/dir/y.tga", "Bump"}}));
}
