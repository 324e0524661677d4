// The compute texture filters that sample one input texture through a sampler object.
#pragma once

#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLuintPort.h"

#include <GL/glew.h>

#include <string>

namespace DivededavGLFilterPack
{
struct SampledOperatorLayout
{
    const wchar_t* m_sShaderPath; // below the content root
    const char* m_sOutput; // the output port's name
    bool m_bActivateImageUnit; // texture unit 1 is made the active one before the target is bound
};

// Ports: "Texture In" and "Target Texture" (receiving, required), "Sampler State" (receiving,
// optional), the inputs a filter adds, then the output. Stored: "hTextureIn", "hTargetTexture",
// "hTextureOut", the added inputs' keys, "hSamplerState". Each run binds "Texture In" to texture
// unit 0 with the sampler that "Sampler State" carries, or else the filter's own (none: the
// texture's own parameters), binds the target to image unit 1, sets the program's uniforms,
// dispatches 16 by 16 tiles over the target and hands that very texture object on, valid. The
// input texture and the sampler stay bound to unit 0. The filter owns its program and its own
// sampler (deleted when they are replaced, on "Reset" and with the filter); it owns no texture and
// no incoming sampler.
class SampledComputeFilter : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    SampledComputeFilter(Ulvo::Core& core, const std::string& name, const SampledOperatorLayout& layout);

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;
    // Builds the program anew (throwing the compiler's text when it fails), finds its uniforms and
    // makes the own sampler.
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    // Does nothing without a program or while "Texture In" or "Target Texture" carries nothing.
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) override;

protected:
    // The inputs between "Sampler State" and the output, and their keys.
    virtual void CreateFurtherInputs() {}
    virtual void SerializeFurtherInputs(Ulvo::DiveDedav::Serialization::Serializer&) {}
    // Called once the program has linked, with the program.
    virtual void FindUniforms(GLuint) {}
    // A new sampler of the filter's own, which the filter then owns; 0 for none.
    virtual GLuint MakeOwnSampler() { return 0; }
    // The program's uniforms for a target of that size; the program is in use.
    virtual void SetUniforms(GLuint, int /*width*/, int /*height*/) {}

private:
    struct Resources
    {
        Ulvo::OpenGL::OwnedProgram program;
        Ulvo::OpenGL::OwnedSampler ownSampler;
    } m_GL;
    const SampledOperatorLayout& m_Layout;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hTargetTexture;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerState;
};
} // namespace DivededavGLFilterPack
