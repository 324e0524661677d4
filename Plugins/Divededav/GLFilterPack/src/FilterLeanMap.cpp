// "OpenGL.Texture.LeanMap": the LEAN map of the normal map at "Texture In", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "common/SampledComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const SampledOperatorLayout Layout{L"Content/Shader/LeanMap/LeanMap.comp", "LeanMap", true};
} // namespace

// Has no sampler of its own: while "Sampler State" carries nothing, the normal map is read with
// its own parameters (no sampler object on unit 0).
class FilterLeanMap : public SampledComputeFilter
{
public:
    FilterLeanMap(Ulvo::Core& core, const std::string& name) : SampledComputeFilter(core, name, Layout) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.LeanMap", "src\\FilterLeanMap.cpp",
                                            "For creating a lean map from a normal map", "OpenGL;Texture;NormalMap",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterLeanMap>()));
} // namespace
} // namespace DivededavGLFilterPack
