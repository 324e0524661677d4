// "InversePerspectivewithTexture": draws a whole mesh, material group by material group with its
// diffuse texture, through the layers of three plane lists.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/LayeredRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace InversePerspectivewithTexture
{
// The shaders (Content/kestrune/RPwithTexture.vert and .frag) take the vertex buffers and the
// colour targets through the ports they annotate and map each vertex through the layers (their
// header comment gives the mapping). Each run sets location 2 to the projection of the depth range
// Z[0] .. Z[last] (0.1 .. 20 without depths), 0 world, 1 normal matrix, 3 view, 5 the layer count
// L = min(20, |X|, |Y|, |Z|), and L values of X, Y and Z at 6, 26 and 66 (an empty list is not
// sent). Every material group whose material index addresses a material with a "Diffuse" entry is
// drawn from "IndexBuffer" with that texture (texture 0 for an entry without one) and the sampler
// of "SamplerState", or the filter's own without one, on unit 0; other groups are not drawn.
// Drawing is depth-tested against "Depth Target", which goes on unchanged as "Depth"; nothing is
// cleared. The depth test, function and mask, the viewport and unit 0's sampler are put back as
// found.
//
// A run does nothing while a required input carries no data, nor when the depth list gives no
// finite projection (one depth, or equal first and last depths): the previous projection stays
// and "Depth" is not flagged.
class FilterInversePerspectivewithTexture : public LayeredRenderer
{
public:
    FilterInversePerspectivewithTexture(Ulvo::Core& core, const std::string& name)
        : LayeredRenderer(core, name, L"Content/kestrune/RPwithTexture.vert", L"Content/kestrune/RPwithTexture.frag")
    {}

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        HookedDrawingFilter::Serialize(serializer);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hIndicesIn", hIndicesIn);
        serializer.Serialize("hDepthOut", hDepthOut);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hMaterialGroupIn", hMaterialGroupIn);
        serializer.Serialize("hSamplerStateIn", hSamplerStateIn);
        serializer.Serialize("hPlanesX", hPlanesX);
        serializer.Serialize("hPlanesY", hPlanesY);
        serializer.Serialize("hPlanesZ", hPlanesZ);
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::PortSettings;
        using Ulvo::DiveDedav::Receiving;
        using Ulvo::DiveDedav::Source;
        using namespace Ulvo::OpenGL;
        AddPort(hIndicesIn, std::make_unique<BufferPort>(PortSettings(Receiving, "IndexBuffer", false)));
        AddPort(hMatWorldIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth Target", false)));
        AddPort(hMaterialsIn, std::make_unique<VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
        AddPort(hMaterialGroupIn,
                std::make_unique<VecOfMaterialGroupPort>(PortSettings(Receiving, "MaterialGroups", false)));
        AddPort(hSamplerStateIn, std::make_unique<GLuintPort>(PortSettings(Receiving, "SamplerState", true)));
        AddPort(hPlanesX, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes X", false)));
        AddPort(hPlanesY, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes Y", false)));
        AddPort(hPlanesZ, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes Z", false)));
        AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth")));
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!BeginRun())
            return;
        Ulvo::OpenGL::TextureObject2D& depthTarget = *hTextureDepthIn->GetData();
        if (!TakeLayerProjection(*hPlanesZ->GetData(), 1.0f))
            return;
        m_vPlanesX = *hPlanesX->GetData();
        m_vPlanesY = *hPlanesY->GetData();
        m_vPlanesZ = *hPlanesZ->GetData();
        TakeMatrices(hMatWorldIn, hMatViewIn);
        const std::vector<Ulvo::OpenGL::SimpleMaterialGroup>& groups = *hMaterialGroupIn->GetData();
        const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = *hMaterialsIn->GetData();
        const GLuint sampler = SamplerOf(hSamplerStateIn);

        BeginLayers(depthTarget.m_uiID);
        m_Matrices.Send(m_GL.program);
        m_iLayerCount = static_cast<int>(
            std::min({MaxLayerCount, m_vPlanesX.size(), m_vPlanesY.size(), m_vPlanesZ.size()}));
        glProgramUniform1i(m_GL.program, 5, m_iLayerCount);
        SendList(6, m_vPlanesX, m_iLayerCount);
        SendList(26, m_vPlanesY, m_iLayerCount);
        SendList(66, m_vPlanesZ, m_iLayerCount);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, hIndicesIn->GetData()->m_uiID);
        for (const Ulvo::OpenGL::SimpleMaterialGroup& group : groups)
        {
            if (group.m_iMaterialIndex < 0 || static_cast<std::size_t>(group.m_iMaterialIndex) >= materials.size())
                continue;
            if (!BindDiffuse(materials[static_cast<std::size_t>(group.m_iMaterialIndex)], sampler))
                continue;
            glDrawRangeElements(GL_TRIANGLES, group.m_uiMinIndex, group.m_uiMaxIndex,
                                static_cast<GLsizei>(group.m_uiIndexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(std::uintptr_t{group.m_uiFirstIndex} * 4u));
        }
        EndLayers();
        hDepthOut->SetData(&depthTarget, true);
        m_ShaderHelper.SetOutputs();
    }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    int m_iLayerCount = 0;
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> hPlanesX;
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> hPlanesY;
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> hPlanesZ;
    std::vector<float> m_vPlanesX;
    std::vector<float> m_vPlanesY;
    std::vector<float> m_vPlanesZ;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hIndicesIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::VecOfMaterialGroupPort> hMaterialGroupIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerStateIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
};
} // namespace InversePerspectivewithTexture

namespace
{
using Ulvo::DiveDedav::FilterDesc;
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    FilterDesc("InversePerspectivewithTexture", "InversePerspectivewithTextureFilter", "Deferred Rendering of a mesh",
               "OpenGL;Mesh;InversePerspective,Texture;",
               Ulvo::DiveDedav::MakeFilterFactory<InversePerspectivewithTexture::FilterInversePerspectivewithTexture>()));
} // namespace
