// "OpenGL.BufferAsPoints": draws every three floats of a GL buffer as one point, a debugging view
// of position buffers.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix44f;
using Ulvo::OpenGL::TextureObject2D;

// The buffer feeds vertex attribute 0 (12 bytes per point, a rest of fewer bytes is ignored); the
// colour goes to uniform location 0 and the model-view-projection matrix to location 1 of the
// shaders, whose surface ("Color-Target", handed on as "Color") receives the points. Points are
// depth-tested against the depth target, nothing is cleared.
//
// A buffer named 0 (the positions of an empty mesh) draws nothing: the targets are still
// attached, tested and detached and the outputs handed on. After a run the point size is 1.0,
// framebuffer 0 is bound, no program is in use, and the depth test and viewport are as they were;
// a run that throws (an incomplete framebuffer) leaves the same, with no texture attached.
class FilterBufferAsPoints : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterBufferAsPoints(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {}
    ~FilterBufferAsPoints() override { ReleaseResourcesOnDestruction(); }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hMatProjIn", hMatProjIn);
        serializer.Serialize("hColor", hColor);
        serializer.Serialize("hPointSize", hPointSize);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hBufferIn", hBufferIn);
        serializer.Serialize("hDepthOut", hDepthOut);
    }

    void CreatePorts() override
    {
        using Ulvo::Matrix44fPort;
        AddPort(hBufferIn, std::make_unique<Ulvo::OpenGL::BufferPort>(PortSettings(Receiving, "Buffer", false)));
        AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hMatProjIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
        AddPort(hColor, std::make_unique<Ulvo::Vector3fPort>(PortSettings(Receiving, "Color", true)));
        AddPort(hPointSize, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "PointSize", true)));
        AddPort(hTextureDepthIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Target Depth", false)));
        AddPort(hDepthOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, "Depth")));
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        glGenFramebuffers(1, &m_uiFBO);
        m_uiProgram = Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper,
            {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/BufferAsPoints/BufferAsPoints.vert")},
             {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/BufferAsPoints/BufferAsPoints.frag")}});
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        Ulvo::OpenGL::DeleteHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        // Without a program (its build failed at the last "Reset") nothing may draw.
        if (m_uiProgram == 0 || !HaveData(hBufferIn, hMatViewIn, hMatProjIn, hTextureDepthIn))
            return;
        m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);

        const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
        const Matrix44f mvp = *hMatProjIn->GetData() * *hMatViewIn->GetData() * world;
        const TextureObject2D& depth = *hTextureDepthIn->GetData();

        Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
        Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depth.m_uiID);

        const Ulvo::Vector3f color = ValueOr(hColor, Ulvo::Vector3f{{1.0f, 0.0f, 0.0f}});
        glProgramUniform3fv(m_uiProgram, 0, 1, color.GetData());
        Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);
        // GL refuses sizes of 0 and below (and NaN): the smallest positive normal float still draws.
        const float* pointSize = hPointSize->GetData();
        glPointSize(!pointSize ? 1.0f : *pointSize >= FLT_MIN ? *pointSize : FLT_MIN);

        glProgramUniformMatrix4fv(m_uiProgram, 1, 1, GL_FALSE, mvp.GetData());
        glUseProgram(m_uiProgram);
        m_ShaderHelper.BindAttributes(m_uiProgram);
        const GLuint buffer = hBufferIn->GetData()->m_uiID;
        // Attribute 0 without a buffer would read from client memory at address 0.
        if (buffer != 0)
        {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            GLint64 bytes = 0;
            glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
            const GLint64 points = std::min<GLint64>(bytes / 12, std::numeric_limits<GLsizei>::max());
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(0);
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(points));
            glDisableVertexAttribArray(0);
        }

        Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
        glPointSize(1.0f);
        guard.RestoreDepthAndViewport();
        guard.Finish();

        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

private:
    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<Ulvo::Vector3fPort> hColor;
    PortHandle<Ulvo::FloatPort> hPointSize;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::BufferPort> hBufferIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.BufferAsPoints", "src\\FilterBufferAsPoints.cpp",
                                             "For visualizing the contents of a Buffer using points",
                                             "OpenGL;Buffer;Points;Debug", MakeFilterFactory<FilterBufferAsPoints>()));
} // namespace
} // namespace DivededavGLFilterPack
