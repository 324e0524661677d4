// The fields of one mesh group made ready to draw: the scene node and the layered-perspective
// objects are this record under types of their own.
#pragma once

#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/BufferObject.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// One named group of a mesh: its triangles as vertex indices into the mesh's shared position,
// normal and texture-coordinate buffers, one material index per triangle (into the mesh's
// materials, -1 for none), the model-space box of the vertices its triangles use (without any
// triangle it keeps its start values, minimum above maximum), and two GL buffers: m_IndexBuffer
// holds the triangles as consecutive 32-bit unsigned indices (an element array, drawn with
// glDrawElements(GL_TRIANGLES, 3 * m_Triangles.size(), GL_UNSIGNED_INT, 0)), m_MaterialIndexBuffer
// the material indices as 32-bit integers. The buffers are names, not owners: the filter that
// fills the records owns them (GroupObjectConversion), and lists of records carry plain pointers,
// which no consumer keeps beyond its own run.
struct MeshGroupObject
{
    MeshGroupObject()
    {
        for (int c = 0; c < 3; ++c)
        {
            m_BoundingBoxMin[c] = std::numeric_limits<float>::max();
            m_BoundingBoxMax[c] = -std::numeric_limits<float>::max();
        }
    }

    std::string m_Name;
    std::vector<std::array<std::uint32_t, 3>> m_Triangles;
    std::vector<int> m_MaterialIndices;
    Ulvo::Vector3f m_BoundingBoxMin;
    Ulvo::Vector3f m_BoundingBoxMax;
    BufferObject m_IndexBuffer;
    BufferObject m_MaterialIndexBuffer;
};
} // namespace OpenGL
} // namespace Ulvo
