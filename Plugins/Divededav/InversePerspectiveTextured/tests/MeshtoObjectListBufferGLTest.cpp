// "MeshtoObjectListBuffer" in graphs on a real context: objects, buffers read back from the GPU,
// materials and their texture cache, runs without a new mesh, faulty meshes, the GL objects it
// owns and a blueprint round trip.
#include "DiveDedav/DefaultScopeExecuter.h"
#include "GLRenderDevice/BaseFilter.h"
#include "Plugins/Divededav/InversePerspectiveTextured/tests/support/InversePerspectiveTexturedTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/RecordingInstrumenter.h"
#include "support/TestFiles.h"
#include "support/TgaFile.h"

#include <tinyxml.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace
{
using namespace InversePerspectiveTexturedTest;
using Ulvo::OpenGL::SimpleMaterial;
using UlvoTest::GLObjects;
using UlvoTest::LivingObjects;
using UlvoTest::MaterialWithTextures;
using UlvoTest::MeshBuilder;
using UlvoTest::ReadBuffer;
using UlvoTest::TwoGroupMesh;
using Tri = std::array<std::uint32_t, 3>;

constexpr float Big = 3.4028235e38f;

Ulvo::Vector3f V(float x, float y, float z)
{
    Ulvo::Vector3f v;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    return v;
}
const Ulvo::Vector3f EmptyMin = V(Big, Big, Big);
const Ulvo::Vector3f EmptyMax = V(-Big, -Big, -Big);

// What one object must hold, written out by hand.
struct ExpectedObject
{
    std::string name;
    std::vector<Tri> triangles;
    std::vector<int> materials;
    Ulvo::Vector3f boxMin;
    Ulvo::Vector3f boxMax;
};

struct ConversionCase
{
    const char* what;
    Ulvo::GFX::Mesh mesh;
    std::vector<ExpectedObject> objects;
};

std::vector<ConversionCase> ConversionCases()
{
    // Vertex i of TwoGroupMesh is at (i, i mod 2, 0).
    MeshBuilder oddFaces;
    for (int i = 0; i < 6; ++i)
        oddFaces.Position({float(i), float(-i), 2.0f});
    oddFaces.Group("Odd").Face(0, {4, 5}).Face(0, {0, 1, 2, 3, 5}).Triangle(-1, 1, 2, 3).Group("OnlyOdd").Face(2, {0, 5}).Face(1, {1, 2, 3, 4, 5});

    MeshBuilder untextured;
    untextured.Vertex({0, 0, 0}, {0, 0, 1}, {0, 0}).Vertex({1, 0, 0}, {0, 0, 1}, {1, 0}).Vertex({0, 1, 0}, {0, 0, 1}, {0, 1});
    Ulvo::GFX::Mesh withoutTexCoords = untextured.Triangle(3, 0, 1, 2).Build();
    withoutTexCoords.vTexCoords.clear();

    return {
        {"a triangle and a quad, then a group without faces",
         TwoGroupMesh(),
         {{"First", {{0, 1, 2}, {2, 3, 4}, {2, 4, 5}}, {0, 1, 1}, V(0, 0, 0), V(5, 1, 0)},
          {"Second", {}, {}, EmptyMin, EmptyMax}}},
        {"faces of two and five corners add nothing and leave the box",
         oddFaces.Build(),
         {{"Odd", {{1, 2, 3}}, {-1}, V(1, -3, 2), V(3, -1, 2)}, {"OnlyOdd", {}, {}, EmptyMin, EmptyMax}}},
        {"a mesh without texture coordinates", withoutTexCoords, {{"default", {{0, 1, 2}}, {3}, V(0, 0, 0), V(1, 1, 0)}}},
    };
}

template <typename V>
std::vector<float> Floats(const std::vector<V>& values)
{
    std::vector<float> floats;
    for (const V& v : values)
        for (int c = 0; c < V::Size(); ++c)
            floats.push_back(v[c]);
    return floats;
}

using MeshtoObjectListBuffer = InversePerspectiveTexturedGLTest;

TEST_F(MeshtoObjectListBuffer, MakesOneObjectPerGroupWithItsTrianglesMaterialsBoxAndBuffers)
{
    for (const ConversionCase& c : ConversionCases())
    {
        SCOPED_TRACE(c.what);
        m_pBlueprint = NewBlueprint();
        Stage stage = AddStage(c.mesh);
        Run();

        const std::vector<KestruneObject*>& objects = stage.Objects();
        ASSERT_EQ(c.objects.size(), objects.size());
        GLuint lastIndexBuffer = 0;
        GLuint lastMaterialBuffer = 0;
        for (size_t n = 0; n < objects.size(); ++n)
        {
            const KestruneObject& object = *objects[n];
            const ExpectedObject& expected = c.objects[n];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(expected.name, object.m_Name);
            EXPECT_EQ(expected.triangles, object.m_Triangles);
            EXPECT_EQ(expected.materials, object.m_MaterialIndices);
            EXPECT_EQ(expected.boxMin, object.m_BoundingBoxMin);
            EXPECT_EQ(expected.boxMax, object.m_BoundingBoxMax);

            // No triangles, no buffers; otherwise both hold the lists as 32-bit values.
            if (expected.triangles.empty())
            {
                EXPECT_EQ(0u, object.m_IndexBuffer.m_uiID);
                EXPECT_EQ(0u, object.m_MaterialIndexBuffer.m_uiID);
                continue;
            }
            lastIndexBuffer = object.m_IndexBuffer.m_uiID;
            lastMaterialBuffer = object.m_MaterialIndexBuffer.m_uiID;
            ASSERT_TRUE(glIsBuffer(object.m_IndexBuffer.m_uiID));
            ASSERT_TRUE(glIsBuffer(object.m_MaterialIndexBuffer.m_uiID));
            EXPECT_EQ(GLint64(12 * expected.triangles.size()), UlvoTest::BufferSize(object.m_IndexBuffer.m_uiID));
            EXPECT_EQ(GLint64(4 * expected.materials.size()), UlvoTest::BufferSize(object.m_MaterialIndexBuffer.m_uiID));
            std::vector<std::uint32_t> indices;
            for (const Tri& t : expected.triangles)
                indices.insert(indices.end(), t.begin(), t.end());
            EXPECT_EQ(indices, ReadBuffer<std::uint32_t>(object.m_IndexBuffer.m_uiID));
            EXPECT_EQ(std::vector<std::int32_t>(expected.materials.begin(), expected.materials.end()),
                      ReadBuffer<std::int32_t>(object.m_MaterialIndexBuffer.m_uiID));
        }
        // The buffers of the last object stay bound: its indices as element array, its material
        // indices as array buffer.
        GLint elementBinding = 0, arrayBinding = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBinding);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBinding);
        EXPECT_EQ(GLint(lastIndexBuffer), elementBinding);
        EXPECT_EQ(GLint(lastMaterialBuffer), arrayBinding);

        // The vertex arrays as they are; an array the mesh lacks gives the name 0.
        EXPECT_EQ(Floats(c.mesh.vPositions), ReadBuffer<float>(stage.Buffer("Positions")));
        EXPECT_EQ(Floats(c.mesh.vNormals), ReadBuffer<float>(stage.Buffer("Normals")));
        EXPECT_EQ(Floats(c.mesh.vTexCoords), ReadBuffer<float>(stage.Buffer("TextureCoord")));
        EXPECT_EQ(c.mesh.vNormals.empty(), stage.Buffer("Normals") == 0);
        EXPECT_EQ(c.mesh.vTexCoords.empty(), stage.Buffer("TextureCoord") == 0);
        EXPECT_EQ(0u, stage.Buffer("MaterialIndices"));

        // A converting run flags every output but "MaterialIndices" valid; the probes see the
        // filter's own members.
        EXPECT_EQ(Converted(), stage.LastFlags());
        EXPECT_EQ(&stage.Objects(), stage.objects->m_vSeen.back().m_pData);
        EXPECT_EQ(stage.Buffer("TextureCoord"), stage.buffers[2]->m_vSeen.back().m_Value.m_uiID);
        EXPECT_EQ(0u, stage.buffers[3]->m_vSeen.back().m_Value.m_uiID);
    }
}

// Image files a counting reader reads ("cnt", a TGA inside), one beside without reader, one missing.
class MaterialsTest : public MeshtoObjectListBuffer
{
protected:
    void SetUp() override
    {
        MeshtoObjectListBuffer::SetUp();
        LoadReaderPlugins();
        Images().RegisterLoader(L"cnt", [this](const char* data, unsigned int size, const std::filesystem::path& dir) {
            ++m_iReads;
            return Images().LoadFromMemory(L"tga", data, size, dir);
        });
        m_sShared = m_Files.Write("shared.cnt", UlvoTest::TgaFile(2, 2, Texels()));
        m_sNoReader = m_Files.Write("plain.xyz", "bytes no reader reads");
        m_sMissing = m_Files.Path("missing.cnt");
    }

    // 2 x 2 RGBA texels, row by row from the bottom.
    static std::vector<std::uint8_t> Texels() { return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128}; }

    int m_iReads = 0;
    UlvoTest::TestFiles m_Files{"ulvo-objects"};
    std::wstring m_sShared, m_sNoReader, m_sMissing;
};

TEST_F(MaterialsTest, ConvertsEachMaterialAndSharesOneMipmappedTexturePerPath)
{
    auto first = MaterialWithTextures("First", {{m_sShared, "Diffuse"}, {m_sNoReader, "Bump"}, {m_sMissing, "Ambient"}});
    first->Ambient = V(0.1f, 0.2f, 0.3f);
    first->Diffuse = V(0.4f, 0.5f, 0.6f);
    first->Specular = V(0.7f, 0.8f, 0.9f);
    first->Emissive = V(1.0f, 0.0f, 0.5f);
    first->Opacity = 0.25f;
    first->Shininess = 32.0f;
    Ulvo::GFX::Mesh mesh = TwoGroupMesh();
    mesh.vMaterials = {first, nullptr, MaterialWithTextures("Second", {{m_sShared, "Diffuse"}})};
    Stage stage = AddStage(mesh);
    Run();

    const std::vector<SimpleMaterial>& materials = stage.Materials();
    ASSERT_EQ(3u, materials.size());
    const SimpleMaterial& a = materials[0];
    EXPECT_EQ("First", a.m_strName);
    auto V4 = [](float x, float y, float z, float w) {
        Ulvo::Vector4f v;
        v[0] = x, v[1] = y, v[2] = z, v[3] = w;
        return v;
    };
    EXPECT_EQ(V4(0.1f, 0.2f, 0.3f, 0.25f), a.m_vAmbient);
    EXPECT_EQ(V4(0.4f, 0.5f, 0.6f, 0.25f), a.m_vDiffuse);
    EXPECT_EQ(V4(0.7f, 0.8f, 0.9f, 0.25f), a.m_vSpecular);
    EXPECT_EQ(V4(1.0f, 0.0f, 0.5f, 0.25f), a.m_vEmission);
    EXPECT_EQ(32.0f, a.m_fShininess);
    // The missing file is left out; the path without reader keeps its kind without texture.
    ASSERT_EQ(2u, a.m_Textures.size());
    EXPECT_EQ("Diffuse", a.m_Textures[0].second);
    ASSERT_TRUE(a.m_Textures[0].first);
    EXPECT_EQ("Bump", a.m_Textures[1].second);
    EXPECT_FALSE(a.m_Textures[1].first);
    EXPECT_EQ(a.m_Textures.size(), a.m_Textures.capacity());

    // The null material: a default one.
    EXPECT_TRUE(materials[1].m_strName.empty());
    EXPECT_TRUE(materials[1].m_Textures.empty());

    // One texture object for the two materials naming the path, read once, with its texels and
    // its mipmaps.
    ASSERT_EQ(1u, materials[2].m_Textures.size());
    EXPECT_EQ(a.m_Textures[0].first, materials[2].m_Textures[0].first);
    EXPECT_EQ(1, m_iReads);
    const GLuint texture = a.m_Textures[0].first->m_uiID;
    ASSERT_TRUE(glIsTexture(texture));
    std::vector<std::uint8_t> texels(16);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(texels.size()), texels.data());
    EXPECT_EQ(Texels(), texels);
    GLint maxLevel = 0;
    glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(1000, maxLevel);
    GLint levelOneWidth = 0;
    glGetTextureLevelParameteriv(texture, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(1, levelOneWidth) << "mipmaps built";
    // The 1 x 1 level averages the four texels (the driver's box filter; within one step).
    std::vector<std::uint8_t> average(4);
    glGetTextureImage(texture, 1, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(average.size()), average.data());
    for (int c = 0; c < 4; ++c)
    {
        int sum = 0;
        for (int t = 0; t < 4; ++t)
            sum += Texels()[size_t(4 * t + c)];
        EXPECT_NEAR(sum / 4.0, average[size_t(c)], 1.0) << "channel " << c;
    }

    // A second mesh naming the path loads nothing.
    mesh.vMaterials = {MaterialWithTextures("Again", {{m_sShared, "Diffuse"}})};
    stage.source->m_Value = mesh;
    Run();
    EXPECT_EQ(1, m_iReads);
    EXPECT_EQ(texture, stage.Materials()[0].m_Textures[0].first->m_uiID);
}

// A run whose mesh is not new: no GL object made or changed, no binding changed, nothing allocated;
// the outputs hand on the same members with their flags false, "MaterialIndices" the name 0.
TEST_F(MeshtoObjectListBuffer, ARunWithoutANewMeshMakesNoGLCallAndFlagsNothing)
{
    Stage stage = AddStage(TwoGroupMesh());
    Run();
    const std::vector<KestruneObject*> objects = stage.Objects();
    const std::set<GLuint> buffers = stage.Buffers();
    stage.source->m_bValid = false;

    // Bindings that a GL call of the filter would change, set to what it would not set.
    GLuint sentinel = 0;
    glGenBuffers(1, &sentinel);
    glBindBuffer(GL_ARRAY_BUFFER, sentinel);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sentinel);
    glActiveTexture(GL_TEXTURE3);
    const GLObjects before = LivingObjects();

    Ulvo::DiveDedav::DefaultScopeExecuter executer;
    UlvoTest::FindPort(*stage.filter, "Mesh", false)->SetValid(false);
    const size_t allocations = UlvoTest::AllocationCount();
    std::dynamic_pointer_cast<Ulvo::OpenGL::BaseFilter>(stage.filter)->ExecuteGL(executer);
    EXPECT_EQ(allocations, UlvoTest::AllocationCount());

    EXPECT_EQ(before, LivingObjects());
    GLint arrayBuffer = 0, elementBuffer = 0, activeTexture = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    EXPECT_EQ(GLint(sentinel), arrayBuffer);
    EXPECT_EQ(GLint(sentinel), elementBuffer);
    EXPECT_EQ(GL_TEXTURE3, activeTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &sentinel);

    // Through the graph: the same members, flagged not valid.
    for (int run = 0; run < 2; ++run)
    {
        Run();
        EXPECT_EQ(NoneValid(), stage.LastFlags());
        EXPECT_EQ(objects, stage.Objects());
        EXPECT_EQ(buffers, stage.Buffers());
        EXPECT_EQ(&stage.Objects(), stage.objects->m_vSeen.back().m_pData);
        EXPECT_EQ(stage.Materials().data(), stage.materials->m_vSeen.back().m_pData->data());
        EXPECT_EQ(0u, stage.buffers[3]->m_vSeen.back().m_Value.m_uiID);
    }
}

TEST_F(MeshtoObjectListBuffer, ANewFilterConvertsOnlyAMeshThatArrivesNew)
{
    Stage stage = AddStage(TwoGroupMesh());
    stage.source->m_bValid = false;
    UlvoTest::FindPort(*stage.filter, "Mesh", false)->SetValid(false);
    const GLObjects before = LivingObjects();
    Run();
    EXPECT_EQ(before, LivingObjects());
    EXPECT_TRUE(stage.Objects().empty());
    EXPECT_EQ(NoneValid(), stage.LastFlags());
    stage.source->m_bValid = true;
    Run();
    EXPECT_EQ(2u, stage.Objects().size());
    EXPECT_EQ(Converted(), stage.LastFlags());
}

// Corners outside an array: the run throws std::out_of_range "invalid vector<T> subscript" and the
// previous objects, buffers and materials stay as they were, without any GL work.
TEST_F(MeshtoObjectListBuffer, AFaultyCornerThrowsOutOfRangeAndKeepsThePreviousConversion)
{
    auto faulty = [](std::function<void(MeshBuilder&)> shape) {
        MeshBuilder builder;
        for (int i = 0; i < 6; ++i)
            builder.Position({float(i), 0, 0});
        shape(builder);
        return builder.Group("Good").Triangle(0, 0, 1, 2).Group("Bad").Build();
    };
    const std::vector<std::pair<const char*, Ulvo::GFX::Mesh>> cases = {
        {"index 7 with 6 positions", faulty([](MeshBuilder& b) { b.Group("Late").Triangle(0, 0, 7, 1); })},
        {"index 6 with 6 positions, after good groups", faulty([](MeshBuilder& b) { b.Group("A").Triangle(0, 0, 1, 2).Group("B").Quad(0, 0, 1, 2, 6); })},
        {"a negative index", faulty([](MeshBuilder& b) { b.Group("Late").Quad(0, 0, 1, -1, 2); })},
        {"an index past a shorter normal array",
         faulty([](MeshBuilder& b) { b.Normal({0, 0, 1}).Normal({0, 0, 1}).Normal({0, 0, 1}).Group("Late").Triangle(0, 0, 1, 4); })},
        {"an index past a shorter texture-coordinate array",
         faulty([](MeshBuilder& b) { b.TexCoord({0, 0}).TexCoord({1, 0}).Group("Late").Quad(0, 0, 1, 2, 3); })},
    };
    Ulvo::GFX::Mesh good = TwoGroupMesh();
    good.vMaterials = {MaterialWithTextures("Kept")};
    Stage stage = AddStage(good);
    Run();
    const std::vector<KestruneObject*> objects = stage.Objects();
    const std::set<GLuint> buffers = stage.Buffers();
    const GLuint positions = stage.Buffer("Positions");

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        stage.source->m_Value = c.second;
        const GLObjects before = LivingObjects();
        try
        {
            Run();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ("invalid vector<T> subscript", error.what());
        }
        EXPECT_EQ(before, LivingObjects());
        EXPECT_EQ(objects, stage.Objects());
        EXPECT_EQ("First", stage.Objects()[0]->m_Name);
        EXPECT_EQ(3u, stage.Objects()[0]->m_Triangles.size());
        EXPECT_EQ(buffers, stage.Buffers());
        EXPECT_EQ(positions, stage.Buffer("Positions"));
        for (GLuint buffer : buffers)
            EXPECT_TRUE(glIsBuffer(buffer)) << buffer;
        ASSERT_EQ(1u, stage.Materials().size());
        EXPECT_EQ("Kept", stage.Materials()[0].m_strName);
    }
    // A good mesh after them converts.
    stage.source->m_Value = TwoGroupMesh();
    Run();
    EXPECT_EQ(Converted(), stage.LastFlags());
    EXPECT_NE(objects, stage.Objects());
}

// Every replaced buffer is deleted at the rebuild; "Reset" and destruction leave no buffer or
// texture of the filter; a run whose mesh carries nothing does nothing; the run after "Reset"
// converts even a mesh that is not new.
TEST_F(MeshtoObjectListBuffer, FreesWhatItReplacesAndEverythingOnResetAndDestruction)
{
    LoadReaderPlugins();
    UlvoTest::TestFiles files("ulvo-objects");
    const std::wstring image = files.Write("wall.tga", UlvoTest::TgaFile(1, 1, {10, 20, 30, 255}));
    const GLObjects untouched = LivingObjects();

    Ulvo::GFX::Mesh mesh = TwoGroupMesh();
    mesh.vNormals.assign(6, V(0, 0, 1));
    mesh.vMaterials = {MaterialWithTextures("Wall", {{image, "Diffuse"}})};
    Stage stage = AddStage(mesh);
    std::set<GLuint> everHeld;
    for (int rebuild = 0; rebuild < 100; ++rebuild)
    {
        Run();
        const std::set<GLuint> held = stage.Buffers();
        ASSERT_EQ(2u + 2u, held.size()) << "positions, normals and the two buffers of the first object";
        everHeld.insert(held.begin(), held.end());
    }
    const std::set<GLuint> current = stage.Buffers();
    for (GLuint buffer : everHeld)
        EXPECT_EQ(current.count(buffer) == 1, bool(glIsBuffer(buffer))) << buffer;
    GLObjects expected = untouched;
    expected.buffers.insert(current.begin(), current.end());
    expected.textures.insert(stage.Materials()[0].m_Textures[0].first->m_uiID);
    EXPECT_EQ(expected, LivingObjects()) << "one texture, loaded once";

    // "Reset": nothing of the filter is left; the outputs carry no deleted name.
    UlvoTest::RecordingInstrumenter instrumenter;
    stage.filter->Instrument(instrumenter);
    instrumenter.Press("Reset");
    EXPECT_EQ(untouched, LivingObjects());
    EXPECT_TRUE(stage.Objects().empty());
    EXPECT_TRUE(stage.Buffers().empty());

    // A run whose mesh carries nothing does nothing; the next run with the old mesh converts.
    stage.source->m_pHandOn = nullptr;
    Run();
    EXPECT_EQ(untouched, LivingObjects());
    stage.source->m_pHandOn = &stage.source->m_Value;
    stage.source->m_bValid = false;
    Run();
    EXPECT_EQ(Converted(), stage.LastFlags());
    EXPECT_EQ(2u, stage.Objects().size());
    EXPECT_NE(untouched, LivingObjects());

    // Destruction frees every GL object the filter made.
    m_pBlueprint.reset();
    stage = Stage();
    EXPECT_EQ(untouched, LivingObjects());
}

TEST_F(MeshtoObjectListBuffer, SavingLoadingAndRunningKeepsTheDeviceTheContextAndTheSevenConnections)
{
    Stage stage = AddStage(TwoGroupMesh());
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ(std::vector<std::string>({"MainDevicePtr", "MainContextPtr", "hMeshIn", "hObjectListOut", "hPositionsOut",
                                        "hNormalsOut", "hTexCoordOut", "hMaterialIndicesOut", "hMaterialsOut"}),
              SavedKeys(document, "MeshtoObjectListBuffer"));

    auto filter = FilterOfType("MeshtoObjectListBuffer");
    EXPECT_EQ(std::vector<std::string>(
                  {"Mesh", "ObjectList", "Positions", "Normals", "TextureCoord", "MaterialIndices", "Materials"}),
              UlvoTest::PortNames(*filter));
    auto source = Neighbour<MeshSource>(*filter, "Mesh");
    ASSERT_TRUE(source);
    source->m_Value = TwoGroupMesh();
    auto objects = Neighbour<ObjectListProbe>(*filter, "ObjectList");
    auto materials = Neighbour<MaterialsProbe>(*filter, "Materials");
    std::vector<std::shared_ptr<BufferProbe>> buffers;
    for (const std::string& port : BufferOutputs())
        buffers.push_back(Neighbour<BufferProbe>(*filter, port));
    ASSERT_TRUE(objects && materials);
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        ASSERT_TRUE(buffers[i]) << BufferOutputs()[i];
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(buffers[i], buffers[j]);
    }

    // The loaded edges flag the probes' inputs valid; what follows is what the filter flags. Only a
    // filter with its device and context converts.
    std::vector<std::shared_ptr<Filter>> probes = {objects, materials};
    probes.insert(probes.end(), buffers.begin(), buffers.end());
    for (const auto& probe : probes)
        UlvoTest::FindPort(*probe, "In")->SetValid(false);
    Run();
    ASSERT_EQ(1u, objects->m_vSeen.size());
    EXPECT_TRUE(objects->m_vSeen.back().m_bValid);
    ASSERT_EQ(2u, objects->m_vSeen.back().m_Value.size());
    EXPECT_EQ("First", objects->m_vSeen.back().m_Value[0]->m_Name);
    EXPECT_TRUE(materials->m_vSeen.back().m_bValid);
    for (size_t i = 0; i < buffers.size(); ++i)
        EXPECT_EQ(BufferOutputs()[i] != "MaterialIndices", buffers[i]->m_vSeen.back().m_bValid) << BufferOutputs()[i];
    EXPECT_TRUE(glIsBuffer(buffers[0]->m_vSeen.back().m_Value.m_uiID));
    EXPECT_EQ(0u, buffers[3]->m_vSeen.back().m_Value.m_uiID);
}
} // namespace
