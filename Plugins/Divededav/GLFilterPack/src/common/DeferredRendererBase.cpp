// The geometry passes of deferred shading: one indexed, textured mesh drawn into the graph's
// depth target and the G-buffer surfaces that the fragment shader annotates.
#include "DeferredRendererBase.h"
#include "DiffuseTexture.h"

#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix44f;

namespace
{
// Binds the buffer as the float attribute's source and enables the attribute, after checking that
// the buffer exists and holds data.
void BindAttributeBuffer(const Ulvo::OpenGL::BufferObject& buffer, GLuint attribute, GLint components,
                         const char* zeroMessage, const char* emptyMessage)
{
    if (buffer.m_uiID == 0)
        throw std::runtime_error(zeroMessage);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.m_uiID);
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    if (size == 0)
        throw std::runtime_error(emptyMessage);
    glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(attribute);
}
} // namespace

DeferredRendererBase::DeferredRendererBase(Ulvo::Core& core, const std::string& name, const ShaderFiles& files)
    : BaseFilter(core, name, name), m_ShaderHelper(*this), m_Files(files)
{
}

DeferredRendererBase::~DeferredRendererBase()
{
    ReleaseResourcesOnDestruction();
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
    m_uiProgram = Ulvo::OpenGL::BuildHookedProgram(
        m_ShaderHelper, {{GL_VERTEX_SHADER, Ulvo::OpenGL::ShaderPath(m_Files.m_sVertex)},
                         {GL_FRAGMENT_SHADER, Ulvo::OpenGL::ShaderPath(m_Files.m_sFragment)}});
    m_iTextureSamplerLocation = glGetUniformLocation(m_uiProgram, "sampTexture");
    glGenFramebuffers(1, &m_uiFBO);
    m_uiSampler = Ulvo::OpenGL::CreateDefaultSamplerState();
}

void DeferredRendererBase::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    DeleteObjects();
}

void DeferredRendererBase::DeleteObjects()
{
    Ulvo::OpenGL::DeleteHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    if (m_uiSampler != 0)
        glDeleteSamplers(1, &m_uiSampler);
    m_uiSampler = 0;
}

void DeferredRendererBase::ExecuteGL(ScopeExecuter&)
{
    // Without a program (its build failed at the last "Reset") nothing may draw.
    if (m_uiProgram == 0 || !RequiredInputsHaveData(*this))
        return;
    m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);

    // Everything that may throw before the draw is computed before anything is bound.
    const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
    const Matrix44f& view = *hMatViewIn->GetData();
    const Matrix44f worldInverse = Ulvo::InvertMatrix44(world);
    Ulvo::Matrix33f normalMatrix;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            normalMatrix(row, column) = worldInverse(column, row);
    const Matrix44f mvp = *hMatProjIn->GetData() * view * world;
    PrepareFurtherUniforms(view, world);

    const GLuint depth = hTextureDepthIn->GetData()->m_uiID;
    const std::vector<Ulvo::OpenGL::SimpleMaterialGroup>& groups = *hMaterialGroupIn->GetData();
    const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = *hMaterialsIn->GetData();
    const GLuint* incomingSampler = hSamplerStateIn->GetData();
    const GLuint sampler = incomingSampler ? *incomingSampler : m_uiSampler;

    Ulvo::OpenGL::DrawingRunGuard guard(m_uiFBO);
    Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO, depth);
    Ulvo::OpenGL::RequireCompleteFrameBuffer(m_uiFBO);

    glProgramUniformMatrix4fv(m_uiProgram, 0, 1, GL_FALSE, mvp.GetData());
    glProgramUniformMatrix4fv(m_uiProgram, 1, 1, GL_FALSE, world.GetData());
    glProgramUniformMatrix3fv(m_uiProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
    WriteFurtherUniforms(m_uiProgram);
    glUseProgram(m_uiProgram);
    m_ShaderHelper.BindAttributes(m_uiProgram);
    try
    {
        BindAttributeBuffer(*hPositionsIn->GetData(), 0, 3, "Positions: Invalid OpenGL Buffer (is zero)",
                            "Position Buffer is empty");
        BindAttributeBuffer(*hNormalsIn->GetData(), 1, 3, "Normals: Invalid OpenGL Buffer (is zero)",
                            "Normal Buffer is empty");
        BindAttributeBuffer(*hTexCoords->GetData(), 2, 2, "Texture Coordinates: Invalid OpenGL Buffer (is zero)",
                            "TexCoord Buffer is empty");
        // The index buffer gets the same checks: a draw from index buffer 0 reads client memory.
        const GLuint indices = hIndicesIn->GetData()->m_uiID;
        if (indices == 0)
            throw std::runtime_error("IndexBuffer: Invalid OpenGL Buffer (is zero)");
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        GLint indexBytes = 0;
        glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &indexBytes);
        if (indexBytes == 0)
            throw std::runtime_error("Index Buffer is empty");
    }
    catch (...)
    {
        // The guard then detaches the targets and binds framebuffer 0.
        for (GLuint attribute : {2u, 1u, 0u})
            glDisableVertexAttribArray(attribute);
        m_ShaderHelper.UnbindAttributes(m_uiProgram);
        glUseProgram(0);
        throw;
    }

    for (const Ulvo::OpenGL::SimpleMaterialGroup& group : groups)
    {
        // A group without indices has an empty range (min above max), which is an invalid draw.
        const Ulvo::OpenGL::TextureObject2D* diffuse = DiffuseOf(group, materials);
        if (!diffuse || group.m_uiIndexCount == 0)
            continue;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, diffuse->m_uiID);
        glUniform1i(m_iTextureSamplerLocation, 0);
        glBindSampler(0, sampler);
        glDrawRangeElements(GL_TRIANGLES, group.m_uiMinIndex, group.m_uiMaxIndex,
                            static_cast<GLsizei>(group.m_uiIndexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(group.m_uiFirstIndex) * 4u));
    }

    for (GLuint attribute : {2u, 1u, 0u})
        glDisableVertexAttribArray(attribute);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    guard.Finish();

    hDepthOut->SetData(hTextureDepthIn->GetData(), true);
    m_ShaderHelper.SetOutputs();
}
} // namespace DivededavGLFilterPack
