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
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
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
    bool ChangesByItself() const override { return false; }
    FilterCoordinateSystem(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        // The depth test is left on for the next filter.
        using Ulvo::OpenGL::GLState;
        DeclareState(Ulvo::OpenGL::DrawingRunState, GLState::Depth);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        // The base writes or reads its own state before the seven ports. The keys are the member
        // names, not the port labels: "hMatWorldIn" is stored for the port labelled
        // "World-Matrix", so changing a label leaves the stored keys alone.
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
        // Only the world matrix is marked optional, and ExecuteGL keeps to that: it falls back to
        // the identity for this port and returns early when one of the other four inputs has no
        // data.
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
        // Emptying the struct first releases what an earlier call made, so a repeated
        // initialisation starts from nothing.
        m_GL = {};
        m_GL.frameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
        m_GL.program = Ulvo::OpenGL::OwnedProgram(
            Ulvo::OpenGL::BuildProgramFromMemory({{GL_VERTEX_SHADER, CoordinateSystemShaders::VertexSource},
                                                  {GL_FRAGMENT_SHADER, CoordinateSystemShaders::FragmentSource}}));

        // The axes are needed only until the four uploads below are done, since OpenGL keeps its
        // own copy. One index picks position, normal and colour together, so the three vertex
        // arrays must stay parallel.
        const CoordinateSystemGeometry::Axes axes = CoordinateSystemGeometry::CreateAxes();
        m_GL.positionBuffer = MakeBuffer(axes.mesh.positions);
        m_GL.normalBuffer = MakeBuffer(axes.mesh.normals);
        m_GL.colorBuffer = MakeBuffer(axes.colors);
        m_GL.indexBuffer = MakeBuffer(axes.mesh.indices);
    }

    // This also takes the program back to 0, which makes ExecuteGL return at once until
    // InitResources has run again.
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_GL = {}; }

    void ExecuteGL(ScopeExecuter&) override
    {
        const GLuint program = m_GL.program;
        const GLuint frameBuffer = m_GL.frameBuffer;
        // On this early return the two outputs are not set in this run.
        if (program == 0 || !HaveData(hMatViewIn, hMatProjIn, hTextureTargetColor, hTextureDepthIn))
            return;
        // The inverse comes first, so that a singular matrix throws before anything is bound.
        const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
        // The factors apply from right to left: a vertex goes through world, then view, then
        // projection. A world matrix that scales one axis by 0 makes this product singular, which
        // is the case the normal matrix below rejects.
        const Matrix44f modelView = *hMatViewIn->GetData() * world;
        const Matrix44f mvp = *hMatProjIn->GetData() * modelView;
        const Matrix33f normalMatrix = NormalMatrixOf(modelView);
        const GLuint depth = hTextureDepthIn->GetData()->m_uiID;
        const GLuint colour = hTextureTargetColor->GetData()->m_uiID;

        // Registered before the first attachment, so that a throw from the completeness test
        // further down is covered too.
        RunState().DetachOnThrow(frameBuffer);
        // The depth target alone sets the viewport. With a 1920 by 1080 depth and a 960 by 540
        // colour target, the picture is laid out for 1920 by 1080 and only its lower left quarter
        // is drawn.
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::TargetSize(depth);
        glViewport(0, 0, size[0], size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depth, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        glEnable(GL_DEPTH_TEST);
        // This has to follow both attachments and the draw buffer choice, because completeness is
        // judged on the framebuffer as it stands at the call.
        Ulvo::OpenGL::RequireCompleteFrameBuffer(frameBuffer);

        // Locations 0, 1 and 2 are fixed numbers that the vertex and fragment sources must agree
        // with. GL_FALSE means the matrices are handed over in column-major order.
        glProgramUniformMatrix4fv(program, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(program, 1, 1, GL_FALSE, modelView.GetData());
        glProgramUniformMatrix3fv(program, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(program);
        // The position in this array is the attribute location: 0 position, 1 normal, 2 colour.
        // Reordering it means changing the vertex shader as well.
        const GLuint buffers[3] = {m_GL.positionBuffer, m_GL.normalBuffer, m_GL.colorBuffer};
        for (GLuint attribute = 0; attribute < 3; ++attribute)
        {
            // The pointer call records whichever buffer is bound at that moment, so the bind must
            // come first. Stride 0 means tightly packed, 12 bytes for each vertex's three floats.
            glBindBuffer(GL_ARRAY_BUFFER, buffers[attribute]);
            glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_GL.indexBuffer);
        GLint bytes = 0;
        // The index count is derived from the buffer's size, so no separate count has to be kept
        // in step: 432 bytes give 108 indices, or 36 triangles. The division by 4 and
        // GL_UNSIGNED_INT both require 32-bit indices.
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        glDrawElements(GL_TRIANGLES, bytes / 4, GL_UNSIGNED_INT, nullptr);

        // Detaching acts on the bound framebuffer, so it must happen while this one is still
        // bound. A texture left attached could not be freed when its owner deletes it.
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);

        // The outputs carry the very objects that came in, now drawn over; no pixels are copied.
        hDepthOut->SetData(hTextureDepthIn->GetData(), true);
        hTextureOutColor->SetData(hTextureTargetColor->GetData(), true);
    }

private:
    // Made and filled without binding it.
    template <typename T>
    static Ulvo::OpenGL::OwnedBuffer MakeBuffer(const std::vector<T>& data)
    {
        // glCreateBuffers makes a real buffer object at once, which glNamedBufferData needs; a
        // name from glGenBuffers would first have to be bound. The owner takes the name before the
        // upload.
        GLuint name = 0;
        glCreateBuffers(1, &name);
        Ulvo::OpenGL::OwnedBuffer buffer(name);
        glNamedBufferData(buffer, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
        return buffer;
    }

    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureTargetColor;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOutColor;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    struct Resources
    {
        // Every OpenGL object of the filter sits in this struct, so that assigning an empty one
        // releases them together. A new resource belongs here too.
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
        Ulvo::OpenGL::OwnedProgram program;
        Ulvo::OpenGL::OwnedBuffer positionBuffer;
        Ulvo::OpenGL::OwnedBuffer normalBuffer;
        Ulvo::OpenGL::OwnedBuffer colorBuffer;
        Ulvo::OpenGL::OwnedBuffer indexBuffer;
    } m_GL;
};

namespace
{
// Constructing this object is what ties the filter's name to its factory; nothing else here refers
// to it.
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.ShowCoordinateSystem", "src\\FilterCoordinateSystem.cpp",
                                             "For visualizing a coordinate system given a matrix",
                                             "OpenGL;Coordinate System;Debug;Matrix",
                                             MakeFilterFactory<FilterCoordinateSystem>()));
} // namespace
} // namespace DivededavGLFilterPack
