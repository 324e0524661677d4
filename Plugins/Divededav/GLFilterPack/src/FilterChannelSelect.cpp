// "OpenGL.Texture.ChannelSelection": the chosen channels of "Color In" copied into the target,
// the others set to zero, through a compute shader generated for the choice.
#include "common/ChannelSelectShaderSource.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
namespace
{
const Ulvo::OpenGL::HookedOperatorLayout Layout{nullptr, "Output", true, true, nullptr};
} // namespace

// The pane's "Keep R", "Keep G", "Keep B" and "Keep A" mark the shader for regeneration, which the
// next run does before it dispatches (several changes between two runs: one build); the shader's
// "Color In" keeps its port and edges across it. Stored after the hooker and the handles:
// "bKeepChannel_0" to "bKeepChannel_3".
class FilterChannelSelect : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    FilterChannelSelect(Ulvo::Core& core, const std::string& name) : HookedComputeFilter(core, name, Layout) {}

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        BaseFilter::Instrument(instrumenter);
        static const char* const Labels[] = {"Keep R", "Keep G", "Keep B", "Keep A"};
        for (size_t channel = 0; channel < m_bKeepChannel.size(); ++channel)
            instrumenter.AddBool(Labels[channel], &m_bKeepChannel[channel], [this] { MarkForRebuild(); });
    }

protected:
    std::string GenerateShaderSource() const override { return ChannelSelectShaderSource(m_bKeepChannel); }

    // The binding the generated source gives its image. Without a kept channel the source reads no
    // "Color In", no sampler is hooked, and the first unit after the hooked samplers would be 0:
    // the run would write into whatever image an earlier filter left on unit 1.
    GLuint TargetImageUnit(int) const override { return 1u; }

    void SerializeFurtherState(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        static const char* const Keys[] = {"bKeepChannel_0", "bKeepChannel_1", "bKeepChannel_2", "bKeepChannel_3"};
        for (size_t channel = 0; channel < m_bKeepChannel.size(); ++channel)
            serializer.Serialize(Keys[channel], m_bKeepChannel[channel]);
    }

private:
    std::array<bool, 4> m_bKeepChannel = {true, true, true, true};
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Texture.ChannelSelection", "src\\FilterChannelSelect.cpp",
    "Selectively copy only data from specific channel", "OpenGL;Channel;PostProcess;",
    Ulvo::DiveDedav::MakeFilterFactory<FilterChannelSelect>()));
} // namespace
} // namespace DivededavGLFilterPack
