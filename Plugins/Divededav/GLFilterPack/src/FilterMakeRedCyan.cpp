// "OpenGL.MakeRedCyan": a red/cyan anaglyph of "Left Image" and "Right Image", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/MakeRedCyan/MakeRedCyan.comp", "Red/Cyan", true, true,
                                                nullptr};
} // namespace

class FilterMakeRedCyan : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterMakeRedCyan(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.MakeRedCyan", "src\\FilterMakeRedCyan.cpp", "Combine two images to a red/cyan 3D anaglyph image",
    "OpenGL;Texture;3D;anaglyph;Stereo", Ulvo::DiveDedav::MakeFilterFactory<FilterMakeRedCyan>()));
} // namespace
} // namespace DivededavGLFilterPack
