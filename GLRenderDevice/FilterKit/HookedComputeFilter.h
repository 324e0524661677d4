// The compute texture operators whose operands are ports that their shader declares.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/HookedProgram.h"

#include <GL/glew.h>

#include <string>

namespace Ulvo
{
namespace OpenGL
{
// An optional float input of the filter's own that feeds one uniform of the program.
struct FloatParameter
{
    const char* m_sPort; // the port's name ("Amplifier")
    const char* m_sKey; // its key in the blueprint ("hAmplifier")
    float m_fFallback; // the value while the port carries nothing
    const char* m_sUniform; // the uniform, found by name once the program is linked; null: location 0
    bool m_bFirst; // made and stored before "Target Texture"; otherwise made after it and
                   // stored after "hTextureOut"
};

// What tells one operator of the family from another.
struct HookedOperatorLayout
{
    const wchar_t* m_sShaderPath; // below the content root; null for a filter that generates its
                                  // source (GenerateShaderSource)
    const char* m_sOutput; // the output port's name
    bool m_bImageAfterSamplers; // the target's image unit is the first one after the hooked samplers
                                // (the unit the shader's image binding names); otherwise unit 2
    bool m_bActivateImageUnit; // that unit's texture unit is made the active one before binding
    const FloatParameter* m_pParameter; // null without one
    bool m_bFurtherInputsFirst = false; // a derived filter's further inputs are made before all other
                                        // ports and stored right after the hooker's state
};

// The base of the compute operators that run one compute shader over a target texture, whose
// operands are the ports that the shader's annotations declare.
//
// Ports: "Target Texture" (receiving, required), the parameter where there is one, the further
// inputs of a derived filter, the output, then whatever the shader's annotations declare (made and
// hooked by the shader port hooker once the program links, and kept with their edges when it is
// linked again); with m_bFurtherInputsFirst the further inputs come first. Each run writes the
// target in place in one dispatch of 16 by 16 tiles and hands that very texture object on, valid.
// Stored: the hooker's state, then the handles, then the further inputs' keys (with
// m_bFurtherInputsFirst: the hooker's state, the further inputs' keys, the handles). The filter
// owns its program (deleted when it is replaced, on "Reset" and with the filter); it owns no
// texture. A filter that generates its source builds its program again in the first run after
// MarkForRebuild().
class HookedComputeFilter : public BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    HookedComputeFilter(Ulvo::Core& core, const std::string& name, const HookedOperatorLayout& layout);

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;
    // Builds the program anew (throwing the compiler's text when it fails) and hooks its ports; a
    // rebuild asked for before is then done.
    void InitResources(Device& device, Context& context) override;
    void ReleaseResources(Device& device, Context& context) override;
    // Builds a program that MarkForRebuild() asked for first. Does nothing without a program or
    // while a required input, the shader's included, carries no data. Puts back the program in use,
    // the active texture unit, the textures and samplers of the units the operands take and the
    // target's image unit.
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) override;

protected:
    // The source of a filter without a shader file.
    virtual std::string GenerateShaderSource() const { return std::string(); }
    // The program is built again from a newly generated source before the next run dispatches;
    // several calls before that run cause one build.
    void MarkForRebuild() { m_bRebuild = true; }

    // The hooker's state in the blueprint: by default straight into the filter's own element.
    virtual void SerializeShaderPorts(Ulvo::DiveDedav::Serialization::Serializer& serializer);
    // Inputs of a derived filter, made after "Target Texture" and the parameter and before the
    // output; their handles and the filter's own values are stored after the other handles (with
    // m_bFurtherInputsFirst: made first, stored right after the hooker's state).
    virtual void CreateFurtherInputs() {}
    virtual void SerializeFurtherState(Ulvo::DiveDedav::Serialization::Serializer&) {}
    // The image unit of the target, given the number of texture units the hooked samplers took.
    virtual GLuint TargetImageUnit(int samplerUnits) const;
    // Uniforms of a derived filter, set before the program is put in use in a run whose inputs all
    // carry data; false makes the run do no work and flag nothing valid.
    virtual bool SetFurtherUniforms(GLuint /*program*/) { return true; }
    // Called with each new program once it has linked and its ports are hooked.
    virtual void FindUniforms(GLuint /*program*/) {}
    // What a derived filter binds or sets after the shader's uniform ports are loaded, with the
    // program in use, before the target is bound.
    virtual void BindFurtherInputs(GLuint /*program*/, const VectorT<int, 2>& /*targetSize*/) {}

    GLSLShaderPortHooker m_ShaderHelper;

private:
    // Replaces the program with one linked from the layout's shader file, or from
    // GenerateShaderSource() without one, hooks the ports it declares and finds the parameter's
    // uniform. Throws the compiler's text when the build fails, leaving no program.
    void BuildProgram();
    // Declares the state of the runs of the program built: the texture units its samplers and the
    // target take and the target's image unit.
    void DeclareRunState();

    HookedProgram m_Program;
    const HookedOperatorLayout& m_Layout;
    Ulvo::DiveDedav::PortHandle<TexturePort2D> hTargetTexture;
    Ulvo::DiveDedav::PortHandle<TexturePort2D> hTextureOut;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> hParameter;
    GLint m_iParameterLocation = -1;
    bool m_bRebuild = false;
};
} // namespace OpenGL
} // namespace Ulvo
