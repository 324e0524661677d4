// The geometry passes of deferred shading: one indexed, textured mesh drawn into the graph's
// depth target and the G-buffer surfaces that the fragment shader annotates.
#include "DeferredRendererBase.h"
#include "DiffuseTexture.h"

#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/NormalMatrix.h"
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <stdexcept>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::MeshPort;

namespace
{
// Throws unless the buffer exists and holds data; binds nothing.
void RequireData(GLuint buffer, const char* zeroMessage, const char* emptyMessage)
{
    // Name 0 is sorted out before the query, which would raise a GL error for it and leave size at
    // 0, so the caller would get the message for an empty buffer instead.
    if (buffer == 0)
        throw std::runtime_error(zeroMessage);
    // Must start at 0: when the query fails, GL writes nothing, and a name without a buffer object
    // then ends in the empty message rather than passing with a random size.
    GLint size = 0;
    glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
    if (size == 0)
        throw std::runtime_error(emptyMessage);
}

// Binds the buffer as the float attribute's source and enables the attribute.
void BindAttributeBuffer(GLuint buffer, GLuint attribute, GLint components)
{
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The attribute keeps the buffer bound at this moment, so the next call may rebind
    // GL_ARRAY_BUFFER. Stride 0 means tightly packed floats: 12 bytes per vertex for 3 components,
    // 8 for 2. The null pointer is offset 0 into the buffer.
    glVertexAttribPointer(attribute, components, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(attribute);
}

// No inverses (a singular view matrix is drawn with), the depth function as found.
// The diffuse textures on unit 0 are put back; the sampler there stays for the next filter.
using Ulvo::OpenGL::GLState;
const Ulvo::OpenGL::MeshDrawingSteps Steps{Ulvo::OpenGL::MeshInverses::Skipped, GL_NONE, GLState::Textures,
                                           GLState::Depth | GLState::Viewport | GLState::Samplers};
} // namespace

// m_Files is a reference, not a copy: the ShaderFiles object passed in must outlive the filter,
// because Instrument still reads both paths from it later.
DeferredRendererBase::DeferredRendererBase(Ulvo::Core& core, const std::string& name, const ShaderFiles& files)
    : MeshDrawingFilter(core, name, files.m_sVertex, files.m_sFragment, Steps), m_Files(files)
{
}

void DeferredRendererBase::Serialize(Serialization::Serializer& serializer)
{
    // Calls HookedDrawingFilter directly, passing over MeshDrawingFilter; the mesh port handles
    // are therefore listed here. Their order differs from that in CreatePorts, for example
    // DepthOut comes before the materials here but last there.
    HookedDrawingFilter::Serialize(serializer);
    SerializeMeshPorts(serializer, {MeshPort::World, MeshPort::View, MeshPort::Projection, MeshPort::Depth,
                                    MeshPort::Indices});
    serializer.Serialize("hPositionsIn", hPositionsIn);
    serializer.Serialize("hNormalsIn", hNormalsIn);
    serializer.Serialize("hTexCoords", hTexCoords);
    SerializeMeshPorts(serializer, {MeshPort::DepthOut, MeshPort::Materials, MeshPort::Groups});
    serializer.Serialize("hSamplerStateIn", hSamplerStateIn);
}

void DeferredRendererBase::Instrument(Ulvo::Instrumenter& instrumenter)
{
    MeshDrawingFilter::Instrument(instrumenter);
    instrumenter.AddOpenButton("Vertex Shader", Ulvo::OpenGL::ShaderPath(m_Files.m_sVertex));
    instrumenter.AddOpenButton("Fragment Shader", Ulvo::OpenGL::ShaderPath(m_Files.m_sFragment));
}

void DeferredRendererBase::CreatePorts()
{
    using Ulvo::OpenGL::BufferPort;
    AddMeshPorts({MeshPort::Indices});
    AddPort(hPositionsIn, std::make_unique<BufferPort>(PortSettings(Receiving, "Positions", false)));
    AddPort(hNormalsIn, std::make_unique<BufferPort>(PortSettings(Receiving, "Normals", false)));
    AddPort(hTexCoords, std::make_unique<BufferPort>(PortSettings(Receiving, "TexCoords", false)));
    AddMeshPorts({MeshPort::World, MeshPort::View, MeshPort::Projection});
    AddMeshPort(MeshPort::Depth, "Depth Target");
    AddMeshPorts({MeshPort::Materials, MeshPort::Groups});
    // Optional, unlike the three buffers above: Draw falls back to the filter's own sampler when
    // this port carries no data.
    AddPort(hSamplerStateIn, std::make_unique<Ulvo::OpenGL::GLuintPort>(PortSettings(Receiving, "SamplerState", true)));
    AddMeshPorts({MeshPort::DepthOut});
}

void DeferredRendererBase::InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context)
{
    MeshDrawingFilter::InitResources(device, context);
    // Looked up after the base call because it needs the linked program. If the shader has no
    // active uniform of that name the location is -1, and glUniform1i silently ignores it.
    m_iTextureSamplerLocation = glGetUniformLocation(m_GL.program, "sampTexture");
}

bool DeferredRendererBase::Prepare(Ulvo::OpenGL::MeshRun& run)
{
    if (!MeshDrawingFilter::Prepare(run))
        return false;
    // Steps leaves out the base's inverses, so the normal matrix is derived here, from the world
    // matrix alone and only once the base has accepted the run.
    run.normal = Ulvo::NormalMatrixOf(run.world);
    return true;
}

void DeferredRendererBase::SetUniforms(const Ulvo::OpenGL::MeshRun& run)
{
    // The index buffer gets the same checks: a draw from index buffer 0 reads client memory.
    RequireData(hPositionsIn->GetData()->m_uiID, "Positions: Invalid OpenGL Buffer (is zero)",
                "Position Buffer is empty");
    RequireData(hNormalsIn->GetData()->m_uiID, "Normals: Invalid OpenGL Buffer (is zero)", "Normal Buffer is empty");
    RequireData(hTexCoords->GetData()->m_uiID, "Texture Coordinates: Invalid OpenGL Buffer (is zero)",
                "TexCoord Buffer is empty");
    RequireData(hIndicesIn->GetData()->m_uiID, "IndexBuffer: Invalid OpenGL Buffer (is zero)", "Index Buffer is empty");
    // Comes last so that a bad buffer throws before any matrix is set. Draw binds the same four
    // buffers without checking them again.
    MeshDrawingFilter::SetUniforms(run);
}

void DeferredRendererBase::Draw(const Ulvo::OpenGL::MeshRun&)
{
    const GLuint* incomingSampler = hSamplerStateIn->GetData();
    // Only a missing value selects the filter's own sampler. An incoming 0 is used as it is, and
    // binding sampler 0 makes the texture's own filter and wrap settings apply.
    const GLuint sampler = incomingSampler ? *incomingSampler : m_GL.sampler.Get();
    // Bound once before the loop, since all groups share the same vertices and indices.
    BindAttributeBuffer(hPositionsIn->GetData()->m_uiID, 0, 3);
    BindAttributeBuffer(hNormalsIn->GetData()->m_uiID, 1, 3);
    BindAttributeBuffer(hTexCoords->GetData()->m_uiID, 2, 2);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, hIndicesIn->GetData()->m_uiID);

    const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = *hMaterialsIn->GetData();
    for (const Ulvo::OpenGL::SimpleMaterialGroup& group : *hMaterialGroupIn->GetData())
    {
        // A group without indices binds nothing either.
        const Ulvo::OpenGL::TextureObject2D* diffuse = DiffuseOf(group, materials);
        // Of three textured groups with 36, 0 and 12 indices, the first and last are drawn.
        if (!diffuse || group.m_uiIndexCount == 0)
            continue;
        // glBindTexture acts on the active unit, so the unit is chosen first; glBindSampler names
        // its unit itself.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, diffuse->m_uiID);
        // The 0 is the texture unit, not a texture name.
        glUniform1i(m_iTextureSamplerLocation, 0);
        glBindSampler(0, sampler);
        Ulvo::OpenGL::DrawMaterialGroup(group);
    }
}
} // namespace DivededavGLFilterPack
