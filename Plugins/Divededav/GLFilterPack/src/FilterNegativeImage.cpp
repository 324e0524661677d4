// "OpenGL.NegativeImage": the negative of "Color In", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
// The shader path and these settings are all that set this operator apart; the hooked compute base
// does the rest. Defined above s_Registrar, it is initialised before the filter's factory is
// handed over.
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/NegativeImage/NegativeImage.comp", "Negative Image",
                                                true, false, nullptr};
} // namespace

class FilterNegativeImage : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    // Layout has static storage, so it stays alive after this call even if the base refers to it
    // later.
    FilterNegativeImage(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    Ulvo::DiveDedav::FilterDesc("OpenGL.NegativeImage", "src\\FilterNegativeImage.cpp", "Compute the negative image",
                                "OpenGL;Texture;Negative;", Ulvo::DiveDedav::MakeFilterFactory<FilterNegativeImage>()));
} // namespace
} // namespace DivededavGLFilterPack
