// "OpenGL.NormalizeColors": a debugging aid that maps the values of "Texture In" from [-1, 1] to
// [0, 1] into the target, so that they can be looked at.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "common/SampledComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const SampledOperatorLayout Layout{L"Content/Shader/NormalizeColors/NormalizeColors.comp", "Normalized", true};
} // namespace

// No further inputs and no uniforms. Its own sampler is the render device's default one.
class FilterNormalizeColors : public SampledComputeFilter
{
public:
    FilterNormalizeColors(Ulvo::Core& core, const std::string& name) : SampledComputeFilter(core, name, Layout) {}

protected:
    GLuint MakeOwnSampler() override { return Ulvo::OpenGL::CreateDefaultSamplerState(); }
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.NormalizeColors", "src\\FilterNormalizeColors.cpp",
    "This is a debugging filter and will convert values between [-1,1] to [0,1] range for display only",
    "OpenGL;Texture;Debug;", Ulvo::DiveDedav::MakeFilterFactory<FilterNormalizeColors>()));
} // namespace
} // namespace DivededavGLFilterPack
