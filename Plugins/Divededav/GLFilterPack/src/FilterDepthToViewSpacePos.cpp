// "OpenGL.Texture.DepthToViewSpacePosition": the view-space position of every texel of a depth
// texture, written into the target.
#include "common/DepthComputeFilter.h"
#include "DiveDedav/FilterRegistrar.h"

namespace DivededavGLFilterPack
{
namespace
{
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/DepthToViewSpacePos/DepthToViewSpacePos.comp",
                                                "Viewspace Position", false, true, nullptr};
} // namespace

// Stored: the hooker's state straight into the filter's element, then the handles.
class FilterDepthToViewSpacePos : public DepthComputeFilter
{
public:
    FilterDepthToViewSpacePos(Ulvo::Core& core, const std::string& name) : DepthComputeFilter(core, name, Layout) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Texture.DepthToViewSpacePosition", "src\\FilterDepthToViewSpacePos.cpp",
    "For reconstructing the viewspace position from the depth buffer", "OpenGL;Texture;Depth;Reconstruct",
    Ulvo::DiveDedav::MakeFilterFactory<FilterDepthToViewSpacePos>()));
} // namespace
} // namespace DivededavGLFilterPack
