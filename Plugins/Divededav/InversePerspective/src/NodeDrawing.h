// What the filters that draw scene nodes share: the building prefixes, the texture a node is drawn
// with, the camera they hand their shaders, and the building numbers of the canonical view.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <vector>

// The name prefixes that mark a node as a building, in the order they are tested. The comparison
// is case-sensitive, hence both "House" and "house".
inline std::vector<std::string> BuildingPrefixes()
{
    return {"building", "Garage", "gas-station", "Hospital", "House", "house", "misc-kiosk", "sky_scrape_", "Object"};
}

inline bool BeginsWithOneOf(const std::string& name, const std::vector<std::string>& prefixes)
{
    for (const std::string& prefix : prefixes)
        if (name.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// Binds the "Diffuse" texture of the node's first material to texture unit 0 and answers whether
// the node is drawn. A material without a "Diffuse" entry skips the node (false, nothing bound).
// A node without material indices, an empty material list, or a first index that is negative (a
// face without a known material) or not below the number of materials bind nothing: the node is
// drawn with what unit 0 holds. A "Diffuse" entry without a texture binds texture 0.
inline bool BindNodeTexture(const Node& node, const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials)
{
    if (node.m_MaterialIndices.empty() || materials.empty())
        return true;
    const int index = node.m_MaterialIndices.front();
    if (index < 0 || static_cast<std::size_t>(index) >= materials.size())
        return true;
    for (const auto& texture : materials[static_cast<std::size_t>(index)].m_Textures)
        if (texture.second == "Diffuse")
        {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture.first ? texture.first->m_uiID : 0);
            return true;
        }
    return false;
}

// Where the inverse of view x world takes the origin: the camera in the nodes' model space. A w
// of 0 is not divided by.
inline Ulvo::Vector3f CameraInModelSpace(const Ulvo::Matrix44f& modelToEyeInverse)
{
    const float w = modelToEyeInverse[15];
    Ulvo::Vector3f camera;
    for (int i = 0; i < 3; ++i)
        camera[i] = w != 0.0f ? modelToEyeInverse[12 + i] / w : modelToEyeInverse[12 + i];
    return camera;
}

// What the canonical view tells its shaders about one node: the mode (2 for a building shown in
// canonical view, 3 for a node drawn as it is) and its building number (0 for the others).
struct CanonicalMark
{
    int mode;
    int number;
};

// The marks of a node list: with canonical set, the buildings are numbered 1, 2, 3 ... in list
// order and take mode 2; every other node, and every node while canonical is clear, takes mode 3
// and number 0. Whether a node is drawn has no effect on the numbers.
inline std::vector<CanonicalMark> CanonicalMarks(const std::vector<Node*>& nodes,
                                                 const std::vector<std::string>& prefixes, bool canonical)
{
    std::vector<CanonicalMark> marks;
    marks.reserve(nodes.size());
    int buildings = 0;
    for (const Node* node : nodes)
    {
        const bool building = BeginsWithOneOf(node->m_Name, prefixes);
        if (building)
            ++buildings;
        marks.push_back(building && canonical ? CanonicalMark{2, buildings} : CanonicalMark{3, 0});
    }
    return marks;
}
