// The tests every filter passes that turns a mesh into one GL object per group (through
// Ulvo::OpenGL::GroupObjectConversion): objects and buffers read back from the GPU, materials and
// their texture cache, runs without a new mesh, faulty meshes, the GL objects it owns and a
// blueprint round trip, and objects drawn through their index buffers. A converter's test file describes the filter in a traits class and
// instantiates the suite:
//     INSTANTIATE_TYPED_TEST_SUITE_P(MeshToNodeList, MeshGroupConverterTest, NodeListConverter);
// Include it in one source file of a test program only (it counts the program's allocations).
#pragma once

#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/ImageLoader.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/HookedProgram.h"
#include "support/AllocationCounter.h"
#include "support/GLPluginGraphTest.h"
#include "support/MeshGroupsTestSupport.h"
#include "support/PngFile.h"
#include "support/RecordingInstrumenter.h"
#include "support/TestFiles.h"
#include "support/TgaFile.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace UlvoTest
{
// What an output of a converter carries.
enum class ConverterOutput
{
    ObjectList,
    Materials,
    Positions,
    Normals,
    TexCoords,
    // A buffer of name 0, never flagged valid.
    MaterialIndices,
};

// A converter's traits:
//     using Object = ...;                         // the object type, with the fields of
//                                                 // GroupObjectConversion's objects
//     using ListPort = ...;                       // the port class of its object list
//     static const wchar_t* Plugin();             // the staged plug-in's stem
//     static const char* FilterType();            // the registered name
//     static std::vector<std::pair<std::string, ConverterOutput>> Outputs(); // in port order
//     static std::vector<std::string> SavedKeys(); // the "UserData" keys, in order
//     static constexpr bool EmptyGroupsHaveBuffers;   // an object without triangles has buffers
//     static constexpr GLenum MaterialIndexTarget;    // what its material indices are bound to
//     static const char* FaultText();             // the text of a faulty corner, null for any
template <typename Converter>
class MeshGroupConverterTest : public GLPluginGraphTest
{
protected:
    using Object = typename Converter::Object;
    using MeshSource = SourceFilterT<Ulvo::GFX::Mesh>;
    using ObjectListProbe = ProbeFilterT<std::vector<Object*>, typename Converter::ListPort>;
    using BufferProbe = ProbeFilterT<Ulvo::OpenGL::BufferObject>;
    using MaterialsProbe = ProbeFilterT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;

    MeshGroupConverterTest() : GLPluginGraphTest(Converter::Plugin()) {}

    void SetUp() override
    {
        GLPluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Mesh", FactoryOf<MeshSource>());
        Registry().RegisterFilter("Test.Probe.ObjectList", FactoryOf<ObjectListProbe>());
        Registry().RegisterFilter("Test.Probe.Buffer", FactoryOf<BufferProbe>());
        Registry().RegisterFilter("Test.Probe.Materials", FactoryOf<MaterialsProbe>());
    }

    static std::string PortOf(ConverterOutput output)
    {
        for (const auto& each : Converter::Outputs())
            if (each.second == output)
                return each.first;
        throw std::logic_error("the converter has no such output");
    }

    // The flags of a converting run: every output valid but "MaterialIndices".
    static std::vector<bool> Converted()
    {
        std::vector<bool> flags;
        for (const auto& each : Converter::Outputs())
            flags.push_back(each.second != ConverterOutput::MaterialIndices);
        return flags;
    }
    static std::vector<bool> NoneValid() { return std::vector<bool>(Converter::Outputs().size(), false); }

    // A mesh source feeding a new converter, with a probe on each output.
    struct Stage
    {
        std::shared_ptr<MeshSource> source;
        std::shared_ptr<Filter> filter;
        std::shared_ptr<ObjectListProbe> objects;
        std::shared_ptr<MaterialsProbe> materials;
        std::vector<std::pair<ConverterOutput, std::shared_ptr<BufferProbe>>> buffers;

        const std::vector<Object*>& Objects() const
        {
            return *DataAt<std::vector<Object*>>(*filter, PortOf(ConverterOutput::ObjectList));
        }
        GLuint Buffer(ConverterOutput output) const
        {
            return DataAt<Ulvo::OpenGL::BufferObject>(*filter, PortOf(output))->m_uiID;
        }
        const std::vector<Ulvo::OpenGL::SimpleMaterial>& Materials() const
        {
            return *DataAt<std::vector<Ulvo::OpenGL::SimpleMaterial>>(*filter, PortOf(ConverterOutput::Materials));
        }
        // What the outputs carry now: the non-zero buffer names of the outputs and the objects.
        std::set<GLuint> Buffers() const
        {
            std::set<GLuint> names;
            for (const auto& each : buffers)
                names.insert(Buffer(each.first));
            for (const Object* object : Objects())
                names.insert({object->m_IndexBuffer.m_uiID, object->m_MaterialIndexBuffer.m_uiID});
            names.erase(0);
            return names;
        }
        const BufferProbe& ProbeOf(ConverterOutput output) const
        {
            for (const auto& each : buffers)
                if (each.first == output)
                    return *each.second;
            throw std::logic_error("no buffer probe on that output");
        }
        // Whether each output's probe saw its value flagged valid in the last run, in port order.
        std::vector<bool> LastFlags() const
        {
            std::vector<bool> flags;
            for (const auto& each : Converter::Outputs())
            {
                if (each.second == ConverterOutput::ObjectList)
                    flags.push_back(objects->m_vSeen.back().m_bValid);
                else if (each.second == ConverterOutput::Materials)
                    flags.push_back(materials->m_vSeen.back().m_bValid);
                else
                    flags.push_back(ProbeOf(each.second).m_vSeen.back().m_bValid);
            }
            return flags;
        }
    };
    Stage AddStage(Ulvo::GFX::Mesh mesh)
    {
        Stage stage;
        stage.source = this->template Add<MeshSource>("Test.Source.Mesh");
        stage.source->m_Value = std::move(mesh);
        stage.filter = this->Add(Converter::FilterType());
        Connect(*stage.source, "Out", *stage.filter, "Mesh");
        for (const auto& each : Converter::Outputs())
        {
            if (each.second == ConverterOutput::ObjectList)
                stage.objects = this->template ProbeOn<ObjectListProbe>(*stage.filter, each.first, "ObjectList");
            else if (each.second == ConverterOutput::Materials)
                stage.materials = this->template ProbeOn<MaterialsProbe>(*stage.filter, each.first, "Materials");
            else
                stage.buffers.emplace_back(each.second,
                                           this->template ProbeOn<BufferProbe>(*stage.filter, each.first, "Buffer"));
        }
        return stage;
    }

    // Registers the staged OBJ and TGA readers with the core's loaders (loaded until the test ends).
    void LoadReaderPlugins() { m_pReaders = std::make_unique<StagedReaders>(m_Core); }
    Ulvo::GFX::ImageLoader& Images() { return Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(m_Core); }

    // The objects' triangles, material indices and box, written out by hand.
    struct ExpectedObject
    {
        std::string name;
        std::vector<std::array<std::uint32_t, 3>> triangles;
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
    static Ulvo::Vector3f V(float x, float y, float z)
    {
        Ulvo::Vector3f v;
        v[0] = x;
        v[1] = y;
        v[2] = z;
        return v;
    }
    static std::vector<ConversionCase> ConversionCases()
    {
        constexpr float Big = 3.4028235e38f;
        const Ulvo::Vector3f emptyMin = V(Big, Big, Big);
        const Ulvo::Vector3f emptyMax = V(-Big, -Big, -Big);

        // Vertex i of TwoGroupMesh is at (i, i mod 2, 0).
        MeshBuilder oddFaces;
        for (int i = 0; i < 6; ++i)
            oddFaces.Position({float(i), float(-i), 2.0f});
        oddFaces.Group("Odd").Face(0, {4, 5}).Face(0, {0, 1, 2, 3, 5}).Triangle(-1, 1, 2, 3);
        oddFaces.Group("OnlyOdd").Face(2, {0, 5}).Face(1, {1, 2, 3, 4, 5});

        MeshBuilder untextured;
        untextured.Vertex({0, 0, 0}, {0, 0, 1}, {0, 0}).Vertex({1, 0, 0}, {0, 0, 1}, {1, 0});
        untextured.Vertex({0, 1, 0}, {0, 0, 1}, {0, 1});
        Ulvo::GFX::Mesh withoutTexCoords = untextured.Triangle(3, 0, 1, 2).Build();
        withoutTexCoords.vTexCoords.clear();

        return {
            {"a triangle and a quad, then a group without faces",
             TwoGroupMesh(),
             {{"First", {{0, 1, 2}, {2, 3, 4}, {2, 4, 5}}, {0, 1, 1}, V(0, 0, 0), V(5, 1, 0)},
              {"Second", {}, {}, emptyMin, emptyMax}}},
            {"faces of two and five corners add nothing and leave the box",
             oddFaces.Build(),
             {{"Odd", {{1, 2, 3}}, {-1}, V(1, -3, 2), V(3, -1, 2)}, {"OnlyOdd", {}, {}, emptyMin, emptyMax}}},
            {"a mesh without texture coordinates",
             withoutTexCoords,
             {{"default", {{0, 1, 2}}, {3}, V(0, 0, 0), V(1, 1, 0)}}},
        };
    }

    template <typename Vector>
    static std::vector<float> Floats(const std::vector<Vector>& values)
    {
        std::vector<float> floats;
        for (const Vector& v : values)
            for (int c = 0; c < Vector::Size(); ++c)
                floats.push_back(v[c]);
        return floats;
    }

private:
    std::unique_ptr<StagedReaders> m_pReaders;
};

// Draws every object of its "Objects" input with a program whose vertex inputs are ports, into a
// 16 x 16 texture cleared to zero first: colour (0.25 + normal.x, 0.5 + texture coordinate.x,
// 0.75, 1) at clip position = vertex position.
template <typename Object, typename ListPort>
class ObjectDrawerT : public Ulvo::OpenGL::BaseFilter
{
public:
    static constexpr const char* Vertex = "#version 330\n"
                                          "in vec3 Position;\n"
                                          "in vec3 Normal;\n"
                                          "in vec2 TexCoord;\n"
                                          "#pragma ULVO_PORT_ATTRIBUTE(Position,\"Positions\");\n"
                                          "#pragma ULVO_PORT_ATTRIBUTE(Normal,\"Normals\");\n"
                                          "#pragma ULVO_PORT_ATTRIBUTE(TexCoord,\"TextureCoords\");\n"
                                          "out vec3 vColour;\n"
                                          "void main() {\n"
                                          "  vColour = vec3(0.25 + Normal.x, 0.5 + TexCoord.x, 0.75);\n"
                                          "  gl_Position = vec4(Position, 1.0);\n"
                                          "}\n";
    static constexpr const char* Fragment = "#version 330\n"
                                            "in vec3 vColour;\n"
                                            "out vec4 colour;\n"
                                            "void main() { colour = vec4(vColour, 1.0); }\n";

    ObjectDrawerT(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name), m_Hooker(*this) {}

    void CreatePorts() override { AddPort(m_hObjects, std::make_unique<ListPort>(PortSettings(Receiving, "Objects"))); }
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        m_Program = Ulvo::OpenGL::BuildHookedProgramFromMemory(
            m_Hooker, {{GL_VERTEX_SHADER, Vertex}, {GL_FRAGMENT_SHADER, Fragment}});
        m_Texture = Ulvo::OpenGL::OwnedTexture(MakeTexture2D(GL_RGBA8, 16, 16));
        m_Framebuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    }
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Program.Reset();
        m_Texture.Reset();
        m_Framebuffer.Reset();
    }
    void ExecuteGL(ScopeExecuter&) override
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
        const GLfloat zero[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, zero);
        glViewport(0, 0, 16, 16);
        glUseProgram(m_Program);
        m_Hooker.BindAttributes(m_Program);
        for (const Object* object : *m_hObjects->GetData())
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object->m_IndexBuffer.m_uiID);
            glDrawElements(GL_TRIANGLES, GLsizei(3 * object->m_Triangles.size()), GL_UNSIGNED_INT, nullptr);
        }
        m_Hooker.UnbindAttributes(m_Program);
        glUseProgram(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    Ulvo::OpenGL::OwnedTexture m_Texture;

private:
    Ulvo::OpenGL::GLSLShaderPortHooker m_Hooker;
    PortHandle<ListPort> m_hObjects;
    Ulvo::OpenGL::HookedProgram m_Program;
    Ulvo::OpenGL::OwnedFrameBuffer m_Framebuffer;
};

TYPED_TEST_SUITE_P(MeshGroupConverterTest);

TYPED_TEST_P(MeshGroupConverterTest, MakesOneObjectPerGroupWithItsTrianglesMaterialsBoxAndBuffers)
{
    using Object = typename TestFixture::Object;
    for (const auto& c : TestFixture::ConversionCases())
    {
        SCOPED_TRACE(c.what);
        this->m_pBlueprint = this->NewBlueprint();
        auto stage = this->AddStage(c.mesh);
        this->Run();

        const std::vector<Object*>& objects = stage.Objects();
        ASSERT_EQ(c.objects.size(), objects.size());
        GLuint lastMaterialBuffer = 0;
        for (size_t n = 0; n < objects.size(); ++n)
        {
            const Object& object = *objects[n];
            const auto& expected = c.objects[n];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(expected.name, object.m_Name);
            EXPECT_EQ(expected.triangles, object.m_Triangles);
            EXPECT_EQ(expected.materials, object.m_MaterialIndices);
            EXPECT_EQ(expected.boxMin, object.m_BoundingBoxMin);
            EXPECT_EQ(expected.boxMax, object.m_BoundingBoxMax);

            // The two buffers hold the lists as 32-bit values; an object without triangles has
            // empty ones or none, as the converter does it.
            if (expected.triangles.empty() && !TypeParam::EmptyGroupsHaveBuffers)
            {
                EXPECT_EQ(0u, object.m_IndexBuffer.m_uiID);
                EXPECT_EQ(0u, object.m_MaterialIndexBuffer.m_uiID);
                continue;
            }
            lastMaterialBuffer = object.m_MaterialIndexBuffer.m_uiID;
            ASSERT_TRUE(glIsBuffer(object.m_IndexBuffer.m_uiID));
            ASSERT_TRUE(glIsBuffer(object.m_MaterialIndexBuffer.m_uiID));
            EXPECT_EQ(GLint64(12 * expected.triangles.size()), BufferSize(object.m_IndexBuffer.m_uiID));
            EXPECT_EQ(GLint64(4 * expected.materials.size()), BufferSize(object.m_MaterialIndexBuffer.m_uiID));
            std::vector<std::uint32_t> indices;
            for (const auto& t : expected.triangles)
                indices.insert(indices.end(), t.begin(), t.end());
            EXPECT_EQ(indices, ReadBuffer<std::uint32_t>(object.m_IndexBuffer.m_uiID));
            EXPECT_EQ(std::vector<std::int32_t>(expected.materials.begin(), expected.materials.end()),
                      ReadBuffer<std::int32_t>(object.m_MaterialIndexBuffer.m_uiID));
        }
        // The last object's buffer filled through GL_ARRAY_BUFFER stays bound there; the element
        // buffers are bound in the filter's own vertex array, so the one bound before keeps none.
        GLint binding = -1;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &binding);
        EXPECT_EQ(0, binding);
        if (TypeParam::MaterialIndexTarget == GL_ARRAY_BUFFER)
        {
            glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &binding);
            EXPECT_EQ(GLint(lastMaterialBuffer), binding);
        }

        // The vertex arrays as they are; an array the mesh lacks gives the name 0.
        EXPECT_EQ(TestFixture::Floats(c.mesh.vPositions), ReadBuffer<float>(stage.Buffer(ConverterOutput::Positions)));
        EXPECT_EQ(TestFixture::Floats(c.mesh.vNormals), ReadBuffer<float>(stage.Buffer(ConverterOutput::Normals)));
        EXPECT_EQ(TestFixture::Floats(c.mesh.vTexCoords), ReadBuffer<float>(stage.Buffer(ConverterOutput::TexCoords)));
        EXPECT_EQ(c.mesh.vNormals.empty(), stage.Buffer(ConverterOutput::Normals) == 0);
        EXPECT_EQ(c.mesh.vTexCoords.empty(), stage.Buffer(ConverterOutput::TexCoords) == 0);

        // A converting run flags its outputs valid, and the probes see the filter's own members.
        EXPECT_EQ(TestFixture::Converted(), stage.LastFlags());
        EXPECT_EQ(&stage.Objects(), stage.objects->m_vSeen.back().m_pData);
        EXPECT_EQ(stage.Buffer(ConverterOutput::TexCoords),
                  stage.ProbeOf(ConverterOutput::TexCoords).m_vSeen.back().m_Value.m_uiID);
    }
}

TYPED_TEST_P(MeshGroupConverterTest, ConvertsEachMaterialAndLoadsEachPathOnceWithMipmaps)
{
    // Image files a counting reader reads ("cnt", a TGA inside), one without reader, one missing;
    // 2 x 2 RGBA texels, row by row from the bottom.
    this->LoadReaderPlugins();
    int reads = 0;
    this->Images().RegisterLoader(L"cnt", [this, &reads](const char* data, unsigned int size,
                                                         const std::filesystem::path& dir) {
        ++reads;
        return this->Images().LoadFromMemory(L"tga", data, size, dir);
    });
    const std::vector<std::uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    TestFiles files("ulvo-mesh-groups");
    const std::wstring shared = files.Write("shared.cnt", TgaFile(2, 2, texels));
    const std::wstring other = files.Write("other.cnt", TgaFile(2, 2, texels));
    const std::wstring noReader = files.Write("plain.xyz", "bytes no reader reads");
    const std::wstring missing = files.Path("missing.cnt");

    auto first = MaterialWithTextures("First", {{shared, "Diffuse"}, {noReader, "Bump"}, {missing, "Ambient"}});
    first->Ambient = TestFixture::V(0.1f, 0.2f, 0.3f);
    first->Diffuse = TestFixture::V(0.4f, 0.5f, 0.6f);
    first->Specular = TestFixture::V(0.7f, 0.8f, 0.9f);
    first->Emissive = TestFixture::V(1.0f, 0.0f, 0.5f);
    first->Opacity = 0.25f;
    first->Shininess = 32.0f;
    Ulvo::GFX::Mesh mesh = TwoGroupMesh();
    mesh.vMaterials = {first, nullptr, MaterialWithTextures("Second", {{shared, "Diffuse"}})};
    auto stage = this->AddStage(mesh);
    this->Run();

    const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = stage.Materials();
    ASSERT_EQ(3u, materials.size());
    const Ulvo::OpenGL::SimpleMaterial& a = materials[0];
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
    // mipmaps: the 1 x 1 level averages the four texels (the driver's box filter; within one step).
    ASSERT_EQ(1u, materials[2].m_Textures.size());
    EXPECT_EQ(a.m_Textures[0].first, materials[2].m_Textures[0].first);
    EXPECT_EQ(1, reads);
    const GLuint texture = a.m_Textures[0].first->m_uiID;
    ASSERT_TRUE(glIsTexture(texture));
    std::vector<std::uint8_t> level0(16);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(level0.size()), level0.data());
    EXPECT_EQ(texels, level0);
    GLint maxLevel = 0;
    glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &maxLevel);
    EXPECT_EQ(1, maxLevel); // 2 x 2 texels: the 1 x 1 level is the last
    GLint levelOneWidth = 0;
    glGetTextureLevelParameteriv(texture, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    ASSERT_EQ(1, levelOneWidth) << "mipmaps built";
    std::vector<std::uint8_t> level1(4);
    glGetTextureImage(texture, 1, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(level1.size()), level1.data());
    for (int c = 0; c < 4; ++c)
    {
        int sum = 0;
        for (int t = 0; t < 4; ++t)
            sum += texels[size_t(4 * t + c)];
        EXPECT_NEAR(sum / 4.0, level1[size_t(c)], 1.0) << "channel " << c;
    }

    // A second mesh naming the path loads nothing; a new path is read once.
    mesh.vMaterials = {MaterialWithTextures("Again", {{shared, "Diffuse"}, {other, "Diffuse"}})};
    stage.source->m_Value = mesh;
    this->Run();
    EXPECT_EQ(2, reads);
    ASSERT_EQ(2u, stage.Materials()[0].m_Textures.size());
    EXPECT_EQ(texture, stage.Materials()[0].m_Textures[0].first->m_uiID);
}

// A run whose mesh is not new: no GL object made or changed, no binding changed, nothing allocated;
// the outputs hand on the same members with their flags false.
TYPED_TEST_P(MeshGroupConverterTest, ARunWithoutANewMeshMakesNoGLCallAndFlagsNothing)
{
    using Object = typename TestFixture::Object;
    auto stage = this->AddStage(TwoGroupMesh());
    this->Run();
    const std::vector<Object*> objects = stage.Objects();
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
    FindPort(*stage.filter, "Mesh", false)->SetValid(false);
    const size_t allocations = AllocationCount();
    std::dynamic_pointer_cast<Ulvo::OpenGL::BaseFilter>(stage.filter)->ExecuteGL(executer);
    EXPECT_EQ(allocations, AllocationCount());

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

    // Through the graph, twice: the same members, flagged not valid.
    for (int run = 0; run < 2; ++run)
    {
        this->Run();
        EXPECT_EQ(TestFixture::NoneValid(), stage.LastFlags());
        EXPECT_EQ(objects, stage.Objects());
        EXPECT_EQ(buffers, stage.Buffers());
        EXPECT_EQ(&stage.Objects(), stage.objects->m_vSeen.back().m_pData);
        EXPECT_EQ(stage.Materials().data(), stage.materials->m_vSeen.back().m_pData->data());
    }
}

TYPED_TEST_P(MeshGroupConverterTest, ANewFilterConvertsOnlyAMeshThatArrivesNew)
{
    auto stage = this->AddStage(TwoGroupMesh());
    stage.source->m_bValid = false;
    FindPort(*stage.filter, "Mesh", false)->SetValid(false);
    const GLObjects before = LivingObjects();
    this->Run();
    EXPECT_EQ(before, LivingObjects());
    EXPECT_TRUE(stage.Objects().empty());
    EXPECT_EQ(TestFixture::NoneValid(), stage.LastFlags());
    stage.source->m_bValid = true;
    this->Run();
    EXPECT_EQ(2u, stage.Objects().size());
    EXPECT_EQ(TestFixture::Converted(), stage.LastFlags());
}

// Corners outside an array: the run throws std::out_of_range and the previous objects, buffers and
// materials stay as they were, without any GL work.
TYPED_TEST_P(MeshGroupConverterTest, AFaultyCornerThrowsOutOfRangeAndKeepsThePreviousConversion)
{
    using Object = typename TestFixture::Object;
    auto faulty = [](std::function<void(MeshBuilder&)> shape) {
        MeshBuilder builder;
        for (int i = 0; i < 6; ++i)
            builder.Position({float(i), 0, 0});
        shape(builder);
        return builder.Group("Good").Triangle(0, 0, 1, 2).Group("Bad").Build();
    };
    const std::vector<std::pair<const char*, Ulvo::GFX::Mesh>> cases = {
        {"index 7 with 6 positions", faulty([](MeshBuilder& b) { b.Group("Late").Triangle(0, 0, 7, 1); })},
        {"index 6 with 6 positions, after good groups",
         faulty([](MeshBuilder& b) { b.Group("A").Triangle(0, 0, 1, 2).Group("B").Quad(0, 0, 1, 2, 6); })},
        {"a negative index", faulty([](MeshBuilder& b) { b.Group("Late").Quad(0, 0, 1, -1, 2); })},
        {"an index past a shorter normal array",
         faulty([](MeshBuilder& b) { b.Normal({0, 0, 1}).Normal({0, 0, 1}).Normal({0, 0, 1}).Group("Late").Triangle(0, 0, 1, 4); })},
        {"an index past a shorter texture-coordinate array",
         faulty([](MeshBuilder& b) { b.TexCoord({0, 0}).TexCoord({1, 0}).Group("Late").Quad(0, 0, 1, 2, 3); })},
    };
    Ulvo::GFX::Mesh good = TwoGroupMesh();
    good.vMaterials = {MaterialWithTextures("Kept")};
    auto stage = this->AddStage(good);
    this->Run();
    const std::vector<Object*> objects = stage.Objects();
    const std::set<GLuint> buffers = stage.Buffers();
    const GLuint positions = stage.Buffer(ConverterOutput::Positions);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        stage.source->m_Value = c.second;
        const GLObjects before = LivingObjects();
        try
        {
            this->Run();
            ADD_FAILURE() << "no exception";
        }
        catch (const std::out_of_range& error)
        {
            if (TypeParam::FaultText())
            {
                EXPECT_STREQ(TypeParam::FaultText(), error.what());
            }
        }
        EXPECT_EQ(before, LivingObjects());
        EXPECT_EQ(objects, stage.Objects());
        EXPECT_EQ("First", stage.Objects()[0]->m_Name);
        EXPECT_EQ(3u, stage.Objects()[0]->m_Triangles.size());
        EXPECT_EQ(buffers, stage.Buffers());
        EXPECT_EQ(positions, stage.Buffer(ConverterOutput::Positions));
        for (GLuint buffer : buffers)
            EXPECT_TRUE(glIsBuffer(buffer)) << buffer;
        ASSERT_EQ(1u, stage.Materials().size());
        EXPECT_EQ("Kept", stage.Materials()[0].m_strName);
    }
    // A good mesh after them converts.
    stage.source->m_Value = TwoGroupMesh();
    this->Run();
    EXPECT_EQ(TestFixture::Converted(), stage.LastFlags());
}

// Every replaced buffer is deleted at the rebuild; "Reset" and destruction leave no buffer or
// texture of the filter; a run whose mesh carries nothing does nothing; the run after "Reset"
// converts even a mesh that is not new.
TYPED_TEST_P(MeshGroupConverterTest, FreesWhatItReplacesAndEverythingOnResetAndDestruction)
{
    this->LoadReaderPlugins();
    TestFiles files("ulvo-mesh-groups");
    const std::wstring image = files.Write("wall.tga", TgaFile(1, 1, {10, 20, 30, 255}));
    const GLObjects untouched = LivingObjects();

    Ulvo::GFX::Mesh mesh = TwoGroupMesh();
    mesh.vNormals.assign(6, TestFixture::V(0, 0, 1));
    mesh.vMaterials = {MaterialWithTextures("Wall", {{image, "Diffuse"}})};
    auto stage = this->AddStage(mesh);
    // Positions, normals and two buffers of each object that has them.
    const size_t bufferCount = 2u + 2u * (TypeParam::EmptyGroupsHaveBuffers ? 2u : 1u);
    std::set<GLuint> everHeld;
    for (int rebuild = 0; rebuild < 100; ++rebuild)
    {
        this->Run();
        const std::set<GLuint> held = stage.Buffers();
        ASSERT_EQ(bufferCount, held.size());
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
    RecordingInstrumenter instrumenter;
    stage.filter->Instrument(instrumenter);
    instrumenter.Press("Reset");
    EXPECT_EQ(untouched, LivingObjects());
    EXPECT_TRUE(stage.Objects().empty());
    EXPECT_TRUE(stage.Buffers().empty());

    // A run whose mesh carries nothing does nothing; the next run with the old mesh converts.
    stage.source->m_pHandOn = nullptr;
    this->Run();
    EXPECT_EQ(untouched, LivingObjects());
    stage.source->m_pHandOn = &stage.source->m_Value;
    stage.source->m_bValid = false;
    this->Run();
    EXPECT_EQ(TestFixture::Converted(), stage.LastFlags());
    EXPECT_EQ(2u, stage.Objects().size());
    EXPECT_NE(untouched, LivingObjects());

    // Destruction frees every GL object the filter made.
    this->m_pBlueprint.reset();
    stage = {};
    EXPECT_EQ(untouched, LivingObjects());
}

// The saved keys, the ports and every connection come back; the loaded filter converts (it has its
// device and context) and flags what it made.
TYPED_TEST_P(MeshGroupConverterTest, SavingLoadingAndRunningKeepsTheDeviceTheContextAndEveryConnection)
{
    using ObjectListProbe = typename TestFixture::ObjectListProbe;
    using MaterialsProbe = typename TestFixture::MaterialsProbe;
    using BufferProbe = typename TestFixture::BufferProbe;
    this->AddStage(TwoGroupMesh());
    TiXmlDocument document;
    this->SaveAndLoad(document);
    EXPECT_EQ(TypeParam::SavedKeys(), this->SavedKeys(document, TypeParam::FilterType()));

    auto filter = this->FilterOfType(TypeParam::FilterType());
    std::vector<std::string> ports = {"Mesh"};
    for (const auto& each : TypeParam::Outputs())
        ports.push_back(each.first);
    EXPECT_EQ(ports, PortNames(*filter));
    auto source = this->template Neighbour<typename TestFixture::MeshSource>(*filter, "Mesh");
    ASSERT_TRUE(source);
    source->m_Value = TwoGroupMesh();

    // One probe at each output, each a filter of its own; the loaded edges flag their inputs
    // valid, so that is forgotten: what follows is what the filter flags.
    std::vector<std::shared_ptr<Filter>> probes;
    for (const auto& each : TypeParam::Outputs())
    {
        std::shared_ptr<Filter> probe = this->Neighbour(*filter, each.first);
        ASSERT_TRUE(probe) << each.first;
        EXPECT_EQ(probes.end(), std::find(probes.begin(), probes.end(), probe)) << each.first;
        probes.push_back(probe);
        FindPort(*probe, "In")->SetValid(false);
    }
    this->Run();
    std::vector<bool> flags;
    for (size_t i = 0; i < probes.size(); ++i)
    {
        const ConverterOutput output = TypeParam::Outputs()[i].second;
        if (output == ConverterOutput::ObjectList)
        {
            const auto& seen = std::dynamic_pointer_cast<ObjectListProbe>(probes[i])->m_vSeen;
            ASSERT_EQ(1u, seen.size());
            flags.push_back(seen.back().m_bValid);
            ASSERT_EQ(2u, seen.back().m_Value.size());
            EXPECT_EQ("First", seen.back().m_Value[0]->m_Name);
        }
        else if (output == ConverterOutput::Materials)
            flags.push_back(std::dynamic_pointer_cast<MaterialsProbe>(probes[i])->m_vSeen.back().m_bValid);
        else
        {
            const auto& seen = std::dynamic_pointer_cast<BufferProbe>(probes[i])->m_vSeen.back();
            flags.push_back(seen.m_bValid);
            if (output == ConverterOutput::Positions)
            {
                EXPECT_TRUE(glIsBuffer(seen.m_Value.m_uiID));
            }
            if (output == ConverterOutput::MaterialIndices)
            {
                EXPECT_EQ(0u, seen.m_Value.m_uiID);
            }
        }
    }
    EXPECT_EQ(TestFixture::Converted(), flags);
}

// Objects of a mesh with positions only (the left half, nothing, the top right quarter) drawn one
// by one through their index buffers and the shared vertex buffers: the unfed inputs read 0.
TYPED_TEST_P(MeshGroupConverterTest, ObjectsOfAMeshWithoutNormalsOrTextureCoordinatesDrawThroughAHookedProgram)
{
    using Drawer = ObjectDrawerT<typename TestFixture::Object, typename TypeParam::ListPort>;
    this->Registry().RegisterFilter("Test.DrawObjects", FactoryOf<Drawer>());
    const Ulvo::GFX::Mesh mesh = MeshBuilder()
                                     .Position({-1, -1, 0})
                                     .Position({0, -1, 0})
                                     .Position({0, 1, 0})
                                     .Position({-1, 1, 0})
                                     .Position({0, 0, 0})
                                     .Position({1, 0, 0})
                                     .Position({1, 1, 0})
                                     .Group("Left")
                                     .Quad(0, 0, 1, 2, 3)
                                     .Group("Nothing")
                                     .Group("TopRight")
                                     .Quad(0, 4, 5, 6, 2)
                                     .Build();
    auto stage = this->AddStage(mesh);
    auto drawer = this->template Add<Drawer>("Test.DrawObjects");
    this->Connect(*stage.filter, TestFixture::PortOf(ConverterOutput::ObjectList), *drawer, "Objects");
    this->Connect(*stage.filter, TestFixture::PortOf(ConverterOutput::Positions), *drawer, "Positions");
    this->Connect(*stage.filter, TestFixture::PortOf(ConverterOutput::Normals), *drawer, "Normals");
    this->Connect(*stage.filter, TestFixture::PortOf(ConverterOutput::TexCoords), *drawer, "TextureCoords");
    this->Run();
    EXPECT_EQ(0u, stage.Buffer(ConverterOutput::Normals));
    EXPECT_EQ(0u, stage.Buffer(ConverterOutput::TexCoords));

    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    glGetTextureImage(drawer->m_Texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    std::vector<std::uint8_t> topFirst;
    for (int y = 15; y >= 0; --y)
        topFirst.insert(topFirst.end(), pixels.begin() + 64 * y, pixels.begin() + 64 * (y + 1));
    WritePng(std::string(TypeParam::FilterType()) + "Drawn.png", 16, 16, topFirst);
    // Pixel centres left of x = 0, or right of it and above y = 0, lie inside (no centre lies on
    // an edge).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const float cx = (x + 0.5f) / 8.0f - 1.0f;
            const float cy = (y + 0.5f) / 8.0f - 1.0f;
            const bool inside = cx < 0.0f || cy > 0.0f;
            const std::uint8_t* p = &pixels[size_t(4 * (16 * y + x))];
            const std::array<int, 4> expected = inside ? std::array<int, 4>{64, 128, 191, 255} : std::array<int, 4>{0, 0, 0, 0};
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(expected[size_t(c)], p[c], 1) << "pixel " << x << ", " << y << " channel " << c;
        }
}

REGISTER_TYPED_TEST_SUITE_P(MeshGroupConverterTest, MakesOneObjectPerGroupWithItsTrianglesMaterialsBoxAndBuffers,
                            ConvertsEachMaterialAndLoadsEachPathOnceWithMipmaps,
                            ARunWithoutANewMeshMakesNoGLCallAndFlagsNothing, ANewFilterConvertsOnlyAMeshThatArrivesNew,
                            AFaultyCornerThrowsOutOfRangeAndKeepsThePreviousConversion,
                            FreesWhatItReplacesAndEverythingOnResetAndDestruction,
                            SavingLoadingAndRunningKeepsTheDeviceTheContextAndEveryConnection,
                            ObjectsOfAMeshWithoutNormalsOrTextureCoordinatesDrawThroughAHookedProgram);
} // namespace UlvoTest
