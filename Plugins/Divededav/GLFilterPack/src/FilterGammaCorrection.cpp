// "OpenGL.GammaCorrection": "Color In" raised to the power 1 / "Gamma Value", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
// The whole filter is configured by constants: the base class works from the layout and its one
// float parameter, and the class adds only a constructor. With the 2.2 given here the exponent is
// about 0.4545, so a channel of 0.5 becomes about 0.73.
const Ulvo::OpenGL::FloatParameter Parameter{"Gamma Value", "hGammaIn", 2.2f, "GammaValue", true};
// Holds the parameter's address, so both stay at namespace scope, where they outlive the filters
// built from them.
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/GammaCorrection/GammaCorrection.comp", "Corrected",
                                                true, true, &Parameter};
} // namespace

class FilterGammaCorrection : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterGammaCorrection(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
// Constructed during static initialisation, after the two constants above because they come
// earlier in the same file.
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.GammaCorrection", "src\\FilterGammaCorrection.cpp",
                                            "Gamma correction", "OpenGL;Gamma Correction;PostProcess;",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterGammaCorrection>()));
} // namespace
} // namespace DivededavGLFilterPack
