// The geometry passes of deferred shading: one indexed, textured mesh drawn into the graph's
// depth target and the G-buffer surfaces that the fragment shader annotates.
#pragma once

#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include <GL/glew.h>

namespace DivededavGLFilterPack
{
// Ports: "IndexBuffer", "Positions", "Normals", "TexCoords", "World-Matrix" (optional),
// "View-Matrix", "Projection-Matrix", "Depth Target", "Materials", "MaterialGroups",
// "SamplerState" (optional), "Depth", then those of the shaders (the surfaces "X-Target" in, "X"
// out). Stored: the base's device and context, the hooker under "ShaderHelper", then the handles.
// The pane adds open buttons "Vertex Shader" and "Fragment Shader" with the files' full paths.
//
// A run (the mesh-drawing step of MeshDrawingFilter, without the inverses and the light) draws
// every material group whose material has a "Diffuse" texture (bound on unit 0 with the
// "SamplerState" sampler, or the filter's own) with the attributes at 0 (positions), 1 (normals)
// and 2 (texture coordinates) and the uniforms MVP (location 0), world (1) and normal matrix (2),
// depth-tested against what the depth target holds; nothing is cleared. Afterwards the depth test
// stays enabled, the viewport at the depth target's size and the sampler on unit 0; framebuffer 0
// is bound, nothing is attached, no program is in use and attributes 0 to 2 are disabled, also
// after a run that throws (an incomplete framebuffer, a buffer named 0 or empty, a singular
// matrix). A run does nothing while a required input carries no data.
class DeferredRendererBase : public Ulvo::OpenGL::MeshDrawingFilter
{
public:
    struct ShaderFiles
    {
        const wchar_t* m_sVertex; // below the content root
        const wchar_t* m_sFragment;
    };

    DeferredRendererBase(Ulvo::Core& core, const std::string& name, const ShaderFiles& files);

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void Instrument(Ulvo::Instrumenter& instrumenter) override;
    void CreatePorts() override;
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;

protected:
    // The world matrix, the view matrix, projection x view x world and the normal matrix.
    bool Prepare(Ulvo::OpenGL::MeshRun& run) override;
    // Checks the four buffers (each throws unless it exists and holds data), then sets the
    // matrices.
    void SetUniforms(const Ulvo::OpenGL::MeshRun& run) override;
    // The material groups with their diffuse textures, from the buffers' attributes.
    void Draw(const Ulvo::OpenGL::MeshRun& run) override;

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hPositionsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hNormalsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hTexCoords;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerStateIn;
    GLint m_iTextureSamplerLocation = -1;
    const ShaderFiles& m_Files;
};
} // namespace DivededavGLFilterPack
