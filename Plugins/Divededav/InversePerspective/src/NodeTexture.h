// What the node drawing filters bind on texture unit 0 for a node: the "Diffuse" texture of the
// node's material.
#pragma once

#include "GLRenderDevice/GLPortTypes.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

#include <GL/glew.h>

#include <cstddef>
#include <vector>

struct NodeTexture
{
    bool m_bDraw = true; // false: the node is passed over
    bool m_bBind = false; // whether m_uiTexture goes to unit 0 (otherwise unit 0 keeps what it holds)
    GLuint m_uiTexture = 0;
};

// The node's material is the entry of materials at its first material index. A node without a
// usable index (no indices, no materials, an index below 0 or past the list) is drawn with
// whatever unit 0 holds; a material without a "Diffuse" entry passes the node over; a "Diffuse"
// entry without a texture draws with texture 0.
inline NodeTexture DiffuseTextureOf(const Node& node, const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials)
{
    NodeTexture result;
    if (node.m_MaterialIndices.empty() || materials.empty())
        return result;
    const int index = node.m_MaterialIndices.front();
    if (index < 0 || static_cast<std::size_t>(index) >= materials.size())
        return result;
    for (const auto& texture : materials[static_cast<std::size_t>(index)].m_Textures)
        if (texture.second == "Diffuse")
        {
            result.m_bBind = true;
            result.m_uiTexture = texture.first ? texture.first->m_uiID : 0;
            return result;
        }
    result.m_bDraw = false;
    return result;
}
