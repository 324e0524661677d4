// "RPwithTextureMultiObjects": draws an object list, object by object with its diffuse texture,
// through the layers of five lists, reshaping the layers around the object named "museum03".
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/KestruneObject.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/LayerReshaping.h"
#include "Plugins/Divededav/InversePerspectiveTextured/src/LayeredRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace InversePerspectivewithTexture
{
// The shaders (Content/kestrune/RPwithTextureMultiObjects.vert and .frag) take the vertex buffers
// and the colour targets through the ports they annotate and map each vertex through the layers
// (their header comment gives the mapping). Each run sets location 2 to the projection of the
// depth range Z[0] .. Z[last] (0.1 .. 20 without depths) with element 5 = the depth target's
// width / height, 0 world, 1 normal matrix, 3 view, 4 the layer count L = min(20, the lengths),
// and L values of the right (X), left (-X), top (Y), bottom (-Y) and depth (Z) lists at 10, 30,
// 50, 70 and 90 (an empty list is not sent).
//
// Every object is drawn from its own index buffer (one without triangles is not drawn). With
// material indices and materials, its first index picks the material: one without a "Diffuse"
// entry skips the object; otherwise that texture (texture 0 for an entry without one) and the
// sampler of "SamplerState", or the filter's own, go to unit 0. A first index outside the list
// binds nothing, as an empty material list does (the object is drawn with what unit 0 holds).
// For the object named exactly "museum03" the layers are reshaped around it (ReshapedLayers, with
// "Left (0-1)" and "Right (0-1)") for its draw and sent back afterwards.
//
// Drawing is depth-tested with GL_LEQUAL against "Depth Target", which goes on unchanged as
// "Depth"; nothing is cleared. The depth test, function and mask, the viewport and unit 0's sampler
// are put back as found. A run does nothing while a required input carries no data, nor when the
// depth list gives no finite projection (one depth, or equal first and last depths): the previous
// projection stays and "Depth" is not flagged.
class FilterRPwithTextureMultiObjects : public LayeredRenderer
{
public:
    FilterRPwithTextureMultiObjects(Ulvo::Core& core, const std::string& name)
        : LayeredRenderer(core, name, L"Content/kestrune/RPwithTextureMultiObjects.vert",
                          L"Content/kestrune/RPwithTextureMultiObjects.frag")
    {}

    // Its picture after a change settles over several runs: it draws against the depth that
    // earlier runs left.
    bool ChangesByItself() const override { return true; }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        HookedDrawingFilter::Serialize(serializer);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewIn", hMatViewIn);
        serializer.Serialize("hTextureDepthIn", hTextureDepthIn);
        serializer.Serialize("hDepthOut", hDepthOut);
        serializer.Serialize("hMaterialsIn", hMaterialsIn);
        serializer.Serialize("hSamplerStateIn", hSamplerStateIn);
        serializer.Serialize("hObjectListIn", hObjectListIn);
        serializer.Serialize("hPlanesX", hPlanesX);
        serializer.Serialize("hPlanesY", hPlanesY);
        serializer.Serialize("hPlanesZ", hPlanesZ);
        if (serializer.IsWriter())
        {
            serializer.Serialize("lRangedValue", lRangedValue);
            serializer.Serialize("rRangedValue", rRangedValue);
            return;
        }
        lRangedValue = StoredFraction(serializer, "lRangedValue");
        rRangedValue = StoredFraction(serializer, "rRangedValue");
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::PortSettings;
        using Ulvo::DiveDedav::Receiving;
        using Ulvo::DiveDedav::Source;
        using namespace Ulvo::OpenGL;
        AddPort(hMatWorldIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatViewIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View-Matrix", false)));
        AddPort(hTextureDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth Target", false)));
        AddPort(hMaterialsIn, std::make_unique<VecOfMaterials>(PortSettings(Receiving, "Materials", false)));
        AddPort(hSamplerStateIn, std::make_unique<GLuintPort>(PortSettings(Receiving, "SamplerState", true)));
        AddPort(hPlanesX, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes X", false)));
        AddPort(hPlanesY, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes Y", false)));
        AddPort(hPlanesZ, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Receiving, "Frustum Planes Z", false)));
        AddPort(hObjectListIn,
                std::make_unique<KestruneObjectListPort>(PortSettings(Receiving, "Object List", false)));
        AddPort(hDepthOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        instrumenter.AddRangedValue("Left (0-1)", &lRangedValue, 0.0f, 1.0f, 0.1f, [] {});
        instrumenter.AddRangedValue("Right (0-1)", &rRangedValue, 0.0f, 1.0f, 0.1f, [] {});
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!BeginRun())
            return;
        Ulvo::OpenGL::TextureObject2D& depthTarget = *hTextureDepthIn->GetData();
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(depthTarget.m_uiID);
        // A target without height has no aspect: element 5 stays 1 rather than infinite.
        const float aspect = size[1] > 0 ? static_cast<float>(size[0]) / static_cast<float>(size[1]) : 1.0f;
        if (!TakeLayerProjection(*hPlanesZ->GetData(), aspect))
            return;
        const std::vector<float>& planesX = *hPlanesX->GetData();
        const std::vector<float>& planesY = *hPlanesY->GetData();
        m_Layers.right = planesX;
        m_Layers.left = Negated(planesX);
        m_Layers.top = planesY;
        m_Layers.bottom = Negated(planesY);
        m_Layers.depth = *hPlanesZ->GetData();
        TakeMatrices(hMatWorldIn, hMatViewIn);
        const std::vector<Ulvo::OpenGL::SimpleMaterial>& materials = *hMaterialsIn->GetData();
        const GLuint sampler = SamplerOf(hSamplerStateIn);

        BeginLayers(depthTarget.m_uiID, GL_LEQUAL);
        m_Matrices.Send(m_GL.program);
        m_iLayerCount = SendLayers(m_Layers);
        const std::vector<KestruneObject*> objects = *hObjectListIn->GetData();
        for (const KestruneObject* object : objects)
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object->m_IndexBuffer.m_uiID);
            if (!object->m_MaterialIndices.empty() && !materials.empty())
            {
                const int index = object->m_MaterialIndices.front();
                if (index >= 0 && static_cast<std::size_t>(index) < materials.size() &&
                    !BindDiffuse(materials[static_cast<std::size_t>(index)], sampler))
                    continue;
            }
            const bool reshaped = object->m_Name == "museum03";
            if (reshaped)
                SendLayers(ReshapedLayers(m_Layers,
                                          EyeExtentOfBox(m_Matrices.view * m_Matrices.world, object->m_BoundingBoxMin,
                                                         object->m_BoundingBoxMax),
                                          lRangedValue, rRangedValue));
            if (object->m_IndexBuffer.m_uiID > 0)
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * object->m_Triangles.size()), GL_UNSIGNED_INT,
                               nullptr);
            if (reshaped)
                SendLayers(m_Layers);
        }
        EndLayers();
        hDepthOut->SetData(&depthTarget, true);
        m_ShaderHelper.SetOutputs();
    }

private:
    static std::vector<float> Negated(std::vector<float> values)
    {
        for (float& value : values)
            value = -value;
        return values;
    }

    // A stored fraction outside the pane's range 0 .. 1 is brought to its nearest end; one that
    // is missing or not a number takes the default 0.2.
    static float StoredFraction(Ulvo::DiveDedav::Serialization::Serializer& serializer, const char* key)
    {
        float value = DefaultFraction;
        if (serializer.HasNodeElement(key))
            serializer.Serialize(key, value);
        return std::isnan(value) ? DefaultFraction : std::fmin(std::fmax(value, 0.0f), 1.0f);
    }

    // Location 4 and the five lists; returns the layer count sent.
    int SendLayers(const LayerLists& layers) const
    {
        const int count = static_cast<int>(std::min({MaxLayerCount, layers.right.size(), layers.left.size(),
                                                     layers.top.size(), layers.bottom.size(), layers.depth.size()}));
        glProgramUniform1i(m_GL.program, 4, count);
        SendList(10, layers.right, count);
        SendList(30, layers.left, count);
        SendList(50, layers.top, count);
        SendList(70, layers.bottom, count);
        SendList(90, layers.depth, count);
        return count;
    }

    static constexpr float DefaultFraction = 0.2f;

    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    int m_iLayerCount = 0;
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> hPlanesX;
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> hPlanesY;
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> hPlanesZ;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureDepthIn;
    LayerLists m_Layers;
    Ulvo::DiveDedav::PortHandle<KestruneObjectListPort> hObjectListIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::VecOfMaterials> hMaterialsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerStateIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthOut;
    float lRangedValue = DefaultFraction;
    float rRangedValue = DefaultFraction;
};
} // namespace InversePerspectivewithTexture

namespace
{
using Ulvo::DiveDedav::FilterDesc;
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(
    FilterDesc("RPwithTextureMultiObjects", "RPwithTexturesMultiObjectsFilter", "Deferred Rendering of a mesh",
               "OpenGL;Mesh;InversePerspective,Texture;MultiObjects",
               Ulvo::DiveDedav::MakeFilterFactory<InversePerspectivewithTexture::FilterRPwithTextureMultiObjects>()));
} // namespace
