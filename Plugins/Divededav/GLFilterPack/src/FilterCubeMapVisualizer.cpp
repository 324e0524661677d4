// "OpenGL.CubeMapVisualizer": draws one indexed mesh with a cube map bound, so that a cube map can
// be looked at on a mesh, into the graph's depth target and the surfaces its shaders annotate.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::MeshPort;

// The shaders (their header comments list the ports) take the vertex buffers and the colour
// surfaces through annotations; the filter sets MVP at location 0, the world matrix at 1, the
// normal matrix at 2 and "CameraPosition" by name, and binds the cube map on unit 0 with the
// incoming sampler, or its own (repeat, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR) when none arrives.
//
// Nothing is cleared; after a run the depth test stays enabled, the viewport at the depth target's
// size and the cube map and sampler bound on unit 0, for the next filter; framebuffer 0 is bound
// and no program is in use, also after a run that throws. An index buffer named 0 (an empty mesh)
// draws nothing but the targets are still attached, tested, detached and handed on.
class FilterCubeMapVisualizer : public Ulvo::OpenGL::MeshDrawingFilter
{
public:
    FilterCubeMapVisualizer(Ulvo::Core& core, const std::string& name)
        : MeshDrawingFilter(core, name, L"Content/Shader/CubeMapVisualizer/CubeMapVisualizer.vert",
                            L"Content/Shader/CubeMapVisualizer/CubeMapVisualizer.frag",
                            {Ulvo::OpenGL::MeshInverses::Computed, GL_NONE, Ulvo::OpenGL::GLState::Textures,
                             Ulvo::OpenGL::GLState::Depth | Ulvo::OpenGL::GLState::Viewport})
    {}

    void Serialize(Serialization::Serializer& serializer) override
    {
        HookedDrawingFilter::Serialize(serializer);
        SerializeMeshPorts(serializer, {MeshPort::World, MeshPort::View, MeshPort::Projection});
        serializer.Serialize("hTextureCubeIn", hTextureCubeIn);
        SerializeMeshPorts(serializer, {MeshPort::Depth, MeshPort::Indices});
        serializer.Serialize("hSamplerState", hSamplerState);
        SerializeMeshPorts(serializer, {MeshPort::DepthOut});
    }

    void CreatePorts() override
    {
        AddMeshPorts({MeshPort::Indices, MeshPort::World, MeshPort::View, MeshPort::Projection, MeshPort::Depth});
        AddPort(hTextureCubeIn,
                std::make_unique<Ulvo::OpenGL::TexturePortCube>(PortSettings(Receiving, "Cube Map", false)));
        AddPort(hSamplerState, std::make_unique<Ulvo::OpenGL::GLuintPort>(PortSettings(Receiving, "Sampler State", true)));
        AddMeshPorts({MeshPort::DepthOut});
    }

protected:
    // The whole index buffer as triangles, with the cube map and the sampler on unit 0.
    void Draw(const Ulvo::OpenGL::MeshRun&) override
    {
        const GLuint* incoming = hSamplerState->GetData();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, hTextureCubeIn->GetData()->m_uiID);
        glBindSampler(0, incoming ? *incoming : m_GL.sampler.Get());
        const GLuint indexBuffer = hIndicesIn->GetData()->m_uiID;
        // Without an index buffer a draw would read indices from client memory at address 0.
        if (indexBuffer != 0)
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            GLint bytes = 0;
            glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
            glDrawElements(GL_TRIANGLES, bytes / 4, GL_UNSIGNED_INT, nullptr);
        }
    }

private:
    PortHandle<Ulvo::OpenGL::TexturePortCube> hTextureCubeIn;
    PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerState;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.CubeMapVisualizer", "src\\FilterCubeMapVisualizer.cpp",
                                             "For visualizing a cubemap", "OpenGL;CubeMap;",
                                             MakeFilterFactory<FilterCubeMapVisualizer>()));
} // namespace
} // namespace DivededavGLFilterPack
