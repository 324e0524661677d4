// Tests of the filters that turn mesh groups into GL objects: a two-group mesh, materials with
// textures, the staged mesh and image readers, and the GL buffers and textures that exist.
#pragma once

#include "DiveDedav/Mesh.h"
#include "support/GLBuffers.h"
#include "support/MeshBuilder.h"
#include "support/PluginTestSupport.h"

#include <GL/glew.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace UlvoTest
{
// A material of the name with textures {path, kind}.
inline std::shared_ptr<Ulvo::GFX::MaterialT<float>>
MaterialWithTextures(const std::string& name, std::vector<std::pair<std::wstring, std::string>> textures = {})
{
    auto material = std::make_shared<Ulvo::GFX::MaterialT<float>>();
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

// The staged OBJ and TGA readers registered with the core's mesh and image loaders, loaded as long
// as the object lives (keep it beyond the core's loaders).
class StagedReaders
{
public:
    explicit StagedReaders(Ulvo::Core& core)
    {
        for (const wchar_t* reader : {L"ObjMeshReader", L"TgaImageReader"})
        {
            m_vReaders.push_back(std::make_unique<StagedPlugin>(reader));
            m_vReaders.back()->Description()->m_InitCallback(core);
        }
    }

private:
    std::vector<std::unique_ptr<StagedPlugin>> m_vReaders;
};
} // namespace UlvoTest
