// The compute texture operators whose operands are ports that their shader declares.
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

#include "DiveDedav/PortData.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Ulvo
{
namespace OpenGL
{
using namespace Ulvo::DiveDedav;

namespace
{
// How many of the program's active uniforms are samplers, of whatever kind.
GLuint SamplerUniformCount(GLuint program)
{
    // The table holds only sampler types, so image uniforms such as the one the target is bound to
    // are not counted.
    static const GLenum samplerTypes[] = {
        GL_SAMPLER_1D, GL_SAMPLER_2D, GL_SAMPLER_3D, GL_SAMPLER_CUBE, GL_SAMPLER_1D_SHADOW, GL_SAMPLER_2D_SHADOW,
        GL_SAMPLER_1D_ARRAY, GL_SAMPLER_2D_ARRAY, GL_SAMPLER_1D_ARRAY_SHADOW, GL_SAMPLER_2D_ARRAY_SHADOW,
        GL_SAMPLER_2D_MULTISAMPLE, GL_SAMPLER_2D_MULTISAMPLE_ARRAY, GL_SAMPLER_CUBE_SHADOW, GL_SAMPLER_BUFFER,
        GL_SAMPLER_2D_RECT, GL_SAMPLER_2D_RECT_SHADOW, GL_SAMPLER_CUBE_MAP_ARRAY, GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW,
        GL_INT_SAMPLER_1D, GL_INT_SAMPLER_2D, GL_INT_SAMPLER_3D, GL_INT_SAMPLER_CUBE, GL_INT_SAMPLER_1D_ARRAY,
        GL_INT_SAMPLER_2D_ARRAY, GL_INT_SAMPLER_2D_MULTISAMPLE, GL_INT_SAMPLER_2D_MULTISAMPLE_ARRAY,
        GL_INT_SAMPLER_BUFFER, GL_INT_SAMPLER_2D_RECT, GL_INT_SAMPLER_CUBE_MAP_ARRAY, GL_UNSIGNED_INT_SAMPLER_1D,
        GL_UNSIGNED_INT_SAMPLER_2D, GL_UNSIGNED_INT_SAMPLER_3D, GL_UNSIGNED_INT_SAMPLER_CUBE,
        GL_UNSIGNED_INT_SAMPLER_1D_ARRAY, GL_UNSIGNED_INT_SAMPLER_2D_ARRAY, GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE,
        GL_UNSIGNED_INT_SAMPLER_2D_MULTISAMPLE_ARRAY, GL_UNSIGNED_INT_SAMPLER_BUFFER,
        GL_UNSIGNED_INT_SAMPLER_2D_RECT, GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY};
    // A failed build leaves no program, and querying name 0 would raise a GL error.
    if (program == 0)
        return 0;
    GLint uniforms = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &uniforms);
    GLuint count = 0;
    for (GLint index = 0; index < uniforms; ++index)
    {
        const GLenum property = GL_TYPE;
        GLint type = 0;
        glGetProgramResourceiv(program, GL_UNIFORM, static_cast<GLuint>(index), 1, &property, 1, nullptr, &type);
        // The comparison adds 1 for a type in the table and 0 for any other.
        count += std::find(std::begin(samplerTypes), std::end(samplerTypes), GLenum(type)) != std::end(samplerTypes);
    }
    return count;
}
} // namespace

// The layout is kept by reference, so the object passed in must outlive the filter; a temporary
// would leave m_Layout dangling once the constructor returns.
HookedComputeFilter::HookedComputeFilter(Ulvo::Core& core, const std::string& name, const HookedOperatorLayout& layout)
    : BaseFilter(core, name, name), m_ShaderHelper(*this), m_Layout(layout)
{
    // No program exists yet, so the units its operands take are unknown; DeclareRunState declares
    // again with them after each build.
    DeclareState(GLState::Program | GLState::Textures | GLState::ImageUnits);
}

void HookedComputeFilter::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    SerializeShaderPorts(serializer);
    if (m_Layout.m_bFurtherInputsFirst)
        SerializeFurtherState(serializer);
    const FloatParameter* parameter = m_Layout.m_pParameter;
    if (parameter && parameter->m_bFirst)
        serializer.Serialize(parameter->m_sKey, hParameter);
    serializer.Serialize("hTargetTexture", hTargetTexture);
    serializer.Serialize("hTextureOut", hTextureOut);
    if (parameter && !parameter->m_bFirst)
        serializer.Serialize(parameter->m_sKey, hParameter);
    if (!m_Layout.m_bFurtherInputsFirst)
        SerializeFurtherState(serializer);
}

GLuint HookedComputeFilter::TargetImageUnit(int samplerUnits) const
{
    // With three hooked samplers on units 0 to 2 the first form gives image unit 3; the second
    // gives unit 2 however many samplers there are.
    return m_Layout.m_bImageAfterSamplers ? static_cast<GLuint>(samplerUnits) : 2u;
}

void HookedComputeFilter::SerializeShaderPorts(DiveDedav::Serialization::Serializer& serializer)
{
    m_ShaderHelper.Serialize(serializer);
}

void HookedComputeFilter::CreatePorts()
{
    if (m_Layout.m_bFurtherInputsFirst)
        CreateFurtherInputs();
    const FloatParameter* parameter = m_Layout.m_pParameter;
    // The lambda dereferences the parameter, so it may be called only behind a null check, as both
    // callers do. The last argument makes this port optional, which is why ExecuteGL reads it with
    // a fallback; the target below is required.
    auto addParameter = [this, parameter] { AddPort(hParameter, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, parameter->m_sPort, true))); };
    if (parameter && parameter->m_bFirst)
        addParameter();
    AddPort(hTargetTexture, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
    if (parameter && !parameter->m_bFirst)
        addParameter();
    if (!m_Layout.m_bFurtherInputsFirst)
        CreateFurtherInputs();
    AddPort(hTextureOut, std::make_unique<TexturePort2D>(PortSettings(Source, m_Layout.m_sOutput)));
}

void HookedComputeFilter::InitResources(Device&, Context&)
{
    BuildProgram();
    // Cleared only after the build returned: when BuildProgram throws, a rebuild asked for earlier
    // stays pending.
    m_bRebuild = false;
}

void HookedComputeFilter::ReleaseResources(Device&, Context&)
{
    m_Program.Reset();
}

void HookedComputeFilter::ExecuteGL(ScopeExecuter&)
{
    // MarkForRebuild only sets a flag and makes no GL call, so the GL work of a rebuild waits
    // until a run.
    if (m_bRebuild)
    {
        // A failed build leaves no program and the rebuild pending, so every run reports it.
        BuildProgram();
        m_bRebuild = false;
    }
    // The order matters: a derived filter's SetFurtherUniforms may rely on a linked program and on
    // data at the required inputs. Returning here leaves the outputs unflagged.
    if (m_Program == 0 || !RequiredInputsHaveData(*this) || !SetFurtherUniforms(m_Program))
        return;
    // The target is a required input, checked above, so its data is used without a null check.
    TextureObject2D* target = hTargetTexture->GetData();
    const VectorT<int, 2> size = GetImageSize2D(target->m_uiID);

    glUseProgram(m_Program);
    if (const FloatParameter* parameter = m_Layout.m_pParameter)
        glProgramUniform1f(m_Program, m_iParameterLocation, ValueOr(hParameter, parameter->m_fFallback));
    // The hooker fills texture units from 0 and returns how many it took; both the sampler reset
    // and the target's image unit depend on that count.
    const int samplerUnits = m_ShaderHelper.UpdateUniformVariables(m_Program, 0);
    // A sampler object left on one of these units (a resampling filter leaves its own there)
    // would override the operand's own parameters and could even make it incomplete.
    if (samplerUnits > 0)
        glBindSamplers(0, samplerUnits, nullptr);
    // Runs after the sampler reset, so sampler objects that a derived filter binds here stay in
    // place.
    BindFurtherInputs(m_Program, size);
    const GLuint imageUnit = TargetImageUnit(samplerUnits);
    if (m_Layout.m_bActivateImageUnit)
        glActiveTexture(GL_TEXTURE0 + imageUnit);
    // Bound last, so the target holds its image unit even if a derived filter used the same one
    // just before.
    BindTargetImage(imageUnit, target->m_uiID);
    DispatchTiles(size[0], size[1]);

    m_ShaderHelper.SetOutputs();
    hTextureOut->SetData(target, true);
}

void HookedComputeFilter::BuildProgram()
{
    // Emptied first, so that a build that throws leaves no old program for ExecuteGL to run.
    m_Program.Reset();
    if (m_Layout.m_sShaderPath)
        m_Program = BuildHookedProgram(m_ShaderHelper, {{GL_COMPUTE_SHADER, ShaderPath(m_Layout.m_sShaderPath)}});
    else
        m_Program = BuildHookedProgramFromMemory(m_ShaderHelper, {{GL_COMPUTE_SHADER, GenerateShaderSource()}});
    // A name the program does not have gives location -1, and GL silently ignores a uniform write
    // to -1, so the parameter then has no effect.
    if (const FloatParameter* parameter = m_Layout.m_pParameter)
        m_iParameterLocation = parameter->m_sUniform ? glGetUniformLocation(m_Program, parameter->m_sUniform) : 0;
    // Comes before DeclareRunState, which calls the virtual TargetImageUnit; an override can
    // already use what was looked up here.
    FindUniforms(m_Program);
    DeclareRunState();
}

// Covers each number of samplers the hooker may turn out to take, from none to all. With three
// samplers and the image placed after them, the image units are 0, 1, 2 and 3 and four texture
// units are declared; with the fixed unit 2 there is one image unit and three texture units.
void HookedComputeFilter::DeclareRunState()
{
    // The hooked samplers are among the program's sampler uniforms, so there are at most that many;
    // the target's image unit follows from how many there are.
    const GLuint samplers =
        std::min<GLuint>(SamplerUniformCount(m_Program), static_cast<GLuint>(GLStateScope::MaxImageUnits - 1));
    GLuint units = samplers;
    std::array<GLuint, GLStateScope::MaxImageUnits> imageUnits{};
    std::size_t imageCount = 0;
    // The clamp to MaxImageUnits - 1 limits this loop to MaxImageUnits passes, each adding at most
    // one entry, so imageUnits cannot overflow.
    for (GLuint hooked = 0; hooked <= samplers; ++hooked)
    {
        const GLuint image = TargetImageUnit(static_cast<int>(hooked));
        // The fixed unit comes back in each pass and is entered once.
        if (std::find(imageUnits.begin(), imageUnits.begin() + imageCount, image) == imageUnits.begin() + imageCount)
            imageUnits[imageCount++] = image;
        // The target's unit may also become the active texture unit, so it counts as a texture
        // unit: image unit 2 needs a count of at least 3, even without samplers.
        units = std::max(units, image + 1);
    }
    DeclareState(GLState::Program | GLState::Textures | GLState::ImageUnits, GLState::None,
                 std::min<GLuint>(units, GLStateScope::MaxTextureUnits), imageUnits.data(), imageCount);
}
} // namespace OpenGL
} // namespace Ulvo
