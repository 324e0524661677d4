// The compute texture filters that sample one input texture through a sampler object.
#include "SampledComputeFilter.h"

#include "DiveDedav/PortData.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Samples one input texture in a compute shader and writes the result into a target texture, which
// is itself handed on as the output. InitResources builds the program and then calls FindUniforms
// and MakeOwnSampler; ExecuteGL uses what they left in m_GL and calls SetUniforms just before the
// dispatch. The layout is kept by reference, so it must outlive the filter.
SampledComputeFilter::SampledComputeFilter(Ulvo::Core& core, const std::string& name,
                                           const SampledOperatorLayout& layout)
    : BaseFilter(core, name, name), m_Layout(layout)
{
    // The input and the sampler stay bound to unit 0 for the next filter, as does unit 1 made active
    // where the layout says so; the target's image unit 1 and the program are put back.
    using Ulvo::OpenGL::GLState;
    DeclareState(GLState::Program | GLState::ImageUnits, GLState::Textures, 2, {1});
}

// The sampler is stored last, after the derived filter's keys, although CreatePorts adds its port
// before theirs.
void SampledComputeFilter::Serialize(Serialization::Serializer& serializer)
{
    serializer.Serialize("hTextureIn", hTextureIn);
    serializer.Serialize("hTargetTexture", hTargetTexture);
    serializer.Serialize("hTextureOut", hTextureOut);
    SerializeFurtherInputs(serializer);
    serializer.Serialize("hSamplerState", hSamplerState);
}

void SampledComputeFilter::CreatePorts()
{
    using Ulvo::OpenGL::TexturePort2D;
    AddPort(hTextureIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Texture In", false)));
    AddPort(hTargetTexture, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
    AddPort(hSamplerState, std::make_unique<Ulvo::OpenGL::GLuintPort>(PortSettings(Receiving, "Sampler State", true)));
    CreateFurtherInputs();
    AddPort(hTextureOut, std::make_unique<TexturePort2D>(PortSettings(Source, m_Layout.m_sOutput)));
}

void SampledComputeFilter::InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    // Emptied before the build, so a build that throws leaves program 0 and ExecuteGL then does
    // nothing instead of running an outdated shader.
    m_GL = {};
    m_GL.program = Ulvo::OpenGL::OwnedProgram(
        Ulvo::OpenGL::BuildProgramFromFiles({{GL_COMPUTE_SHADER, Ulvo::OpenGL::ShaderPath(m_Layout.m_sShaderPath)}}));
    FindUniforms(m_GL.program);
    m_GL.ownSampler = Ulvo::OpenGL::OwnedSampler(MakeOwnSampler());
}

void SampledComputeFilter::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    m_GL = {};
}

void SampledComputeFilter::ExecuteGL(ScopeExecuter&)
{
    if (m_GL.program == 0 || !HaveData(hTextureIn, hTargetTexture))
        return;
    Ulvo::OpenGL::TextureObject2D* target = hTargetTexture->GetData();
    // The dispatch covers the target's size, not the input's; the two textures may differ in size.
    const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);
    const GLuint* incoming = hSamplerState->GetData();
    // An incoming sampler name is used even when it is 0, so the own sampler steps in only when
    // the port carries no data.
    const GLuint sampler = incoming ? *incoming : m_GL.ownSampler.Get();

    glUseProgram(m_GL.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hTextureIn->GetData()->m_uiID);
    // Bound on each run, also when the name is 0: that clears a sampler an earlier filter left on
    // unit 0, and the texture's own parameters apply.
    glBindSampler(0, sampler);
    if (m_Layout.m_bActivateImageUnit)
        glActiveTexture(GL_TEXTURE1);
    Ulvo::OpenGL::BindTargetImage(1, target->m_uiID);
    // Has to follow glUseProgram, because an override may set uniforms on the program in use.
    SetUniforms(m_GL.program, size[0], size[1]);
    Ulvo::OpenGL::DispatchTiles(size[0], size[1]);

    hTextureOut->SetData(target, true);
}
} // namespace DivededavGLFilterPack
