// The OBJ reader against the plain reference reader on a corpus of generated files: random mixes
// of corner forms, groups, materials, negative and out-of-range indices, long lines, CR LF line
// ends, ignored keywords and malformed fields, small files split into parts and files large enough
// to be split by the reader itself. Both must give the same mesh, field by field, or fail alike.
#include "ObjReferenceReader.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

using Ulvo::GFX::Mesh;

namespace
{
// Texts of one generated file, chosen by the seed.
class ObjGenerator
{
public:
    // Seeds divisible by three write CR LF line ends: 78, 1002 and 1005 do, 77, 1001 and 1004 do
    // not, so the larger tests see both kinds.
    explicit ObjGenerator(unsigned int seed) : m_Random(seed), m_sEnd(seed % 3 == 0 ? "\r\n" : "\n") {}

    // Writes one library or comment line first, on top of the requested count, so Make(3000,
    // false) gives 3001 lines. The text is moved out at the end while the entry counts stay, so a
    // generator is good for one call.
    std::string Make(size_t lines, bool malformed)
    {
        Line(Pick({"mtllib lib.mtl", "mtllib other lib.mtl", "mtllib missing.mtl", "# materials later"}));
        // The index of the one deliberately broken line. Without one it equals lines, which the
        // loop never reaches. Below needs lines to be at least 1.
        const size_t broken = malformed ? Below(lines) : lines;
        for (size_t i = 0; i < lines; ++i)
            AddLine(i == broken);
        // Line puts m_sEnd last, so cutting its length removes exactly one line end, either "\n"
        // or "\r\n", in about half of the files.
        if (Chance(2))
            m_Text.resize(m_Text.size() - m_sEnd.size()); // no line end after the last line
        return std::move(m_Text);
    }

private:
    // n must be at least 1: for 0, n - 1 wraps round and the range becomes that of size_t. Callers
    // with a count that may be 0 pass count + 1.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_Random); }
    bool Chance(size_t oneIn) { return Below(oneIn) == 0; }
    // Each listed value is equally likely, so repeating one raises its share: 3 stands three times
    // among the corner counts of Face. Naming std::string as T lets the result be joined to a
    // literal, which a deduced const char* would not allow.
    template <typename T>
    T Pick(std::initializer_list<T> values) { return values.begin()[Below(values.size())]; }

    // Blanks before the keyword and " \t" after the text are noise that must not change the mesh.
    // The trailing ones also end up behind group, material and library names, which have to be
    // trimmed.
    void Line(const std::string& text) { m_Text += Blanks() + text + (Chance(8) ? " \t" : "") + m_sEnd; }
    std::string Blanks() { return Chance(6) ? Pick<std::string>({" ", "\t", "  \t "}) : ""; }

    // Writes one random value in one of seven spellings, so that both number parsers meet
    // integers, exponents, a leading plus sign, a missing integer part and more digits than a
    // float can hold.
    std::string Float()
    {
        const double value = std::uniform_real_distribution<double>(-100.0, 100.0)(m_Random);
        char text[40];
        switch (Below(7))
        {
        case 0: std::snprintf(text, sizeof(text), "%d", int(value)); break;
        case 1: std::snprintf(text, sizeof(text), "%.3f", value); break;
        case 2: std::snprintf(text, sizeof(text), "%.9f", value / 1000); break;
        case 3: std::snprintf(text, sizeof(text), "%.4e", value); break;
        case 4: std::snprintf(text, sizeof(text), "+%.2f", std::abs(value)); break;
        // Gives a number without a digit before the point: 12.34 becomes 1234, then 234 after the
        // remainder, and is written "-.234".
        case 5: std::snprintf(text, sizeof(text), "-.%d", int(std::abs(value) * 100) % 1000); break;
        // Seventeen significant digits are more than a float keeps, so the result depends on
        // rounding, which SameBits then compares to the last bit.
        default: std::snprintf(text, sizeof(text), "%.17g", value); break;
        }
        return text;
    }

    // Every number brings its own separator in front, so the result can follow a keyword directly,
    // as in "v" + Floats(3).
    std::string Floats(size_t count)
    {
        std::string text;
        for (size_t i = 0; i < count; ++i)
            text += Pick<std::string>({" ", "  ", "\t"}) + Float();
        return text;
    }

    // An index into an array of count entries: mostly valid, forward or backward, sometimes outside.
    std::string Index(size_t count)
    {
        // Signed, because the negative cases below would wrap in size_t.
        const long long n = (long long)count;
        // With three entries, case 0 gives 4 to 8, case 1 gives -4, which resolves to 0, and case
        // 2 gives -6 to -10. Cases 3 to 5 give -1 to -4 and the default gives 1 to 4, so each also
        // steps just outside now and then. The count + 1 also keeps Below valid while the array is
        // still empty.
        switch (Below(12))
        {
        case 0: return std::to_string(n + 1 + (long long)Below(5)); // past the end
        case 1: return std::to_string(-n - 1); // lands on 0: absent
        case 2: return std::to_string(-n - 3 - (long long)Below(5)); // before the first
        case 3:
        case 4:
        case 5: return std::to_string(-1 - (long long)Below(count + 1));
        default: return std::to_string(1 + (long long)Below(count + 1));
        }
    }

    // The forms are p, p/t, p//n and p/t/n. Texture and normal indices are drawn even before any
    // vt or vn line was written, which tests indices into empty arrays.
    std::string Corner(int form)
    {
        const std::string p = Index(m_Positions);
        switch (form)
        {
        case 0: return p;
        case 1: return p + "/" + Index(m_TexCoords);
        case 2: return p + "//" + Index(m_Normals);
        default: return p + "/" + Index(m_TexCoords) + "/" + Index(m_Normals);
        }
    }

    std::string Face(bool malformed)
    {
        // About one face in forty has 20 to 419 corners, giving long lines and large fans. The
        // others have 0 to 6, so empty and degenerate faces occur as well as faces on both sides
        // of the four-corner limit.
        const size_t corners = Chance(40) ? 20 + Below(400) : Pick<size_t>({0, 1, 2, 3, 3, 3, 4, 4, 5, 6});
        const int form = int(Below(4));
        std::string text = "f";
        // One corner in ten draws its form anew, so forms can mix within a face instead of being
        // fixed by its first corner.
        for (size_t i = 0; i < corners; ++i)
            text += Pick<std::string>({" ", "  ", "\t"}) + Corner(Chance(10) ? int(Below(4)) : form);
        // Each field of the first list makes the read fail: 99999999999 and 2147483648 are out of
        // range, the other seven lack digits where a number must start. The fields of the second
        // list look odd but are readable: "7abc/2" is 7 with texture 2, and the fourth part of
        // "3/4/5/6" is ignored.
        if (malformed)
            text += " " + Pick<std::string>({"1/x", "x", "99999999999", "-", "1//", "1/", "/2", "2147483648", "+-3"});
        else if (Chance(30))
            text += " " + Pick<std::string>({"-2147483648", "0012", "7abc/2", "3/4/5/6"});
        return text;
    }

    // The counters go up only for lines that carry enough numbers, because Index relies on them to
    // match what the readers have stored at that point of the file.
    void AddLine(bool malformed)
    {
        if (malformed)
            return Line(Face(true));
        switch (Below(20))
        {
        case 0:
        case 1:
        case 2:
        case 3:
            ++m_Positions;
            return Line("v" + Floats(3) + (Chance(10) ? Floats(1) : ""));
        case 4:
        case 5:
            ++m_TexCoords;
            return Line("vt" + Floats(2) + (Chance(5) ? Floats(1) : ""));
        case 6:
        case 7:
            ++m_Normals;
            return Line("vn" + Floats(3));
        case 8: // too few numbers: dropped
            return Line(Pick<std::string>({"v", "vn", "vt"}) + Floats(1));
        // Some names are there to collide: "a " trims to "a", an empty one equals no name, and the
        // default group's own name must join the faces read before the first g line.
        case 9:
            return Line("g" + (Chance(5) ? "" : " " + Pick<std::string>({"", "a", "b b", "Z", "__UlvoDefaultGroup__", "_x", "a "})));
        case 10:
            return Line("usemtl " + Pick<std::string>({"red", "green", "gold", "none", ""}));
        case 11:
            return Line(Pick<std::string>({"mtllib lib.mtl", "mtllib other lib.mtl", "mtllib missing.mtl"}));
        // Keywords are matched whole and with their case, so "Usemtl", "V", "gg" and "vtx" are
        // ignored. The last text puts a carriage return in a line that is otherwise blank.
        case 12:
            return Line(Pick<std::string>({"# a comment", "o object", "s 1", "s off", "", "   ", "Usemtl red", "V 1 2 3",
                                           "vp 1 2", "F 1 2 3", "gg", "vtx 1 2", "\t\r"}));
        // A fifth of these cases write a comment of 3000 to 7999 characters. The rest fall through
        // and become faces.
        case 13:
            if (Chance(5))
                return Line("# " + std::string(3000 + Below(5000), 'c'));
            [[fallthrough]];
        default:
            return Line(Face(false));
        }
    }

    // The engine's sequence is fixed by the C++ standard but the distributions are not, so a seed
    // gives the same file on every run with one standard library and may give another file with a
    // different one.
    std::mt19937 m_Random;
    std::string m_sEnd;
    std::string m_Text;
    size_t m_Positions = 0, m_TexCoords = 0, m_Normals = 0;
};

// Compares the bytes, not the values: 0 and -0 differ here although == calls them equal, and a NaN
// matches itself if its bits are the same.
template <typename T, int N>
bool SameBits(const Ulvo::VectorT<T, N>& a, const Ulvo::VectorT<T, N>& b)
{
    for (int i = 0; i < N; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return false;
    return true;
}

// The size check comes first so that one index is valid for both vectors. Only the first
// difference is reported, with its position, which keeps the output short for large meshes.
template <typename T>
::testing::AssertionResult SameVectors(const char* what, const std::vector<T>& ours, const std::vector<T>& reference)
{
    if (ours.size() != reference.size())
        return ::testing::AssertionFailure() << what << ": " << ours.size() << " against " << reference.size();
    for (size_t i = 0; i < ours.size(); ++i)
        if (!SameBits(ours[i], reference[i]))
            return ::testing::AssertionFailure() << what << " " << i << " differs";
    return ::testing::AssertionSuccess();
}

// Sizes are asserted before the loops that index both meshes by the same number. A failed ASSERT
// leaves only this function, so callers have to ask HasFatalFailure if they want to stop.
void ExpectSameMesh(const Mesh& ours, const Mesh& reference)
{
    EXPECT_TRUE(SameVectors("positions", ours.vPositions, reference.vPositions));
    EXPECT_TRUE(SameVectors("normals", ours.vNormals, reference.vNormals));
    EXPECT_TRUE(SameVectors("texture coordinates", ours.vTexCoords, reference.vTexCoords));
    ASSERT_EQ(ours.vPositionLinks.size(), reference.vPositionLinks.size());
    for (size_t v = 0; v < ours.vPositionLinks.size(); ++v)
        ASSERT_EQ(ours.vPositionLinks[v].GetIndex(), reference.vPositionLinks[v].GetIndex()) << "link of vertex " << v;
    ASSERT_EQ(ours.vGroups.size(), reference.vGroups.size());
    for (size_t g = 0; g < ours.vGroups.size(); ++g)
    {
        const auto& a = ours.vGroups[g];
        const auto& b = reference.vGroups[g];
        ASSERT_EQ(a.strName, b.strName);
        ASSERT_EQ(a.vFaces.size(), b.vFaces.size()) << "group " << b.strName;
        for (size_t f = 0; f < a.vFaces.size(); ++f)
        {
            ASSERT_EQ(a.vFaces[f].iMaterial, b.vFaces[f].iMaterial) << "group " << b.strName << ", face " << f;
            ASSERT_EQ(a.vFaces[f].vIndices, b.vFaces[f].vIndices) << "group " << b.strName << ", face " << f;
        }
    }
    ASSERT_EQ(ours.vMaterials.size(), reference.vMaterials.size());
    for (size_t m = 0; m < ours.vMaterials.size(); ++m)
    {
        const auto& a = *ours.vMaterials[m];
        const auto& b = *reference.vMaterials[m];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_TRUE(SameBits(a.Ambient, b.Ambient) && SameBits(a.Diffuse, b.Diffuse) && SameBits(a.Specular, b.Specular) &&
                    SameBits(a.Emissive, b.Emissive))
            << a.Name;
        EXPECT_EQ(a.Textures, b.Textures) << a.Name;
    }
}

// The corpus's directory with its material libraries.
class ObjDifferential : public ::testing::Test
{
protected:
    // "green" is in both libraries, so its index depends on the order of the mtllib lines.
    // "missing.mtl" is deliberately not written, and "none" is in neither library. The temporary
    // streams close at the end of their statements, so the files are complete before a test reads
    // them.
    void SetUp() override
    {
        std::ofstream(m_Directory.Path() / "lib.mtl", std::ios::binary)
            << "newmtl red\nKd 1 0 0\nmap_Kd red.tga\nnewmtl green\nKd 0 1 0\n";
        std::ofstream(m_Directory.Path() / "other lib.mtl", std::ios::binary)
            << "newmtl green\r\nKa 0 0.5 0\r\nnewmtl gold\r\nKs 1 0.8 0\r\nbump -bm 2 gold_bump.tga\r\n";
    }

    // Both readers on the text: the same mesh, or the same kind of failure. Counts the meshes read.
    // Parts 0 lets the reader choose how many parts it parses side by side.
    void ExpectAlike(const std::string& text, const std::string& name, unsigned int parts = 0)
    {
        SCOPED_TRACE(name + (parts ? ", " + std::to_string(parts) + " parts" : ""));
        std::unique_ptr<Mesh> ours, reference;
        std::string oursFailure, referenceFailure;
        try
        {
            ours = parts ? Ulvo::GFX::ReadObjMeshInParts(text.data(), unsigned(text.size()), m_Directory.Path(), parts)
                         : Ulvo::GFX::ReadObjMesh(text.data(), unsigned(text.size()), m_Directory.Path());
        }
        catch (const std::exception& e)
        {
            // Type and message together tell a malformed field from one out of range. An empty
            // string means that the read succeeded.
            oursFailure = std::string(typeid(e).name()) + ": " + e.what();
        }
        try
        {
            reference = ObjReference::Reader(m_Directory.Path()).Read(text);
        }
        catch (const std::exception& e)
        {
            referenceFailure = std::string(typeid(e).name()) + ": " + e.what();
        }
        // Also catches the case where one reader fails and the other does not, since then just one
        // of the strings is empty.
        ASSERT_EQ(oursFailure, referenceFailure);
        if (ours && reference)
        {
            ExpectSameMesh(*ours, *reference);
            // Meshes without vertices are not counted, so the totals the tests check show that
            // real geometry was compared.
            m_Meshes += !reference->vPositions.empty();
        }
    }

    UlvoTest::TempDirectory m_Directory{"ulvo-obj-differential"};
    size_t m_Meshes = 0;
};
} // namespace

TEST_F(ObjDifferential, SmallFilesReadAsTheReferenceReadsThem)
{
    // Seed 10, for example, gives 30 lines after the header, one of them malformed, read in 3
    // parts. Sizes run from 20 to 219 lines and the parts from 1 to 8.
    for (unsigned int seed = 1; seed <= 300; ++seed)
    {
        const std::string text = ObjGenerator(seed).Make(20 + seed % 200, seed % 10 == 0);
        // Split into parts, every part after the first counts negative indices back across the
        // earlier ones, and the groups and materials continue from part to part.
        ExpectAlike(text, "seed " + std::to_string(seed), 1 + seed % 8);
        // The assertions in ExpectAlike return only from that function. Without this check one
        // difference would be followed by reports from all later seeds.
        if (HasFatalFailure())
            return;
    }
    // Malformed fields fail a tenth of the files, and a few more by chance.
    EXPECT_GT(m_Meshes, 200u);
}

TEST_F(ObjDifferential, EveryNumberOfPartsReadsTheSame)
{
    // The last count, 5000, is above the file's 3001 lines, so there are more parts than lines to
    // hand out.
    const std::string text = ObjGenerator(77).Make(3000, false);
    for (unsigned int parts : {1u, 2u, 3u, 5u, 16u, 100u, 5000u})
        ExpectAlike(text, "seed 77", parts);
    EXPECT_EQ(m_Meshes, 7u);
    // The failure must be the same exception with the same message whichever part holds the broken
    // field.
    const std::string malformed = ObjGenerator(78).Make(3000, true);
    for (unsigned int parts : {1u, 4u, 64u})
        ExpectAlike(malformed, "malformed, seed 78", parts);
}

TEST_F(ObjDifferential, LargeFilesReadAsTheReferenceReadsThem)
{
    // Above a megabyte, so that the reader splits them and parses the parts on threads; also with
    // the failure somewhere in the file.
    for (unsigned int seed : {1001u, 1002u})
    {
        const std::string text = ObjGenerator(seed).Make(50000, false);
        // 3 << 19 is 1,572,864 bytes. The check guards the purpose of the test: a generator change
        // that made the files small would otherwise pass without the reader splitting anything
        // itself.
        ASSERT_GT(text.size(), 3u << 19);
        ExpectAlike(text, "seed " + std::to_string(seed));
    }
    EXPECT_EQ(m_Meshes, 2u);
    for (unsigned int seed : {1004u, 1005u})
        ExpectAlike(ObjGenerator(seed).Make(50000, true), "malformed, seed " + std::to_string(seed));
}
