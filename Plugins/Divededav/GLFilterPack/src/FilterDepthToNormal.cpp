// "OpenGL.Texture.DepthToNormal": the view-space normals of the surface a depth texture shows,
// drawn in one full-screen pass into the target.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "common/ProjectionValues.h"

#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

namespace
{
// Four vertices without attributes; the target stays on colour attachment 0 after a run.
const Ulvo::OpenGL::FullScreenPassSteps Steps{Ulvo::OpenGL::PassStep::TargetStaysAttached};
} // namespace

// Ports: "Target Texture", "Projection Matrix" (receiving, required), "ViewSpace Normal", then
// those of the shaders (the depth texture). Stored: the hooker's state straight into the filter's
// element, "hTargetTexture", "hTextureOut", "hProjectionMatrix".
//
// A run draws a four-vertex strip without attributes over the current viewport (the pass of
// FullScreenPassFilter), the depth texture sampled with its own parameters; the target stays
// attached to the filter's framebuffer. It does nothing while an input carries no data or the
// matrix gives frustum values that are not finite.
class FilterDepthToNormal : public Ulvo::OpenGL::FullScreenPassFilter
{
public:
    FilterDepthToNormal(Ulvo::Core& core, const std::string& name)
        : FullScreenPassFilter(core, name, L"Content/Shader/DepthToNormal/DepthToNormal.vert",
                               L"Content/Shader/DepthToNormal/DepthToNormal.frag", Steps)
    {
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        m_ShaderHelper.Serialize(serializer);
        serializer.Serialize("hTargetTexture", hTargetTexture);
        serializer.Serialize("hTextureOut", hTextureOut);
        serializer.Serialize("hProjectionMatrix", hProjectionMatrix);
    }

    void CreatePorts() override
    {
        AddTargetPort();
        AddPort(hProjectionMatrix,
                std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Projection Matrix", false)));
        AddOutputPort("ViewSpace Normal");
    }

protected:
    bool Prepare(const Ulvo::OpenGL::TextureObject2D&) override
    {
        return SetProjectionUniforms(m_GL.program, *hProjectionMatrix->GetData());
    }

private:
    PortHandle<Ulvo::Matrix44fPort> hProjectionMatrix;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.DepthToNormal", "src\\FilterDepthToNormal.cpp",
                                             "For deriving the normals from the depth buffer",
                                             "OpenGL;Texture;Normals;Depth",
                                             MakeFilterFactory<FilterDepthToNormal>()));
} // namespace
} // namespace DivededavGLFilterPack
