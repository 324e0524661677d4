// "OpenGL.SSAO_01": a compute variant of screen-space ambient occlusion that writes its factor
// into "Target Texture" and hands that texture on at "Ambient Occlusion"; its further inputs are
// the ports its shader declares.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/SSAO_01/SSAO_01.comp", "Ambient Occlusion", false,
                                                true, nullptr};
} // namespace

// The target is bound to image unit 2 in its own format. The blueprint keeps the shader's ports
// under "ShaderHelper" and no device or context choice.
class FilterAmbientOcclusion_01 : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterAmbientOcclusion_01(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}

protected:
    void SerializeShaderPorts(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
    }
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.SSAO_01", "src\\FilterAmbientOcclusion_01.cpp", "SSAO Example (not done yet)",
    "OpenGL;SSAO;AO;Ambient Occlusion;", Ulvo::DiveDedav::MakeFilterFactory<FilterAmbientOcclusion_01>()));
} // namespace
} // namespace DivededavGLFilterPack
