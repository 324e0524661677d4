// "OpenGL.Texture.Blend": "Texture A" and "Texture B" blended by "Blend Factor", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
// The last entry is null, so unlike the filters with a FloatParameter, this one describes no
// "Blend Factor" here.
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/TextureBlend/TextureBlend.comp", "Blended Image",
                                                false, true, nullptr};
} // namespace

// Overrides nothing: the run is entirely that of HookedComputeFilter, steered by Layout.
class FilterTextureBlend : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterTextureBlend(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
// Constructed during static initialisation for its constructor's effect; nothing in this file
// refers to it by name afterwards.
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.Blend", "src\\FilterTextureBlend.cpp",
                                            "For blending between two textures", "OpenGL;Texture;Blend",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterTextureBlend>()));
} // namespace
} // namespace DivededavGLFilterPack
