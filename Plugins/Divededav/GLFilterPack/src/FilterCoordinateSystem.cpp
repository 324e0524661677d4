// "OpenGL.ShowCoordinateSystem": draws the axes of a frame (x red, y green, z blue, one unit long
// from the frame's origin) as shaded arrows into the graph's colour and depth targets, depth-tested
// against what they hold, as a debugging overlay.
#include "common/CoordinateSystemGeometry.h"
#include "common/CoordinateSystemShaders.h"
#include "common/NormalMatrix.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix33f;
using Ulvo::Matrix44f;

// Nothing is cleared, no blending, culling or depth function is set; the depth test stays enabled
// after a run, the viewport is put back. Framebuffer 0 is bound after every run, also one that
// throws (an incomplete framebuffer, a singular model-view matrix, which throws before anything
// is bound).
class FilterCoordinateSystem : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterCoordinateSystem(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~FilterCoordinateSystem() override { ReleaseResourcesOnDestruction(); }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hMatProjIn", hMatProjIn);
        serializer.Serialize("hTextureTargetColor", hTextureTargetColor);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hDepthOut", hDepthOut);
        serializer.Serialize("hTextureOutColor", hTextureOutColor);
    }

    void CreatePorts() override
    {
        using Ulvo::Matrix44fPort;
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hMatProjIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
        AddPort(hTextureTargetColor, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Color", false)));
        AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Depth", false)));
        AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth")));
        AddPort(hTextureOutColor, std::make_unique<TexturePort2D>(PortSettings(Source, "Color")));
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        glGenFramebuffers(1, &m_uiFBO);
        m_uiProgram = Ulvo::OpenGL::BuildProgramFromMemory(
            {{GL_VERTEX_SHADER, CoordinateSystemShaders::VertexSource},
             {GL_FRAGMENT_SHADER, CoordinateSystemShaders::FragmentSource}});

        const CoordinateSystemGeometry::Axes axes = CoordinateSystemGeometry::CreateAxes();
        m_uiPositionBuffer = MakeBuffer(GL_ARRAY_BUFFER, axes.mesh.positions);
        m_uiNormalBuffer = MakeBuffer(GL_ARRAY_BUFFER, axes.mesh.normals);
        m_uiColorBuffer = MakeBuffer(GL_ARRAY_BUFFER, axes.colors);
        m_uiIndexBuffer = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, axes.mesh.indices);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        if (m_uiFBO != 0)
            glDeleteFramebuffers(1, &m_uiFBO);
        if (m_uiProgram != 0)
            glDeleteProgram(m_uiProgram);
        m_uiFBO = m_uiProgram = 0;
        for (GLuint* buffer : {&m_uiPositionBuffer, &m_uiNormalBuffer, &m_uiColorBuffer, &m_uiIndexBuffer})
            if (*buffer != 0)
            {
                glDeleteBuffers(1, buffer);
                *buffer = 0;
            }
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (m_uiProgram == 0 || !HaveData(hMatViewIn, hMatProjIn, hTextureTargetColor, hTextureDepthIn))
            return;
        // The inverse comes first, so that a singular matrix throws before anything is bound.
        const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
        const Matrix44f modelView = *hMatViewIn->GetData() * world;
        const Matrix44f mvp = *hMatProjIn->GetData() * modelView;
        const Matrix33f normalMatrix = NormalMatrixOf(modelView);
        const GLuint depth = hTextureDepthIn->GetData()->m_uiID;
        const GLuint colour = hTextureTargetColor->GetData()->m_uiID;

        Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(depth);
        glViewport(0, 0, size[0], size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFBO);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depth, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glEnable(GL_DEPTH_TEST);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);

        glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(m_uiProgram, 1, 1, GL_FALSE, modelView.GetData());
        glProgramUniformMatrix3fv(m_uiProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(m_uiProgram);
        const GLuint buffers[3] = {m_uiPositionBuffer, m_uiNormalBuffer, m_uiColorBuffer};
        for (GLuint attribute = 0; attribute < 3; ++attribute)
        {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[attribute]);
            glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiIndexBuffer);
        GLint bytes = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        glDrawElements(GL_TRIANGLES, bytes / 4, GL_UNSIGNED_INT, nullptr);

        for (GLuint attribute = 3; attribute-- > 0;)
            glDisableVertexAttribArray(attribute);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        guard.Finish();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        hTextureOutColor->SetData(hTextureTargetColor->GetData(), true);
    }

private:
    template <typename T>
    static GLuint MakeBuffer(GLenum target, const std::vector<T>& data)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
        glBindBuffer(target, 0);
        return buffer;
    }

    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureTargetColor;
    GLuint m_uiPositionBuffer = 0;
    GLuint m_uiNormalBuffer = 0;
    GLuint m_uiColorBuffer = 0;
    GLuint m_uiIndexBuffer = 0;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOutColor;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.ShowCoordinateSystem", "src\\FilterCoordinateSystem.cpp",
                                             "For visualizing a coordinate system given a matrix",
                                             "OpenGL;Coordinate System;Debug;Matrix",
                                             MakeFilterFactory<FilterCoordinateSystem>()));
} // namespace
} // namespace DivededavGLFilterPack
