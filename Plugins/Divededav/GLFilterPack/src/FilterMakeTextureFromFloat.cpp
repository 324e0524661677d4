// "OpenGL.Texture.FromFloat": a list of floats packed into a 2D float texture.
#include "DiveDedav/FilterRegistrar.h"
#include "common/TextureFromDataFilterT.h"

namespace DivededavGLFilterPack
{
// The float member of the texture-from-data family: input "Input Floats", 100 x 100 by default.
class FilterMakeTextureFromFloat : public TextureFromDataFilterT<float>
{
public:
    FilterMakeTextureFromFloat(Ulvo::Core& core, const std::string& name)
        : TextureFromDataFilterT(core, name, "Input Floats", 100)
    {
    }
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.FromFloat", "src\\FilterMakeTextureFromFloat.cpp",
                                "For filling an OpenGL texture using a float source", "OpenGL;Texture;Float;",
                                Ulvo::DiveDedav::MakeFilterFactory<FilterMakeTextureFromFloat>()));
} // namespace
} // namespace DivededavGLFilterPack
