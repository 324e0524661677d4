// Test support of the GL filter plug-in: the staged plug-in loaded into a core with a real device
// and context, graphs of its filters with test sources and probes, texture read-back and images
// of it, the GL objects alive and the drawing state, and a blueprint save, load and run round
// trip; meshes, mesh buffers and the reader plug-ins for the mesh filters and renderers (meshes
// themselves: MeshTestSupport.h).
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Mesh.h"
#include "DiveDedav/PluginDescription.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device.h"
#include "GLRenderDevice/GLPortTypes.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/MeshTestSupport.h"
#include "Platform/Library.h"
#include "Platform/Utf8.h"
#include "support/FlowGraphTestSupport.h"
#include "support/PngFile.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
using namespace Ulvo::DiveDedav;

// A staged plug-in: bin/Win32/Plugins/ beside the test programs' bin/Tests/.
inline std::wstring StagedPluginPath(const std::string& name = "GLFilterPack")
{
    return Ulvo::GetExecutableDirectory() + L"../Win32/Plugins/" + std::wstring(name.begin(), name.end()) + L".so";
}

// A staged plug-in (by default the GL filter plug-in) loaded by path as the host loads it,
// unloaded with the object.
class StagedPlugin
{
public:
    explicit StagedPlugin(const std::string& name = "GLFilterPack")
        : m_hLibrary(Ulvo::Platform::LoadLibraryFile(StagedPluginPath(name)))
    {
        if (!m_hLibrary)
            throw std::runtime_error(name + ".so: " + Ulvo::Platform::GetLastLibraryError());
        m_GetDescription = reinterpret_cast<Ulvo::GetPluginDescriptionFunction>(
            Ulvo::Platform::GetLibrarySymbol(m_hLibrary, "GetPluginDescription"));
        if (!m_GetDescription)
            throw std::runtime_error(name + ".so has no GetPluginDescription");
    }
    ~StagedPlugin() { Ulvo::Platform::FreeLibraryFile(m_hLibrary); }
    StagedPlugin(const StagedPlugin&) = delete;
    StagedPlugin& operator=(const StagedPlugin&) = delete;

    Ulvo::PluginDescription* Description() const { return m_GetDescription(); }
    Ulvo::Platform::LibraryHandle Handle() const { return m_hLibrary; }

private:
    Ulvo::Platform::LibraryHandle m_hLibrary;
    Ulvo::GetPluginDescriptionFunction m_GetDescription = nullptr;
};

// Puts one OpenGL device "Device" and one created, current context "Context" into the core's
// device configuration, where the GL filters pick them up.
inline void AddDeviceAndContext(Ulvo::Core& core)
{
    auto& configuration = Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
    Ulvo::GFX::RenderDevicePtr device(new Ulvo::OpenGL::Device(core, "Device", Ulvo::Dictionary()),
                                      [](Ulvo::GFX::RenderDevice* d) { delete d; });
    configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), std::move(device));
    configuration.AddContext("GLRenderDevice", nullptr, UlvoTest::MakeCreatedGLContext("Context"));
}

// Hands on a pointer to its value with a chosen valid flag every run; a null m_pHandOn hands on
// no data (a producer that delivered nothing). Registered as "Test.Source.<kind>".
template <typename T>
class SourceFilterT : public Filter
{
public:
    SourceFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hOut, std::make_unique<SimplePortT<T>>(PortSettings(Source, "Out")));
    }
    void Serialize(Serialization::Serializer& serializer) override { serializer.Serialize("hOut", m_hOut); }
    void Execute(ScopeExecuter&) override { m_hOut->SetData(m_pHandOn, m_bValid); }

    T m_Value{};
    T* m_pHandOn = &m_Value;
    bool m_bValid = true;
    PortHandle<SimplePortT<T>> m_hOut;
};

// Records, every run, what its input "In" carries. Registered as "Test.Probe.<kind>".
template <typename T>
class ProbeFilterT : public Filter
{
public:
    struct Seen
    {
        const T* m_pData;
        bool m_bValid;
        T m_Value; // a copy when there was data
    };

    ProbeFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hIn, std::make_unique<SimplePortT<T>>(PortSettings(Receiving, "In")));
    }
    void Serialize(Serialization::Serializer& serializer) override { serializer.Serialize("hIn", m_hIn); }
    void Execute(ScopeExecuter&) override
    {
        const T* data = m_hIn->GetData();
        m_vSeen.push_back({data, m_hIn->IsValid(), data ? *data : T{}});
    }

    std::vector<Seen> m_vSeen;
    PortHandle<SimplePortT<T>> m_hIn;
};

using TextureSource2D = SourceFilterT<Ulvo::OpenGL::TextureObject2D>;
using TextureSource3D = SourceFilterT<Ulvo::OpenGL::TextureObject3D>;
using TextureProbe2D = ProbeFilterT<Ulvo::OpenGL::TextureObject2D>;
using IntProbe = ProbeFilterT<int>;
using MeshSource = SourceFilterT<Ulvo::GFX::Mesh>;
using BufferProbe = ProbeFilterT<Ulvo::OpenGL::BufferObject>;
using MaterialGroupsProbe = ProbeFilterT<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>;
using MaterialsProbe = ProbeFilterT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;
using MatrixSource = SourceFilterT<Ulvo::Matrix44f>;
using LightSourceSource = SourceFilterT<Ulvo::GFX::LightSource>;
using Vector3Source = SourceFilterT<Ulvo::Vector3f>;
using FloatSource = SourceFilterT<float>;
using BufferSource = SourceFilterT<Ulvo::OpenGL::BufferObject>;

template <typename F>
FilterDesc::Factory FactoryOf()
{
    return [](Ulvo::Core& core, const std::string& name) -> Filter* { return new F(core, name); };
}

inline PortHandle<Port> FindPort(const Filter& filter, const std::string& name)
{
    for (const auto& handle : filter.GetPortHandles())
        if (handle->GetName() == name)
            return handle;
    throw std::logic_error("no port \"" + name + "\" on " + filter.GetTypeName());
}

// The output (source true) or input of that name: a filter may have one of each.
inline PortHandle<Port> FindPort(const Filter& filter, const std::string& name, bool source)
{
    for (const auto& handle : filter.GetPortHandles())
        if (handle->GetName() == name && handle->IsSourcePort() == source)
            return handle;
    throw std::logic_error("no " + std::string(source ? "output" : "input") + " \"" + name + "\" on " +
                           filter.GetTypeName());
}

// What a port of the filter points at (an output: the value it hands on), null when nothing.
template <typename T>
T* DataAt(const Filter& filter, const std::string& port)
{
    return static_cast<T*>((*FindPort(filter, port)).GetDataPointer());
}

inline std::vector<std::string> PortNames(const Filter& filter)
{
    std::vector<std::string> names;
    for (const auto& handle : filter.GetPortHandles())
        names.push_back(handle->GetName());
    return names;
}

// A texture of the size with storage of the format; level 0 filled from the RGBA floats when
// given (width x height x 4 of them). Unbound afterwards.
inline GLuint MakeTexture2D(GLenum internalFormat, int width, int height, const std::vector<float>& rgba = {},
                            int levels = 1)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, levels, internalFormat, width, height);
    if (!rgba.empty())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

inline GLuint MakeTexture3D(GLenum internalFormat, int width, int height, int depth)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexStorage3D(GL_TEXTURE_3D, 1, internalFormat, width, height, depth);
    glBindTexture(GL_TEXTURE_3D, 0);
    return texture;
}

// The RGBA floats of a level of a 2D texture, row by row from the bottom.
inline std::vector<float> ReadTexture2D(GLuint texture, int level = 0)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<float> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    glGetTextureImage(texture, level, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}

// A texture's level 0 as a PNG under the name (".png" added) in the current directory, to be
// looked at: each texel a square of scale x scale pixels, each colour channel clamped to [0, 1],
// shown opaque (alpha is data a viewer would blend away), top row first.
inline bool SaveTexturePng(GLuint texture, const std::string& name, int scale = 8)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    const std::vector<float> texels = ReadTexture2D(texture);
    std::vector<std::uint8_t> rgba;
    for (GLint y = height * scale - 1; y >= 0; --y)
        for (GLint x = 0; x < width * scale; ++x)
        {
            for (GLint c = 0; c < 3; ++c)
            {
                const float value = texels[size_t(4 * (width * (y / scale) + x / scale) + c)];
                rgba.push_back(static_cast<std::uint8_t>(std::min(1.0f, std::max(0.0f, value)) * 255.0f + 0.5f));
            }
            rgba.push_back(255);
        }
    return UlvoTest::WritePng(name + ".png", width * scale, height * scale, rgba);
}

// The depths of level 0 of a depth texture, row by row from the bottom.
inline std::vector<float> ReadDepth2D(GLuint texture)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<float> depths(static_cast<size_t>(width) * static_cast<size_t>(height));
    glGetTextureImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, static_cast<GLsizei>(depths.size() * sizeof(float)),
                      depths.data());
    return depths;
}

// The names among the first few hundred that the query (glIsTexture, glIsBuffer, glIsFramebuffer,
// glIsProgram ...) knows as objects; the driver hands out small names. A framebuffer is an object
// once it has been bound.
template <typename IsName>
std::set<GLuint> LivingNames(IsName isName)
{
    std::set<GLuint> names;
    for (GLuint name = 1; name < 512; ++name)
        if (isName(name))
            names.insert(name);
    return names;
}

// The names of the second set that the first lacks.
inline std::set<GLuint> Added(const std::set<GLuint>& before, const std::set<GLuint>& after)
{
    std::set<GLuint> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::inserter(added, added.end()));
    return added;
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
class GLFilterPackGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Core);
        AddDeviceAndContext(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);

        FilterRegistry& registry = Registry();
        registry.RegisterFilter("Test.Source.Texture2D", FactoryOf<TextureSource2D>());
        registry.RegisterFilter("Test.Source.Texture3D", FactoryOf<TextureSource3D>());
        registry.RegisterFilter("Test.Probe.Texture2D", FactoryOf<TextureProbe2D>());
        registry.RegisterFilter("Test.Probe.Int", FactoryOf<IntProbe>());
        registry.RegisterFilter("Test.Source.Mesh", FactoryOf<MeshSource>());
        registry.RegisterFilter("Test.Probe.Buffer", FactoryOf<BufferProbe>());
        registry.RegisterFilter("Test.Probe.MaterialGroups", FactoryOf<MaterialGroupsProbe>());
        registry.RegisterFilter("Test.Probe.Materials", FactoryOf<MaterialsProbe>());
        registry.RegisterFilter("Test.Source.Matrix44f", FactoryOf<MatrixSource>());
        registry.RegisterFilter("Test.Source.LightSource", FactoryOf<LightSourceSource>());
        registry.RegisterFilter("Test.Source.Vector3f", FactoryOf<Vector3Source>());
        registry.RegisterFilter("Test.Source.Float", FactoryOf<FloatSource>());
        registry.RegisterFilter("Test.Source.Buffer", FactoryOf<BufferSource>());
        m_pBlueprint = NewBlueprint();
        glGetError();
    }

    // The filters go before the registry, the registry (holding the plug-in's factories) before
    // the plug-in.
    void TearDown() override
    {
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        for (GLuint texture : m_vTextures)
            glDeleteTextures(1, &texture);
        m_pBlueprint.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    FilterRegistry& Registry() { return Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core); }

    std::shared_ptr<Blueprint> NewBlueprint()
    {
        auto blueprint = std::make_shared<Blueprint>(&Registry(), &m_Logger);
        blueprint->CreateGlobalScope();
        return blueprint;
    }

    // A filter made through the registry (ports made, initialised) in the blueprint's global scope.
    template <typename F = Filter>
    std::shared_ptr<F> Add(const std::string& name)
    {
        std::shared_ptr<Filter> filter = m_pBlueprint->CreateFilter(name, m_pBlueprint->GetGlobalScope());
        if (!filter)
            throw std::logic_error("the registry made no " + name);
        return std::dynamic_pointer_cast<F>(filter);
    }

    void Connect(const Filter& from, const std::string& output, const Filter& to, const std::string& input)
    {
        ASSERT_TRUE(m_pBlueprint->Connect(FindPort(from, output, true), FindPort(to, input, false)))
            << output << " -> " << input;
    }

    // Validates and runs the blueprint once, as the editor does.
    void Run()
    {
        ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger)) << (m_Logger.m_Errors.empty() ? "" : m_Logger.m_Errors.back());
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }

    // Registers the staged OBJ and TGA readers with the core's mesh and image loaders (they stay
    // loaded until the end of the test).
    void LoadReaderPlugins()
    {
        for (const char* name : {"ObjMeshReader", "TgaImageReader"})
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

    // Texture names the fixture deletes at the end.
    GLuint Keep(GLuint texture)
    {
        m_vTextures.push_back(texture);
        return texture;
    }

    // Saves the blueprint into the document, then replaces it by a new blueprint loaded from it;
    // loading must report nothing.
    void SaveAndLoad(TiXmlDocument& document)
    {
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        m_pBlueprint.reset();
        m_pBlueprint = NewBlueprint();
        Serialization::SaveInfo loadInfo;
        m_pBlueprint->Load(loadInfo, &document);
        EXPECT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
    }

    // The blueprint's only filter of the type.
    template <typename F = Filter>
    std::shared_ptr<F> FilterOfType(const std::string& type) const
    {
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        for (const auto& entry : filters)
            if (entry.first->GetTypeName() == type)
                return std::dynamic_pointer_cast<F>(entry.first);
        throw std::logic_error("no filter of type " + type);
    }

    // The filter at the other end of the first edge of the port (a loaded graph's sources and
    // probes are found this way); of its output (source true) or input of that name when the
    // filter has both.
    template <typename F = Filter>
    std::shared_ptr<F> Neighbour(const Filter& filter, const std::string& port) const
    {
        return NeighbourAt<F>(FindPort(filter, port), port);
    }
    template <typename F = Filter>
    std::shared_ptr<F> Neighbour(const Filter& filter, const std::string& port, bool source) const
    {
        return NeighbourAt<F>(FindPort(filter, port, source), port);
    }

    // The element names under "UserData" of the saved filter of the type, in document order.
    static std::vector<std::string> SavedKeys(const TiXmlDocument& document, const std::string& type)
    {
        std::vector<std::string> keys;
        const TiXmlElement* found = nullptr;
        FindFilterElement(document.RootElement(), type, found);
        if (!found)
            throw std::logic_error("no saved filter of type " + type);
        const TiXmlElement* userData = found->FirstChildElement("UserData");
        for (const TiXmlElement* key = userData ? userData->FirstChildElement() : nullptr; key;
             key = key->NextSiblingElement())
            keys.push_back(key->Value());
        return keys;
    }

    Ulvo::Core m_Core;
    StagedPlugin m_Plugin;
    std::vector<std::unique_ptr<StagedPlugin>> m_vReaderPlugins;
    FlowGraphTest::RecordingLogger m_Logger;
    std::shared_ptr<Blueprint> m_pBlueprint;

private:
    // The "Filter" element whose "Type" child or attribute names the type.
    static void FindFilterElement(const TiXmlElement* element, const std::string& type, const TiXmlElement*& found)
    {
        for (; element && !found; element = element->NextSiblingElement())
        {
            if (std::string(element->Value()) == "Filter" && NamesType(*element, type))
                found = element;
            else
                FindFilterElement(element->FirstChildElement(), type, found);
        }
    }
    static bool NamesType(const TiXmlElement& filter, const std::string& type)
    {
        for (const TiXmlElement* child = filter.FirstChildElement(); child; child = child->NextSiblingElement())
            if (child->Attribute("value") && type == child->Attribute("value"))
                return true;
        return false;
    }

    template <typename F>
    std::shared_ptr<F> NeighbourAt(const PortHandle<Port>& handle, const std::string& port) const
    {
        const std::vector<std::shared_ptr<Edge>> edges = m_pBlueprint->GetEdgesOfPort(handle);
        if (edges.empty())
            throw std::logic_error("no edge at " + port);
        const PortHandle<Port>& other =
            edges.front()->GetSource() == handle ? edges.front()->GetDestination() : edges.front()->GetSource();
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        for (const auto& entry : filters)
            if (static_cast<PortOwner*>(entry.first.get()) == other.GetOwner())
                return std::dynamic_pointer_cast<F>(entry.first);
        throw std::logic_error("no filter at the other end of " + port);
    }

    std::vector<GLuint> m_vTextures;
};
} // namespace GLFilterPackTest
