// Test support of the perspective study plug-in: the staged plug-in in a core with a real OpenGL
// device and current context, test sources and probes of its value types, and a mesh source
// feeding "MeshToNodeList".
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/Mesh.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"
#include "support/GLBuffers.h"
#include "support/GLPluginGraphTest.h"
#include "support/MeshBuilder.h"
#include "support/MeshGroupsTestSupport.h"
#include "support/PluginTestSupport.h"
#include "support/TgaFile.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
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

// A core that has loaded the staged plug-in, with one OpenGL device "Device" and one created,
// current context "Context" in its configuration, test sources and probes of the plug-in's value
// types ("Test.Source.Mesh", "Test.Probe.NodeList", "Test.Probe.Node", "Test.Probe.Buffer",
// "Test.Probe.Materials") beside those of every GL plug-in graph, and a blueprint to build graphs
// in. No GL error may be pending at the end.
class InversePerspectiveGLTest : public UlvoTest::GLPluginGraphTest
{
protected:
    InversePerspectiveGLTest() : GLPluginGraphTest(L"InversePerspective") {}

    void SetUp() override
    {
        GLPluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Mesh", FactoryOf<MeshSource>());
        Registry().RegisterFilter("Test.Probe.NodeList", FactoryOf<NodeListProbe>());
        Registry().RegisterFilter("Test.Probe.Node", FactoryOf<NodeProbe>());
        Registry().RegisterFilter("Test.Probe.Buffer", FactoryOf<BufferProbe>());
        Registry().RegisterFilter("Test.Probe.Materials", FactoryOf<MaterialsProbe>());
    }

    // Registers the staged OBJ and TGA readers with the core's loaders (loaded until the test ends).
    void LoadReaderPlugins() { m_pReaders = std::make_unique<UlvoTest::StagedReaders>(m_Core); }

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

private:
    std::unique_ptr<UlvoTest::StagedReaders> m_pReaders;
};
} // namespace InversePerspectiveTest
