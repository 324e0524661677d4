// The object record of the layered-perspective libraries: one mesh group prepared for drawing.
// Each library declares its own type from it (InversePerspectivewithTexture::KestruneObject,
// InversePerspective::KestruneObject), so that object ports of one never connect to the other's.
#pragma once

#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/BufferObject.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace OrvsPlugin
{
// One named group of a mesh: its triangles as vertex indices into the mesh's shared position,
// normal and texture-coordinate buffers, one material index per triangle (into the mesh's
// materials, -1 for none), the model-space box of the vertices its triangles use, and two GL
// buffers: m_IndexBuffer holds the triangles as consecutive 32-bit unsigned indices (an element
// array, drawn with glDrawElements(GL_TRIANGLES, 3 * m_Triangles.size(), GL_UNSIGNED_INT, 0)),
// m_MaterialIndexBuffer the material indices as 32-bit integers (an array buffer). Both names are
// 0 for an object without triangles, whose box keeps its start values (minimum above maximum).
// The filter that fills objects owns them and their buffers; object lists hold plain pointers,
// which no consumer keeps beyond its run. The library is a tag that only tells the types apart.
template <typename Library>
class KestruneObjectT
{
public:
    KestruneObjectT()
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
    Ulvo::OpenGL::BufferObject m_IndexBuffer;
    Ulvo::OpenGL::BufferObject m_MaterialIndexBuffer;
};
} // namespace OrvsPlugin
