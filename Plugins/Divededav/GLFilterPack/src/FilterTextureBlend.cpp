// "OpenGL.Texture.Blend": "Texture A" and "Texture B" blended by "Blend Factor", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "common/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const HookedOperatorLayout Layout{L"Content/Shader/TextureBlend/TextureBlend.comp", "Blended Image", false, true,
                                  nullptr};
} // namespace

class FilterTextureBlend : public HookedComputeFilter
{
public:
    FilterTextureBlend(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.Blend", "src\\FilterTextureBlend.cpp",
                                            "For blending between two textures", "OpenGL;Texture;Blend",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterTextureBlend>()));
} // namespace
} // namespace DivededavGLFilterPack
