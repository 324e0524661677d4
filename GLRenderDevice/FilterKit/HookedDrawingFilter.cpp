// The bases of filters that draw with one hooked program of two shader files.
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include "DiveDedav/NormalMatrix.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <memory>
#include <utility>

namespace Ulvo
{
namespace OpenGL
{
HookedDrawingFilter::HookedDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                                         std::wstring fragmentShader)
    : BaseFilter(core, name, name), m_ShaderHelper(*this), m_sVertexShader(std::move(vertexShader)),
      m_sFragmentShader(std::move(fragmentShader))
{}

void HookedDrawingFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    BaseFilter::Serialize(serializer);
    Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
}

void HookedDrawingFilter::InitResources(Device&, Context&)
{
    m_GL.program.Reset(BuildHookedProgram(m_ShaderHelper, {{GL_VERTEX_SHADER, ShaderPath(m_sVertexShader)},
                                                           {GL_FRAGMENT_SHADER, ShaderPath(m_sFragmentShader)}}));
    m_GL.frameBuffer = OwnedFrameBuffer::Make();
    m_GL.sampler.Reset(CreateDefaultSamplerState());
}

void HookedDrawingFilter::ReleaseResources(Device&, Context&)
{
    DeleteHookedDrawing(m_ShaderHelper, m_GL.program, m_GL.frameBuffer);
    m_GL = {};
}

bool HookedDrawingFilter::BeginRun()
{
    if (m_GL.program == 0 || !Ulvo::DiveDedav::RequiredInputsHaveData(*this))
        return false;
    m_ShaderHelper.UpdateUniformVariables(m_GL.program, 0);
    return true;
}

void HookedDrawingFilter::BeginDrawing(GLuint depthTexture, GLenum depthFunction, const char* failureText)
{
    BeginHookedDrawing(m_ShaderHelper, m_GL.program, m_GL.frameBuffer, depthTexture);
    if (depthFunction != GL_NONE)
        glDepthFunc(depthFunction);
    RequireCompleteFrameBuffer(m_GL.frameBuffer, failureText);
}

void HookedDrawingFilter::UseProgram()
{
    glUseProgram(m_GL.program);
    m_ShaderHelper.BindAttributes(m_GL.program);
}

void HookedDrawingFilter::EndDrawing()
{
    EndHookedDrawing(m_ShaderHelper, m_GL.program, m_GL.frameBuffer);
}

MeshDrawingFilter::MeshDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                                     std::wstring fragmentShader, MeshDrawingSteps steps)
    : HookedDrawingFilter(core, name, std::move(vertexShader), std::move(fragmentShader)), m_Steps(steps)
{}

void MeshDrawingFilter::CreatePorts()
{
    using P = MeshPort;
    AddMeshPorts({P::Indices, P::World, P::View, P::Projection, P::Light, P::Depth, P::Materials, P::Groups,
                  P::DepthOut});
}

void MeshDrawingFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    using P = MeshPort;
    HookedDrawingFilter::Serialize(serializer);
    SerializeMeshPorts(serializer, {P::World, P::View, P::Projection, P::Light, P::Depth, P::Indices, P::Materials,
                                    P::Groups, P::DepthOut});
}

void MeshDrawingFilter::AddMeshPorts(std::initializer_list<MeshPort> ports)
{
    for (MeshPort port : ports)
        AddMeshPort(port, nullptr);
}

void MeshDrawingFilter::AddMeshPort(MeshPort port, const char* name)
{
    using Ulvo::DiveDedav::PortSettings;
    using Ulvo::DiveDedav::Receiving;
    auto settings = [name](const char* usual, bool optional = false) {
        return PortSettings(Receiving, name ? name : usual, optional);
    };
    switch (port)
    {
    case MeshPort::Indices:
        AddPort(hIndicesIn, std::make_unique<BufferPort>(settings("IndexBuffer")));
        break;
    case MeshPort::World:
        AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(settings("World-Matrix", true)));
        break;
    case MeshPort::View:
        AddPort(hMatViewIn, std::make_unique<Matrix44fPort>(settings("View-Matrix")));
        break;
    case MeshPort::Projection:
        AddPort(hMatProjIn, std::make_unique<Matrix44fPort>(settings("Projection-Matrix")));
        break;
    case MeshPort::Light:
        AddPort(hInLight, std::make_unique<GFX::LightSourcePort>(settings("Light Source")));
        break;
    case MeshPort::Depth:
        AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(settings("Target Depth")));
        break;
    case MeshPort::Materials:
        AddPort(hMaterialsIn, std::make_unique<VecOfMaterials>(settings("Materials")));
        break;
    case MeshPort::Groups:
        AddPort(hMaterialGroupIn, std::make_unique<VecOfMaterialGroupPort>(settings("MaterialGroups")));
        break;
    case MeshPort::DepthOut:
        AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Ulvo::DiveDedav::Source, name ? name : "Depth")));
        break;
    }
}

void MeshDrawingFilter::SerializeMeshPorts(Ulvo::DiveDedav::Serialization::Serializer& serializer,
                                           std::initializer_list<MeshPort> ports)
{
    for (MeshPort port : ports)
        switch (port)
        {
        case MeshPort::Indices:
            serializer.Serialize("hIndicesIn", hIndicesIn);
            break;
        case MeshPort::World:
            serializer.Serialize("hMatWorldIn", hMatWorldIn);
            break;
        case MeshPort::View:
            serializer.Serialize("hMatViewIn", hMatViewIn);
            break;
        case MeshPort::Projection:
            serializer.Serialize("hMatProjIn", hMatProjIn);
            break;
        case MeshPort::Light:
            serializer.Serialize("hInLight", hInLight);
            break;
        case MeshPort::Depth:
            serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
            break;
        case MeshPort::Materials:
            serializer.Serialize("hMaterialsIn", hMaterialsIn);
            break;
        case MeshPort::Groups:
            serializer.Serialize("hMaterialGroupIn", hMaterialGroupIn);
            break;
        case MeshPort::DepthOut:
            serializer.Serialize("hDepthOut", hDepthOut);
            break;
        }
}

void MeshDrawingFilter::InitResources(Device& device, Context& context)
{
    HookedDrawingFilter::InitResources(device, context);
    m_Uniforms = SimpleShadingUniforms::Find(m_GL.program);
}

bool MeshDrawingFilter::Prepare(MeshRun& run)
{
    run.world = Ulvo::DiveDedav::ValueOr(hMatWorldIn, m_mWorldWithoutInput);
    run.view = *hMatViewIn->GetData();
    if (!hMatProjIn.IsEmpty())
    {
        run.projection = *hMatProjIn->GetData();
        run.modelViewProjection = run.projection * run.view * run.world;
    }
    if (m_Steps.inverses)
    {
        run.normal = NormalMatrixOf(run.world);
        run.viewInverse = InvertMatrix44(run.view);
    }
    return true;
}

void MeshDrawingFilter::SetUniforms(const MeshRun& run)
{
    glProgramUniformMatrix4fv(m_GL.program, 0, 1, GL_FALSE, run.modelViewProjection.GetData());
    glProgramUniformMatrix4fv(m_GL.program, 1, 1, GL_FALSE, run.world.GetData());
    glProgramUniformMatrix3fv(m_GL.program, 2, 1, GL_FALSE, run.normal.GetData());
}

void MeshDrawingFilter::Draw(const MeshRun&)
{
    m_Uniforms.DrawGroups(m_GL.program, hIndicesIn->GetData()->m_uiID, *hMaterialGroupIn->GetData(),
                          *hMaterialsIn->GetData());
}

void MeshDrawingFilter::ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&)
{
    MeshRun run;
    if (!BeginRun() || !Prepare(run))
        return;

    DrawingRunGuard state(m_GL.frameBuffer, m_Steps.alsoChanges);
    BeginDrawing(hTextureDepthIn->GetData()->m_uiID, m_Steps.depthFunction);
    if (!hInLight.IsEmpty())
        SetLightUniforms(m_GL.program, *hInLight->GetData());
    if (m_Steps.inverses)
        m_Uniforms.SetCameraPosition(m_GL.program, run.viewInverse);
    SetUniforms(run);
    UseProgram();
    Draw(run);
    EndDrawing();
    state.Keep(m_Steps.handsOn);

    hDepthOut->SetData(hTextureDepthIn->GetData(), true);
    m_ShaderHelper.SetOutputs();
}
} // namespace OpenGL
} // namespace Ulvo
