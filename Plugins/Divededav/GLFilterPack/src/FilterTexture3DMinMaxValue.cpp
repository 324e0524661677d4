// "OpenGL.Texture3D.MinMaxValue": the smallest and largest value of each channel of a 3D
// texture, measured on the CPU over level 0 read back.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "common/Texture3DMeasure.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Input "Texture" (3D, required), outputs "Min" and "Max" (four floats each, pointing at the
// filter's two vectors). Stored: "hInTex", "hMin", "hMax" (not the device and context).
//
// A run whose input arrives valid and carries a texture (a name other than 0) measures it
// (Texture3DMeasure.h) and flags both outputs valid; other runs measure nothing and leave the
// vectors and flags as they are. Before the first measurement the minimum holds the largest float and the maximum its
// negative. A format the measurement does not know throws and changes nothing. The program built
// at initialisation from the texel-copy shader is never dispatched; it is kept so that a broken
// shader tree shows at initialisation, as with the other compute filters.
class FilterTexture3DMinMaxValue : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    // The measured texture stays bound to unit 0 for the next filter.
    FilterTexture3DMinMaxValue(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(Ulvo::OpenGL::GLState::None, Ulvo::OpenGL::GLState::Textures, 1);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInTex", hInTex);
        serializer.Serialize("hMin", hMin);
        serializer.Serialize("hMax", hMax);
    }

    void CreatePorts() override
    {
        AddPort(hInTex, std::make_unique<Ulvo::OpenGL::TexturePort3D>(PortSettings(Receiving, "Texture", false)));
        AddPort(hMin, std::make_unique<Ulvo::Vector4fPort>(PortSettings(Source, "Min", false)));
        AddPort(hMax, std::make_unique<Ulvo::Vector4fPort>(PortSettings(Source, "Max", false)));
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        // The old program goes first, so that a failed build leaves none.
        m_Program.Reset();
        m_Program.Reset(Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_COMPUTE_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/TexelCopy/TexelCopy.comp")}}));
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_Program.Reset(); }

    void ExecuteGL(ScopeExecuter&) override
    {
        const Ulvo::OpenGL::TextureObject3D* texture = hInTex->GetData();
        const bool measure = hInTex->IsValid() && texture && texture->m_uiID != 0;
        if (measure)
        {
            const ChannelRange range = MeasureTexture3D(texture->m_uiID);
            m_Minimum = range.m_Minimum;
            m_Maximum = range.m_Maximum;
        }
        hMin->SetData(&m_Minimum, measure);
        hMax->SetData(&m_Maximum, measure);
    }

private:
    PortHandle<Ulvo::OpenGL::TexturePort3D> hInTex;
    PortHandle<Ulvo::Vector4fPort> hMin;
    PortHandle<Ulvo::Vector4fPort> hMax;
    Ulvo::Vector4f m_Minimum = ChannelRange().m_Minimum;
    Ulvo::Vector4f m_Maximum = ChannelRange().m_Maximum;
    Ulvo::OpenGL::OwnedProgram m_Program;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture3D.MinMaxValue", "src\\FilterTexture3DMinMaxValue.cpp",
                                             "For retrieving the minimum and maximum value of an OpenGL 3D texture",
                                             "OpenGL;Texture;Min;Max;Texture3D",
                                             MakeFilterFactory<FilterTexture3DMinMaxValue>()));
} // namespace
} // namespace DivededavGLFilterPack
