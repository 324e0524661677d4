// "OpenGL.Texture.Size": the level-0 width and height of a 2D texture.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "common/TextureSizeFilterT.h"

namespace DivededavGLFilterPack
{
// Supplies a filter whose behaviour comes entirely from TextureSizeFilterT, given the 2D texture
// port, two values and GetImageSize2D; the constant at namespace scope registers its description
// and factory during static initialisation, so no other call here is needed.
class FilterTextureSize
    : public TextureSizeFilterT<Ulvo::OpenGL::TexturePort2D, 2, Ulvo::OpenGL::GetImageSize2D>
{
public:
    using TextureSizeFilterT::TextureSizeFilterT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Texture.Size", "src\\FilterTextureSize.cpp", "For retrieving the size of an OpenGL texture",
    "OpenGL;Texture;Size", Ulvo::DiveDedav::MakeFilterFactory<FilterTextureSize>()));
} // namespace
} // namespace DivededavGLFilterPack
