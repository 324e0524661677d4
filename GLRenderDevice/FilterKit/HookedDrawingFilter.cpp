// The base of filters that draw with one hooked program of two shader files.
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <utility>

namespace Ulvo
{
namespace OpenGL
{
HookedDrawingFilter::HookedDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                                         std::wstring fragmentShader)
    : BaseFilter(core, name, name), m_ShaderHelper(*this), m_sVertexShader(std::move(vertexShader)),
      m_sFragmentShader(std::move(fragmentShader))
{}

HookedDrawingFilter::~HookedDrawingFilter()
{
    ReleaseResourcesOnDestruction();
}

void HookedDrawingFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    BaseFilter::Serialize(serializer);
    Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
}

void HookedDrawingFilter::InitResources(Device&, Context&)
{
    m_uiProgram = BuildHookedProgram(m_ShaderHelper, {{GL_VERTEX_SHADER, ShaderPath(m_sVertexShader)},
                                                      {GL_FRAGMENT_SHADER, ShaderPath(m_sFragmentShader)}});
    glGenFramebuffers(1, &m_uiFBO);
    m_uiSampler = CreateDefaultSamplerState();
}

void HookedDrawingFilter::ReleaseResources(Device&, Context&)
{
    DeleteHookedDrawing(m_ShaderHelper, m_uiProgram, m_uiFBO);
    if (m_uiSampler != 0)
    {
        glDeleteSamplers(1, &m_uiSampler);
        m_uiSampler = 0;
    }
}

bool HookedDrawingFilter::BeginRun()
{
    if (m_uiProgram == 0 || !Ulvo::DiveDedav::RequiredInputsHaveData(*this))
        return false;
    m_ShaderHelper.UpdateUniformVariables(m_uiProgram, 0);
    return true;
}
} // namespace OpenGL
} // namespace Ulvo
