// The bases of filters that draw with one program of a vertex and a fragment shader file whose
// annotations become ports: HookedDrawingFilter owns the program, a framebuffer through which it
// draws into its shaders' targets and a default sampler state; MeshDrawingFilter is the whole
// mesh-drawing step on top of it (ports, state, matrices, light and camera, draw, hand on), and
// FullScreenPassFilter the whole pass over a target texture.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/MatrixT.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/HookedProgram.h"

#include <GL/glew.h>

#include <initializer_list>
#include <string>

namespace Ulvo
{
namespace OpenGL
{
class HookedDrawingFilter : public BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    // The shader files are paths below the content root ("Content/kestrune/Perspective.vert").
    HookedDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                        std::wstring fragmentShader);

    // The base's values, then the shaders' ports under "ShaderHelper".
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;

    // Replaces what the last initialisation made. The program first: a shader that fails to
    // compile or link throws with the driver's text, leaving nothing made. Then the framebuffer and
    // the sampler.
    void InitResources(Device&, Context&) override;
    void ReleaseResources(Device&, Context&) override;

protected:
    // Whether a run may draw: the resources are made and every required input (those the shaders
    // declare too) carries data. When it may, the shaders' uniform ports are loaded.
    bool BeginRun();

    // Made inside the run's state scope of DrawingRunState (DrawingRun.h), which undoes it:
    // the viewport at the depth texture's size, the framebuffer bound with the shaders' surfaces
    // and the depth texture attached, the depth test on (or as found) with the depth function when
    // one is given, then the framebuffer checked (throws failureText when it is incomplete).
    void BeginDrawing(GLuint depthTexture, GLenum depthFunction = GL_NONE,
                      const char* failureText = "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )",
                      DepthTest depthTest = DepthTest::On);
    // The program in use with the buffers of its attribute ports bound.
    void UseProgram();
    // The attributes, the surfaces and the depth texture unbound; the scope puts the program and
    // the framebuffer back.
    void EndDrawing();

    // The hooker before the program, which sets its hooks aside when it goes.
    GLSLShaderPortHooker m_ShaderHelper;
    struct Resources
    {
        HookedProgram program;
        OwnedFrameBuffer frameBuffer;
        OwnedSampler sampler;
    } m_GL;

private:
    std::wstring m_sVertexShader;
    std::wstring m_sFragmentShader;
};

// The ports of the mesh-drawing step, each with its port name and the key it is stored under.
enum class MeshPort : unsigned
{
    Indices, // "IndexBuffer" (hIndicesIn): the mesh's 32-bit triangle indices
    World, // "World-Matrix" (hMatWorldIn), optional
    View, // "View-Matrix" (hMatViewIn)
    Projection, // "Projection-Matrix" (hMatProjIn)
    Light, // "Light Source" (hInLight)
    Depth, // "Target Depth" (hTextureDepthIn): drawn against, never cleared
    Materials, // "Materials" (hMaterialsIn)
    Groups, // "MaterialGroups" (hMaterialGroupIn)
    DepthOut, // the output "Depth" (hDepthOut): the depth target handed on
    // The plane lists of the layered frustum filters, one value per layer:
    PlanesX, // "Frustum Planes X" (hPlanesX)
    PlanesY, // "Frustum Planes Y" (hPlanesY)
    PlanesRotation, // "Frustum Planes Rotation" (hPlanesPhi)
    PlanesZ, // "Frustum Planes Z" (hPlanesZ)
};

// The matrices of one run, computed before any GL call.
struct MeshRun
{
    Matrix44f world = Matrix44f::Identity();
    Matrix44f view = Matrix44f::Identity();
    Matrix44f projection = Matrix44f::Identity();
    Matrix44f modelViewProjection = Matrix44f::Identity(); // projection x view x world
    Matrix33f normal = Matrix33f::Identity(); // NormalMatrixOf(world)
    Matrix44f viewInverse = Matrix44f::Identity();
};

// Whether a mesh-drawing run computes the normal matrix and the inverse view matrix (a singular
// world or view matrix throws "Matrix is singular" before anything is bound) and sets the camera
// position.
enum class MeshInverses
{
    Computed,
    Skipped,
};

// Where the runs of mesh-drawing filters differ, named where they are given:
//     MeshDrawingSteps{MeshInverses::Skipped, GL_LEQUAL, GLState::Textures, GLState::Depth}
struct MeshDrawingSteps
{
    MeshInverses inverses = MeshInverses::Computed;
    // GL_LEQUAL draws over what the depth target holds at equal depth; GL_NONE keeps the function.
    GLenum depthFunction = GL_NONE;
    // State the run changes besides DrawingRunState (DrawingRun.h).
    GLState alsoChanges = GLState::None;
    // What a run leaves for the next filter; the rest is put back as found.
    GLState handsOn = GLState::Depth | GLState::Viewport;
};

// A filter that draws a mesh with its shaders into the graph's depth target and the surfaces its
// shaders annotate. A run that may draw (BeginRun) and whose Prepare succeeds:
//  1. runs in the base's state scope of DrawingRunState and what the steps name;
//  2. binds the targets (BeginDrawing, with the steps' depth function), checks the framebuffer;
//  3. sets the light (with a "Light Source" port) and the camera position (with the inverses);
//  4. calls SetUniforms, then puts the program in use with its attributes and calls Draw;
//  5. unbinds (EndDrawing), hands on what the steps say and the depth target on "Depth"; the rest
//     of the state is put back as found.
// A run that throws leaves no texture attached and the state as found.
// Without overrides a filter has the ports of "OpenGL.Shade.SimpleMesh", sets projection x view x
// world at location 0, the world matrix at 1 and the normal matrix at 2, and draws every material
// group with its material (SimpleShadingUniforms::DrawGroups).
class MeshDrawingFilter : public HookedDrawingFilter
{
public:
    MeshDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                      std::wstring fragmentShader, MeshDrawingSteps steps = {});

    // "IndexBuffer", "World-Matrix", "View-Matrix", "Projection-Matrix", "Light Source", "Target
    // Depth", "Materials", "MaterialGroups" and "Depth".
    void CreatePorts() override;
    // The base's values and the ports under their keys, the index buffer after the depth target.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    // The hooked resources, then the locations of the material and camera uniforms.
    void InitResources(Device& device, Context& context) override;
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override;

protected:
    // Adds the ports in the order given; a name replaces a port's usual one.
    void AddMeshPorts(std::initializer_list<MeshPort> ports);
    void AddMeshPort(MeshPort port, const char* name);
    // Serializes the ports' handles under their keys in the order given.
    void SerializeMeshPorts(Ulvo::DiveDedav::Serialization::Serializer& serializer,
                            std::initializer_list<MeshPort> ports);

    // Everything that may throw, before any GL call: the world matrix (m_mWorldWithoutInput when
    // "World-Matrix" carries nothing), the view matrix, with a projection port the projection and
    // projection x view x world, and with the inverses the normal matrix and the inverse view.
    // False leaves the run undone.
    virtual bool Prepare(MeshRun& run);
    // The program's uniforms, with the framebuffer bound and checked and no program in use yet.
    virtual void SetUniforms(const MeshRun& run);
    // The draw, with the program in use and its attributes bound.
    virtual void Draw(const MeshRun& run);

    Ulvo::DiveDedav::PortHandle<BufferPort> hIndicesIn;
    Ulvo::DiveDedav::PortHandle<Matrix44fPort> hMatWorldIn;
    Ulvo::DiveDedav::PortHandle<Matrix44fPort> hMatViewIn;
    Ulvo::DiveDedav::PortHandle<Matrix44fPort> hMatProjIn;
    Ulvo::DiveDedav::PortHandle<GFX::LightSourcePort> hInLight;
    Ulvo::DiveDedav::PortHandle<TexturePort2D> hTextureDepthIn;
    Ulvo::DiveDedav::PortHandle<VecOfMaterials> hMaterialsIn;
    Ulvo::DiveDedav::PortHandle<VecOfMaterialGroupPort> hMaterialGroupIn;
    Ulvo::DiveDedav::PortHandle<TexturePort2D> hDepthOut;
    Ulvo::DiveDedav::PortHandle<VecOfFloatPort> hPlanesX;
    Ulvo::DiveDedav::PortHandle<VecOfFloatPort> hPlanesY;
    Ulvo::DiveDedav::PortHandle<VecOfFloatPort> hPlanesPhi;
    Ulvo::DiveDedav::PortHandle<VecOfFloatPort> hPlanesZ;
    SimpleShadingUniforms m_Uniforms;
    Matrix44f m_mWorldWithoutInput = Matrix44f::Identity();

private:
    // Calls visit(handle, usual port name, stored key) for the port.
    template <typename Visit>
    void VisitMeshPort(MeshPort port, Visit&& visit);

    MeshDrawingSteps m_Steps;
};

// The steps a full-screen pass takes besides the common ones, as flags that combine with |.
enum class PassStep : unsigned
{
    None = 0,
    // The base makes a buffer of the full-screen quad (FullScreenQuad.h) and draws it from
    // attribute 0 of the filter's vertex array; otherwise it draws four vertices without
    // attributes, whose corners the vertex shader makes.
    Quad = 1u << 0,
    // The viewport is set to the target's size; otherwise the pass covers the viewport it finds.
    ViewportOfTarget = 1u << 1,
    // Depth writes are off for the draw and on afterwards, as the depth test always is.
    DepthWritesOff = 1u << 2,
    // The target stays attached to the filter's framebuffer after a run; otherwise it is taken off
    // with the surfaces, so that the framebuffer keeps no texture of the graph alive.
    TargetStaysAttached = 1u << 3,
};

constexpr PassStep operator|(PassStep a, PassStep b)
{
    return static_cast<PassStep>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Where the runs of full-screen passes differ, named where they are given:
//     FullScreenPassSteps{PassStep::Quad | PassStep::DepthWritesOff, GLState::Textures}
struct FullScreenPassSteps
{
    PassStep steps = PassStep::None;
    // State the run changes besides DrawingRunState (DrawingRun.h).
    GLState alsoChanges = GLState::None;
    // State the run leaves for the next filter besides the depth state and the viewport.
    GLState alsoLeaves = GLState::None;

    bool Has(PassStep step) const { return (static_cast<unsigned>(steps) & static_cast<unsigned>(step)) != 0; }
};

// A filter that draws one full-screen pass with its shaders into the texture at "Target Texture"
// and hands that texture on. A run that may draw (the program is made and every required input,
// those the shaders declare too, carries data) and whose Prepare succeeds:
//  1. runs in the base's state scope of DrawingRunState, the textures of the shaders' units and what
//     the steps name;
//  2. binds the filter's framebuffer with the shaders' surfaces and the target on the first colour
//     attachment after them (attachment 0 without surfaces), draws into all of them, turns the depth
//     test off, sets the viewport where the steps say so and checks the framebuffer (throwing
//     "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )");
//  3. puts the program in use, loads the shaders' uniform ports (their samplers on the units from 0
//     with no sampler object there, so that each is read with its texture's own parameters) and
//     calls Draw;
//  4. takes the surfaces (and, unless the steps say otherwise, the target) off the framebuffer,
//     turns the depth test on, hands the depth state and the viewport on to the next filter and
//     the target on to the output, valid; the framebuffer and program bindings are put back.
// A run that throws leaves no texture attached and the state as found.
class FullScreenPassFilter : public HookedDrawingFilter
{
public:
    FullScreenPassFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                         std::wstring fragmentShader, FullScreenPassSteps steps = {});

    // "Target Texture" and the output "Out".
    void CreatePorts() override;
    // The base's values, then "hTargetTexture" and "hTextureOut".
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    // The hooked resources, then the quad where the steps ask for it.
    void InitResources(Device& device, Context& context) override;
    void ReleaseResources(Device& device, Context& context) override;
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override;

protected:
    // The receiving "Target Texture" and the output, for a filter that makes its ports in another
    // order or names its output otherwise.
    void AddTargetPort();
    void AddOutputPort(const std::string& name);

    // Everything that may throw or find nothing to do, before the GL state changes: false leaves the
    // run undone.
    virtual bool Prepare(const TextureObject2D& /*target*/) { return true; }
    // The draw, with the framebuffer bound and the program in use: the quad or the four vertices.
    virtual void Draw(const TextureObject2D& target);

    Ulvo::DiveDedav::PortHandle<TexturePort2D> hTargetTexture;
    Ulvo::DiveDedav::PortHandle<TexturePort2D> hTextureOut;

private:
    FullScreenPassSteps m_Steps;
    OwnedBuffer m_Quad;
};
} // namespace OpenGL
} // namespace Ulvo
