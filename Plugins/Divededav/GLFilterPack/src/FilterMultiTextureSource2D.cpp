// "OpenGL.Texture.MultiSource2D": a chosen number of empty 2D textures, the render targets of a graph.
#include "DiveDedav/FilterRegistrar.h"
#include "common/MultiTextureSourceT.h"

namespace DivededavGLFilterPack
{
class FilterMultiTextureSource2D : public MultiTextureSourceT<2>
{
public:
    using MultiTextureSourceT::MultiTextureSourceT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.MultiSource2D", "src\\FilterMultiTextureSource2D.cpp",
                                            "Can be used to create several OpenGL 2D textures", "OpenGL;Texture",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterMultiTextureSource2D>()));
} // namespace
} // namespace DivededavGLFilterPack
