// "OpenGL.Texture.Multiply": the product of "Texture A" and "Texture B", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
// The unnamed namespace gives Layout internal linkage, so the equally named constants of the other
// filters do not clash with it.
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/TextureMultiply/TextureMultiply.comp", "Sum", false,
                                                false, nullptr};
} // namespace

// Adds no state or overrides to HookedComputeFilter, so a change to that base reaches this filter
// directly.
class FilterTextureMultiply : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterTextureMultiply(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
// The factory names the class above, so this definition has to follow it.
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.Multiply", "src\\FilterTextureMultiply.cpp",
                                            "For multiplying two textures", "OpenGL;Texture;Multiply",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterTextureMultiply>()));
} // namespace
} // namespace DivededavGLFilterPack
