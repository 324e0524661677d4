// Which texture a material group of a mesh is drawn with in the deferred geometry pass.
#pragma once

#include "GLRenderDevice/FilterKit/SimpleMaterial.h"
#include "GLRenderDevice/Device/TextureObject.h"

#include <cstddef>
#include <vector>

namespace DivededavGLFilterPack
{
// The group's "Diffuse" texture (the first entry of that name), or null when the group is not
// drawn: a material index outside the list, no "Diffuse" entry, or one whose image failed to load.
inline const Ulvo::OpenGL::TextureObject2D* DiffuseOf(const Ulvo::OpenGL::SimpleMaterialGroup& group,
                                                      const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials)
{
    if (group.m_iMaterialIndex < 0 || static_cast<std::size_t>(group.m_iMaterialIndex) >= materials.size())
        return nullptr;
    for (const auto& texture : materials[static_cast<std::size_t>(group.m_iMaterialIndex)].m_Textures)
        if (texture.second == "Diffuse")
            return texture.first.get();
    return nullptr;
}
} // namespace DivededavGLFilterPack
