// "OpenGL.Texture.LinearizeDepth": the distance in front of the camera of every texel of a depth
// texture, written into the target.
#include "common/DepthComputeFilter.h"
#include "DiveDedav/FilterRegistrar.h"

namespace DivededavGLFilterPack
{
namespace
{
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/LinearizeDepth/LinearizeDepth.comp", "Lin. Depth",
                                                false, true, nullptr};
} // namespace

// Stored: the hooker's state inside "ShaderHelper", then the handles.
class FilterLinearizeDepth : public DepthComputeFilter
{
public:
    FilterLinearizeDepth(Ulvo::Core& core, const std::string& name) : DepthComputeFilter(core, name, Layout) {}

protected:
    void SerializeShaderPorts(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
    }
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Texture.LinearizeDepth", "src\\FilterLinearizeDepth.cpp", "For linearizing a depth texture",
    "OpenGL;Texture;Depth", Ulvo::DiveDedav::MakeFilterFactory<FilterLinearizeDepth>()));
} // namespace
} // namespace DivededavGLFilterPack
