// What the temporal occlusion passes take from a frame's view and projection matrices: the
// normal matrix, the reprojection into the previous frame and the projection terms the shaders
// reconstruct view-space positions with.
#pragma once

#include "DiveDedav/MatrixT.h"
#include "DiveDedav/VectorT.h"

#include <cmath>

namespace Ombrix
{
struct OcclusionFrameTerms
{
    // The transpose of the upper-left 3x3 block of the inverse view: world normals to view space.
    Ulvo::Matrix33f m_NormalMatrix;
    // P · Vprev · V⁻¹: a view-space position of this frame to the previous frame's clip space.
    Ulvo::Matrix44f m_Reprojection;
    // (1 / P[0], 1 / P[5], 1 / P[14], P[10] / P[14]), the reciprocals in double precision.
    Ulvo::Vector4f m_Reciprocals;
    // (2ab, b + a, a - b) with a = P[14] / (P[10] - 1), b = P[14] / (P[10] + 1): near and far for a
    // perspective projection, so that the distance in front of the camera of a depth d is
    // D.x / (D.y + (2d - 1) D.z).
    Ulvo::Vector3f m_DepthTerms;
};

// The terms of one frame (matrices column by column). A singular view matrix throws
// std::runtime_error "Matrix is singular" (from the inverse). A projection with P[10] = 1 or -1,
// or a zero P[0], P[5] or P[14], or any term that comes out infinite or NaN, gives false and
// leaves the terms as they were: such a frame must not run.
inline bool ComputeOcclusionFrameTerms(const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& projection,
                                       const Ulvo::Matrix44f& previousView, OcclusionFrameTerms& terms)
{
    const Ulvo::Matrix44f inverseView = Ulvo::InvertMatrix44(view);
    const float* p = projection.GetData();
    if (p[10] == 1.0f || p[10] == -1.0f || p[0] == 0.0f || p[5] == 0.0f || p[14] == 0.0f)
        return false;

    OcclusionFrameTerms next;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            next.m_NormalMatrix(row, column) = inverseView(column, row);
    next.m_Reprojection = projection * previousView * inverseView;

    const float a = p[14] / (p[10] - 1.0f);
    const float b = p[14] / (p[10] + 1.0f);
    next.m_Reciprocals = Ulvo::Vector4f{{static_cast<float>(1.0 / static_cast<double>(p[0])),
                                         static_cast<float>(1.0 / static_cast<double>(p[5])),
                                         static_cast<float>(1.0 / static_cast<double>(p[14])), p[10] / p[14]}};
    next.m_DepthTerms = Ulvo::Vector3f{{2.0f * a * b, b + a, a - b}};

    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(next.m_NormalMatrix[i]))
            return false;
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(next.m_Reprojection[i]))
            return false;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(next.m_Reciprocals[i]) || (i < 3 && !std::isfinite(next.m_DepthTerms[i])))
            return false;
    terms = next;
    return true;
}
} // namespace Ombrix
