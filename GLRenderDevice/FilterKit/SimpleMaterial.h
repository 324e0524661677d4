// Material values of the GL mesh renderers: draw ranges of an index buffer and their materials.
#pragma once

#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/TextureObject.h"

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// One range of a 32-bit index buffer drawn with one material.
struct SimpleMaterialGroup
{
    // Into the accompanying material vector; outside it the group is not drawn.
    std::int32_t m_iMaterialIndex = -1;
    // Counted in indices: the byte offset is four times the value.
    std::uint32_t m_uiFirstIndex = 0;
    std::uint32_t m_uiIndexCount = 0;
    std::uint32_t m_uiMinIndex = 0;
    std::uint32_t m_uiMaxIndex = 0;
    std::uint32_t m_uiPrimitiveType = GL_TRIANGLES;
};

struct SimpleMaterial
{
    Ulvo::VectorT<float, 4> m_vAmbient;
    Ulvo::VectorT<float, 4> m_vDiffuse;
    Ulvo::VectorT<float, 4> m_vSpecular;
    Ulvo::VectorT<float, 4> m_vEmission;
    float m_fShininess = 0.0f;
    std::string m_strName;
    // Each texture with the material channel it serves ("Diffuse", "Bump", ...); the texture
    // pointer is empty when its image could not be loaded.
    std::vector<std::pair<std::shared_ptr<TextureObject2D>, std::string>> m_Textures;
};
} // namespace OpenGL
} // namespace Ulvo
