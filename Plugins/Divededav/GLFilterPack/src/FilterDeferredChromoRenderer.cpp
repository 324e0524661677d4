// "OpenGL.Render.DeferredChromo": the deferred geometry pass whose shaders also know where the
// camera is in the mesh's object space.
#include "common/DeferredRendererBase.h"
#include "DiveDedav/FilterRegistrar.h"

namespace DivededavGLFilterPack
{
namespace
{
const DeferredRendererBase::ShaderFiles Files{L"Content/Shader/DeferredChromoRenderer/DeferredChromoRenderer.vert",
                                              L"Content/Shader/DeferredChromoRenderer/DeferredChromoRenderer.frag"};
} // namespace

// Writes to uniform location 3 the eye carried back into object space: the translation column of
// (view * world)^-1 divided by its last element (single precision, unchecked, as the shaders take
// it). A singular view * world throws "Matrix is singular" before anything is bound.
class FilterDeferredChromoRenderer : public DeferredRendererBase
{
public:
    FilterDeferredChromoRenderer(Ulvo::Core& core, const std::string& name) : DeferredRendererBase(core, name, Files)
    {
    }

protected:
    bool Prepare(Ulvo::OpenGL::MeshRun& run) override
    {
        if (!DeferredRendererBase::Prepare(run))
            return false;
        const Ulvo::Matrix44f inverse = Ulvo::InvertMatrix44(run.view * run.world);
        for (int i = 0; i < 3; ++i)
            m_vCamera[i] = inverse[12 + i] / inverse[15];
        return true;
    }

    void SetUniforms(const Ulvo::OpenGL::MeshRun& run) override
    {
        DeferredRendererBase::SetUniforms(run);
        glProgramUniform3f(m_GL.program, 3, m_vCamera[0], m_vCamera[1], m_vCamera[2]);
    }

private:
    Ulvo::VectorT<float, 3> m_vCamera;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Render.DeferredChromo", "src\\FilterDeferredChromoRenderer.cpp", "Deferred Chromo Rendering of a mesh",
    "OpenGL;Mesh;DeferredChromo;", Ulvo::DiveDedav::MakeFilterFactory<FilterDeferredChromoRenderer>()));
} // namespace
} // namespace DivededavGLFilterPack
