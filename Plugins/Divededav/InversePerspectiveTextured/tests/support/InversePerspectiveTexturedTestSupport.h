// Test support of the textured layered-perspective plug-in: the staged plug-in in a core with a
// real OpenGL device and current context, test sources and probes of its value types, and a mesh
// source feeding "MeshtoObjectListBuffer" with a probe on each output.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/ImageLoader.h"
#include "GLRenderDevice/GLPortTypes.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"
#include "support/MeshGroupsTestSupport.h"
#include "support/PluginTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace InversePerspectiveTexturedTest
{
using namespace Ulvo::DiveDedav;
using InversePerspectivewithTexture::KestruneObject;
using InversePerspectivewithTexture::KestruneObjectListPort;
using UlvoTest::DataAt;
using UlvoTest::FactoryOf;
using UlvoTest::ProbeFilterT;
using UlvoTest::SourceFilterT;

using MeshSource = SourceFilterT<Ulvo::GFX::Mesh>;
using ObjectListProbe = ProbeFilterT<std::vector<KestruneObject*>, KestruneObjectListPort>;
using BufferProbe = ProbeFilterT<Ulvo::OpenGL::BufferObject>;
using MaterialsProbe = ProbeFilterT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;

// A core that has loaded the staged plug-in, with one OpenGL device "Device" and one created,
// current context "Context" in its configuration, test sources and probes of the plug-in's value
// types ("Test.Source.Mesh", "Test.Probe.ObjectList", "Test.Probe.Buffer", "Test.Probe.Materials"),
// and a blueprint to build graphs in. No GL error may be pending at the end.
class InversePerspectiveTexturedGLTest : public UlvoTest::PluginGraphTest
{
protected:
    InversePerspectiveTexturedGLTest() : PluginGraphTest(L"InversePerspectiveTextured") {}

    void SetUp() override
    {
        UlvoTest::AddDeviceAndContext(m_Core);
        PluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Mesh", FactoryOf<MeshSource>());
        Registry().RegisterFilter("Test.Probe.ObjectList", FactoryOf<ObjectListProbe>());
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
    void LoadReaderPlugins() { m_pReaders = std::make_unique<UlvoTest::StagedReaders>(m_Core); }
    Ulvo::GFX::ImageLoader& Images() { return Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(m_Core); }

    // The buffer outputs of "MeshtoObjectListBuffer", in port order.
    static const std::vector<std::string>& BufferOutputs()
    {
        static const std::vector<std::string> names = {"Positions", "Normals", "TextureCoord", "MaterialIndices"};
        return names;
    }

    // A mesh source feeding a new "MeshtoObjectListBuffer", with a probe on each of its six outputs.
    struct Stage
    {
        std::shared_ptr<MeshSource> source;
        std::shared_ptr<Filter> filter;
        std::shared_ptr<ObjectListProbe> objects;
        std::vector<std::shared_ptr<BufferProbe>> buffers; // as BufferOutputs()
        std::shared_ptr<MaterialsProbe> materials;

        const std::vector<KestruneObject*>& Objects() const
        {
            return *DataAt<std::vector<KestruneObject*>>(*filter, "ObjectList");
        }
        GLuint Buffer(const std::string& port) const { return DataAt<Ulvo::OpenGL::BufferObject>(*filter, port)->m_uiID; }
        const std::vector<Ulvo::OpenGL::SimpleMaterial>& Materials() const
        {
            return *DataAt<std::vector<Ulvo::OpenGL::SimpleMaterial>>(*filter, "Materials");
        }
        // What the outputs carry now: the non-zero vertex buffers and the objects' buffers.
        std::set<GLuint> Buffers() const
        {
            std::set<GLuint> names;
            for (const std::string& port : BufferOutputs())
                names.insert(Buffer(port));
            for (const KestruneObject* object : Objects())
                names.insert({object->m_IndexBuffer.m_uiID, object->m_MaterialIndexBuffer.m_uiID});
            names.erase(0);
            return names;
        }
        // Whether each probe saw its value flagged valid in the last run, in port order.
        std::vector<bool> LastFlags() const
        {
            std::vector<bool> flags = {objects->m_vSeen.back().m_bValid};
            for (const auto& probe : buffers)
                flags.push_back(probe->m_vSeen.back().m_bValid);
            flags.push_back(materials->m_vSeen.back().m_bValid);
            return flags;
        }
    };
    Stage AddStage(Ulvo::GFX::Mesh mesh)
    {
        Stage stage;
        stage.source = Add<MeshSource>("Test.Source.Mesh");
        stage.source->m_Value = std::move(mesh);
        stage.filter = Add("MeshtoObjectListBuffer");
        Connect(*stage.source, "Out", *stage.filter, "Mesh");
        stage.objects = ProbeOn<ObjectListProbe>(*stage.filter, "ObjectList", "ObjectList");
        for (const std::string& port : BufferOutputs())
            stage.buffers.push_back(ProbeOn<BufferProbe>(*stage.filter, port, "Buffer"));
        stage.materials = ProbeOn<MaterialsProbe>(*stage.filter, "Materials", "Materials");
        return stage;
    }

    // The flags of a converting run: every output but "MaterialIndices" valid.
    static std::vector<bool> Converted() { return {true, true, true, true, false, true}; }
    static std::vector<bool> NoneValid() { return std::vector<bool>(6, false); }

private:
    std::unique_ptr<UlvoTest::StagedReaders> m_pReaders;
};
} // namespace InversePerspectiveTexturedTest
