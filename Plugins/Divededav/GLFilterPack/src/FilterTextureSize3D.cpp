// "OpenGL.Texture3D.Size": the level-0 width, height and depth of a 3D texture.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "common/TextureSizeFilterT.h"

namespace DivededavGLFilterPack
{
// Binds the shared size template to the 3D texture port, three values and GetImageSize3D, adding
// nothing but the inherited constructors; constructing the registrar constant during static
// initialisation is what announces the filter, its search tags and its factory.
class FilterTextureSize3D
    : public TextureSizeFilterT<Ulvo::OpenGL::TexturePort3D, 3, Ulvo::OpenGL::GetImageSize3D>
{
public:
    using TextureSizeFilterT::TextureSizeFilterT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Texture3D.Size", "src\\FilterTextureSize3D.cpp", "For retrieving the size of an OpenGL 3D texture",
    "OpenGL;Texture;Texture3D;Size", Ulvo::DiveDedav::MakeFilterFactory<FilterTextureSize3D>()));
} // namespace
} // namespace DivededavGLFilterPack
