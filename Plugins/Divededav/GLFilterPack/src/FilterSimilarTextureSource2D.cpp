// "OpenGL.Texture.SimilarMultiSource2D": a chosen number of 2D textures of the size and internal
// format of an input texture.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "common/NumberedTextureOutputsT.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::TextureObject2D;

// Input "Texture" (required), outputs "0" to NumberOfTextures - 1. Stored: "NumberOfTextures",
// "hSimilarTextureIn" and "DynamicPorts" (the device and context are not stored, and the pane does
// not offer them).
//
// A run makes every texture anew (level 0 of the input's size and internal format, contents
// undefined, the last one left bound on the active unit) when the rebuild flag is set or the
// input arrives valid, and only then flags the outputs valid. The flag is set at construction, by
// creating the ports, by loading, by the pane and by releasing the resources ("Reset"). A run
// whose input carries nothing does nothing and keeps a pending rebuild. A stored count above the
// pane's 16 is read as 16; a stored 0 gives no outputs.
class FilterSimilarTextureSource2D : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    static constexpr unsigned int MaximumCount = 16;

    // The input's size and format are read through the active unit, and the new textures are
    // made there: its binding is put back.
    FilterSimilarTextureSource2D(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(Ulvo::OpenGL::GLState::Textures);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        SerializeAtMost(serializer, "NumberOfTextures", NumberOfTextures, MaximumCount);
        serializer.Serialize("hSimilarTextureIn", hSimilarTextureIn);
        serializer.SerializeVector("DynamicPorts", m_Outputs.Ports(), "Item");
        if (serializer.IsReader())
        {
            m_Outputs.Recreate(*this, NumberOfTextures);
            m_bRebuild = true;
        }
    }

    void CreatePorts() override
    {
        AddPort(hSimilarTextureIn,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Texture", false)));
        m_Outputs.Recreate(*this, NumberOfTextures);
        m_bRebuild = true;
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddRangedValue("Number of Textures", &NumberOfTextures, 1u, MaximumCount, 1u, [this] {
            m_Outputs.Recreate(*this, NumberOfTextures);
            m_bRebuild = true;
        });
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Outputs.DeleteTextures();
        m_bRebuild = true;
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!HaveData(hSimilarTextureIn))
            return;
        const bool changed = m_bRebuild || hSimilarTextureIn->IsValid();
        if (changed)
        {
            const GLuint similar = hSimilarTextureIn->GetData()->m_uiID;
            auto& entries = m_Outputs.Renew(NumberOfTextures);
            UnpackAlignmentOne alignment;
            for (auto& entry : entries)
                entry.m_Texture.Reset(Ulvo::OpenGL::CreateSimilarTexture(GL_TEXTURE_2D, similar, nullptr));
            m_bRebuild = false;
        }
        m_Outputs.HandOn(changed);
    }

private:
    unsigned int NumberOfTextures = 1;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hSimilarTextureIn;
    NumberedTextureOutputsT<TextureObject2D> m_Outputs;
    bool m_bRebuild = true;
};

namespace
{
const FilterRegistrar
    s_Registrar(FilterDesc("OpenGL.Texture.SimilarMultiSource2D", "src\\FilterSimilarTextureSource2D.cpp",
                           "Can be used to create several OpenGL 2D textures similar to the input texture (type, size)",
                           "OpenGL;Texture", MakeFilterFactory<FilterSimilarTextureSource2D>()));
} // namespace
} // namespace DivededavGLFilterPack
