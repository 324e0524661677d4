// The geometry passes of deferred shading: one indexed, textured mesh drawn into the graph's
// depth target and the G-buffer surfaces that the fragment shader annotates.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Device/GLuintPort.h"

#include <GL/glew.h>

#include <string>

namespace DivededavGLFilterPack
{
// Ports: "IndexBuffer", "Positions", "Normals", "TexCoords", "World-Matrix" (optional),
// "View-Matrix", "Projection-Matrix", "Depth Target", "Materials", "MaterialGroups",
// "SamplerState" (optional), "Depth", then those of the shaders (the surfaces "X-Target" in, "X"
// out). Stored: the base's device and context, the hooker under "ShaderHelper", then the handles.
// The pane adds open buttons "Vertex Shader" and "Fragment Shader" with the files' full paths.
//
// A run draws every material group whose material has a "Diffuse" texture (bound on unit 0 with
// the "SamplerState" sampler, or the filter's own) with the attributes at 0 (positions), 1
// (normals) and 2 (texture coordinates) and the uniforms MVP (location 0), world (1) and normal
// matrix (2), depth-tested against what the depth target holds; nothing is cleared. Afterwards the
// depth test stays enabled, the viewport at the depth target's size and the sampler on unit 0;
// framebuffer 0 is bound, nothing is attached, no program is in use and attributes 0 to 2 are
// disabled, also after a run that throws (an incomplete framebuffer, a buffer named 0 or empty, a
// singular matrix). A run does nothing while a required input carries no data. The filter owns
// its framebuffer, program and sampler.
class DeferredRendererBase : public Ulvo::OpenGL::BaseFilter
{
public:
    struct ShaderFiles
    {
        const wchar_t* m_sVertex;   // below the content root
        const wchar_t* m_sFragment;
    };

    DeferredRendererBase(Ulvo::Core& core, const std::string& name, const ShaderFiles& files);

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void Instrument(Ulvo::Instrumenter& instrumenter) override;
    void CreatePorts() override;
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) override;

protected:
    // Computes, before anything is bound, what a derived pass writes with WriteFurtherUniforms
    // (it may throw, leaving the GL state as it was).
    virtual void PrepareFurtherUniforms(const Ulvo::Matrix44f& /*view*/, const Ulvo::Matrix44f& /*world*/) {}
    // Writes it to the program, after the matrices and before the program is used.
    virtual void WriteFurtherUniforms(GLuint /*program*/) {}

private:
    struct Resources
    {
        Ulvo::OpenGL::OwnedProgram program;
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
        Ulvo::OpenGL::OwnedSampler sampler;
    };

    // Sets the program's hooks aside and deletes the objects.
    void DeleteObjects();

    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hIndicesIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hPositionsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hNormalsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hTexCoords;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::VecOfMaterialGroupPort> hMaterialGroupIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerStateIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    Resources m_GL;
    GLint m_iTextureSamplerLocation = -1;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
    const ShaderFiles& m_Files;
};
} // namespace DivededavGLFilterPack
