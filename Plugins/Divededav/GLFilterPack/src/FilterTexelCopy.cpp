// "OpenGL.Texture.TexelCopy": texels of one level of "Texture In", shifted by an offset, copied
// unfiltered into the target.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "common/SampledComputeFilter.h"

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

namespace
{
const SampledOperatorLayout Layout{L"Content/Shader/TexelCopy/TexelCopy.comp", "Copy", false};
} // namespace

// Further inputs "LoD Level" (int) and "Offset" (two ints), optional, stored as "hLoDLevel" and
// "hOffset"; they become the program's "LodLevel" (0 while the port carries nothing) and "Offset"
// ((0, 0) likewise). Its own sampler is the render device's default one.
class FilterTexelCopy : public SampledComputeFilter
{
public:
    FilterTexelCopy(Ulvo::Core& core, const std::string& name) : SampledComputeFilter(core, name, Layout) {}

protected:
    void CreateFurtherInputs() override
    {
        AddPort(hLoDLevel, std::make_unique<Ulvo::IntPort>(PortSettings(Receiving, "LoD Level", true)));
        AddPort(hOffset, std::make_unique<Ulvo::Vector2iPort>(PortSettings(Receiving, "Offset", true)));
    }

    void SerializeFurtherInputs(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hLoDLevel", hLoDLevel);
        serializer.Serialize("hOffset", hOffset);
    }

    void FindUniforms(GLuint program) override
    {
        m_iLodLevelLocation = glGetUniformLocation(program, "LodLevel");
        m_iOffsetLocation = glGetUniformLocation(program, "Offset");
    }

    GLuint MakeOwnSampler() override { return Ulvo::OpenGL::CreateDefaultSamplerState(); }

    void SetUniforms(GLuint program, int, int) override
    {
        const Ulvo::Vector2i offset = ValueOr(hOffset, Ulvo::Vector2i{});
        glProgramUniform1i(program, m_iLodLevelLocation, ValueOr(hLoDLevel, 0));
        glProgramUniform2iv(program, m_iOffsetLocation, 1, offset.GetData());
    }

private:
    PortHandle<Ulvo::IntPort> hLoDLevel;
    PortHandle<Ulvo::Vector2iPort> hOffset;
    GLint m_iLodLevelLocation = -1;
    GLint m_iOffsetLocation = -1;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.TexelCopy", "src\\FilterTexelCopy.cpp",
                                             "For copying the texels from one texture to another",
                                             "OpenGL;Texture;Copy", MakeFilterFactory<FilterTexelCopy>()));
} // namespace
} // namespace DivededavGLFilterPack
