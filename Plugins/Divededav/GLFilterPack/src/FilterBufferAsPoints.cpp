// "OpenGL.BufferAsPoints": draws every three floats of a GL buffer as one point, a debugging view
// of position buffers.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include <GL/glew.h>

#include <algorithm>
#include <cfloat>
#include <limits>
#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::MeshPort;

// The buffer feeds vertex attribute 0 (12 bytes per point, a rest of fewer bytes is ignored); the
// colour goes to uniform location 0 and the model-view-projection matrix to location 1 of the
// shaders, whose surface ("Color-Target", handed on as "Color") receives the points. Points are
// depth-tested against the depth target, nothing is cleared.
//
// A buffer named 0 (the positions of an empty mesh) draws nothing: the targets are still
// attached, tested and detached and the outputs handed on. After a run the point size is 1.0 (left
// for the next filter), framebuffer 0 is bound, no program is in use, and the depth test and viewport are as they were;
// a run that throws (an incomplete framebuffer) leaves the same, with no texture attached.
class FilterBufferAsPoints : public Ulvo::OpenGL::MeshDrawingFilter
{
public:
    FilterBufferAsPoints(Ulvo::Core& core, const std::string& name)
        : MeshDrawingFilter(core, name, L"Content/Shader/BufferAsPoints/BufferAsPoints.vert",
                            L"Content/Shader/BufferAsPoints/BufferAsPoints.frag",
                            {Ulvo::OpenGL::MeshInverses::Skipped, GL_NONE, Ulvo::OpenGL::GLState::None,
                             Ulvo::OpenGL::GLState::Points})
    {}

    void Serialize(Serialization::Serializer& serializer) override
    {
        HookedDrawingFilter::Serialize(serializer);
        SerializeMeshPorts(serializer, {MeshPort::World, MeshPort::View, MeshPort::Projection});
        serializer.Serialize("hColor", hColor);
        serializer.Serialize("hPointSize", hPointSize);
        SerializeMeshPorts(serializer, {MeshPort::Depth});
        serializer.Serialize("hBufferIn", hBufferIn);
        SerializeMeshPorts(serializer, {MeshPort::DepthOut});
    }

    void CreatePorts() override
    {
        AddPort(hBufferIn, std::make_unique<Ulvo::OpenGL::BufferPort>(PortSettings(Receiving, "Buffer", false)));
        AddMeshPorts({MeshPort::World, MeshPort::View, MeshPort::Projection});
        AddPort(hColor, std::make_unique<Ulvo::Vector3fPort>(PortSettings(Receiving, "Color", true)));
        AddPort(hPointSize, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "PointSize", true)));
        AddMeshPorts({MeshPort::Depth, MeshPort::DepthOut});
    }

protected:
    void SetUniforms(const Ulvo::OpenGL::MeshRun& run) override
    {
        const Ulvo::Vector3f color = ValueOr(hColor, Ulvo::Vector3f{{1.0f, 0.0f, 0.0f}});
        glProgramUniform3fv(m_GL.program, 0, 1, color.GetData());
        glProgramUniformMatrix4fv(m_GL.program, 1, 1, GL_FALSE, run.modelViewProjection.GetData());
    }

    // Every 12 bytes of the buffer as one point; the point size is 1.0 again afterwards.
    void Draw(const Ulvo::OpenGL::MeshRun&) override
    {
        // GL refuses sizes of 0 and below (and NaN): the smallest positive normal float still draws.
        const float* pointSize = hPointSize->GetData();
        glPointSize(!pointSize ? 1.0f : *pointSize >= FLT_MIN ? *pointSize
                                                              : FLT_MIN);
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
        }
        glPointSize(1.0f);
    }

private:
    PortHandle<Ulvo::Vector3fPort> hColor;
    PortHandle<Ulvo::FloatPort> hPointSize;
    PortHandle<Ulvo::OpenGL::BufferPort> hBufferIn;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.BufferAsPoints", "src\\FilterBufferAsPoints.cpp",
                                             "For visualizing the contents of a Buffer using points",
                                             "OpenGL;Buffer;Points;Debug", MakeFilterFactory<FilterBufferAsPoints>()));
} // namespace
} // namespace DivededavGLFilterPack
