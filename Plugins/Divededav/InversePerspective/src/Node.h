// The scene node of the perspective study filters, and the two port types that carry nodes.
#pragma once

#include "DiveDedav/PortTypeNames.h"
#include "DiveDedav/SimplePortT.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/BufferObject.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

// One named group of a mesh, ready to draw: its triangles as vertex indices into the mesh's
// shared vertex buffers, the material index of each triangle, its model-space bounding box, and
// two GL buffers holding the triangles (GL_UNSIGNED_INT, three per triangle) and the material
// indices (signed 32-bit). A node is drawn with one glDrawElements(GL_TRIANGLES,
// 3 * m_Triangles.size(), GL_UNSIGNED_INT, 0) on its bound index buffer. Both buffer names are
// non-zero once the node is filled, also when it has no triangles; its box is then empty
// (minimum above maximum). The filter that makes nodes owns them and their buffers; lists of
// nodes carry plain pointers, which no consumer keeps beyond its own run.
class Node
{
public:
    Node()
    {
        for (int c = 0; c < 3; ++c)
        {
            m_BoundingBoxMin[c] = std::numeric_limits<float>::max();
            m_BoundingBoxMax[c] = -std::numeric_limits<float>::max();
        }
    }

    std::string m_Name;
    std::vector<std::array<std::uint32_t, 3>> m_Triangles;
    std::vector<int> m_MaterialIndices; // one per triangle, -1 for a face without material
    Ulvo::Vector3f m_BoundingBoxMin;
    Ulvo::Vector3f m_BoundingBoxMax;
    Ulvo::OpenGL::BufferObject m_IndexBuffer;
    Ulvo::OpenGL::BufferObject m_MaterialIndexBuffer;
};

namespace Ulvo
{
namespace DiveDedav
{
// "NodePort" and "NodeListPort" connect only among themselves: their transported types differ.
ULVO_PORT_TYPE_NAMES(Node*, "NodePort", "Node*")
ULVO_PORT_TYPE_NAMES(std::vector<Node*>, "NodeListPort", "std::vector<Node*>")
} // namespace DiveDedav
} // namespace Ulvo

using NodePort = Ulvo::DiveDedav::SimplePortT<Node*>;
using NodeListPort = Ulvo::DiveDedav::SimplePortT<std::vector<Node*>>;
