// "OpenGL.Texture.ScalarMultiply": "Color In" times "Factor", written into the target.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
// With the neutral 1.0f a texel of 0.4 stays 0.4; a factor of 2.5 makes it 1.0.
const Ulvo::OpenGL::FloatParameter Parameter{"Factor", "hScalarIn", 1.0f, "Scale", false};
// Points at Parameter, so both must keep static storage; a local parameter would leave the pointer
// dangling.
const Ulvo::OpenGL::HookedOperatorLayout Layout{L"Content/Shader/TextureScalarMultiply/TextureScalarMultiply.comp",
                                                "Product", false, false, &Parameter};
} // namespace

// Only the constructor is its own; what sets it apart from the sibling filters is the data in
// Layout and Parameter.
class FilterTextureScalarMultiply : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterTextureScalarMultiply(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.ScalarMultiply", "src\\FilterTextureScalarMultiply.cpp",
                                            "For scaling the values in a texture", "OpenGL;Texture;Multiply;Scale",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterTextureScalarMultiply>()));
} // namespace
} // namespace DivededavGLFilterPack
