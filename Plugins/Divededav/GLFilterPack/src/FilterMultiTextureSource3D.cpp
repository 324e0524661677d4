// "OpenGL.Texture.MultiSource3D": a chosen number of empty 3D textures.
#include "DiveDedav/FilterRegistrar.h"
#include "common/MultiTextureSourceT.h"

namespace DivededavGLFilterPack
{
// Adds no behaviour of its own: the template argument 3 selects the dimension, and the inherited
// constructors let the factory build it with the same arguments as the base.
class FilterMultiTextureSource3D : public MultiTextureSourceT<3>
{
public:
    using MultiTextureSourceT::MultiTextureSourceT;
};

namespace
{
// Constructed during static initialisation, so the filter is announced without any call from this
// code.
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.MultiSource3D", "src\\FilterMultiTextureSource3D.cpp",
                                            "Can be used to create several OpenGL 3D textures", "OpenGL;Texture",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterMultiTextureSource3D>()));
} // namespace
} // namespace DivededavGLFilterPack
