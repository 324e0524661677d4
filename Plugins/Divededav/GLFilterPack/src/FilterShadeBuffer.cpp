// "OpenGL.ShadeBuffer": lights a deferred G-buffer with one light in one compute dispatch and
// writes the result into the texture at "TargetTexture", handed on at "Shaded".
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/HookedProgram.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::Matrix44f;

// The shader (its header comment lists its ports and the lighting formula) reads the G-buffer
// through the textures it declares; the filter sets the shininess at location 0 (90 while
// "Shininess" carries nothing), "CameraPosition" (the eye in the space "World Matrix" maps from)
// in every run, and the light's members "LightSources[0]." + name in the first run after the
// program was built and afterwards only when the light arrives valid. The target is written in
// place through image unit 3 in its own format (RGBA8 where that is no image format); the
// filter owns its program and no texture.
class FilterShadeBuffer : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterShadeBuffer(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {
        // The three surfaces on units 0 to 2, unit 3 made active for the target on image unit 3: all
        // put back.
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::Program | GLState::Textures | GLState::ImageUnits, GLState::None, 4, {3});
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        m_ShaderHelper.Serialize(serializer);
        serializer.Serialize("hMatWorldIn", hMatWorldIn);
        serializer.Serialize("hMatViewMatrixIn", hMatViewMatrixIn);
        serializer.Serialize("hTargetTexture", hTargetTexture);
        serializer.Serialize("hInLight", hInLight);
        serializer.Serialize("hTextureOut", hTextureOut);
        serializer.Serialize("hShininess", hShininess);
    }

    void CreatePorts() override
    {
        using Ulvo::Matrix44fPort;
        AddPort(hMatWorldIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World Matrix", true)));
        AddPort(hMatViewMatrixIn, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View Matrix", false)));
        AddPort(hInLight, std::make_unique<Ulvo::GFX::LightSourcePort>(PortSettings(Receiving, "Light Source", false)));
        AddPort(hTargetTexture,
                std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "TargetTexture", false)));
        AddPort(hShininess, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Shininess", true)));
        AddPort(hTextureOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, "Shaded")));
    }

    // Builds the program (throwing the compiler's text when that fails) and hooks the ports its
    // shader declares; the new program gets the light in its first run.
    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Program.Reset();
        m_Program = Ulvo::OpenGL::BuildHookedProgram(
            m_ShaderHelper,
            {{GL_COMPUTE_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/ShadeBuffer/ShadeBuffer.comp")}});
        m_bLightDirty = true;
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_Program.Reset(); }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (m_Program == 0 || !RequiredInputsHaveData(*this))
            return;
        const GLuint program = m_Program;
        const GLuint target = hTargetTexture->GetData()->m_uiID;
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target);

        // The inverse comes first, so that a singular matrix throws before anything is set.
        const Matrix44f world = ValueOr(hMatWorldIn, Matrix44f::Identity());
        const Matrix44f inverse = Ulvo::InvertMatrix44(*hMatViewMatrixIn->GetData() * world);
        // A w of 0 is not divided by.
        const float w = inverse[15];
        Ulvo::VectorT<float, 3> camera;
        for (int i = 0; i < 3; ++i)
            camera[i] = w != 0.0f ? inverse[12 + i] / w : inverse[12 + i];
        glProgramUniform3fv(program, glGetUniformLocation(program, "CameraPosition"), 1, camera.GetData());
        glProgramUniform1f(program, 0, ValueOr(hShininess, 90.0f));

        glUseProgram(program);
        m_ShaderHelper.UpdateUniformVariables(program, 0);
        if (hInLight->IsValid() || m_bLightDirty)
            Ulvo::OpenGL::SetLightUniforms(program, *hInLight->GetData());
        glActiveTexture(GL_TEXTURE3);
        Ulvo::OpenGL::BindTargetImage(3, target);
        Ulvo::OpenGL::DispatchTiles(size[0], size[1]);

        m_ShaderHelper.SetOutputs();
        hTextureOut->SetData(hTargetTexture->GetData(), true);
        m_bLightDirty = false;
    }

private:
    bool m_bLightDirty = true;
    PortHandle<Ulvo::Matrix44fPort> hMatWorldIn;
    PortHandle<Ulvo::Matrix44fPort> hMatViewMatrixIn;
    PortHandle<Ulvo::FloatPort> hShininess;
    PortHandle<Ulvo::GFX::LightSourcePort> hInLight;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTargetTexture;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
    Ulvo::OpenGL::HookedProgram m_Program;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.ShadeBuffer", "src\\FilterShadeBuffer.cpp",
                                             "For shading a deferred Buffer", "OpenGL;Deferred;Shading;",
                                             MakeFilterFactory<FilterShadeBuffer>()));
} // namespace
} // namespace DivededavGLFilterPack
