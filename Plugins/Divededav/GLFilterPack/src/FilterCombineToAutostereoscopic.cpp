// "OpenGL.Texture.CombineToAutostereoscopic": five views interleaved into one image for a
// five-view autostereoscopic display (the pattern is in the shader's header).
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <array>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Ports: "Texture 0" to "Texture 4", "Target Texture" (receiving, required), "Combined Image", then
// those of the shader. Stored: the hooker's state straight into the filter's element, "hTex0" to
// "hTex4", "hTargetTexture", "hTextureOut".
//
// A run binds the five views to texture units 0 to 4 (no sampler object: each is sampled with its
// own parameters), sets "vInvImgSize" to (1 / width, 1 / height) of the target, binds the target
// to image unit 5 in its own format (GL_RGBA8 when that is no image format), dispatches 16 by 16
// tiles and hands the target object on, valid. It does nothing while an input carries no data.
// The filter owns its program, which goes when it is replaced, on "Reset" and with the filter.
class FilterCombineToAutostereoscopic : public Ulvo::OpenGL::BaseFilter
{
public:
    FilterCombineToAutostereoscopic(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        m_ShaderHelper.Serialize(serializer);
        for (size_t view = 0; view < hTex.size(); ++view)
            serializer.Serialize("hTex" + std::to_string(view), hTex[view]);
        serializer.Serialize("hTargetTexture", hTargetTexture);
        serializer.Serialize("hTextureOut", hTextureOut);
    }

    void CreatePorts() override
    {
        using Ulvo::OpenGL::TexturePort2D;
        for (size_t view = 0; view < hTex.size(); ++view)
            AddPort(hTex[view], std::make_unique<TexturePort2D>(
                                    PortSettings(Receiving, "Texture " + std::to_string(view), false)));
        AddPort(hTargetTexture, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
        AddPort(hTextureOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Combined Image")));
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        m_Program = Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper,
            {{GL_COMPUTE_SHADER,
              Ulvo::OpenGL::ShaderPath(L"Content/Shader/CombineToAutostereoscopic/CombineToAutostereoscopic.comp")}}));
        m_iInvImgSizeLocation = glGetUniformLocation(m_Program, "vInvImgSize");
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_ShaderHelper.RemoveHooks(m_Program);
        m_Program.Reset();
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (m_Program == 0 || !RequiredInputsHaveData(*this))
            return;
        Ulvo::OpenGL::TextureObject2D* target = hTargetTexture->GetData();
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);

        glUseProgram(m_Program);
        m_ShaderHelper.UpdateUniformVariables(m_Program, 0);
        glProgramUniform2f(m_Program, m_iInvImgSizeLocation, 1.0f / static_cast<float>(size[0]),
                           1.0f / static_cast<float>(size[1]));
        for (size_t view = 0; view < hTex.size(); ++view)
        {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(view));
            glBindTexture(GL_TEXTURE_2D, hTex[view]->GetData()->m_uiID);
        }
        // A sampler object left on these units by an earlier filter would replace the views' own
        // parameters.
        glBindSamplers(0, static_cast<GLsizei>(hTex.size()), nullptr);
        glActiveTexture(GL_TEXTURE5);
        Ulvo::OpenGL::BindTargetImage(5, target->m_uiID);
        Ulvo::OpenGL::DispatchTiles(size[0], size[1]);

        m_ShaderHelper.SetOutputs();
        hTextureOut->SetData(target, true);
    }

private:
    std::array<PortHandle<Ulvo::OpenGL::TexturePort2D>, 5> hTex;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTargetTexture;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
    Ulvo::OpenGL::OwnedProgram m_Program;
    GLint m_iInvImgSizeLocation = 0;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.CombineToAutostereoscopic",
                                             "src\\FilterCombineToAutostereoscopic.cpp",
                                             "For combining 5 images to a tridelity autostereoscopic image",
                                             "OpenGL;Texture;Stereo;",
                                             MakeFilterFactory<FilterCombineToAutostereoscopic>()));
} // namespace
} // namespace DivededavGLFilterPack
