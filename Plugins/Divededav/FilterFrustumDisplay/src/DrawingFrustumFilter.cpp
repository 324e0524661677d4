// "DrawingFrustum": draws a mesh with simple shading and, as red lines, the outline of a layered
// view frustum given by plane lists, as an observer's camera sees it.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include <GL/glew.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace DrawingFrustum
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix44f;
using Ulvo::OpenGL::GLState;
using Ulvo::OpenGL::MeshPort;

// The mesh goes through the simple-shading shaders (Content/Shader/ShadeSimpleMesh/, whose header
// comments list the ports "Positions", "Normals", "Color-Target"/"Color" and the lighting): MVP
// P x V x W at location 0, W at 1 and the normal matrix at 2, the light, the camera position and
// each group's material by name (the default grey material for an index outside the list).
//
// The frustum is drawn in the eye space of the camera whose view matrix is "PreView-Matrix":
// layer i is the rectangle from (-X[i], -Y[i]) to (X[i], Y[i]) at z = -Z[i]. Red lines, 3 pixels
// wide, join the eye to the corners of layer 1 and those to the corners of layer 2, and outline
// layers 0, 1 and 2; further layers and the rotation list are not drawn. They are drawn with the
// fixed-function pipeline (a compatibility-profile context) under "Projection-Matrix" and
// "View-Matrix" x inverse("PreView-Matrix"); both matrix stacks, the matrix mode, the current
// colour and the line width are put back afterwards.
//
// Lines and mesh are depth-tested (GL_LEQUAL) against "Target Depth"; nothing is cleared. The
// depth test, depth function, depth mask and viewport are put back as found, also when a run
// throws. A run does nothing while a required input carries no data; a plane list of X, Y or Z
// with fewer than three values throws std::out_of_range "invalid vector<T> subscript", and a
// singular world, view or pre-view matrix "Matrix is singular", before any GL call of the run.
class FilterFrustumDisplay : public Ulvo::OpenGL::MeshDrawingFilter
{
public:
    FilterFrustumDisplay(Ulvo::Core& core, const std::string& name)
        : MeshDrawingFilter(core, name, L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.vert",
                            L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.frag",
                            {Ulvo::OpenGL::MeshInverses::Computed, GL_LEQUAL,
                             GLState::LineWidth | GLState::FixedFunction, GLState::None})
    {}

    void Serialize(Serialization::Serializer& serializer) override
    {
        MeshDrawingFilter::Serialize(serializer);
        serializer.Serialize("hMatPreViewIn", hMatPreViewIn);
        SerializeMeshPorts(serializer,
                           {MeshPort::PlanesX, MeshPort::PlanesY, MeshPort::PlanesRotation, MeshPort::PlanesZ});
    }

    void CreatePorts() override
    {
        AddMeshPorts({MeshPort::Indices, MeshPort::World, MeshPort::View, MeshPort::Projection});
        AddPort(hMatPreViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "PreView-Matrix", false)));
        AddMeshPorts({MeshPort::Light, MeshPort::Depth, MeshPort::Materials, MeshPort::Groups});
        AddMeshPorts({MeshPort::PlanesX, MeshPort::PlanesY, MeshPort::PlanesRotation, MeshPort::PlanesZ,
                      MeshPort::DepthOut});
    }

protected:
    // Everything that may throw comes before the first GL call.
    bool Prepare(Ulvo::OpenGL::MeshRun& run) override
    {
        for (const auto* planes : {&hPlanesX, &hPlanesY, &hPlanesZ})
            if ((*planes)->GetData()->size() < 3)
                throw std::out_of_range("invalid vector<T> subscript");
        MeshDrawingFilter::Prepare(run);
        m_mLinesModelView = run.view * Ulvo::InvertMatrix44(*hMatPreViewIn->GetData());
        m_vPlanesX = *hPlanesX->GetData();
        m_vPlanesY = *hPlanesY->GetData();
        m_vPlanesPhi = *hPlanesPhi->GetData();
        m_vPlanesZ = *hPlanesZ->GetData();
        return true;
    }

    // The lines go first, drawn without a program, so that the mesh lands on them at equal depth.
    void SetUniforms(const Ulvo::OpenGL::MeshRun& run) override
    {
        glUseProgram(0);
        DrawFrustumLines(run.projection, m_mLinesModelView);
        MeshDrawingFilter::SetUniforms(run);
    }

private:
    // The outline of layers 0 to 2 in the pre-view camera's eye space, under the projection and
    // the model-view matrix given; the matrix stacks are popped again, and the run's state scope
    // puts back the matrix mode, the colour and the line width.
    void DrawFrustumLines(const Matrix44f& projection, const Matrix44f& modelView) const
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadMatrixf(projection.GetData());
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixf(modelView.GetData());

        const std::vector<float>& x = m_vPlanesX;
        const std::vector<float>& y = m_vPlanesY;
        const std::vector<float>& z = m_vPlanesZ;
        // The corners of layer i: lower left, lower right, upper right, upper left.
        auto corner = [&](size_t i, int c) {
            const float sx = (c == 0 || c == 3) ? -1.0f : 1.0f;
            const float sy = c < 2 ? -1.0f : 1.0f;
            glVertex3f(sx * x[i], sy * y[i], -z[i]);
        };
        glColor3f(1.0f, 0.0f, 0.0f);
        glLineWidth(3.0f);
        glBegin(GL_LINES);
        for (int c = 0; c < 4; ++c)
        {
            glVertex3f(0.0f, 0.0f, 0.0f);
            corner(1, c);
        }
        for (int c = 0; c < 4; ++c)
        {
            corner(1, c);
            corner(2, c);
        }
        for (size_t i = 0; i < 3; ++i)
        {
            corner(i, 0);
            corner(i, 1);
            corner(i, 2);
            corner(i, 3);
            corner(i, 2);
            corner(i, 1);
            corner(i, 3);
            corner(i, 0);
        }
        glEnd();

        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    }

    PortHandle<Ulvo::Matrix44fPort> hMatPreViewIn;
    Matrix44f m_mLinesModelView = Matrix44f::Identity();
    std::vector<float> m_vPlanesX;
    std::vector<float> m_vPlanesY;
    std::vector<float> m_vPlanesPhi;
    std::vector<float> m_vPlanesZ;
};
} // namespace DrawingFrustum

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    Ulvo::DiveDedav::FilterDesc("DrawingFrustum", "DrawingFrustumFilter", "For drawing frustum", "OpenGL;frustum;filter;",
                                Ulvo::DiveDedav::MakeFilterFactory<DrawingFrustum::FilterFrustumDisplay>()));
} // namespace
