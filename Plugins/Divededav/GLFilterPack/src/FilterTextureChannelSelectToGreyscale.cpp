// "OpenGL.Texture.ChannelSelectionToGreyscale": one channel of "Color In" copied into the others of
// the target, through a compute shader generated for the chosen channel.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "common/GreyscaleShaderSource.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const Ulvo::OpenGL::HookedOperatorLayout Layout{nullptr, "Output", true, false, nullptr};
} // namespace

// The pane's "Channel" and "Copy to w-component" mark the shader for regeneration, which the next
// run does before it dispatches; the shader's "Color In" keeps its port and edges across it.
// Stored after the hooker and the handles: "m_bCopyToW", "m_iChannel". A loaded channel outside
// "R" to "A" makes initialisation fail with "Invalid".
class FilterTextureChannelSelectToGreyscale : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterTextureChannelSelectToGreyscale(Ulvo::Core& core, const std::string& name)
        : HookedComputeFilter(core, name, Layout)
    {
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        instrumenter.AddOption("Channel", {"R", "G", "B", "A"}, m_iChannel,
                               [this](int channel) {
                                   m_iChannel = channel;
                                   MarkForRebuild();
                               });
        instrumenter.AddBool("Copy to w-component", &m_bCopyToW, [this] { MarkForRebuild(); });
    }

protected:
    std::string GenerateShaderSource() const override { return GreyscaleShaderSource(m_iChannel, m_bCopyToW); }

    void SerializeFurtherState(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("m_bCopyToW", m_bCopyToW);
        serializer.Serialize("m_iChannel", m_iChannel);
    }

private:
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
