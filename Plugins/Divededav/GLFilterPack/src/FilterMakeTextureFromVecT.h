// "OpenGL.MakeTextureFromVec3f" and "OpenGL.MakeTextureFromVec4f": float vectors packed into a 2D
// float texture.
#pragma once

#include "common/TextureFromDataFilterT.h"

namespace DivededavGLFilterPack
{
// The vector members of the texture-from-data family: input "Input Data", 1 x 1 by default.
template <typename V>
class FilterMakeTextureFromVecT : public TextureFromDataFilterT<V>
{
public:
    FilterMakeTextureFromVecT(Ulvo::Core& core, const std::string& name)
        : TextureFromDataFilterT<V>(core, name, "Input Data", 1)
    {
    }
};
} // namespace DivededavGLFilterPack
