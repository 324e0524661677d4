// Test support of the two layered-perspective renderers: quads facing the camera in shared vertex
// buffers and one index buffer, as material groups (the textured renderer) and as objects (the
// multi-object renderer), their textures and materials; the colour, normal and depth targets;
// every input fed by a test source; uniforms read back from the renderer's program.
#pragma once

#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"
#include "support/GLPluginGraphTest.h"
#include "support/PixelSpans.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace LayeredRendererTest
{
using InversePerspectivewithTexture::KestruneObject;
using InversePerspectivewithTexture::KestruneObjectListPort;
using Ulvo::Matrix44f;
using Ulvo::DiveDedav::Filter;
using Ulvo::DiveDedav::FilterRegistry;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::SimpleMaterialGroup;
using Ulvo::OpenGL::TextureObject2D;
using UlvoTest::SourceFilterT;

using FloatsSource = SourceFilterT<std::vector<float>>;
using MaterialsSource = SourceFilterT<std::vector<SimpleMaterial>>;
using GroupsSource = SourceFilterT<std::vector<SimpleMaterialGroup>>;
using BufferSource = SourceFilterT<BufferObject>;
using SamplerSource = SourceFilterT<GLuint, Ulvo::OpenGL::GLuintPort>;
using ObjectListSource = SourceFilterT<std::vector<KestruneObject*>, KestruneObjectListPort>;
using TextureSource = UlvoTest::TextureSource2D;
using MatrixSource = UlvoTest::MatrixSource;

using Rgba = std::array<int, 4>;

enum class Renderer
{
    Textured,
    MultiObject,
};
inline const char* TypeOf(Renderer renderer)
{
    return renderer == Renderer::Textured ? "InversePerspectivewithTexture" : "RPwithTextureMultiObjects";
}

// Quads, most of them in a plane z = centre z facing +z, all with the normal (0, 0, 1) and the
// texture coordinates (0, 0) to (1, 1) from corner to corner, one after the other in one index
// buffer; each is a material group and an object of its own. The scene owns its GL objects.
class QuadScene
{
public:
    QuadScene() = default;
    QuadScene(const QuadScene&) = delete;
    QuadScene& operator=(const QuadScene&) = delete;
    ~QuadScene()
    {
        for (auto& object : m_Objects)
            object->m_IndexBuffer.Release();
        for (BufferObject* buffer : {&m_Positions, &m_Normals, &m_TexCoords, &m_Indices})
            buffer->Release();
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
    }

    // A material whose "Diffuse" texture (kind as given) holds the texels (width x height RGBA
    // bytes, bottom row first).
    int AddMaterial(const std::vector<Rgba>& texels, int width = 1, int height = 1, const std::string& kind = "Diffuse")
    {
        std::vector<std::uint8_t> bytes;
        for (const Rgba& texel : texels)
            for (int channel : texel)
                bytes.push_back(static_cast<std::uint8_t>(channel));
        auto texture = std::make_shared<TextureObject2D>();
        glGenTextures(1, &texture->m_uiID);
        m_Textures.push_back(texture->m_uiID);
        glBindTexture(GL_TEXTURE_2D, texture->m_uiID);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        SimpleMaterial material;
        material.m_Textures.push_back({texture, kind});
        m_Materials.push_back(material);
        return static_cast<int>(m_Materials.size()) - 1;
    }
    // A material with a "Diffuse" entry that has no texture.
    int AddMaterialWithoutTexture()
    {
        SimpleMaterial material;
        material.m_Textures.push_back({nullptr, "Diffuse"});
        m_Materials.push_back(material);
        return static_cast<int>(m_Materials.size()) - 1;
    }

    // A quad of half extents (hx, hy) about the centre, with the material index; its object's
    // box is the quad's.
    KestruneObject& AddQuad(const std::string& name, std::array<float, 3> centre, float hx, float hy, int material)
    {
        std::array<std::array<float, 3>, 4> corners;
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (size_t k = 0; k < 4; ++k)
            corners[k] = {centre[0] + signs[k][0] * hx, centre[1] + signs[k][1] * hy, centre[2]};
        return AddQuad(name, corners, material);
    }
    // The normal of the next quads' vertices ((0, 0, 1) at first).
    void SetNormal(const std::array<float, 3>& normal) { m_Normal = normal; }
    // A quad of the four corners in order (two triangles: 0, 1, 2 and 0, 2, 3), texture
    // coordinates (0, 0), (1, 0), (1, 1), (0, 1), with the material index; its object's box spans
    // the corners.
    KestruneObject& AddQuad(const std::string& name, const std::array<std::array<float, 3>, 4>& corners, int material)
    {
        const auto first = static_cast<std::uint32_t>(m_vPositions.size() / 3);
        const float texCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        m_Objects.push_back(std::make_unique<KestruneObject>());
        KestruneObject& object = *m_Objects.back();
        for (size_t k = 0; k < 4; ++k)
        {
            m_vPositions.insert(m_vPositions.end(), corners[k].begin(), corners[k].end());
            m_vNormals.insert(m_vNormals.end(), m_Normal.begin(), m_Normal.end());
            m_vTexCoords.insert(m_vTexCoords.end(), {texCoords[k][0], texCoords[k][1]});
            for (int c = 0; c < 3; ++c)
            {
                const float value = corners[k][size_t(c)];
                object.m_BoundingBoxMin[c] = k == 0 ? value : std::min(object.m_BoundingBoxMin[c], value);
                object.m_BoundingBoxMax[c] = k == 0 ? value : std::max(object.m_BoundingBoxMax[c], value);
            }
        }
        const std::vector<std::uint32_t> indices = {first, first + 1, first + 2, first, first + 2, first + 3};
        SimpleMaterialGroup group;
        group.m_iMaterialIndex = material;
        group.m_uiFirstIndex = static_cast<std::uint32_t>(m_vIndices.size());
        group.m_uiIndexCount = 6;
        group.m_uiMinIndex = first;
        group.m_uiMaxIndex = first + 3;
        m_Groups.push_back(group);
        m_vIndices.insert(m_vIndices.end(), indices.begin(), indices.end());

        object.m_Name = name;
        object.m_Triangles = {{first, first + 1, first + 2}, {first, first + 2, first + 3}};
        object.m_MaterialIndices = {material, material};
        glGenBuffers(1, &object.m_IndexBuffer.m_uiID);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object.m_IndexBuffer.m_uiID);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(std::uint32_t) * 6, indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_ObjectList.push_back(&object);
        return object;
    }

    // Uploads the vertex and index buffers (call after the last quad).
    void Upload()
    {
        Fill(m_Positions, GL_ARRAY_BUFFER, m_vPositions.data(), sizeof(float) * m_vPositions.size());
        Fill(m_Normals, GL_ARRAY_BUFFER, m_vNormals.data(), sizeof(float) * m_vNormals.size());
        Fill(m_TexCoords, GL_ARRAY_BUFFER, m_vTexCoords.data(), sizeof(float) * m_vTexCoords.size());
        Fill(m_Indices, GL_ELEMENT_ARRAY_BUFFER, m_vIndices.data(), sizeof(std::uint32_t) * m_vIndices.size());
    }

    std::vector<SimpleMaterial> m_Materials;
    std::vector<SimpleMaterialGroup> m_Groups;
    std::vector<KestruneObject*> m_ObjectList;
    BufferObject m_Positions, m_Normals, m_TexCoords, m_Indices;

private:
    std::array<float, 3> m_Normal = {0.0f, 0.0f, 1.0f};
    static void Fill(BufferObject& buffer, GLenum target, const void* data, size_t bytes)
    {
        buffer.Release();
        glGenBuffers(1, &buffer.m_uiID);
        glBindBuffer(target, buffer.m_uiID);
        glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        glBindBuffer(target, 0);
    }

    std::vector<std::unique_ptr<KestruneObject>> m_Objects;
    std::vector<float> m_vPositions, m_vNormals, m_vTexCoords;
    std::vector<std::uint32_t> m_vIndices;
    std::vector<GLuint> m_Textures;
};

// A core with the staged plug-in, a device and a current context, sources of every input kind,
// the colour, normal and depth targets, and the renderer under test in m_pFilter with every input
// fed: "View-Matrix" the identity, the three plane lists, the scene's buffers, groups, objects
// and materials, the targets.
class LayeredRendererGLTest : public UlvoTest::GLPluginGraphTest
{
protected:
    LayeredRendererGLTest() : GLPluginGraphTest(L"InversePerspectiveTextured") {}

    void SetUp() override
    {
        GLPluginGraphTest::SetUp();
        using UlvoTest::FactoryOf;
        Registry().RegisterFilter("Test.Source.Floats", FactoryOf<FloatsSource>());
        Registry().RegisterFilter("Test.Source.Materials", FactoryOf<MaterialsSource>());
        Registry().RegisterFilter("Test.Source.MaterialGroups", FactoryOf<GroupsSource>());
        Registry().RegisterFilter("Test.Source.Buffer", FactoryOf<BufferSource>());
        Registry().RegisterFilter("Test.Source.Sampler", FactoryOf<SamplerSource>());
        Registry().RegisterFilter("Test.Source.ObjectList", FactoryOf<ObjectListSource>());
    }

    void TearDown() override
    {
        m_pFilter.reset();
        m_pBlueprint.reset();
        for (GLuint texture : {m_Color, m_Normal, m_Depth})
            glDeleteTextures(1, &texture);
        GLPluginGraphTest::TearDown();
    }

    // Targets of width x height: colour and normal cleared to (0, 0, 0, 0), depth to 1.
    void MakeTargets(int width, int height)
    {
        m_iWidth = width;
        m_iHeight = height;
        for (GLuint* texture : {&m_Color, &m_Normal, &m_Depth})
        {
            glDeleteTextures(1, texture);
            *texture = UlvoTest::MakeDrawTarget(width, height, texture == &m_Depth);
        }
        ClearTargets();
    }
    void ClearTargets()
    {
        UlvoTest::ClearColorTarget(m_Color);
        UlvoTest::ClearColorTarget(m_Normal);
        UlvoTest::ClearDepthTarget(m_Depth);
    }

    template <typename S>
    std::shared_ptr<S> Feed(const std::string& kind, const std::string& input)
    {
        auto source = Add<S>("Test.Source." + kind);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }

    // Targets of the size, the scene's buffers uploaded, a new blueprint and the renderer built in it.
    void Start(Renderer renderer, QuadScene& scene, int width = 32, int height = 32)
    {
        MakeTargets(width, height);
        scene.Upload();
        m_pBlueprint = NewBlueprint();
        Build(renderer, scene);
    }

    // The renderer with every input fed (the plane lists empty until a test sets them).
    void Build(Renderer renderer, QuadScene& scene)
    {
        m_Renderer = renderer;
        m_pFilter = Add(TypeOf(renderer));
        m_pView = Feed<MatrixSource>("Matrix44f", "View-Matrix");
        m_pView->m_Value = Matrix44f::Identity();
        m_pDepthTarget = Feed<TextureSource>("Texture2D", "Depth Target");
        m_pDepthTarget->m_Value.m_uiID = m_Depth;
        Feed<TextureSource>("Texture2D", "Color-Target")->m_Value.m_uiID = m_Color;
        Feed<TextureSource>("Texture2D", "Normal-Target")->m_Value.m_uiID = m_Normal;
        m_pMaterials = Feed<MaterialsSource>("Materials", "Materials");
        m_pMaterials->m_pHandOn = &scene.m_Materials;
        m_pX = Feed<FloatsSource>("Floats", "Frustum Planes X");
        m_pY = Feed<FloatsSource>("Floats", "Frustum Planes Y");
        m_pZ = Feed<FloatsSource>("Floats", "Frustum Planes Z");
        Feed<BufferSource>("Buffer", "Positions")->m_pHandOn = &scene.m_Positions;
        Feed<BufferSource>("Buffer", "Normals")->m_pHandOn = &scene.m_Normals;
        Feed<BufferSource>("Buffer", "TextureCoords")->m_pHandOn = &scene.m_TexCoords;
        if (renderer == Renderer::Textured)
        {
            Feed<BufferSource>("Buffer", "IndexBuffer")->m_pHandOn = &scene.m_Indices;
            Feed<GroupsSource>("MaterialGroups", "MaterialGroups")->m_pHandOn = &scene.m_Groups;
        }
        else
            Feed<ObjectListSource>("ObjectList", "Object List")->m_pHandOn = &scene.m_ObjectList;
    }
    void SetLayers(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z)
    {
        m_pX->m_Value = x;
        m_pY->m_Value = y;
        m_pZ->m_Value = z;
    }

    // The renderer's program: the only program a test makes.
    GLuint Program() const
    {
        const std::set<GLuint> programs = UlvoTest::LivingNames(glIsProgram, 512);
        return programs.empty() ? 0 : *programs.rbegin();
    }
    std::vector<float> Uniform(int location, int count) const
    {
        return UlvoTest::UniformFloats(Program(), location, count);
    }
    int UniformInt(int location) const { return UlvoTest::UniformInteger(Program(), location); }
    // The floats of the array uniform at location .. location + count - 1.
    std::vector<float> UniformArray(int location, int count) const
    {
        std::vector<float> values;
        for (int i = 0; i < count; ++i)
            values.push_back(Uniform(location + i, 1)[0]);
        return values;
    }

    std::vector<std::uint8_t> ColorBytes() const { return UlvoTest::ReadRgba(m_Color, m_iWidth, m_iHeight); }
    Rgba Pixel(GLuint texture, int x, int y) const { return UlvoTest::PixelOf(texture, m_iWidth, m_iHeight, x, y); }

    Renderer m_Renderer = Renderer::Textured;
    GLuint m_Color = 0;
    GLuint m_Normal = 0;
    GLuint m_Depth = 0;
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<TextureSource> m_pDepthTarget;
    std::shared_ptr<MaterialsSource> m_pMaterials;
    std::shared_ptr<FloatsSource> m_pX, m_pY, m_pZ;
};
} // namespace LayeredRendererTest
