// The geometry passes of deferred shading: one indexed, textured mesh drawn into the graph's
// depth target and the G-buffer surfaces that the fragment shader annotates.
#include "DeferredRendererBase.h"
#include "DiffuseTexture.h"

#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/NormalMatrix.h"
#include "DiveDedav/PortData.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <stdexcept>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix44f;

namespace
{
// Throws unless the buffer exists and holds data; binds nothing.
void RequireData(GLuint buffer, const char* zeroMessage, const char* emptyMessage)
{
    if (buffer == 0)
        throw std::runtime_error(zeroMessage);
    GLint size = 0;
    glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
    if (size == 0)
        throw std::runtime_error(emptyMessage);
}

// Binds the buffer as the float attribute's source and enables the attribute.
void BindAttributeBuffer(GLuint buffer, GLuint attribute, GLint components)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(attribute);
}
} // namespace

DeferredRendererBase::DeferredRendererBase(Ulvo::Core& core, const std::string& name, const ShaderFiles& files)
    : BaseFilter(core, name, name), m_ShaderHelper(*this), m_Files(files)
{
}

void DeferredRendererBase::Serialize(Serialization::Serializer& serializer)
{
    BaseFilter::Serialize(serializer);
    Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
    serializer.Serialize("hMatWorldIn", hMatWorldIn);
    serializer.Serialize("hMatViewIn", hMatViewIn);
    serializer.Serialize("hMatProjIn", hMatProjIn);
    serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
    serializer.Serialize("hIndicesIn", hIndicesIn);
    serializer.Serialize("hPositionsIn", hPositionsIn);
    serializer.Serialize("hNormalsIn", hNormalsIn);
    serializer.Serialize("hTexCoords", hTexCoords);
    serializer.Serialize("hDepthOut", hDepthOut);
    serializer.Serialize("hMaterialsIn", hMaterialsIn);
    serializer.Serialize("hMaterialGroupIn", hMaterialGroupIn);
    serializer.Serialize("hSamplerStateIn", hSamplerStateIn);
}

void DeferredRendererBase::Instrument(Ulvo::Instrumenter& instrumenter)
{
    BaseFilter::Instrument(instrumenter);
    instrumenter.AddOpenButton("Vertex Shader", Ulvo::OpenGL::ShaderPath(m_Files.m_sVertex));
    instrumenter.AddOpenButton("Fragment Shader", Ulvo::OpenGL::ShaderPath(m_Files.m_sFragment));
}

void DeferredRendererBase::CreatePorts()
{
    using Ulvo::Matrix44fPort;
    using Ulvo::OpenGL::BufferPort;
    using Ulvo::OpenGL::TexturePort2D;
    AddPort(hIndicesIn, std::make_unique<BufferPort>(PortSettings(Receiving, "IndexBuffer", false)));
    AddPort(hPositionsIn, std::make_unique<BufferPort>(PortSettings(Receiving, "Positions", false)));
    AddPort(hNormalsIn, std::make_unique<BufferPort>(PortSettings(Receiving, "Normals", false)));
    AddPort(hTexCoords, std::make_unique<BufferPort>(PortSettings(Receiving, "TexCoords", false)));
    AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
    AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
    AddPort(hMatProjIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
    AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth Target", false)));
    AddPort(hMaterialsIn, std::make_unique<Ulvo::OpenGL::VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
    AddPort(hMaterialGroupIn,
            std::make_unique<Ulvo::OpenGL::VecOfMaterialGroupPort>(PortSettings(Receiving, "MaterialGroups", false)));
    AddPort(hSamplerStateIn, std::make_unique<Ulvo::OpenGL::GLuintPort>(PortSettings(Receiving, "SamplerState", true)));
    AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth")));
}

void DeferredRendererBase::InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    DeleteObjects();
    m_GL.program.Reset(Ulvo::OpenGL::BuildHookedProgram(
        m_ShaderHelper, {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(m_Files.m_sVertex)},
                         {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(m_Files.m_sFragment)}}));
    m_iTextureSamplerLocation = glGetUniformLocation(m_GL.program, "sampTexture");
    m_GL.frameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    m_GL.sampler.Reset(Ulvo::OpenGL::CreateDefaultSamplerState());
}

void DeferredRendererBase::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    DeleteObjects();
}

void DeferredRendererBase::DeleteObjects()
{
    m_ShaderHelper.RemoveHooks(m_GL.program);
    m_GL = {};
}

void DeferredRendererBase::ExecuteGL(ScopeExecuter&)
{
    // Without a program (its build failed at the last "Reset") nothing may draw.
    if (m_GL.program == 0 || !RequiredInputsHaveData(*this))
        return;
    const GLuint program = m_GL.program;
    m_ShaderHelper.UpdateUniformVariables(program, 0);

    // Everything that may throw before the draw is computed before anything is bound.
    const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
    const Matrix44f& view = *hMatViewIn->GetData();
    const Ulvo::Matrix33f normalMatrix = Ulvo::NormalMatrixOf(world);
    const Matrix44f mvp = *hMatProjIn->GetData() * view * world;
    PrepareFurtherUniforms(view, world);

    const GLuint depth = hTextureDepthIn->GetData()->m_uiID;
    const std::vector<Ulvo::OpenGL::SimpleMaterialGroup>& groups = *hMaterialGroupIn->GetData();
    const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = *hMaterialsIn->GetData();
    const GLuint* incomingSampler = hSamplerStateIn->GetData();
    const GLuint sampler = incomingSampler ? *incomingSampler : m_GL.sampler.Get();

    // A run that throws leaves nothing attached and framebuffer 0 bound, and puts back the depth
    // state and the viewport; one that ends normally hands those on as the drawing set them.
    Ulvo::OpenGL::GLStateScope state(Ulvo::OpenGL::GLState::Depth | Ulvo::OpenGL::GLState::Viewport);
    state.DetachOnThrow(m_GL.frameBuffer);
    state.Keep(Ulvo::OpenGL::GLState::Depth | Ulvo::OpenGL::GLState::Viewport);
    Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, program, m_GL.frameBuffer, depth);
    Ulvo::OpenGL::RequireCompleteFrameBuffer(m_GL.frameBuffer);
    // The index buffer gets the same checks: a draw from index buffer 0 reads client memory.
    const GLuint positions = hPositionsIn->GetData()->m_uiID;
    const GLuint normals = hNormalsIn->GetData()->m_uiID;
    const GLuint texCoords = hTexCoords->GetData()->m_uiID;
    const GLuint indices = hIndicesIn->GetData()->m_uiID;
    RequireData(positions, "Positions: Invalid OpenGL Buffer (is zero)", "Position Buffer is empty");
    RequireData(normals, "Normals: Invalid OpenGL Buffer (is zero)", "Normal Buffer is empty");
    RequireData(texCoords, "Texture Coordinates: Invalid OpenGL Buffer (is zero)", "TexCoord Buffer is empty");
    RequireData(indices, "IndexBuffer: Invalid OpenGL Buffer (is zero)", "Index Buffer is empty");

    glProgramUniformMatrix4fv(program, 0, 1, GL_FALSE, mvp.GetData());
    glProgramUniformMatrix4fv(program, 1, 1, GL_FALSE, world.GetData());
    glProgramUniformMatrix3fv(program, 2, 1, GL_FALSE, normalMatrix.GetData());
    WriteFurtherUniforms(program);
    glUseProgram(program);
    m_ShaderHelper.BindAttributes(program);
    BindAttributeBuffer(positions, 0, 3);
    BindAttributeBuffer(normals, 1, 3);
    BindAttributeBuffer(texCoords, 2, 2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);

    for (const Ulvo::OpenGL::SimpleMaterialGroup& group : groups)
    {
        // A group without indices binds nothing either.
        const Ulvo::OpenGL::TextureObject2D* diffuse = DiffuseOf(group, materials);
        if (!diffuse || group.m_uiIndexCount == 0)
            continue;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, diffuse->m_uiID);
        glUniform1i(m_iTextureSamplerLocation, 0);
        glBindSampler(0, sampler);
        Ulvo::OpenGL::DrawMaterialGroup(group);
    }

    for (GLuint attribute : {2u, 1u, 0u})
        glDisableVertexAttribArray(attribute);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, program, m_GL.frameBuffer);

    hDepthOut->SetData(hTextureDepthIn->GetData(), true);
    m_ShaderHelper.SetOutputs();
}
} // namespace DivededavGLFilterPack
