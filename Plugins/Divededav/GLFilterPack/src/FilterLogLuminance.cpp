// "OpenGL.LogLuminance": the logarithm of the luminance of "Color In", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
// The unnamed namespace keeps this name local to the source file, so the sibling filters can each
// define their own Layout without a clash at link time.
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/LogLuminance/LogLuminance.comp", "Negative Image",
                                                true, true, nullptr};
} // namespace

// Adds no state and overrides nothing; the base class does the work, steered by Layout alone.
class FilterLogLuminance : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterLogLuminance(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
// Nothing here uses this object by name: constructing it during static initialisation hands over
// the description and factory.
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.LogLuminance", "src\\FilterLogLuminance.cpp", "Compute the log(Intensity) of an image",
    "OpenGL;Texture;Autoexposure;Log;", Ulvo::DiveDedav::MakeFilterFactory<FilterLogLuminance>()));
} // namespace
} // namespace DivededavGLFilterPack
