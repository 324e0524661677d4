// "OpenGL.Texture.ChannelSelectionToGreyscale": one channel of "Color In" copied into the others of
// the target, through a compute shader generated for the chosen channel.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "GLRenderDevice/ProgramBuilder.h"
#include "GreyscaleShaderSource.h"
#include "HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const HookedOperatorLayout Layout{nullptr, "Output", true, false, nullptr};
} // namespace

// The pane's "Channel" and "Copy to w-component" mark the shader for regeneration, which the next
// run does before it dispatches; the shader's "Color In" keeps its port and edges across it.
// Stored after the hooker and the handles: "m_bCopyToW", "m_iChannel". A loaded channel outside
// "R" to "A" makes initialisation fail with "Invalid".
class FilterTextureChannelSelectToGreyscale : public HookedComputeFilter
{
public:
    FilterTextureChannelSelectToGreyscale(Ulvo::Core& core, const std::string& name)
        : HookedComputeFilter(core, name, Layout)
    {
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        HookedComputeFilter::Serialize(serializer);
        serializer.Serialize("m_bCopyToW", m_bCopyToW);
        serializer.Serialize("m_iChannel", m_iChannel);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        instrumenter.AddOption("Channel", {"R", "G", "B", "A"}, m_iChannel,
                               [this](int channel)
                               {
                                   m_iChannel = channel;
                                   m_bShaderDirty = true;
                               });
        instrumenter.AddBool("Copy to w-component", &m_bCopyToW, [this] { m_bShaderDirty = true; });
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        HookedComputeFilter::InitResources(device, context);
        m_bShaderDirty = false;
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) override
    {
        if (m_bShaderDirty)
        {
            DeleteProgram();
            BuildProgram();
            m_bShaderDirty = false;
        }
        HookedComputeFilter::ExecuteGL(executer);
    }

protected:
    void BuildProgram() override
    {
        const std::string source = GreyscaleShaderSource(m_iChannel, m_bCopyToW);
        AdoptProgram(Ulvo::OpenGL::BuildProgramFromMemory({{GL_COMPUTE_SHADER, source}}));
        m_ShaderHelper.RemoveAllShaderPorts();
        m_ShaderHelper.AddPortsFromShaderMemory(m_uiProgram, source, std::wstring());
    }

private:
    bool m_bShaderDirty = true;
    bool m_bCopyToW = false;
    int m_iChannel = 0;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Texture.ChannelSelectionToGreyscale", "src\\FilterTextureChannelSelectToGreyscale.cpp",
    "Selectively copy only data from one specific channel to all others", "OpenGL;Channel;PostProcess;",
    Ulvo::DiveDedav::MakeFilterFactory<FilterTextureChannelSelectToGreyscale>()));
} // namespace
} // namespace DivededavGLFilterPack
