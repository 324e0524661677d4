// Test support of the GL filter plug-in: the staged plug-in loaded into a core with a real device
// and context, graphs of its filters with test sources and probes, texture read-back and images
// of it, the GL objects alive and the drawing state, and a blueprint save, load and run round
// trip; meshes, mesh buffers and the reader plug-ins for the mesh filters and renderers (meshes
// themselves: MeshTestSupport.h).
#pragma once

#include "DiveDedav/Mesh.h"
#include "DiveDedav/SubjectMembershipsT.h"
#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/MeshTestSupport.h"
#include "support/GLPluginGraphTest.h"
#include "support/PluginTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
using namespace Ulvo::DiveDedav;
using UlvoTest::DataAt;
using UlvoTest::FactoryOf;
using UlvoTest::FindPort;
using UlvoTest::PortNames;
using UlvoTest::ProbeFilterT;
using UlvoTest::SourceFilterT;

// A staged plug-in, by default the GL filter plug-in.
inline std::wstring StagedPluginPath(const std::string& name = "GLFilterPack")
{
    return UlvoTest::StagedPluginPath(std::wstring(name.begin(), name.end()));
}

class StagedPlugin : public UlvoTest::StagedPlugin
{
public:
    explicit StagedPlugin(const std::string& name = "GLFilterPack")
        : UlvoTest::StagedPlugin(std::wstring(name.begin(), name.end()))
    {
    }
};

using UlvoTest::AddDeviceAndContext;
using UlvoTest::Added;
using UlvoTest::LivingNames;
using UlvoTest::MakeTexture2D;
using UlvoTest::ReadDepth2D;
using UlvoTest::ReadTexture2D;
using UlvoTest::SaveTexturePng;

// Adds a created, current core-profile context "Core" (OpenGL 4.5) to the core's configuration;
// being the last one, it is the context new GL filters take. Whether the current context is one.
inline bool AddCoreProfileContext(Ulvo::Core& core)
{
    const auto options = UlvoTest::Options(4, 5, {0x9126, 1}); // WGL/GLX_CONTEXT_PROFILE_MASK: core
    Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core).AddContext(
        "GLRenderDevice", nullptr, UlvoTest::MakeCreatedGLContext("Core", &options));
    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    return profile == GL_CONTEXT_CORE_PROFILE_BIT;
}

using UlvoTest::TextureSource2D;
using TextureSource3D = SourceFilterT<Ulvo::OpenGL::TextureObject3D>;
using FloatSource = SourceFilterT<float>;
using IntSource = SourceFilterT<int>;
using Vector2iSource = SourceFilterT<Ulvo::Vector2i>;
// A GL object name such as a sampler's.
using GLuintSource = SourceFilterT<GLuint, Ulvo::OpenGL::GLuintPort>;
using UlvoTest::TextureProbe2D;
using IntProbe = ProbeFilterT<int>;
using MeshSource = SourceFilterT<Ulvo::GFX::Mesh>;
using BufferProbe = ProbeFilterT<Ulvo::OpenGL::BufferObject>;
using MaterialGroupsProbe = ProbeFilterT<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>;
using MaterialsProbe = ProbeFilterT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;
using UlvoTest::MatrixSource;
using LightSourceSource = SourceFilterT<Ulvo::GFX::LightSource>;
using Vector3Source = SourceFilterT<Ulvo::Vector3f>;
using BufferSource = SourceFilterT<Ulvo::OpenGL::BufferObject>;
using Vector4Source = SourceFilterT<Ulvo::Vector4f>;
using FloatListSource = SourceFilterT<std::vector<float>>;
using Vector3ListSource = SourceFilterT<std::vector<Ulvo::Vector3f>>;
using Vector4ListSource = SourceFilterT<std::vector<Ulvo::Vector4f>>;
using TextureProbe3D = ProbeFilterT<Ulvo::OpenGL::TextureObject3D>;
using StringSource = SourceFilterT<std::string>;
using Vector2Source = SourceFilterT<Ulvo::Vector2f>;

// Records "added <name>" and "removed <name>" for every port the filters it joined add or remove.
class PortLog : public FilterObserver
{
public:
    void OnPortAdded(PortHandle<Port> handle) override { m_vEntries.push_back("added " + handle->GetName()); }
    void OnPortRemoved(PortHandle<Port> handle) override { m_vEntries.push_back("removed " + handle->GetName()); }

    std::vector<std::string> m_vEntries;
    Ulvo::SubjectMembershipsT<FilterObserver> m_Memberships{*this};
};

inline GLuint MakeTexture3D(GLenum internalFormat, int width, int height, int depth)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexStorage3D(GL_TEXTURE_3D, 1, internalFormat, width, height, depth);
    glBindTexture(GL_TEXTURE_3D, 0);
    return texture;
}

// The faces in GL order (+X, -X, +Y, -Y, +Z, -Z): their colours and their cells (column, band)
// in a cross four faces wide and three high, bands counted from the first row of the image:
// -X, +Z, +X, -Z across the middle band, +Y above +Z in the first band, -Y below it in the last.
inline const std::uint8_t FaceColours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
inline const int FaceCells[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};

// A cross of faces of face x face texels; cells outside the cross are grey.
inline std::string CrossTga(int face)
{
    const int width = 4 * face;
    const int height = 3 * face;
    std::vector<std::uint8_t> rgba(size_t(width * height * 4), 128);
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < face; ++y)
            for (int x = 0; x < face; ++x)
            {
                const size_t texel = size_t((FaceCells[f][1] * face + y) * width + FaceCells[f][0] * face + x);
                for (int c = 0; c < 3; ++c)
                    rgba[4 * texel + size_t(c)] = FaceColours[f][c];
                rgba[4 * texel + 3] = 255;
            }
    return TgaFile(width, height, rgba);
}

// The names of one kind of GL object that exist in the current context (those below 4096, which
// is far more than a test makes): taken before and after a step, they show what the step made
// or deleted.
inline std::set<GLuint> LiveNames(GLboolean (*isName)(GLuint))
{
    std::set<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name)
        if (isName(name))
            names.insert(name);
    return names;
}
inline std::set<GLuint> LivePrograms()
{
    return LiveNames([](GLuint name) { return glIsProgram(name); });
}
inline std::set<GLuint> LiveSamplers()
{
    return LiveNames([](GLuint name) { return glIsSampler(name); });
}
// The names in after that are not in before.
inline std::vector<GLuint> NewNames(const std::set<GLuint>& before, const std::set<GLuint>& after)
{
    std::vector<GLuint> added;
    for (GLuint name : after)
        if (!before.count(name))
            added.push_back(name);
    return added;
}

// The compute invocations the driver ran during the step (a graph run, say).
inline GLuint64 ComputeInvocationsOf(const std::function<void()>& step)
{
    return UlvoTest::QueryResultOf(GL_COMPUTE_SHADER_INVOCATIONS_ARB, step);
}

// What a drawing filter may leave behind after a run.
struct DrawingState
{
    GLint frameBuffer = -1;
    GLint program = -1;
    bool depthTest = false;
    std::array<GLint, 4> viewport = {};
    float pointSize = 0.0f;

    static DrawingState Now()
    {
        DrawingState state;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &state.frameBuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        state.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        glGetIntegerv(GL_VIEWPORT, state.viewport.data());
        glGetFloatv(GL_POINT_SIZE, &state.pointSize);
        return state;
    }
    bool operator==(const DrawingState& other) const
    {
        return frameBuffer == other.frameBuffer && program == other.program && depthTest == other.depthTest &&
               viewport == other.viewport && pointSize == other.pointSize;
    }
};

inline void PrintTo(const DrawingState& state, std::ostream* out)
{
    *out << "{framebuffer " << state.frameBuffer << ", program " << state.program << ", depth test " << state.depthTest
         << ", viewport " << state.viewport[0] << " " << state.viewport[1] << " " << state.viewport[2] << " "
         << state.viewport[3] << ", point size " << state.pointSize << "}";
}

// A core that has loaded the staged plug-in, with one OpenGL device "Device" and one created,
// current context "Context" in its configuration (the GL filters pick both up), the test
// sources and probes registered beside the plug-in's filters, and a blueprint to build graphs in.
class GLFilterPackGLTest : public UlvoTest::GLPluginGraphTest
{
protected:
    GLFilterPackGLTest() : GLPluginGraphTest(L"GLFilterPack") {}

    void SetUp() override
    {
        GLPluginGraphTest::SetUp();

        FilterRegistry& registry = Registry();
        registry.RegisterFilter("Test.Source.Texture3D", FactoryOf<TextureSource3D>());
        registry.RegisterFilter("Test.Probe.Int", FactoryOf<IntProbe>());
        registry.RegisterFilter("Test.Source.Mesh", FactoryOf<MeshSource>());
        registry.RegisterFilter("Test.Probe.Buffer", FactoryOf<BufferProbe>());
        registry.RegisterFilter("Test.Probe.MaterialGroups", FactoryOf<MaterialGroupsProbe>());
        registry.RegisterFilter("Test.Probe.Materials", FactoryOf<MaterialsProbe>());
        registry.RegisterFilter("Test.Source.LightSource", FactoryOf<LightSourceSource>());
        registry.RegisterFilter("Test.Source.Vector3f", FactoryOf<Vector3Source>());
        registry.RegisterFilter("Test.Source.Float", FactoryOf<FloatSource>());
        registry.RegisterFilter("Test.Source.Buffer", FactoryOf<BufferSource>());
        registry.RegisterFilter("Test.Source.Int", FactoryOf<IntSource>());
        registry.RegisterFilter("Test.Source.Vector2i", FactoryOf<Vector2iSource>());
        registry.RegisterFilter("Test.Source.GLuint", FactoryOf<GLuintSource>());
        registry.RegisterFilter("Test.Source.Vector4f", FactoryOf<Vector4Source>());
        registry.RegisterFilter("Test.Source.VecOfFloat", FactoryOf<FloatListSource>());
        registry.RegisterFilter("Test.Source.VecOfVec3f", FactoryOf<Vector3ListSource>());
        registry.RegisterFilter("Test.Source.VecOfVec4f", FactoryOf<Vector4ListSource>());
        registry.RegisterFilter("Test.Probe.Texture3D", FactoryOf<TextureProbe3D>());
        registry.RegisterFilter("Test.Source.String", FactoryOf<StringSource>());
        registry.RegisterFilter("Test.Source.Vector2f", FactoryOf<Vector2Source>());
        glGetError();
    }

    // Registers the staged reader plug-ins, by default the OBJ and TGA readers, with the core's
    // mesh and image loaders (they stay loaded until the end of the test).
    void LoadReaderPlugins(std::initializer_list<const char*> names = {"ObjMeshReader", "TgaImageReader"})
    {
        for (const char* name : names)
        {
            m_vReaderPlugins.push_back(std::make_unique<StagedPlugin>(name));
            m_vReaderPlugins.back()->Description()->m_InitCallback(m_Core);
        }
    }

    // A "Test.Source.Mesh" handing on the mesh (valid in every run until the test says otherwise)
    // into a new "OpenGL.MeshToBuffer"; a mesh renderer's test connects the filter's outputs to
    // its renderer and runs.
    struct MeshBuffers
    {
        std::shared_ptr<MeshSource> source;
        std::shared_ptr<Filter> filter;
    };
    MeshBuffers AddMeshBuffers(Ulvo::GFX::Mesh mesh)
    {
        MeshBuffers stage{Add<MeshSource>("Test.Source.Mesh"), Add("OpenGL.MeshToBuffer")};
        stage.source->m_Value = std::move(mesh);
        Connect(*stage.source, "Out", *stage.filter, "Mesh");
        return stage;
    }

private:
    std::vector<std::unique_ptr<StagedPlugin>> m_vReaderPlugins;
};
} // namespace GLFilterPackTest
