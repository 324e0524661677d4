// "OpenGL.Texture.Add": the sum of the textures at "Texture A" and "Texture B", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/TextureAdd/TextureAdd.comp", "Sum", false, true,
                                                nullptr};
} // namespace

class FilterTextureAdd : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterTextureAdd(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.Add", "src\\FilterTextureAdd.cpp", "For adding two textures",
                                "OpenGL;Texture;Add", Ulvo::DiveDedav::MakeFilterFactory<FilterTextureAdd>()));
} // namespace
} // namespace DivededavGLFilterPack
