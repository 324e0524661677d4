// Test support of the perspective study plug-in: the staged plug-in in a core with a real OpenGL
// device and current context, test sources and probes of its value types, meshes for the node
// filters, and the GL objects a filter owns.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/Mesh.h"
#include "GLRenderDevice/GLPortTypes.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"
#include "support/GLBuffers.h"
#include "support/MeshBuilder.h"
#include "support/PluginTestSupport.h"
#include "support/TgaFile.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace InversePerspectiveTest
{
using namespace Ulvo::DiveDedav;
using UlvoTest::DataAt;
using UlvoTest::FactoryOf;
using UlvoTest::FindPort;
using UlvoTest::LivingNames;
using UlvoTest::MeshBuilder;
using UlvoTest::ProbeFilterT;
using UlvoTest::ReadBuffer;
using UlvoTest::SourceFilterT;

using MeshSource = SourceFilterT<Ulvo::GFX::Mesh>;
using NodeListProbe = ProbeFilterT<std::vector<Node*>, NodeListPort>;
using NodeProbe = ProbeFilterT<Node*, NodePort>;
using BufferProbe = ProbeFilterT<Ulvo::OpenGL::BufferObject>;
using MaterialsProbe = ProbeFilterT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;
using Material = Ulvo::GFX::MaterialT<float>;

// A material of the name with textures {path, kind}.
inline std::shared_ptr<Material> MakeMaterial(const std::string& name,
                                              std::vector<std::pair<std::wstring, std::string>> textures = {})
{
    auto material = std::make_shared<Material>();
    material->Name = name;
    material->Textures = std::move(textures);
    return material;
}

// Six vertices (positions only, vertex i at (i, i mod 2, 0)) in two groups: "First" with the
// triangle 0, 1, 2 of material 0 and the quad 2, 3, 4, 5 of material 1, "Second" without faces.
inline Ulvo::GFX::Mesh TwoGroupMesh()
{
    MeshBuilder builder;
    for (int i = 0; i < 6; ++i)
        builder.Position({float(i), float(i % 2), 0.0f});
    return builder.Group("First").Triangle(0, 0, 1, 2).Quad(1, 2, 3, 4, 5).Group("Second").Build();
}

// Every GL buffer and texture that exists in the current context (among the first 4096 names: a
// test of many conversions makes hundreds of buffers, and the driver does not reuse freed names).
struct GLObjects
{
    std::set<GLuint> buffers;
    std::set<GLuint> textures;
    bool operator==(const GLObjects& other) const
    {
        return buffers == other.buffers && textures == other.textures;
    }
    bool operator!=(const GLObjects& other) const { return !(*this == other); }
};
inline void PrintTo(const GLObjects& objects, std::ostream* out)
{
    *out << "buffers {";
    for (GLuint name : objects.buffers)
        *out << " " << name;
    *out << " }, textures {";
    for (GLuint name : objects.textures)
        *out << " " << name;
    *out << " }";
}
inline GLObjects LivingObjects()
{
    return {LivingNames(glIsBuffer, 4096), LivingNames(glIsTexture, 4096)};
}

// The buffers of a conversion that the outputs carry: the three vertex buffers and each node's two.
inline std::set<GLuint> BuffersOf(const std::vector<Node*>& nodes, std::initializer_list<GLuint> vertexBuffers)
{
    std::set<GLuint> names;
    for (GLuint name : vertexBuffers)
        if (name)
            names.insert(name);
    for (const Node* node : nodes)
    {
        names.insert(node->m_IndexBuffer.m_uiID);
        names.insert(node->m_MaterialIndexBuffer.m_uiID);
    }
    return names;
}

// A colour as bytes 0 to 255: red, green, blue, alpha.
using Rgba = std::array<int, 4>;

// The pixels of level 0 as RGBA bytes, row 0 at the bottom.
inline std::vector<std::uint8_t> ReadRgba(GLuint texture, int width, int height)
{
    std::vector<std::uint8_t> bytes(4 * static_cast<size_t>(width) * static_cast<size_t>(height));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

// Nodes (quads facing +z, or nodes without geometry) in shared vertex buffers, their solid 1 x 1
// textures and materials; the test owns every GL object it makes here and deletes it at the end.
class Scene
{
public:
    ~Scene()
    {
        for (auto& node : m_Nodes)
            node->m_IndexBuffer.Release();
        m_Positions.Release();
        m_TexCoords.Release();
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
    }

    // A material whose "Diffuse" texture is one texel of the colour; other entries by kind.
    int AddMaterial(const Rgba& colour, const std::string& kind = "Diffuse")
    {
        Ulvo::OpenGL::SimpleMaterial material;
        auto texture = std::make_shared<Ulvo::OpenGL::TextureObject2D>();
        glGenTextures(1, &texture->m_uiID);
        m_Textures.push_back(texture->m_uiID);
        const std::uint8_t texel[4] = {std::uint8_t(colour[0]), std::uint8_t(colour[1]), std::uint8_t(colour[2]),
                                       std::uint8_t(colour[3])};
        glBindTexture(GL_TEXTURE_2D, texture->m_uiID);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        material.m_Textures.push_back({texture, kind});
        m_Materials.push_back(material);
        return static_cast<int>(m_Materials.size()) - 1;
    }
    // A material with a "Diffuse" entry that has no texture.
    int AddMaterialWithoutTexture()
    {
        Ulvo::OpenGL::SimpleMaterial material;
        material.m_Textures.push_back({nullptr, "Diffuse"});
        m_Materials.push_back(material);
        return static_cast<int>(m_Materials.size()) - 1;
    }

    // A square of side 2 * half in the plane z = centre z, its material index first in its list
    // (none when material is below -1).
    Node& AddQuad(const std::string& name, std::array<float, 3> centre, float half, int material)
    {
        Node& node = AddNode(name, material);
        const auto first = static_cast<std::uint32_t>(m_vPositions.size() / 3);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners)
        {
            m_vPositions.insert(m_vPositions.end(),
                                {centre[0] + corner[0] * half, centre[1] + corner[1] * half, centre[2]});
            m_vTexCoords.insert(m_vTexCoords.end(), {0.5f, 0.5f});
        }
        node.m_Triangles = {{first, first + 1, first + 2}, {first, first + 2, first + 3}};
        for (int c = 0; c < 3; ++c)
        {
            node.m_BoundingBoxMin[c] = centre[c] - (c < 2 ? half : 0.0f);
            node.m_BoundingBoxMax[c] = centre[c] + (c < 2 ? half : 0.0f);
        }
        glGenBuffers(1, &node.m_IndexBuffer.m_uiID);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, node.m_IndexBuffer.m_uiID);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(std::uint32_t) * 6, node.m_Triangles.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return node;
    }
    // A node without an index buffer (never drawn).
    Node& AddNode(const std::string& name, int material = -2)
    {
        m_Nodes.push_back(std::make_unique<Node>());
        Node& node = *m_Nodes.back();
        node.m_Name = name;
        if (material >= -1)
            node.m_MaterialIndices = {material, material};
        m_NodeList.push_back(&node);
        return node;
    }

    // Uploads the vertex buffers (call after the last quad).
    void Upload()
    {
        const std::pair<Ulvo::OpenGL::BufferObject*, const std::vector<float>*> targets[] = {{&m_Positions, &m_vPositions},
                                                                               {&m_TexCoords, &m_vTexCoords}};
        for (const auto& target : targets)
        {
            target.first->Release();
            glGenBuffers(1, &target.first->m_uiID);
            glBindBuffer(GL_ARRAY_BUFFER, target.first->m_uiID);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(float) * target.second->size()),
                         target.second->data(), GL_STATIC_DRAW);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    std::vector<Node*> m_NodeList;
    std::vector<Ulvo::OpenGL::SimpleMaterial> m_Materials;
    Ulvo::OpenGL::BufferObject m_Positions;
    Ulvo::OpenGL::BufferObject m_TexCoords;

private:
    std::vector<std::unique_ptr<Node>> m_Nodes;
    std::vector<float> m_vPositions;
    std::vector<float> m_vTexCoords;
    std::vector<GLuint> m_Textures;
};

// A core that has loaded the staged plug-in, with one OpenGL device "Device" and one created,
// current context "Context" in its configuration, test sources and probes of the plug-in's value
// types ("Test.Source.Mesh", "Test.Probe.NodeList", "Test.Probe.Node", "Test.Probe.Buffer",
// "Test.Probe.Materials"), and a blueprint to build graphs in.
class InversePerspectiveGLTest : public UlvoTest::PluginGraphTest
{
protected:
    InversePerspectiveGLTest() : PluginGraphTest(L"InversePerspective") {}

    void SetUp() override
    {
        UlvoTest::AddDeviceAndContext(m_Core);
        PluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Mesh", FactoryOf<MeshSource>());
        Registry().RegisterFilter("Test.Probe.NodeList", FactoryOf<NodeListProbe>());
        Registry().RegisterFilter("Test.Probe.Node", FactoryOf<NodeProbe>());
        Registry().RegisterFilter("Test.Probe.Buffer", FactoryOf<BufferProbe>());
        Registry().RegisterFilter("Test.Probe.Materials", FactoryOf<MaterialsProbe>());
        glGetError();
    }

    void TearDown() override
    {
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        PluginGraphTest::TearDown();
    }

    // Registers the staged OBJ and TGA readers with the core's loaders (loaded until the test ends).
    void LoadReaderPlugins()
    {
        for (const wchar_t* reader : {L"ObjMeshReader", L"TgaImageReader"})
        {
            m_vReaders.push_back(std::make_unique<UlvoTest::StagedPlugin>(reader));
            m_vReaders.back()->Description()->m_InitCallback(m_Core);
        }
    }

    Ulvo::GFX::ImageLoader& Images() { return Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(m_Core); }

    // A mesh source feeding a new "MeshToNodeList", with a probe on each of its five outputs.
    struct Stage
    {
        std::shared_ptr<MeshSource> source;
        std::shared_ptr<Filter> filter;
        std::shared_ptr<NodeListProbe> nodes;
        std::shared_ptr<MaterialsProbe> materials;
        std::shared_ptr<BufferProbe> positions;
        std::shared_ptr<BufferProbe> normals;
        std::shared_ptr<BufferProbe> texCoords;

        const std::vector<Node*>& Nodes() const { return *DataAt<std::vector<Node*>>(*filter, "Node List"); }
        GLuint Buffer(const std::string& port) const
        {
            return DataAt<Ulvo::OpenGL::BufferObject>(*filter, port)->m_uiID;
        }
        const std::vector<Ulvo::OpenGL::SimpleMaterial>& Materials() const
        {
            return *DataAt<std::vector<Ulvo::OpenGL::SimpleMaterial>>(*filter, "Materials");
        }
        // What the outputs carry now: the vertex buffers and the nodes' buffers.
        std::set<GLuint> Buffers() const
        {
            return BuffersOf(Nodes(), {Buffer("Positions"), Buffer("Normals"), Buffer("TextureCoords")});
        }
    };
    Stage AddStage(Ulvo::GFX::Mesh mesh)
    {
        Stage stage;
        stage.source = Add<MeshSource>("Test.Source.Mesh");
        stage.source->m_Value = std::move(mesh);
        stage.filter = Add("MeshToNodeList");
        Connect(*stage.source, "Out", *stage.filter, "Mesh");
        stage.nodes = ProbeOn<NodeListProbe>(*stage.filter, "Node List", "NodeList");
        stage.materials = ProbeOn<MaterialsProbe>(*stage.filter, "Materials", "Materials");
        stage.positions = ProbeOn<BufferProbe>(*stage.filter, "Positions", "Buffer");
        stage.normals = ProbeOn<BufferProbe>(*stage.filter, "Normals", "Buffer");
        stage.texCoords = ProbeOn<BufferProbe>(*stage.filter, "TextureCoords", "Buffer");
        return stage;
    }

    // Whether each output's probe saw its value flagged valid in the last run, in port order.
    static std::vector<bool> LastFlags(const Stage& stage)
    {
        return {stage.nodes->m_vSeen.back().m_bValid, stage.materials->m_vSeen.back().m_bValid,
                stage.positions->m_vSeen.back().m_bValid, stage.normals->m_vSeen.back().m_bValid,
                stage.texCoords->m_vSeen.back().m_bValid};
    }

private:
    std::vector<std::unique_ptr<UlvoTest::StagedPlugin>> m_vReaders;
};
} // namespace InversePerspectiveTest
