// "OpenGL.Render.Deferred": the geometry pass of deferred shading, writing world-space position,
// normal and the diffuse colour of a textured mesh into the G-buffer.
#include "common/DeferredRendererBase.h"
#include "DiveDedav/FilterRegistrar.h"

namespace DivededavGLFilterPack
{
namespace
{
const DeferredRendererBase::ShaderFiles Files{L"Content/Shader/DeferredRenderer/DeferredRenderer.vert",
                                              L"Content/Shader/DeferredRenderer/DeferredRenderer.frag"};
} // namespace

class FilterDeferredRenderer : public DeferredRendererBase
{
public:
    FilterDeferredRenderer(Ulvo::Core& core, const std::string& name) : DeferredRendererBase(core, name, Files) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Render.Deferred", "src\\FilterDeferredRenderer.cpp", "Deferred Rendering of a mesh",
    "OpenGL;Mesh;Deferred;", Ulvo::DiveDedav::MakeFilterFactory<FilterDeferredRenderer>()));
} // namespace
} // namespace DivededavGLFilterPack
