// The compute texture operators whose operands are ports that their shader declares.
#include "HookedComputeFilter.h"

#include "DiveDedav/PortData.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Runs one compute shader over a target texture and hands the same texture object on as the
// output. The shader comes from the file the layout names or, without a path, from
// GenerateShaderSource, and m_ShaderHelper adds the operand ports it declares once the program is
// built. InitResources builds at once, while ExecuteGL first rebuilds when m_bRebuild is set, then
// writes uniforms, binds the target and dispatches.
HookedComputeFilter::HookedComputeFilter(Ulvo::Core& core, const std::string& name, const HookedOperatorLayout& layout)
    : BaseFilter(core, name, name), m_ShaderHelper(*this), m_Layout(layout)
{
}

// The stored order differs from the port order: "hTextureOut" comes before a parameter that is not
// first and before the further state, whereas CreatePorts adds the output last.
void HookedComputeFilter::Serialize(Serialization::Serializer& serializer)
{
    SerializeShaderPorts(serializer);
    const FloatParameter* parameter = m_Layout.m_pParameter;
    if (parameter && parameter->m_bFirst)
        serializer.Serialize(parameter->m_sKey, hParameter);
    serializer.Serialize("hTargetTexture", hTargetTexture);
    serializer.Serialize("hTextureOut", hTextureOut);
    if (parameter && !parameter->m_bFirst)
        serializer.Serialize(parameter->m_sKey, hParameter);
    SerializeFurtherState(serializer);
}

// With three sampler units in use (0 to 2), the target goes to image unit 3 when the layout asks
// for it after the samplers, and otherwise to unit 2 whatever the count.
GLuint HookedComputeFilter::TargetImageUnit(int samplerUnits) const
{
    return m_Layout.m_bImageAfterSamplers ? static_cast<GLuint>(samplerUnits) : 2u;
}

void HookedComputeFilter::SerializeShaderPorts(Serialization::Serializer& serializer)
{
    m_ShaderHelper.Serialize(serializer);
}

// The two tests of m_bFirst exclude each other, so the parameter port is added at most once,
// before or after "Target Texture". It is optional, since ExecuteGL has a fallback for it.
void HookedComputeFilter::CreatePorts()
{
    const FloatParameter* parameter = m_Layout.m_pParameter;
    auto addParameter = [this, parameter]
    { AddPort(hParameter, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, parameter->m_sPort, true))); };
    if (parameter && parameter->m_bFirst)
        addParameter();
    AddPort(hTargetTexture,
            std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
    if (parameter && !parameter->m_bFirst)
        addParameter();
    CreateFurtherInputs();
    AddPort(hTextureOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, m_Layout.m_sOutput)));
}

void HookedComputeFilter::InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    DeleteProgram();
    BuildProgram();
    m_bRebuild = false;
}

void HookedComputeFilter::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    DeleteProgram();
}

void HookedComputeFilter::ExecuteGL(ScopeExecuter&)
{
    if (m_bRebuild)
    {
        // A failed build leaves no program and the rebuild pending, so every run reports it.
        DeleteProgram();
        BuildProgram();
        m_bRebuild = false;
    }
    // The order matters: SetFurtherUniforms may dereference input data, so it runs only after the
    // required inputs are known to carry some. Its false result ends the run before any binding,
    // and the output is not set.
    if (m_Program == 0 || !RequiredInputsHaveData(*this) || !SetFurtherUniforms(m_Program))
        return;
    Ulvo::OpenGL::TextureObject2D* target = hTargetTexture->GetData();
    const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);

    glUseProgram(m_Program);
    if (const FloatParameter* parameter = m_Layout.m_pParameter)
        glProgramUniform1f(m_Program, m_iParameterLocation, ValueOr(hParameter, parameter->m_fFallback));
    const int samplerUnits = m_ShaderHelper.UpdateUniformVariables(m_Program, 0);
    // A sampler object left on one of these units (a resampling filter leaves its own there)
    // would override the operand's own parameters and could even make it incomplete.
    if (samplerUnits > 0)
        glBindSamplers(0, samplerUnits, nullptr);
    const GLuint imageUnit = TargetImageUnit(samplerUnits);
    if (m_Layout.m_bActivateImageUnit)
        glActiveTexture(GL_TEXTURE0 + imageUnit);
    Ulvo::OpenGL::BindTargetImage(imageUnit, target->m_uiID);
    Ulvo::OpenGL::DispatchTiles(size[0], size[1]);

    m_ShaderHelper.SetOutputs();
    hTextureOut->SetData(target, true);
}

void HookedComputeFilter::BuildProgram()
{
    // The program is the filter's as soon as it exists, so that it goes with the filter also when
    // hooking its ports throws.
    if (m_Layout.m_sShaderPath)
    {
        const std::wstring path = Ulvo::OpenGL::ShaderPath(m_Layout.m_sShaderPath);
        m_Program = Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildProgramFromFiles({{GL_COMPUTE_SHADER, path}}));
        // Reached only after a successful build, so a shader that fails to compile leaves the
        // earlier operand ports in place.
        m_ShaderHelper.RemoveAllShaderPorts();
        m_ShaderHelper.AddPortsFromShaderFile(m_Program, path, std::wstring());
    }
    else
    {
        const std::string source = GenerateShaderSource();
        m_Program = Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildProgramFromMemory({{GL_COMPUTE_SHADER, source}}));
        m_ShaderHelper.RemoveAllShaderPorts();
        m_ShaderHelper.AddPortsFromShaderMemory(m_Program, source, std::wstring());
    }
    // Without a uniform name the parameter is written to location 0. A name the linked program
    // does not use gives -1, which glProgramUniform1f silently ignores.
    if (const FloatParameter* parameter = m_Layout.m_pParameter)
        m_iParameterLocation =
            parameter->m_sUniform ? glGetUniformLocation(m_Program, parameter->m_sUniform) : 0;
}

void HookedComputeFilter::DeleteProgram()
{
    if (m_Program == 0)
        return;
    // The hooks are removed by program name, so this has to come before Reset gives the name up.
    m_ShaderHelper.RemoveHooks(m_Program);
    m_Program.Reset();
}
} // namespace DivededavGLFilterPack
