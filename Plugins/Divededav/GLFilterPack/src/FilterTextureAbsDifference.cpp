// "OpenGL.Texture.AbsDifference": the absolute difference of "Texture A" and "Texture B" times "Amplifier", written
// into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
// 1.0f is the neutral amplifier: texels of 0.2 and 0.5 then give 0.3, while an amplifier of 2
// gives 0.6.
const Ulvo::OpenGL::FloatParameter Parameter{"Amplifier", "hAmplifier", 1.0f, nullptr, false};
// Holds the address of Parameter, which has static storage like Layout itself, so the pointer
// stays good for as long as any filter exists.
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/TextureAbsDifference/TextureAbsDifference.comp",
                                                "Abs Difference", false, true, &Parameter};
} // namespace

class FilterTextureAbsDifference : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterTextureAbsDifference(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
// Defined after Layout, so within this file the layout is initialised before the factory is handed
// over.
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.AbsDifference", "src\\FilterTextureAbsDifference.cpp",
                                "For computing the absolute difference between two images", "OpenGL;Texture;Difference",
                                Ulvo::DiveDedav::MakeFilterFactory<FilterTextureAbsDifference>()));
} // namespace
} // namespace DivededavGLFilterPack
