// The bases of filters that draw with one hooked program of two shader files.
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include "DiveDedav/NormalMatrix.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// Declares no GL state; MeshDrawingFilter and FullScreenPassFilter do that in their own
// constructors, because it depends on their steps.
HookedDrawingFilter::HookedDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                                         std::wstring fragmentShader)
    : BaseFilter(core, name, name),
      m_ShaderHelper(*this),
      m_sVertexShader(std::move(vertexShader)),
      m_sFragmentShader(std::move(fragmentShader))
{}

// The hooker's state goes under its own name "ShaderHelper", whereas HookedComputeFilter by
// default stores it straight in the filter's element.
void HookedDrawingFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    BaseFilter::Serialize(serializer);
    Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
}

void HookedDrawingFilter::InitResources(Device&, Context&)
{
    // Drops the previous objects before building, so a build that throws leaves program 0 and
    // BeginRun refuses to run.
    m_GL = {};
    m_GL.program = BuildHookedProgram(m_ShaderHelper, {{GL_VERTEX_SHADER, ShaderPath(m_sVertexShader)},
                                                       {GL_FRAGMENT_SHADER, ShaderPath(m_sFragmentShader)}});
    m_GL.frameBuffer = OwnedFrameBuffer::Make();
    m_GL.sampler.Reset(CreateDefaultSamplerState());
}

void HookedDrawingFilter::ReleaseResources(Device&, Context&)
{
    m_GL = {};
}

// Has to come first in a run: on true the program exists, the required inputs carry data and the
// shader's uniform ports are loaded, with textures from unit 0 on. On false no uniform has been
// touched.
bool HookedDrawingFilter::BeginRun()
{
    if (m_GL.program == 0 || !Ulvo::DiveDedav::RequiredInputsHaveData(*this))
        return false;
    m_ShaderHelper.UpdateUniformVariables(m_GL.program, 0);
    return true;
}

void HookedDrawingFilter::BeginDrawing(GLuint depthTexture, GLenum depthFunction, const char* failureText,
                                       DepthTest depthTest)
{
    BeginHookedDrawing(m_ShaderHelper, m_GL.program, m_GL.frameBuffer, depthTexture, depthTest);
    // GL_NONE is not a comparison function; here it means that the depth function stays as it is.
    if (depthFunction != GL_NONE)
        glDepthFunc(depthFunction);
    // Checked only now because completeness depends on what has been attached to the framebuffer.
    RequireCompleteFrameBuffer(m_GL.frameBuffer, failureText);
}

// Called between BeginDrawing and the draw call; the attributes are bound for the same program
// that is put in use.
void HookedDrawingFilter::UseProgram()
{
    glUseProgram(m_GL.program);
    m_ShaderHelper.BindAttributes(m_GL.program);
}

// The counterpart of BeginDrawing: it must get the same hooker, program and framebuffer, after the
// last draw call.
void HookedDrawingFilter::EndDrawing()
{
    EndHookedDrawing(m_ShaderHelper, m_GL.program, m_GL.frameBuffer);
}

MeshDrawingFilter::MeshDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                                     std::wstring fragmentShader, MeshDrawingSteps steps)
    : HookedDrawingFilter(core, name, std::move(vertexShader), std::move(fragmentShader)), m_Steps(steps)
{
    DeclareState(DrawingRunState | steps.alsoChanges, steps.handsOn, DrawingRunTextureUnits);
}

void MeshDrawingFilter::CreatePorts()
{
    using P = MeshPort;
    // This order differs from the stored one in Serialize, where the indices follow the depth. The
    // four frustum plane ports are in neither list; a filter that wants them has to add and store
    // them itself.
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

// The one table that ties a port to its handle, its usual name and its key. The handles have
// different types, so the visitor must be generic. A MeshPort without a case here would be neither
// made nor stored, and nothing would report it.
template <typename Visit>
void MeshDrawingFilter::VisitMeshPort(MeshPort port, Visit&& visit)
{
    switch (port)
    {
    case MeshPort::Indices:
        return visit(hIndicesIn, "IndexBuffer", "hIndicesIn");
    case MeshPort::World:
        return visit(hMatWorldIn, "World-Matrix", "hMatWorldIn");
    case MeshPort::View:
        return visit(hMatViewIn, "View-Matrix", "hMatViewIn");
    case MeshPort::Projection:
        return visit(hMatProjIn, "Projection-Matrix", "hMatProjIn");
    case MeshPort::Light:
        return visit(hInLight, "Light Source", "hInLight");
    case MeshPort::Depth:
        return visit(hTextureDepthIn, "Target Depth", "hTextureDepthIn");
    case MeshPort::Materials:
        return visit(hMaterialsIn, "Materials", "hMaterialsIn");
    case MeshPort::Groups:
        return visit(hMaterialGroupIn, "MaterialGroups", "hMaterialGroupIn");
    case MeshPort::DepthOut:
        return visit(hDepthOut, "Depth", "hDepthOut");
    case MeshPort::PlanesX:
        return visit(hPlanesX, "Frustum Planes X", "hPlanesX");
    case MeshPort::PlanesY:
        return visit(hPlanesY, "Frustum Planes Y", "hPlanesY");
    case MeshPort::PlanesRotation:
        return visit(hPlanesPhi, "Frustum Planes Rotation", "hPlanesPhi");
    case MeshPort::PlanesZ:
        return visit(hPlanesZ, "Frustum Planes Z", "hPlanesZ");
    }
}

void MeshDrawingFilter::AddMeshPort(MeshPort port, const char* name)
{
    // The port class is taken from the handle's own type, so the table need not name it; a null
    // name selects the usual one.
    VisitMeshPort(port, [&](auto& handle, const char* usual, const char*) {
        using PortType = std::remove_reference_t<decltype(*handle)>;
        const Ulvo::DiveDedav::PortType type =
            port == MeshPort::DepthOut ? Ulvo::DiveDedav::Source : Ulvo::DiveDedav::Receiving;
        // Only the world matrix is optional, as Prepare has a fallback for it. The other inputs
        // are required, and the run dereferences their data on the strength of BeginRun's check.
        AddPort(handle, std::make_unique<PortType>(
                            Ulvo::DiveDedav::PortSettings(type, name ? name : usual, port == MeshPort::World)));
    });
}

void MeshDrawingFilter::SerializeMeshPorts(Ulvo::DiveDedav::Serialization::Serializer& serializer,
                                           std::initializer_list<MeshPort> ports)
{
    for (MeshPort port : ports)
        VisitMeshPort(port, [&](auto& handle, const char*, const char* key) { serializer.Serialize(key, handle); });
}

void MeshDrawingFilter::InitResources(Device& device, Context& context)
{
    // The base must build the program first, since the uniforms are looked up in it.
    HookedDrawingFilter::InitResources(device, context);
    m_Uniforms = SimpleShadingUniforms::Find(m_GL.program);
}

// Fills the run's matrices from the inputs and makes no GL call. It needs BeginRun to have
// succeeded, because the view matrix is dereferenced unchecked. Returning false would end the run
// before anything is bound.
bool MeshDrawingFilter::Prepare(MeshRun& run)
{
    run.world = Ulvo::DiveDedav::ValueOr(hMatWorldIn, m_mWorldWithoutInput);
    run.view = *hMatViewIn->GetData();
    // Where the port exists it is required and BeginRun has seen its data; the test is for a
    // filter made without it, whose projection and modelViewProjection keep MeshRun's initial
    // values.
    if (!hMatProjIn.IsEmpty())
    {
        run.projection = *hMatProjIn->GetData();
        // For column vectors the product applies world first, then view, then projection; changing
        // the order changes the result.
        run.modelViewProjection = run.projection * run.view * run.world;
    }
    // Without this step normal and viewInverse keep their initial values, and ExecuteGL does not
    // set the camera position.
    if (m_Steps.inverses == MeshInverses::Computed)
    {
        run.normal = NormalMatrixOf(run.world);
        run.viewInverse = InvertMatrix44(run.view);
    }
    return true;
}

// The shaders must have the combined matrix at location 0, the world matrix at 1 and the 3 by 3
// normal matrix at 2. The calls name the program, so they work before UseProgram.
void MeshDrawingFilter::SetUniforms(const MeshRun& run)
{
    glProgramUniformMatrix4fv(m_GL.program, 0, 1, GL_FALSE, run.modelViewProjection.GetData());
    glProgramUniformMatrix4fv(m_GL.program, 1, 1, GL_FALSE, run.world.GetData());
    glProgramUniformMatrix3fv(m_GL.program, 2, 1, GL_FALSE, run.normal.GetData());
}

void MeshDrawingFilter::Draw(const MeshRun&)
{
    // Indices, groups and materials are required inputs when made by AddMeshPort, so their data is
    // present here.
    m_Uniforms.DrawGroups(m_GL.program, hIndicesIn->GetData()->m_uiID, *hMaterialGroupIn->GetData(),
                          *hMaterialsIn->GetData());
}

void MeshDrawingFilter::ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&)
{
    MeshRun run;
    // BeginRun stands first because Prepare reads input data it has checked. Either one returning
    // false ends the run with no framebuffer bound and no output flagged.
    if (!BeginRun() || !Prepare(run))
        return;

    // Registered before BeginDrawing attaches anything, so it is already in place if a later step
    // throws, the completeness check included.
    RunState().DetachOnThrow(m_GL.frameBuffer);
    BeginDrawing(hTextureDepthIn->GetData()->m_uiID, m_Steps.depthFunction);
    // Empty for a filter made without the light port.
    if (!hInLight.IsEmpty())
        SetLightUniforms(m_GL.program, *hInLight->GetData());
    // The inverse of the view matrix holds the camera's place in the world; the condition must
    // match the one in Prepare, which computes it.
    if (m_Steps.inverses == MeshInverses::Computed)
        m_Uniforms.SetCameraPosition(m_GL.program, run.viewInverse);
    SetUniforms(run);
    UseProgram();
    Draw(run);
    EndDrawing();

    // The meshes were drawn into the input's own depth texture, so the same object is handed on,
    // and only after the drawing has ended.
    hDepthOut->SetData(hTextureDepthIn->GetData(), true);
    m_ShaderHelper.SetOutputs();
}

// Depth and viewport are declared as left changed: ExecuteGL ends with the depth test on, whatever
// it was before, and does not put the viewport back itself.
FullScreenPassFilter::FullScreenPassFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                                           std::wstring fragmentShader, FullScreenPassSteps steps)
    : HookedDrawingFilter(core, name, std::move(vertexShader), std::move(fragmentShader)), m_Steps(steps)
{
    // The shaders' samplers take texture units from 0.
    DeclareState(DrawingRunState | GLState::Textures | steps.alsoChanges,
                 GLState::Depth | GLState::Viewport | steps.alsoLeaves, DrawingRunTextureUnits);
}

void FullScreenPassFilter::CreatePorts()
{
    AddTargetPort();
    AddOutputPort("Out");
}

void FullScreenPassFilter::AddTargetPort()
{
    // Required, which lets ExecuteGL dereference the target after its check of the inputs.
    AddPort(hTargetTexture, std::make_unique<TexturePort2D>(
                                Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Receiving, "Target Texture", false)));
}

void FullScreenPassFilter::AddOutputPort(const std::string& name)
{
    // The name may vary between filters, but Serialize stores the handle under the fixed key
    // "hTextureOut".
    AddPort(hTextureOut,
            std::make_unique<TexturePort2D>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, name)));
}

void FullScreenPassFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    HookedDrawingFilter::Serialize(serializer);
    serializer.Serialize("hTargetTexture", hTargetTexture);
    serializer.Serialize("hTextureOut", hTextureOut);
}

void FullScreenPassFilter::InitResources(Device& device, Context& context)
{
    // Released before the base builds, so a build that throws does not leave an old quad behind.
    m_Quad.Reset();
    HookedDrawingFilter::InitResources(device, context);
    if (m_Steps.Has(PassStep::Quad))
        m_Quad = OwnedBuffer(MakeFullScreenQuadBuffer());
}

void FullScreenPassFilter::ReleaseResources(Device& device, Context& context)
{
    HookedDrawingFilter::ReleaseResources(device, context);
    m_Quad.Reset();
}

void FullScreenPassFilter::Draw(const TextureObject2D&)
{
    // Without the quad step no buffer is supplied: four vertices form a strip of two triangles,
    // and the vertex shader has to work out the corners itself, for example from gl_VertexID.
    if (m_Steps.Has(PassStep::Quad))
        DrawFullScreenQuad(m_Quad);
    else
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void FullScreenPassFilter::ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&)
{
    // The same test as in BeginRun, which is not called here because the uniforms are loaded only
    // after the framebuffer is complete and the number of sampler units is needed then.
    if (m_GL.program == 0 || !Ulvo::DiveDedav::RequiredInputsHaveData(*this))
        return;
    TextureObject2D* target = hTargetTexture->GetData();
    // False ends the run before any framebuffer change and flags no output.
    if (!Prepare(*target))
        return;

    const GLuint frameBuffer = m_GL.frameBuffer;
    RunState().DetachOnThrow(frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    std::vector<GLenum> drawBuffers = BindSurfaceAttachments(m_ShaderHelper, m_GL.program, frameBuffer);
    // The target follows the surfaces the shader declares. With two of them it goes to
    // GL_COLOR_ATTACHMENT2 and, pushed third, receives fragment output 2; with none it is
    // attachment 0 and output 0. The shader's output locations must agree.
    const GLenum targetAttachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(drawBuffers.size());
    glFramebufferTexture(GL_FRAMEBUFFER, targetAttachment, target->m_uiID, 0);
    drawBuffers.push_back(targetAttachment);
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    glDisable(GL_DEPTH_TEST);
    if (m_Steps.Has(PassStep::DepthWritesOff))
        glDepthMask(GL_FALSE);
    // Without this step the pass draws with whatever viewport is current.
    if (m_Steps.Has(PassStep::ViewportOfTarget))
    {
        const VectorT<int, 2> size = TargetSize(target->m_uiID);
        glViewport(0, 0, size[0], size[1]);
    }
    // Comes after the last attachment and before any drawing, since each attachment can change the
    // result.
    RequireCompleteFrameBuffer(frameBuffer);

    glUseProgram(m_GL.program);
    const int samplerUnits = m_ShaderHelper.UpdateUniformVariables(m_GL.program, 0);
    // A sampler object left on these units by an earlier filter would replace the textures' own
    // parameters.
    if (samplerUnits > 0)
        glBindSamplers(0, samplerUnits, nullptr);
    Draw(*target);

    m_ShaderHelper.UnbindSurfaces(m_GL.program, frameBuffer);
    // Detached so that the filter's framebuffer does not hold on to a texture it does not own.
    // With TargetStaysAttached the next run attaches its target over this one, provided the number
    // of surfaces is the same.
    if (!m_Steps.Has(PassStep::TargetStaysAttached))
        glFramebufferTexture(GL_FRAMEBUFFER, targetAttachment, 0, 0);
    // Switched on unconditionally rather than restored, in line with the depth state the
    // constructor declares as left behind.
    glEnable(GL_DEPTH_TEST);
    // Must mirror the condition above: a mask left at GL_FALSE would also keep later depth clears
    // from taking effect.
    if (m_Steps.Has(PassStep::DepthWritesOff))
        glDepthMask(GL_TRUE);

    // Flagged last, so a run that returned early or threw marks nothing valid; the output is the
    // target object itself, drawn in place.
    m_ShaderHelper.SetOutputs();
    hTextureOut->SetData(target, true);
}
} // namespace OpenGL
} // namespace Ulvo
