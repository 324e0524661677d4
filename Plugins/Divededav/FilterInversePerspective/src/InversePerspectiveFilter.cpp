// "InversePerspective" of the layered-perspective projection plug-in (also registered as
// "InversePerspective.FrustumPlanes"): draws a lit mesh through the layers of four plane lists.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "GLRenderDevice/FilterKit/LayerMatrices.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace InversePerspective
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::MeshPort;

// The shaders (Content/kestrune/FilterInversePerspective.vert and .frag; their header comments
// hold the layer mapping, what the rotation list does and the ports "Positions", "Normals",
// "Color-Target"/"Color") take the uniforms by location: 0 world, 1 normal matrix, 2 projection,
// 3 view, 5 the layer count L = min(20, |X|, |Y|, |Rotation|, |Z|), the first L values of X, Y,
// Rotation and Z at 6, 26, 46 and 66, and 86 = 0 before every draw; the light, the camera
// position and each group's material (the default grey one for an index outside the list) by
// name.
//
// The projection has near = Z's first and far = Z's last value (0.1 and 20 for an empty Z):
// elements 0 and 5 are 1, 10 is (far + near) / (near - far), 11 is -1 and 14 is
// 2 far near / (near - far). The mesh is depth-tested (GL_LEQUAL) against "Target-Depth", which
// is handed on as "Depth" and detached afterwards; nothing is cleared. The depth test, depth
// function, depth mask and viewport are put back as found, also when a run throws.
//
// A run does nothing while a required input carries no data, and draws nothing and hands nothing
// on when the depths give no projection (near equals far, or an element would not be finite); a
// singular world or view matrix throws "Matrix is singular" before anything is bound. Without
// data on "World-Matrix" the last world matrix received stays (the identity at first).
class FilterInversePerspective : public Ulvo::OpenGL::MeshDrawingFilter
{
public:
    FilterInversePerspective(Ulvo::Core& core, const std::string& name)
        : MeshDrawingFilter(core, name, L"Content/kestrune/FilterInversePerspective.vert",
                            L"Content/kestrune/FilterInversePerspective.frag",
                            {Ulvo::OpenGL::MeshInverses::Computed, GL_LEQUAL, Ulvo::OpenGL::GLState::None,
                             Ulvo::OpenGL::GLState::None})
    {}

    void Serialize(Serialization::Serializer& serializer) override
    {
        HookedDrawingFilter::Serialize(serializer);
        SerializeMeshPorts(serializer, {MeshPort::World, MeshPort::View, MeshPort::Light, MeshPort::Depth,
                                        MeshPort::Indices, MeshPort::Materials, MeshPort::Groups, MeshPort::DepthOut});
        SerializeMeshPorts(serializer,
                           {MeshPort::PlanesX, MeshPort::PlanesY, MeshPort::PlanesRotation, MeshPort::PlanesZ});
    }

    void CreatePorts() override
    {
        AddMeshPorts({MeshPort::Indices, MeshPort::World, MeshPort::View, MeshPort::Light});
        AddMeshPort(MeshPort::Depth, "Target-Depth");
        AddMeshPorts({MeshPort::Materials, MeshPort::Groups});
        AddMeshPorts({MeshPort::PlanesX, MeshPort::PlanesY, MeshPort::PlanesRotation, MeshPort::PlanesZ,
                      MeshPort::DepthOut});
    }

protected:
    bool Prepare(Ulvo::OpenGL::MeshRun& run) override
    {
        Ulvo::Matrix44f projection;
        if (!Ulvo::OpenGL::LayerProjection(1.0f, 1.0f, *hPlanesZ->GetData(), projection))
            return false;
        MeshDrawingFilter::Prepare(run);
        m_mWorldWithoutInput = run.world;
        m_Matrices = {run.world, run.normal, projection, run.view};
        m_vPlanesX = *hPlanesX->GetData();
        m_vPlanesY = *hPlanesY->GetData();
        m_vPlanesPhi = *hPlanesPhi->GetData();
        m_vPlanesZ = *hPlanesZ->GetData();
        return true;
    }

    // The matrices, the layer count and the first L values of each list.
    void SetUniforms(const Ulvo::OpenGL::MeshRun&) override
    {
        const GLuint program = m_GL.program;
        m_Matrices.Send(program);
        size_t layers = 20;
        for (const std::vector<float>* planes : {&m_vPlanesX, &m_vPlanesY, &m_vPlanesPhi, &m_vPlanesZ})
            layers = std::min(layers, planes->size());
        m_iLayerCount = static_cast<int>(layers);
        glProgramUniform1i(program, 5, m_iLayerCount);
        if (m_iLayerCount == 0)
            return;
        glProgramUniform1fv(program, 6, m_iLayerCount, m_vPlanesX.data());
        glProgramUniform1fv(program, 26, m_iLayerCount, m_vPlanesY.data());
        glProgramUniform1fv(program, 46, m_iLayerCount, m_vPlanesPhi.data());
        glProgramUniform1fv(program, 66, m_iLayerCount, m_vPlanesZ.data());
    }

    void Draw(const Ulvo::OpenGL::MeshRun&) override
    {
        m_Uniforms.DrawGroups(m_GL.program, hIndicesIn->GetData()->m_uiID, *hMaterialGroupIn->GetData(),
                              *hMaterialsIn->GetData(), [this] { glProgramUniform1i(m_GL.program, 86, 0); });
    }

private:
    int m_iLayerCount = 0;
    Ulvo::OpenGL::LayerMatrices m_Matrices;
    std::vector<float> m_vPlanesX;
    std::vector<float> m_vPlanesY;
    std::vector<float> m_vPlanesPhi;
    std::vector<float> m_vPlanesZ;
};
} // namespace InversePerspective

namespace
{
using Ulvo::DiveDedav::FilterDesc;
using Ulvo::DiveDedav::MakeFilterFactory;
// The study plug-in registers another filter as "InversePerspective"; the second name reaches
// this one whichever plug-in the name ends up with.
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(FilterDesc("InversePerspective", "InversePerspectiveFilter",
                                                              "For defining projection matrix", "OpenGL;reverse;filter;",
                                                              MakeFilterFactory<InversePerspective::FilterInversePerspective>()));
const Ulvo::DiveDedav::FilterRegistrar s_FrustumPlanesRegistrar(
    FilterDesc("InversePerspective.FrustumPlanes", "InversePerspectiveFilter", "For defining projection matrix",
               "OpenGL;reverse;filter;", MakeFilterFactory<InversePerspective::FilterInversePerspective>()));
} // namespace
