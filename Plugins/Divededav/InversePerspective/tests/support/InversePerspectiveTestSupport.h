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

#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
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
