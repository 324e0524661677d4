// The object record of the layered-perspective libraries: one mesh group prepared for drawing.
// Each library declares its own type from it (InversePerspectivewithTexture::KestruneObject,
// InversePerspective::KestruneObject), so that object ports of one never connect to the other's.
#pragma once

#include "GLRenderDevice/FilterKit/MeshGroupObject.h"

namespace OrvsPlugin
{
// The fields of MeshGroupObject; the material index buffer is an array buffer, and both buffer
// names are 0 for an object without triangles. The library is a tag that only tells the types
// apart.
template <typename Library>
class KestruneObjectT : public Ulvo::OpenGL::MeshGroupObject
{
};
} // namespace OrvsPlugin
